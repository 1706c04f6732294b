// --format=github: one GitHub Actions workflow command per finding, which the
// runner turns into an annotation on the file, line and column:
//   ::error file=F,line=L,col=C,endLine=L,endColumn=C,title=ID::TEXT
// and one per note, the same with ::notice and the note's title.
#include "cli/reports.h"

namespace velmaro::cli {

namespace {

// The workflow commands' own escaping: "%", CR and LF everywhere, and ":"
// and "," in the properties too.
void appendEscaped(std::string& out, std::string_view text, bool property) {
  for (char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      case ':':
        out += property ? "%3A" : ":";
        break;
      case ',':
        out += property ? "%2C" : ",";
        break;
      default:
        out += c;
    }
  }
}

void appendProperty(std::string& out, std::string_view key, std::uint64_t n) {
  out += ',';
  out += key;
  out += '=';
  appendNumber(out, n);
}

class GithubReport : public Report {
 public:
  explicit GithubReport(Output& out) : out_(out) {}

  void startFile(const FileFacts& facts, Recorder& window) override {
    file_.clear();
    appendEscaped(file_, facts.name.shown, true);
    dropPane(window);
  }

  void finding(AnalysisName, const FindingRecord& r) override {
    annotation("::error file=", r.start, r.end, kindInfo(r.kind).id, visibleLine(r.text));
  }

  // A notice, which the runner shows as a note beside the errors.
  void note(const NoteRecord& n) override {
    const NoteInfo& info = noteInfo(n.kind);
    annotation("::notice file=", n.start, n.end, info.id, info.title);
  }

  void endAnalysis(const AnalysisRun&) override {}
  void endFile(const FileTotals&) override { out_.flush(); }

  // An annotation on the file, with the system's reason.
  void unreadable(const FileName& name, const QString& reason) override {
    std::string& s = out_.text;
    s += "::error file=";
    appendEscaped(s, name.shown, true);
    s += "::";
    appendEscaped(s, visibleLine(reason.toStdString()), false);
    s += '\n';
    out_.flush();
  }

 private:
  void annotation(std::string_view command, Place start, Place end, std::string_view id,
                  std::string_view message) {
    std::string& s = out_.text;
    s += command;
    s += file_;
    appendProperty(s, "line", start.line);
    appendProperty(s, "col", start.column);
    appendProperty(s, "endLine", end.line);
    appendProperty(s, "endColumn", end.column);
    s += ",title=";
    s += id;
    s += "::";
    appendEscaped(s, message, false);
    s += '\n';
    out_.flushIfFull();
  }

  Buffered out_;
  std::string file_;
};

}  // namespace

std::unique_ptr<Report> makeGithubReport(Output& out) {
  return std::make_unique<GithubReport>(out);
}

}  // namespace velmaro::cli
