/*
 * Runs the lexical and then the syntactic analysis in one window as the mode directs, reporting
 * each as it ends and gathering whether either showed an error box.
 */
#include "analysis/check.h"

namespace velmaro {

bool check(std::string_view text, Mode mode, bool withTables, Recorder& window,
           FindingSink* findings, const std::function<void(const AnalysisRun&)>& report) {
  bool errorBox = false;
  bool runSyntactic = mode == Mode::SyntacticOnly;
  if (mode != Mode::SyntacticOnly) {
    const LexicalOutcome outcome = lexicalCheck(text, window, findings);
    errorBox |= window.shownErrorBox();
    report({AnalysisName::Lexical, window, outcome, std::nullopt, nullptr});
    runSyntactic = mode == Mode::All || (mode == Mode::Both && outcome.enablesSyntactic);
  }
  if (runSyntactic) {
    // Resets the box count, so the next shownErrorBox() speaks for the syntactic run alone;
    // errorBox already holds the lexical answer.
    window.clearDialogs();
    TableViews tables;
    const SyntacticOutcome outcome = withTables
                                         ? syntacticAnalysis(text, window, tables, findings)
                                         : syntacticAnalysis(text, window, nullptr, findings);
    errorBox |= window.shownErrorBox();
    report(
        {AnalysisName::Syntactic, window, std::nullopt, outcome, withTables ? &tables : nullptr});
  }
  return errorBox;
}

}  // namespace velmaro
