// velmaro-check: the window's two analyses on files, for scripts and CI.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

#include "analysis/notes.h"
#include "cli/inputs.h"
#include "cli/io.h"
#include "cli/report.h"
#include "cli/standard_output.h"
#include "cli/visible_lines.h"
#include "document/descriptors.h"
#include "document/document.h"
#include "document/files.h"
#include "document/shown_name.h"

namespace {

using velmaro::AnalysisRun;
using velmaro::Mode;
using velmaro::cli::FileName;
using velmaro::cli::Format;
using velmaro::cli::Input;

enum Status { kClean = 0, kFindings = 1, kTrouble = 2 };

// What the command line asks for.
struct Options {
  std::vector<QByteArray> files;  // the system's bytes; "-" is standard input
  Mode mode = Mode::Both;
  Format format = Format::Text;
  bool tables = false, keepLineEnds = false, recursive = false, summary = false;
};

int usageError(const QString& message) {
  std::fprintf(stderr, "velmaro-check: %s\nTry 'velmaro-check --help' for more information.\n",
               velmaro::document::shownName(message.toLatin1()).c_str());
  return kTrouble;
}

// The options, or the status to end with: after --help, --version or
// --explain, which say all there is, or after a usage error, said.
std::variant<Options, int> parseOptions(int argc, char* argv[]) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Runs VELMARO's lexical and syntactic analyses on files and prints the results pane.\n"
      "By default the lexical check runs, and the syntactic analysis follows when the\n"
      "lexical check is clean. FILE - is standard input; a folder stands for its *.txt and\n"
      "*.doc files.\n"
      "Exit status: 0 no error box, 1 an analysis showed an error box, 2 usage error, a\n"
      "file could not be read, memory ran out or a write failed.\n"
      "The manual page tells the whole: man velmaro-check (packaging/velmaro-check.1).");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption lexical("lexical", "Run the lexical check alone.");
  const QCommandLineOption syntactic("syntactic", "Run the syntactic analysis alone.");
  const QCommandLineOption allAnalyses(
      "all-analyses", "Run the lexical check, then the syntactic analysis whatever it found.");
  const QCommandLineOption format("format", "Output format: " + velmaro::cli::formatNames() + ".",
                                  "FMT", "text");
  const QCommandLineOption json("json", "Same as --format=json.");
  const QCommandLineOption tables("tables", "With JSON: add the syntactic analysis tables.");
  const QCommandLineOption keepLineEnds(
      "keep-line-ends",
      "Analyse the decoded text as it stands, without turning LF and CR into CR LF.");
  const QCommandLineOption recursive("recursive", "Check the folders inside folders too.");
  const QCommandLineOption summary(
      "summary", "After all files, one line on standard error: how many were clean, and so on.");
  const QCommandLineOption explainKind("explain", "Explain a kind of finding, such as VM403.",
                                       "ID");
  parser.addOptions({lexical, syntactic, allAnalyses, format, json, tables, keepLineEnds, recursive,
                     summary, explainKind});
  parser.addPositionalArgument("FILE", "Files or folders to check; - is standard input.",
                               "FILE...");

  if (!parser.parse(velmaro::cli::commandLine(argc, argv))) return usageError(parser.errorText());
  // A plain command-line program has no options of the toolkit's own: --help-all
  // shows the same help as --help.
  if (parser.isSet("help") || parser.isSet("help-all")) parser.showHelp(kClean);
  if (parser.isSet("version")) parser.showVersion();
  if (parser.isSet(explainKind)) {
    const std::optional<std::string> text = velmaro::cli::explanation(parser.value(explainKind));
    if (!text) return usageError("no kind of finding is called " + parser.value(explainKind));
    velmaro::cli::writeOut(*text);
    return kClean;
  }
  Options options;
  for (const QString& argument : parser.positionalArguments())
    options.files.push_back(velmaro::cli::fileName(argument));
  if (options.files.empty()) return usageError("no FILE given");
  if (int(parser.isSet(lexical)) + parser.isSet(syntactic) + parser.isSet(allAnalyses) > 1)
    return usageError("--lexical, --syntactic and --all-analyses exclude each other");
  const std::optional<Format> chosen =
      parser.isSet(json) ? Format::Json : velmaro::cli::formatNamed(parser.value(format));
  if (!chosen) return usageError("unknown format " + parser.value(format));
  if (parser.isSet(json) && parser.isSet(format) && parser.value(format) != "json")
    return usageError("--json and --format=" + parser.value(format) + " exclude each other");
  if (parser.isSet(tables) && *chosen != Format::Json)
    return usageError("--tables goes with --json");

  options.format = *chosen;
  options.mode = parser.isSet(lexical)       ? Mode::LexicalOnly
                 : parser.isSet(syntactic)   ? Mode::SyntacticOnly
                 : parser.isSet(allAnalyses) ? Mode::All
                                             : Mode::Both;
  options.tables = parser.isSet(tables);
  options.keepLineEnds = parser.isSet(keepLineEnds);
  options.recursive = parser.isSet(recursive);
  options.summary = parser.isSet(summary);
  return options;
}

// A file's bytes, read whole as they stood at one moment, or why not. Of a
// folder's files, `listed`, only regular ones are read.
velmaro::document::ReadOutcome read(const QByteArray& name, const velmaro::cli::Input* listed) {
  using velmaro::cli::kReadLimits;
  using velmaro::document::ReadOutcome;
  if (listed && listed->special) {
    ReadOutcome skipped;
    skipped.status = ReadOutcome::NotRegular;
    return skipped;
  }
  if (name == "-" && !listed) return velmaro::document::readDescriptor(STDIN_FILENO, kReadLimits);
  return velmaro::document::readFile(name, kReadLimits, nullptr, listed != nullptr);
}

// What a file's check tells the run: go on, stop (the output cannot go on
// after a file cut short), or, for an argument, check it as a folder.
enum class Next { Go, Stop, Folder };

// The files of one run, into one report.
class Run {
 public:
  explicit Run(const Options& options)
      : options_(options),
        report_(velmaro::cli::makeReport(
            options.format, printer_,
            {.tables = options.tables,
             .prefix = options.files.size() > 1 ||
                       (options.files[0] != "-" && velmaro::cli::isFolder(options.files[0]))})) {}

  // One file: read, then checked, said to be unreadable or, found in a
  // folder (`listed`) and not a regular file, said to be skipped, as grep
  // does. `mayBeFolder`: an argument, read as a file straight away, so that
  // naming a file costs no look at it of its own; only when that read fails
  // is it asked whether it is a folder, which it then answers with Folder,
  // unsaid.
  Next checkFile(const QByteArray& native, const Input* listed, bool mayBeFolder) {
    const FileName name{native, velmaro::document::shownName(native)};
    bool started = false;  // the report has heard of the file
    try {
      if (listed && !listed->unreadable.isEmpty()) return unreadableFile(name, listed->unreadable);
      velmaro::document::ReadOutcome input = read(native, listed);
      using velmaro::document::ReadOutcome;
      if (input.status == ReadOutcome::NotRegular) {
        tell(name, input.reason());
        return Next::Go;
      }
      if (input.status != ReadOutcome::Read) {
        if (mayBeFolder && input.status == ReadOutcome::Failed &&
            (input.error == EISDIR || velmaro::cli::isFolder(native)))
          return Next::Folder;
        return unreadableFile(name, input.reason());
      }
      check(name, std::move(input.bytes), started);
    } catch (const std::bad_alloc&) {
      return ranOut(name, qt_error_string(ENOMEM), started);
    } catch (const std::system_error& e) {  // no thread where no fewer will do
      return ranOut(name, QString::fromLocal8Bit(e.code().message()), started);
    }
    return Next::Go;
  }

  // The files that a folder stands for, until one stops the run.
  Next checkFolder(const QByteArray& folder) {
    for (const Input& item : velmaro::cli::folderInputs(folder, options_.recursive))
      if (checkFile(item.name, &item, false) == Next::Stop) return Next::Stop;
    return Next::Go;
  }

  // The report's end, and the summary when asked for; answers the status.
  int finish() {
    report_->finish();
    printer_.drain();
    velmaro::cli::flushOut();  // before the summary, on a terminal shared with it
    if (options_.summary)
      std::fprintf(stderr, "velmaro-check: %s\n",
                   qUtf8Printable(velmaro::cli::summaryLine(clean_, withFindings_, unreadable_)));
    return status_;
  }

 private:
  // The analyses on a file's bytes, read; `started` once the report has
  // heard of the file.
  void check(const FileName& name, QByteArray bytes, bool& started) {
    // The text may view the input's storage: both live to the end of the check.
    velmaro::document::Decoded decoded = velmaro::document::decode(std::move(bytes));
    const velmaro::cli::FileFacts facts{name, decoded.encoding,
                                        velmaro::document::lineEndsOf(decoded.text)};
    QByteArray text = std::move(decoded.text);
    if (!options_.keepLineEnds && facts.lineEnds != velmaro::document::LineEnds::CrLf &&
        facts.lineEnds != velmaro::document::LineEnds::None)
      text = velmaro::document::withCrLfLineEnds(std::move(text));

    velmaro::CheckerWindow window;
    started = true;
    report_->startFile(facts, window);
    velmaro::cli::Tally tally(*report_);
    const bool errorBox = velmaro::check(
        {text.constData(), std::size_t(text.size())}, options_.mode, options_.tables, window,
        report_->readsRecords() ? &tally : nullptr, [&](const AnalysisRun& run) {
          tally.totals.ran[std::size_t(run.analysis)] = true;
          report_->endAnalysis(run);
        });
    tally.totals.errorBoxes = window.errorBoxes;
    if (report_->readsRecords()) {
      const auto noted = [&](const velmaro::NoteRecord& note) {
        ++tally.totals.notes;
        report_->note(note);
      };
      if (facts.binary) noted({velmaro::NoteKind::Binary, {1, 1}, {1, 1}, {}});
      velmaro::findNotes({text.constData(), std::size_t(text.size())}, noted);
    }
    report_->endFile(tally.totals);
    (tally.totals.clean() ? clean_ : withFindings_) += 1;
    if (errorBox && status_ == kClean) status_ = kFindings;
  }

  // A word on standard error about a file, after what is already printed.
  void tell(const FileName& name, const QString& reason) {
    printer_.drain();
    std::fprintf(stderr, "velmaro-check: %s: %s\n", name.shown.c_str(), qUtf8Printable(reason));
  }

  Next unreadableFile(const FileName& name, const QString& reason) {
    tell(name, reason);
    status_ = kTrouble;
    report_->unreadable(name, reason);
    ++unreadable_;
    return Next::Go;
  }

  // Out of memory or threads. A file not yet begun is one that could not be
  // read. The text output is lines, and goes on with the next file; the
  // other formats cannot end a file cut short as one that was checked, so
  // the run ends there.
  Next ranOut(const FileName& name, const QString& reason, bool started) {
    if (!started) return unreadableFile(name, reason);
    tell(name, reason);
    status_ = kTrouble;
    ++unreadable_;
    return options_.format == Format::Text ? Next::Go : Next::Stop;
  }

  const Options& options_;
  velmaro::cli::StandardOutput printer_;
  const std::unique_ptr<velmaro::cli::Report> report_;  // after the printer: gone before it
  int status_ = kClean;
  qsizetype clean_ = 0, withFindings_ = 0, unreadable_ = 0;
};

int run(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("velmaro-check");
  QCoreApplication::setApplicationVersion(VELMARO_VERSION);
  const std::variant<Options, int> parsed = parseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& options = std::get<Options>(parsed);
  Run run(options);
  for (const QByteArray& file : options.files) {
    Next next = run.checkFile(file, nullptr, file != "-");
    if (next == Next::Folder) next = run.checkFolder(file);
    if (next == Next::Stop) return kTrouble;
  }
  return run.finish();
}

}  // namespace

int main(int argc, char* argv[]) {
  velmaro::document::keepStandardDescriptorsOpen();
  velmaro::cli::checkOutputAtExit();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    velmaro::cli::fail(qt_error_string(ENOMEM).toStdString());
  } catch (const std::system_error& e) {
    velmaro::cli::fail(e.code().message());
  }
}
