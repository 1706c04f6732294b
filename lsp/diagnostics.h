// One document's analyses as an editor shows them: the diagnostics to
// publish, and what hovers, code actions and the outline need of them.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "common/finding_kinds.h"
#include "lsp/positions.h"

namespace velmaro::lsp {

// A fix that cannot be wrong: the text of `range` becomes `newText`.
struct Fix {
  QString title;
  Range range;
  QString newText;
};

// A published diagnostic, as hovers and code actions look it up.
struct Shown {
  FindingKind kind;
  std::optional<NoteKind> note;  // for a note's diagnostic, its kind in place of `kind`
  Range range;
  std::optional<Fix> fix;
  std::size_t diagnostic;  // its place in the published array
};

struct DocumentAnalysis {
  QJsonArray diagnostics;  // kept for the code actions, which name theirs
  std::vector<Shown> shown;
  QJsonArray symbols;  // DocumentSymbol: the declared names with their types
};

// One document gets at most this many diagnostics, and one more that says how
// many were left out.
inline constexpr std::size_t kMostDiagnostics = 10'000;

// The lexical check and then the syntactic analysis, whatever the lexical
// check found, on the analysis text of the document at `uri`.
DocumentAnalysis analyse(const QByteArray& text, const QString& uri, PositionEncoding encoding,
                         std::size_t most = kMostDiagnostics);

QJsonObject toJson(Position position);
QJsonObject toJson(const Range& range);

}  // namespace velmaro::lsp
