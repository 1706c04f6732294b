// The analyses run on one text as a person would run them, in one window that
// nobody answers: the checker's work on a file and the page's on its editor.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "analysis/analyses.h"
#include "analysis/recorder.h"
#include "common/finding.h"

namespace velmaro {

// Both: the syntactic analysis follows a clean lexical check, as the window
// allows; All: it follows whatever the lexical check found, as for a person
// who had enabled it before.
enum class Mode { Both, LexicalOnly, SyntacticOnly, All };

// A recorder that counts the error boxes of all its analyses.
class CheckerWindow : public Recorder {
 public:
  void showError(std::string_view text) override {
    ++errorBoxes;
    Recorder::showError(text);
  }
  std::size_t errorBoxes = 0;
};

struct AnalysisRun {
  AnalysisName analysis;
  const Recorder& window;
  std::optional<LexicalOutcome> lexical;
  std::optional<SyntacticOutcome> syntactic;
  const TableViews* tables = nullptr;  // views into the text of the check
};

// Runs the analyses of `mode` on the text in `window`, a fresh window after
// "Nuevo" with the text typed in, hands their finding records to `findings`
// (when given) and each analysis, as it ends, to `report`. Answers whether
// any of them showed a box titled "Error".
bool check(std::string_view text, Mode mode, bool withTables, Recorder& window,
           FindingSink* findings, const std::function<void(const AnalysisRun&)>& report);

}  // namespace velmaro
