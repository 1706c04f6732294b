// --format=gcc: "FILE:LINE:COLUMN: error: TEXT [ID]" per finding, and
// "FILE:LINE:COLUMN: note: TITLE [ID]" per note, the lines that editors'
// error lists and compilation buffers jump from.
#include "cli/reports.h"
#include "cli/visible_lines.h"

namespace velmaro::cli {

namespace {

class GccReport : public Report {
 public:
  explicit GccReport(Output& out) : out_(out) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    name_ = lineStartName(facts.name.shown);
    dropPane(window);
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    std::string& s = out_.text;
    setPrefix(r.start, ": error: ");
    // One line, shown as the text output shows it; then the kind.
    const std::size_t before = s.size();
    appendVisibleLines(s, r.text, prefix_);
    if (s.size() == before)
      s += prefix_;
    else
      s.pop_back();  // its "\n"
    s += " [";
    s += kindInfo(r.kind).id;
    s += "]\n";
    out_.flushIfFull();
  }

  // "FILE:LINE:COLUMN: note: TITLE [ID]", which compilers' notes look like:
  // an editor's error list shows it as a note, not as an error.
  void note(const NoteRecord& n) override {
    setPrefix(n.start, ": note: ");
    const NoteInfo& info = noteInfo(n.kind);
    std::string& s = out_.text;
    s += prefix_;
    s += info.title;
    s += " [";
    s += info.id;
    s += "]\n";
    out_.flushIfFull();
  }

  void endAnalysis(const AnalysisRun&) override {}
  void endFile(const FileTotals&) override { out_.flush(); }
  void unreadable(const FileName&, const QString&) override {}

 private:
  void setPrefix(Place start, std::string_view severity) {
    prefix_.assign(name_);
    prefix_ += ':';
    appendNumber(prefix_, start.line);
    prefix_ += ':';
    appendNumber(prefix_, start.column);
    prefix_ += severity;
  }

  Buffered out_;
  std::string name_, prefix_;
};

}  // namespace

std::unique_ptr<Report> makeGccReport(Output& out) {
  return std::make_unique<GccReport>(out);
}

}  // namespace velmaro::cli
