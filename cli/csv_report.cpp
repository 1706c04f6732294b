// --format=csv: a teacher's roster, one row per file (and per student who
// handed nothing in), for a spreadsheet: RFC 4180, a header row, fields
// quoted where they hold a comma, a quote or a line end, rows ended by CR LF;
// no cell is taken for a formula. The rows are sorted as a Spanish reader
// sorts names, so they wait for the end of the run: they are short, one a
// file.
#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <optional>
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
  // A row: its cells, rendered, and the names it sorts by, each a piece of
  // one buffer, which keeps the rows of many files in few allocations.
  struct Piece {
    std::size_t start, size;
  };
  struct Row {
    Piece cells, student, shown;  // in held_
    QByteArray native;
  };

  Piece hold(std::string_view text) {
    held_ += text;
    return {held_.size() - text.size(), text.size()};
  }
  std::string_view held(Piece piece) const {
    return std::string_view(held_).substr(piece.start, piece.size);
  }

  void row(const FileName& name, std::initializer_list<std::string> after) {
    const std::size_t start = held_.size();
    appendField(held_, name.student);
    held_ += ',';
    appendField(held_, name.shown);
    for (const std::string& f : after) {
      held_ += ',';
      appendField(held_, f);
    }
    held_ += "\r\n";
    const Piece cells{start, held_.size() - start};
    const Piece student = hold(name.student);
    rows_.push_back({cells, student, hold(name.shown), name.native});
  }

  // The rows sorted by the student, then the file, as collated; where those
  // read the same to the collator, by their bytes. The keys are made here,
  // at the end, a student's once for the files that follow one another.
  void writeRows() {
    struct Keyed {
      QCollatorSortKey student, file;
      const Row* row;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(rows_.size());
    std::optional<QCollatorSortKey> studentKey;
    std::string_view lastStudent;
    for (const Row& r : rows_) {
      if (!studentKey || held(r.student) != lastStudent) {
        lastStudent = held(r.student);
        studentKey = collator_.sortKey(QString::fromUtf8(lastStudent));
      }
      sorted.push_back({*studentKey, collator_.sortKey(QString::fromUtf8(held(r.shown))), &r});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Keyed& a, const Keyed& b) {
      if (const int c = a.student.compare(b.student)) return c < 0;
      if (const int c = a.file.compare(b.file)) return c < 0;
      if (held(a.row->shown) != held(b.row->shown)) return held(a.row->shown) < held(b.row->shown);
      return a.row->native < b.row->native;
    });
    for (const Keyed& k : sorted) {
      out_.text += held(k.row->cells);
      out_.flushIfFull();
    }
    out_.flush();
    rows_.clear();
    held_.clear();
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
  std::string held_;  // the rows' pieces
};

}  // namespace

std::unique_ptr<Report> makeCsvReport(Output& out, const ReportOptions& options) {
  return std::make_unique<CsvReport>(out, options);
}

}  // namespace velmaro::cli
