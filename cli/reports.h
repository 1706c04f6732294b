// The formats' own makers, and what several of them share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/report.h"
#include "common/number.h"

namespace velmaro::cli {

std::unique_ptr<Report> makeTextReport(Output& out, const ReportOptions& options);
std::unique_ptr<Report> makeJsonReport(Output& out, const ReportOptions& options);
std::unique_ptr<Report> makeGccReport(Output& out);
std::unique_ptr<Report> makeSarifReport(Output& out);
std::unique_ptr<Report> makeJunitReport(Output& out);
std::unique_ptr<Report> makeGithubReport(Output& out);
std::unique_ptr<Report> makeCsvReport(Output& out, const ReportOptions& options);
std::unique_ptr<Report> makeHumanReport(Output& out, const ReportOptions& options);

// Output in blocks: a report appends to `text` and calls flushIfFull() after
// each piece, and flush() at the end of what it writes.
class Buffered {
 public:
  explicit Buffered(Output& out) : out_(out) {}
  void flushIfFull() {
    if (text.size() >= tuning::kReportBlock) flush();
  }
  void flush() {
    if (!text.empty()) out_.bytes(text);
    text.clear();
  }
  std::string text;

 private:
  Output& out_;
};

// How many kinds of finding there are: the last is UndeclaredBefore.
inline constexpr std::size_t kKindCount =
    static_cast<std::size_t>(FindingKind::UndeclaredBefore) + 1;

// One line made safe for a terminal or a log, as the text output shows pane
// lines: control characters and invisible marks as visible symbols. No "\n".
std::string visibleLine(std::string_view line);
void appendVisibleLine(std::string& out, std::string_view line);  // the same, appended

// Whether a line that starts with `text` would be taken for a workflow
// command by GitHub Actions' runner, which skips white space at the start of
// a line and then looks for "::".
bool startsWorkflowCommand(std::string_view text);

// A file's shown name as it starts a line of the text and gcc outputs: "./"
// before a name that would start a workflow command, the same file.
std::string lineStartName(std::string_view shown);

// For a reports that drop the pane: the window keeps neither its lines nor
// its boxes.
void dropPane(Recorder& window);

}  // namespace velmaro::cli
