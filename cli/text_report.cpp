// --format=text: the results panes as the window shows them, line by line,
// and a line of the checker's own for a syntactic analysis that found nothing.
#include "cli/reports.h"

namespace velmaro::cli {

namespace {

// Pane lines never start with "(": the line cannot be taken for one.
const std::string kSyntacticClean = "(análisis sintáctico: " + std::string(kNoFindings) + ")";

class TextReport : public Report {
 public:
  TextReport(Output& out, const ReportOptions& options) : out_(out), options_(options) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    prefix_ = options_.prefix ? lineStartName(facts.name.shown) + ": " : std::string();
    // Neither the list of boxes nor the whole pane is needed at once: lines
    // go out as they come, so a pane of millions stays cheap.
    window.keepDialogs(false);
    window.spillLines([this](std::string_view lines) { out_.paneLines(lines, prefix_); },
                      tuning::kPaneSpill);
  }

  void finding(AnalysisName, const FindingRecord&) override {}

  void endAnalysis(const AnalysisRun& run) override {
    out_.paneLines(run.window.pane(), prefix_);
    if (run.analysis == AnalysisName::Syntactic && run.window.paneIsEmpty())
      out_.paneLines(kSyntacticClean, prefix_);
  }

  void endFile(const FileTotals&) override {}
  void unreadable(const FileName&, const QString&) override {}
  bool readsRecords() const override { return false; }

 private:
  Output& out_;
  const ReportOptions options_;
  std::string prefix_;
};

}  // namespace

std::unique_ptr<Report> makeTextReport(Output& out, const ReportOptions& options) {
  return std::make_unique<TextReport>(out, options);
}

}  // namespace velmaro::cli
