// --format=github: one GitHub Actions workflow command per finding, which the
// runner turns into an annotation on the file, line and column:
//   ::error file=F,line=L,col=C,endLine=L,endColumn=C,title=ID::TEXT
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
    std::string& s = out_.text;
    s += "::error file=";
    s += file_;
    appendProperty(s, "line", r.start.line);
    appendProperty(s, "col", r.start.column);
    appendProperty(s, "endLine", r.end.line);
    appendProperty(s, "endColumn", r.end.column);
    s += ",title=";
    s += kindInfo(r.kind).id;
    s += "::";
    appendEscaped(s, visibleLine(r.text), false);
    s += '\n';
    out_.flushIfFull();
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
  Buffered out_;
  std::string file_;
};

}  // namespace

std::unique_ptr<Report> makeGithubReport(Output& out) {
  return std::make_unique<GithubReport>(out);
}

}  // namespace velmaro::cli
