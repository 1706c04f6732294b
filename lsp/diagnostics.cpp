/*
 * Turns the findings of the lexical check and the syntactic analysis, and then the notes, into
 * JSON diagnostics, quick fixes and an outline. A DiagnosticSink receives the records as the
 * analyses run, translates their places through a shared LineIndex and appends to two lists that
 * must grow in step. Past the limit it only counts, and that count becomes one closing message.
 * The outline is built last, since it reads the tables handed to the syntactic analysis.
 */
#include "lsp/diagnostics.h"

#include <QJsonObject>
#include <algorithm>
#include <string_view>

#include "analysis/analyses.h"
#include "analysis/notes.h"
#include "analysis/recorder.h"
#include "common/finding.h"
#include "common/place.h"
#include "common/tuning.h"
#include "syntax/types.h"

namespace velmaro::lsp {

QJsonObject toJson(Position position) {
  return {{"line", qint64(position.line)}, {"character", qint64(position.character)}};
}

QJsonObject toJson(const Range& range) {
  return {{"start", toJson(range.start)}, {"end", toJson(range.end)}};
}

namespace {

QString shownCharacter(std::string_view subject) {
  const QString s = QString::fromUtf8(subject);
  const char32_t c = s.isEmpty() ? 0 : s.toUcs4().value(0);
  // Control, zero-width and direction-changing characters would be invisible in a title or disturb
  // it, so they are shown by code, padded to four digits: a tab becomes U+0009. An empty subject
  // counts as code 0 and gives U+0000.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF || (c >= 0x200B && c <= 0x200F) ||
      (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
  return s;
}

bool endsADeclaredPart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '"' || c == '\'';
}

// Holds references to the index, the URI and the result, so all three must outlive it. Both
// finding() and note() add one entry to `shown` and one to `diagnostics`, or none to either.
class DiagnosticSink : public FindingSink {
 public:
  DiagnosticSink(std::string_view text, LineIndex& index, const QString& uri, std::size_t most,
                 DocumentAnalysis& out)
      : text_(text), index_(index), uri_(uri), most_(most), out_(out) {}

  void finding(AnalysisName, const FindingRecord& r) override {
    if (out_.shown.size() >= most_) {
      ++leftOut;
      return;
    }
    const KindInfo& info = kindInfo(r.kind);
    const Position start = index_.at(r.start);
    // Read between the two lookups, because the next at() moves the index's cursor on from the
    // start of the finding.
    const std::size_t startByte = index_.lastByte();
    const Range range{start, index_.at(r.end)};
    QJsonObject diagnostic{{"range", toJson(range)},
                           {"severity", 1},
                           {"code", QString::fromUtf8(info.id)},
                           {"source", "velmaro"},
                           {"message", QString::fromUtf8(r.text)}};
    // Places count lines from 1, so a first line of 0 means there is no earlier declaration to
    // link to.
    if (r.kind == FindingKind::RepeatedNames && r.first.line != 0) {
      const Range first{index_.at(r.first), index_.at(placeAfter(r.first, r.subject))};
      diagnostic["relatedInformation"] = QJsonArray{QJsonObject{
          {"location", QJsonObject{{"uri", uri_}, {"range", toJson(first)}}},
          {"message", QStringLiteral("Primera declaración de %1").arg(QString::fromUtf8(r.subject))}}};
    }
    // The size is read before the push, so it is the index that the diagnostic appended just below
    // will have. Appending to one list alone would shift this link for later entries.
    out_.shown.push_back({r.kind, {}, range, fixFor(r, range, startByte), out_.shown.size()});
    out_.diagnostics.append(diagnostic);
  }

  // A note as a diagnostic of severity Information, its title the message.
  void note(const NoteRecord& n) {
    if (out_.shown.size() >= most_) {
      ++leftOut;
      return;
    }
    const NoteInfo& info = noteInfo(n.kind);
    const Position start = index_.at(n.start);
    const Range range{start, index_.at(n.end)};
    // The kind is only a filler value here; readers must look at `note` first.
    out_.shown.push_back({{}, n.kind, range, std::nullopt, out_.shown.size()});
    out_.diagnostics.append(QJsonObject{{"range", toJson(range)},
                                        {"severity", 3},
                                        {"code", QString::fromUtf8(info.id)},
                                        {"source", "velmaro"},
                                        {"message", QString::fromUtf8(info.title)}});
  }

  std::size_t leftOut = 0;

 private:
  std::optional<Fix> fixFor(const FindingRecord& r, const Range& range, std::size_t startByte) {
    // The empty new text makes this fix a deletion of the character's range.
    if (r.kind == FindingKind::ForeignCharacter)
      return Fix{QStringLiteral("Borrar el carácter %1").arg(shownCharacter(r.subject)), range, {}};
    if (r.kind != FindingKind::BadSyntax) return std::nullopt;
    // A declaration left open at the end of its line, before the start of a
    // declaration or a statement on a line below, or at the end of the text
    // (the record of a missing subject stands after the type): its ";" goes
    // right after it.
    const bool atTheEnd = r.subject.empty();
    // Only a subject that begins with a letter can open the next declaration or statement; before
    // a symbol, a missing semicolon is not assumed.
    if (!atTheEnd && !std::isalpha(static_cast<unsigned char>(r.subject.front()))) return std::nullopt;
    std::size_t before = atTheEnd ? text_.size() : std::min(startByte, text_.size());
    bool newLine = false;
    // Walks back over blanks and line ends to the last written byte. With "x", CR, LF, "y" and the
    // finding at "y", `before` goes from 3 to 1 and newLine becomes true, so the semicolon goes
    // right after "x". With "x y" no LF is crossed and no fix is offered.
    while (before > 0 && (text_[before - 1] == ' ' || text_[before - 1] == '\r' ||
                          text_[before - 1] == '\n')) {
      newLine |= text_[before - 1] == '\n';
      --before;
    }
    // At the end of the text no line break is required. The byte before must still end a name,
    // number or literal, so nothing is added after, say, a brace or another semicolon.
    if (before == 0 || (!atTheEnd && !newLine) || !endsADeclaredPart(text_[before - 1]))
      return std::nullopt;
    const Position at = index_.atByte(before);
    return Fix{QStringLiteral("Añadir el ; que falta"), {at, at}, QStringLiteral(";")};
  }

  std::string_view text_;
  LineIndex& index_;
  const QString& uri_;
  std::size_t most_;
  DocumentAnalysis& out_;
};

QJsonArray declaredNames(std::string_view text, const TableViews& tables, LineIndex& index,
                         std::size_t most) {
  struct Name {
    std::size_t offset;
    std::size_t size;
    std::size_t type;
  };
  std::vector<Name> names;
  for (std::size_t type = 0; type < kTypeCount; ++type)
    for (const std::string_view name : tables.names[type]) {
      // The names are views, and their offset is the distance from the start of the text. A name
      // that does not lie inside the text has no place to show and is skipped.
      const std::size_t offset = std::size_t(name.data() - text.data());
      if (name.data() >= text.data() && offset + name.size() <= text.size())
        names.push_back({offset, name.size(), type});
    }
  // The tables are grouped by type. Sorting by offset before the limit applies keeps the names
  // that come first in the text, whatever their type.
  std::sort(names.begin(), names.end(),
            [](const Name& a, const Name& b) { return a.offset < b.offset; });
  QJsonArray symbols;
  for (std::size_t k = 0; k < names.size() && k < most; ++k) {
    const Name& n = names[k];
    // atByte() is used because only offsets are known here; it searches for the line and leaves
    // the cursor of at() alone.
    const QJsonObject range =
        toJson(Range{index.atByte(n.offset), index.atByte(n.offset + n.size)});
    symbols.append(QJsonObject{
        {"name", QString::fromUtf8(text.substr(n.offset, n.size))},
        {"detail", QString::fromUtf8(kTypeKeywords[n.type])},
        {"kind", 13},  // Variable
        {"range", range},
        {"selectionRange", range}});
  }
  return symbols;
}

}  // namespace

// The strings in the result are copies, so it stays valid after `bytes` is gone. The view, index,
// sink and tables used on the way are not, and live only for this call.
DocumentAnalysis analyse(const QByteArray& bytes, const QString& uri, PositionEncoding encoding,
                         std::size_t most) {
  const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
  DocumentAnalysis out;
  LineIndex index(text, encoding);
  DiagnosticSink sink(text, index, uri, most, out);
  // Nobody reads the pane nor answers a box: the records are the output.
  Recorder window;
  window.keepDialogs(false);
  window.spillLines([](std::string_view) {}, tuning::kDroppedPaneSpill);
  lexicalCheck(text, window, &sink);
  window.clearDialogs();
  TableViews tables;
  syntacticAnalysis(text, window, tables, &sink);
  findNotes(text, [&](const NoteRecord& note) { sink.note(note); });
  // Goes in last and without an entry in `shown`, so the indices stored there still match. With a
  // limit of 10000 and 10003 records, it reports 3 left out.
  if (sink.leftOut > 0)
    out.diagnostics.append(QJsonObject{
        {"range", toJson(Range{})},
        {"severity", 3},
        {"source", "velmaro"},
        {"message", QStringLiteral("Se muestran los primeros %1 diagnósticos; quedan fuera %2 más.")
                        .arg(most)
                        .arg(sink.leftOut)}});
  out.symbols = declaredNames(text, tables, index, most);
  return out;
}

}  // namespace velmaro::lsp
