// The checker's output formats. Each one is a Report: it hears of every file,
// every finding record as the analyses make it, and the end of every analysis,
// and writes its own rendering of them to an Output. Each format lives in a
// file of its own, beside this one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/check.h"
#include "common/finding.h"
#include "document/document.h"

namespace velmaro::cli {

// Where a report writes, in the order it hands things over.
class Output {
 public:
  virtual ~Output() = default;
  // Pane lines for a person: each behind `prefix`, ended by "\n", control
  // characters shown as visible symbols (see appendVisibleLines).
  virtual void paneLines(std::string_view pane, std::string_view prefix) = 0;
  // Bytes already in their format.
  virtual void bytes(std::string_view bytes) = 0;
};

enum class Format { Text, Json, Gcc, Sarif, Junit, Github, Csv, Human };

// "text", "json", … in any letter case; empty when the name is none of them.
std::optional<Format> formatNamed(const QString& name);
QStringList formatNames();  // "text", "json", "gcc", …

// Words joined as Spanish lists them: "a, b y c".
QString spanishList(const QStringList& words);

// A file's name as the system's bytes, as given or as found in a folder,
// and as every output shows it (document::shownName()).
struct FileName {
  QByteArray native;
  std::string shown;
  std::string student;  // shown: the first folder under the folder given, if any
};

// What the checker knows of a file before its analyses run.
struct FileFacts {
  FileName name;
  document::Encoding encoding;
  document::LineEnds lineEnds;
  bool binary = false;  // NUL bytes in its first 8 KiB, and not UTF-16
  std::string_view text;  // the analysed text, for the terminal form
};

// How the file's analyses went, for the reports that sum them up.
struct FileTotals {
  // Per AnalysisName.
  bool ran[2] = {false, false};
  std::size_t findings[2] = {0, 0};
  std::size_t errorBoxes = 0;
  std::size_t notes = 0;
  bool clean() const { return errorBoxes == 0; }
};

class Report : public FindingSink {
 public:
  // Before the analyses of a file: the report tells the window what it must
  // keep (the whole pane, the list of boxes) and where spilled lines go.
  virtual void startFile(const FileFacts& facts, Recorder& window) = 0;
  // The records come through FindingSink::finding during the analyses;
  // then, as each analysis ends, endAnalysis. After the last, the file's
  // notes, each at one call of note(): the file's own first (binary-file),
  // then those of its text in text order; they change neither the pane nor
  // the boxes nor the status. Then endFile.
  virtual void endAnalysis(const AnalysisRun& run) = 0;
  virtual void note(const NoteRecord& /*note*/) {}
  virtual void endFile(const FileTotals& totals) = 0;
  virtual void unreadable(const FileName& name, const QString& reason) = 0;
  // A student's folder that holds no file to check (see EmptyFolder).
  virtual void nothingHandedIn(const FileName& /*folder*/) {}
  // After the last file.
  virtual void finish() {}
  // Instead, when the run ends early after a file cut short, which the report
  // never hears the end of: one that holds its output back writes what it has.
  virtual void cutShort() {}
  // Whether the report reads the finding records; without them the analyses
  // take their pane-only paths.
  virtual bool readsRecords() const { return true; }
};

// Counts a file's records for its totals and hands them on to the report.
class Tally : public FindingSink {
 public:
  explicit Tally(Report& report) : report_(report) {}
  void finding(AnalysisName analysis, const FindingRecord& record) override {
    ++totals.findings[static_cast<std::size_t>(analysis)];
    report_.finding(analysis, record);
  }
  FileTotals totals;

 private:
  Report& report_;
};

struct ReportOptions {
  bool tables = false;  // JSON: the analysis tables too
  bool prefix = false;  // text: each line behind its file's name
  bool csvBom = false;  // CSV: the UTF-8 byte-order mark first
  bool colour = false;  // human: colours for a terminal
  // human: the syntactic analysis follows a clean lexical check (the run
  // without --lexical, --syntactic or --all-analyses), so that a file with
  // foreign characters had no syntactic analysis, said once.
  bool syntacticFollows = false;
};

std::unique_ptr<Report> makeReport(Format format, Output& out, const ReportOptions& options);

// What --explain prints for a kind of finding or of note given by its id or
// its name, in any letter case; empty for no kind.
std::optional<std::string> explanation(const QString& idOrName);

// What --explain prints when no kind is asked for: every kind of finding,
// then every kind of note, one to a line with its id, name and title.
std::string kindsList();

// The line of --summary: how many files, clean, with findings, unreadable,
// and how many students' folders held none.
QString summaryLine(qsizetype clean, qsizetype withFindings, qsizetype unreadable,
                    qsizetype nothingHandedIn = 0);

// The checker's own words beside the pane's.
inline constexpr std::string_view kNoFindings = "sin hallazgos";
inline constexpr std::string_view kWithFindings = "con hallazgos";
inline constexpr std::string_view kUnreadable = "ilegible";
inline constexpr std::string_view kNothingHandedIn = "sin entrega";

}  // namespace velmaro::cli
