// velmaro-check: the window's two analyses on files, for scripts and CI.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "cli/inputs.h"
#include "cli/io.h"
#include "cli/report.h"
#include "cli/visible_lines.h"
#include "document/descriptors.h"
#include "document/document.h"
#include "document/files.h"
#include "document/shown_name.h"

namespace {

using velmaro::AnalysisRun;
using velmaro::Mode;
using velmaro::document::fromUtf8;

enum Status { kClean = 0, kFindings = 1, kTrouble = 2 };

// The pane line by line, each with "\n", behind the file's name when there
// are several files.
void printPane(std::string_view pane, std::string_view prefix) {
  // One buffer for all the blocks that a thread prints: a folder of small
  // files would otherwise allocate and grow one for each.
  thread_local velmaro::cli::VisibleLinesWriter visible;
  visible.write(pane, prefix, velmaro::cli::writeOut);
}

// Prints pane text in the order it is handed over: a small block with none
// waiting before it at once, on the caller's thread, where handing it over
// would cost more than writing it; a bigger one on a thread of its own,
// started for the first, so that making it visible and writing it overlap the
// analyses. A few blocks wait at most; whoever writes anything else to the
// terminal drains it first.
class PanePrinter : public velmaro::cli::Output {
 public:
  ~PanePrinter() { drain(); }  // then the thread is asked to stop, and joined

  void paneLines(std::string_view pane, std::string_view prefix) override {
    print(pane, prefix, false);
  }
  void bytes(std::string_view bytes) override { print(bytes, {}, true); }

  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return blocks_.empty() && !printing_; });
  }

 private:
  struct Block {
    std::string bytes;  // as they are written, the first `size` of them
    std::size_t size = 0;
  };
  static constexpr std::size_t kWaiting = velmaro::tuning::kPrinterBlocksWaiting,
                               kSmall = velmaro::tuning::kPrintedAtOnceBelow,
                               kBlockBytes = velmaro::tuning::kPrinterBlock;

  // Under the lock throughout, so that blocks from several threads keep the
  // order in which they came.
  void print(std::string_view pane, std::string_view prefix, bool raw) {
    std::unique_lock lock(mutex_);
    const bool idle = blocks_.empty() && !printing_;
    if (idle && pane.size() < kSmall) return write(pane, prefix, raw);
    if (!tried_) {
      tried_ = true;
      // Without a thread of its own (the system has none to give), it prints
      // on the caller's.
      try {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
      } catch (const std::system_error&) {
      }
    }
    if (!thread_.joinable()) return write(pane, prefix, raw);
    if (raw) {
      Block& block = nextBlock(lock);
      block.bytes.assign(pane);
      block.size = pane.size();
      changed_.notify_all();
      return;
    }
    // Pane lines are made visible straight into the blocks, in blocks of
    // kBlockBytes at most, so that the thread only writes them.
    velmaro::cli::VisibleLines visible(pane, prefix);
    while (!visible.done()) {
      Block& block = nextBlock(lock);
      // Grown once to its greatest size: a block used again is not filled anew.
      block.bytes.resize(std::max(block.bytes.size(), kBlockBytes + visible.room()));
      char* const start = block.bytes.data();
      block.size = std::size_t(visible.writeTo(start, start + kBlockBytes) - start);
      changed_.notify_all();
    }
  }

  // A block at the end of the queue, once fewer than kWaiting wait; its
  // buffer is that of a block written before, when there is one, not given
  // back and faulted in anew.
  Block& nextBlock(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [&] { return blocks_.size() < kWaiting; });
    blocks_.emplace_back();
    if (!spare_.empty()) {
      blocks_.back().bytes = std::move(spare_.back());
      spare_.pop_back();
    }
    return blocks_.back();
  }

  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!changed_.wait(lock, stop, [&] { return !blocks_.empty(); })) return;
      Block block = std::move(blocks_.front());
      blocks_.pop_front();
      printing_ = true;
      changed_.notify_all();
      lock.unlock();
      velmaro::cli::writeOut({block.bytes.data(), block.size});
      lock.lock();
      spare_.push_back(std::move(block.bytes));
      printing_ = false;
      changed_.notify_all();
    }
  }

  static void write(std::string_view bytes, std::string_view prefix, bool raw) {
    if (raw)
      velmaro::cli::writeOut(bytes);
    else
      printPane(bytes, prefix);
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;  // wakes on a stop request too
  std::deque<Block> blocks_;
  std::vector<std::string> spare_;
  bool printing_ = false;
  bool tried_ = false;   // to start the thread
  std::jthread thread_;  // last: stopped and joined first
};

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

int run(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("velmaro-check");
  QCoreApplication::setApplicationVersion(VELMARO_VERSION);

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

  auto usageError = [&](const QString& message) {
    std::fprintf(stderr, "velmaro-check: %s\nTry 'velmaro-check --help' for more information.\n",
                 velmaro::document::shownName(message.toLatin1()).c_str());
    return kTrouble;
  };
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
  std::vector<QByteArray> arguments;
  for (const QString& argument : parser.positionalArguments())
    arguments.push_back(velmaro::cli::fileName(argument));
  if (arguments.empty()) return usageError("no FILE given");
  if (int(parser.isSet(lexical)) + parser.isSet(syntactic) + parser.isSet(allAnalyses) > 1)
    return usageError("--lexical, --syntactic and --all-analyses exclude each other");
  const std::optional<velmaro::cli::Format> chosen =
      parser.isSet(json) ? velmaro::cli::Format::Json
                         : velmaro::cli::formatNamed(parser.value(format));
  if (!chosen) return usageError("unknown format " + parser.value(format));
  if (parser.isSet(json) && parser.isSet(format) && parser.value(format) != "json")
    return usageError("--json and --format=" + parser.value(format) + " exclude each other");
  if (parser.isSet(tables) && *chosen != velmaro::cli::Format::Json)
    return usageError("--tables goes with --json");

  const Mode mode = parser.isSet(lexical)       ? Mode::LexicalOnly
                    : parser.isSet(syntactic)   ? Mode::SyntacticOnly
                    : parser.isSet(allAnalyses) ? Mode::All
                                                : Mode::Both;
  const bool keepEnds = parser.isSet(keepLineEnds), withTables = parser.isSet(tables);
  PanePrinter printer;
  const std::unique_ptr<velmaro::cli::Report> report = velmaro::cli::makeReport(
      *chosen, printer,
      {.tables = withTables,
       .prefix =
           arguments.size() > 1 || (arguments[0] != "-" && velmaro::cli::isFolder(arguments[0]))});
  int status = kClean;
  qsizetype clean = 0, withFindings = 0, unreadable = 0;
  enum class Next { Go, Stop, Folder };
  // One file: read, then checked, said to be unreadable or, found in a
  // folder (`listed`) and not a regular file, said to be skipped, as grep
  // does. `mayBeFolder`: an argument, read as a file straight away, so that
  // naming a file costs no look at it of its own; only when that read fails
  // is it asked whether it is a folder, which it then answers with Folder,
  // unsaid.
  const auto checkFile = [&](const QByteArray& native, const velmaro::cli::Input* listed,
                             bool mayBeFolder) {
    const velmaro::cli::FileName name{native, velmaro::document::shownName(native)};
    const auto tell = [&](const QString& reason) {
      printer.drain();
      std::fprintf(stderr, "velmaro-check: %s: %s\n", name.shown.c_str(), qUtf8Printable(reason));
    };
    const auto say = [&](const QString& reason) {
      tell(reason);
      status = kTrouble;
    };
    const auto unreadableFile = [&](const QString& reason) {
      say(reason);
      report->unreadable(name, reason);
      ++unreadable;
    };
    // Out of memory or threads: answers whether the run goes on. A file not
    // yet begun is one that could not be read. The text output is lines, and
    // goes on with the next file; the other formats cannot end a file cut
    // short as one that was checked, so the run ends there.
    const auto ranOut = [&](const QString& reason, bool started) {
      if (!started) {
        unreadableFile(reason);
        return Next::Go;
      }
      say(reason);
      ++unreadable;
      return *chosen == velmaro::cli::Format::Text ? Next::Go : Next::Stop;
    };
    bool started = false;  // the report has heard of the file
    try {
      if (listed && !listed->unreadable.isEmpty()) {
        unreadableFile(listed->unreadable);
        return Next::Go;
      }
      velmaro::document::ReadOutcome input = read(native, listed);
      if (input.status == velmaro::document::ReadOutcome::NotRegular) {
        tell(input.reason());
        return Next::Go;
      }
      if (input.status != velmaro::document::ReadOutcome::Read) {
        if (mayBeFolder && input.status == velmaro::document::ReadOutcome::Failed &&
            (input.error == EISDIR || velmaro::cli::isFolder(native)))
          return Next::Folder;
        unreadableFile(input.reason());
        return Next::Go;
      }
      // The text may view the input's storage: both live to the end of the check.
      velmaro::document::Decoded decoded = velmaro::document::decode(std::move(input.bytes));
      const velmaro::cli::FileFacts facts{name, decoded.encoding,
                                          velmaro::document::lineEndsOf(decoded.text)};
      QByteArray text = std::move(decoded.text);
      if (!keepEnds && facts.lineEnds != velmaro::document::LineEnds::CrLf &&
          facts.lineEnds != velmaro::document::LineEnds::None)
        text = velmaro::document::withCrLfLineEnds(std::move(text));

      velmaro::CheckerWindow window;
      started = true;
      report->startFile(facts, window);
      velmaro::cli::Tally tally(*report);
      const bool errorBox =
          velmaro::check({text.constData(), std::size_t(text.size())}, mode, withTables, window,
                         report->readsRecords() ? &tally : nullptr, [&](const AnalysisRun& run) {
                           tally.totals.ran[std::size_t(run.analysis)] = true;
                           report->endAnalysis(run);
                         });
      tally.totals.errorBoxes = window.errorBoxes;
      report->endFile(tally.totals);
      (tally.totals.clean() ? clean : withFindings) += 1;
      if (errorBox && status == kClean) status = kFindings;
    } catch (const std::bad_alloc&) {
      return ranOut(qt_error_string(ENOMEM), started);
    } catch (const std::system_error& e) {  // no thread where no fewer will do
      return ranOut(QString::fromLocal8Bit(e.code().message()), started);
    }
    return Next::Go;
  };
  for (const QByteArray& argument : arguments) {
    Next next = checkFile(argument, nullptr, argument != "-");
    if (next == Next::Folder) {
      for (const velmaro::cli::Input& item :
           velmaro::cli::folderInputs(argument, parser.isSet(recursive)))
        if ((next = checkFile(item.name, &item, false)) == Next::Stop) break;
    }
    if (next == Next::Stop) return kTrouble;
  }
  report->finish();
  printer.drain();
  velmaro::cli::flushOut();  // before the summary, on a terminal shared with it
  if (parser.isSet(summary))
    std::fprintf(stderr, "velmaro-check: %s\n",
                 qUtf8Printable(velmaro::cli::summaryLine(clean, withFindings, unreadable)));
  return status;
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
