// --format=csv: one row per file, for a spreadsheet: RFC 4180, a header row,
// fields quoted where they hold a comma, a quote or a line end, rows ended by
// CR LF; no cell is taken for a formula.
#include "cli/reports.h"

namespace velmaro::cli {

namespace {

constexpr std::string_view kHeader =
    "file,encoding,line_ends,lexical_findings,syntactic_ran,syntactic_findings,error_boxes,"
    "status,first_finding_line";

// A cell that a spreadsheet would take for a formula starts with one of
// these (OWASP's list): it gets a "'" before it, inside the quotes, and
// reads as text.
bool mayStartFormula(std::string_view field) {
  return !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
}

void appendField(std::string& out, std::string_view field) {
  const bool formula = mayStartFormula(field);
  // A cell is quoted, too, where it would start a line that GitHub Actions
  // takes for a workflow command: the quote starts the line, the cell reads
  // the same.
  if (!formula && !startsWorkflowCommand(field) &&
      field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += formula ? "\"'" : "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

class CsvReport : public Report {
 public:
  explicit CsvReport(Output& out) : out_(out) {
    out_.text += kHeader;
    out_.text += "\r\n";
    out_.flush();
  }

  void startFile(const FileFacts& facts, Recorder& window) override {
    facts_ = facts;
    dropPane(window);
  }
  void finding(AnalysisName, const FindingRecord&) override {}
  void endAnalysis(const AnalysisRun&) override {}

  void endFile(const FileTotals& t) override {
    const auto count = [&](AnalysisName a) {
      const auto i = static_cast<std::size_t>(a);
      return t.ran[i] ? std::to_string(t.findings[i]) : std::string();
    };
    row({facts_.name.shown, std::string(bytes::nameOf(facts_.encoding)),
         std::string(bytes::nameOf(facts_.lineEnds)), count(AnalysisName::Lexical),
         t.ran[std::size_t(AnalysisName::Syntactic)] ? "sí" : "no", count(AnalysisName::Syntactic),
         std::to_string(t.errorBoxes), std::string(t.clean() ? kNoFindings : kWithFindings),
         t.firstLine ? std::to_string(*t.firstLine) : std::string()});
  }

  void unreadable(const FileName& name, const QString&) override {
    row({name.shown, "", "", "", "", "", "", std::string(kUnreadable), ""});
  }

 private:
  void row(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
      if (!first) out_.text += ',';
      first = false;
      appendField(out_.text, f);
    }
    out_.text += "\r\n";
    out_.flush();
  }

  Buffered out_;
  FileFacts facts_;
};

}  // namespace

std::unique_ptr<Report> makeCsvReport(Output& out) {
  return std::make_unique<CsvReport>(out);
}

}  // namespace velmaro::cli
