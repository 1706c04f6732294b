// --format=csv: a teacher's roster, one row per file (and per student who
// handed nothing in), for a spreadsheet: RFC 4180, a header row, fields
// quoted where they hold a comma, a quote or a line end, rows ended by CR LF;
// no cell is taken for a formula. The rows are sorted as a Spanish reader
// sorts names, so they wait for the end of the run: they are short, one a
// file.
#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/reports.h"

namespace velmaro::cli {

namespace {

constexpr std::string_view kHeader =
    "alumno,archivo,codificacion,fin_de_linea,hallazgos_lexicos,analisis_sintactico,"
    "hallazgos_sintacticos,notas,cuadros_error,estado,primer_hallazgo_linea,"
    "primer_hallazgo_tipo,primer_hallazgo_texto";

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
  CsvReport(Output& out, const ReportOptions& options)
      : out_(out), collator_(QLocale(QLocale::Spanish)) {
    if (options.csvBom) out_.text += "\xEF\xBB\xBF";
    out_.text += kHeader;
    out_.text += "\r\n";
    out_.flush();
  }

  void startFile(const FileFacts& facts, Recorder& window) override {
    facts_ = facts;
    first_.found = false;
    dropPane(window);
  }

  // The earliest finding in the file, which need not come first: the
  // lexical check's findings come before the syntactic analysis', and the
  // repeated names after the declarations that follow them.
  void finding(AnalysisName, const FindingRecord& r) override {
    const auto at = [](const Place& p) { return std::pair(p.line, p.column); };
    if (first_.found && at(r.start) >= at(first_.start)) return;
    first_.found = true;
    first_.start = r.start;
    first_.kind = r.kind;
    first_.text.assign(r.text);
  }

  void endAnalysis(const AnalysisRun&) override {}

  void endFile(const FileTotals& t) override {
    const auto count = [&](AnalysisName a) {
      const auto i = static_cast<std::size_t>(a);
      return t.ran[i] ? std::to_string(t.findings[i]) : std::string();
    };
    const bool found = first_.found;
    row(facts_.name,
        {std::string(bytes::nameOf(facts_.encoding)), std::string(bytes::nameOf(facts_.lineEnds)),
         count(AnalysisName::Lexical), t.ran[std::size_t(AnalysisName::Syntactic)] ? "sí" : "no",
         count(AnalysisName::Syntactic), std::to_string(t.notes), std::to_string(t.errorBoxes),
         std::string(t.clean() ? kNoFindings : kWithFindings),
         found ? std::to_string(first_.start.line) : std::string(),
         found ? std::string(kindInfo(first_.kind).id) : std::string(),
         found ? visibleLine(first_.text) : std::string()});
  }

  void unreadable(const FileName& name, const QString&) override {
    row(name, {"", "", "", "", "", "", "", std::string(kUnreadable), "", "", ""});
  }

  void nothingHandedIn(const FileName& folder) override {
    row(folder, {"", "", "", "", "", "", "", std::string(kNothingHandedIn), "", "", ""});
  }

  void finish() override { writeRows(); }
  void cutShort() override { writeRows(); }

 private:
  // A row, its cells after the name, and what it sorts by: the student,
  // then the file, as collated; where those read the same to the collator,
  // by their bytes.
  struct Row {
    QCollatorSortKey student, file;
    std::string shown;
    QByteArray native;
    std::string cells;  // the whole row, rendered
  };

  void row(const FileName& name, std::initializer_list<std::string> after) {
    std::string cells;
    appendField(cells, name.student);
    cells += ',';
    appendField(cells, name.shown);
    for (const std::string& f : after) {
      cells += ',';
      appendField(cells, f);
    }
    cells += "\r\n";
    rows_.push_back({collator_.sortKey(QString::fromUtf8(name.student)),
                     collator_.sortKey(QString::fromUtf8(name.shown)),
                     name.shown, name.native, std::move(cells)});
  }

  void writeRows() {
    std::vector<const Row*> sorted;
    sorted.reserve(rows_.size());
    for (const Row& r : rows_) sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) {
      if (const int c = a->student.compare(b->student)) return c < 0;
      if (const int c = a->file.compare(b->file)) return c < 0;
      if (a->shown != b->shown) return a->shown < b->shown;
      return a->native < b->native;
    });
    for (const Row* r : sorted) {
      out_.text += r->cells;
      out_.flushIfFull();
    }
    out_.flush();
    rows_.clear();
  }

  struct First {
    bool found = false;
    Place start;
    FindingKind kind{};
    std::string text;  // the pane line
  };

  Buffered out_;
  QCollator collator_;
  FileFacts facts_;
  First first_;
  std::vector<Row> rows_;
};

}  // namespace

std::unique_ptr<Report> makeCsvReport(Output& out, const ReportOptions& options) {
  return std::make_unique<CsvReport>(out, options);
}

}  // namespace velmaro::cli
