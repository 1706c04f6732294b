// velmaro-check: the window's two analyses on files, for scripts and CI.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

#include "cli/checker.h"
#include "cli/io.h"
#include "document/document.h"
#include "document/files.h"
#include "syntax/names.h"

namespace {

using velmaro::AnalysisTables;
using velmaro::RecordedDialog;
using velmaro::Table;
using velmaro::cli::AnalysisRun;
using velmaro::cli::Mode;

enum Status { kClean = 0, kFindings = 1, kTrouble = 2 };

QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QJsonArray toJson(const Table& table) {
  QJsonArray array;
  for (const std::string& entry : table.entries()) array.append(fromUtf8(entry));
  return array;
}

QJsonArray toJson(const std::vector<std::size_t>& numbers) {
  QJsonArray array;
  for (std::size_t n : numbers) array.append(qint64(n));
  return array;
}

QJsonObject tablesToJson(const AnalysisTables& t) {
  QJsonObject tables{{"raw_tokens", toJson(t.rawTokens)},
                     {"raw_lines", toJson(t.rawLines)},
                     {"tokens", toJson(t.tokens)},
                     {"token_lines", toJson(t.tokenLines)},
                     {"statement_tokens", toJson(t.statementTokens)},
                     {"all_names", toJson(t.allNames)}};
  for (std::size_t i = 0; i < velmaro::kTypeCount; ++i)
    tables.insert(fromUtf8(velmaro::kTypeKeywords[i]), toJson(t.names[i]));
  return tables;
}

QJsonObject analysisToJson(const AnalysisRun& run) {
  QJsonArray dialogs;
  for (const RecordedDialog& d : run.window.dialogs())
    dialogs.append(QJsonObject{{"title", fromUtf8(d.title())},
                               {"text", fromUtf8(d.text)},
                               {"pane_lines", qint64(d.paneLines)}});
  QJsonObject a{{"analysis", fromUtf8(run.analysis)},
                {"pane", fromUtf8(run.window.pane())},
                {"pane_visible", run.window.paneVisible()},
                {"dialogs", dialogs}};
  if (run.syntactic) {
    a.insert("handoff", run.syntactic->handoff ? QJsonValue(qint64(*run.syntactic->handoff))
                                               : QJsonValue(QJsonValue::Null));
    if (run.tables) a.insert("tables", tablesToJson(*run.tables));
  }
  return a;
}

// The pane line by line, each with "\n", behind the file's name when there
// are several files.
void printPane(std::string_view pane, const std::string& prefix) {
  std::string out;
  while (!pane.empty()) {
    // Blocks of whole lines, to keep the output buffer small.
    std::size_t end = pane.size() <= (1 << 16) ? pane.npos : pane.find("\r\n", 1 << 16);
    end = end == pane.npos ? pane.size() : end + 2;
    out.clear();
    velmaro::cli::appendVisibleLines(out, pane.substr(0, end), prefix);
    velmaro::cli::writeOut(out);
    pane.remove_prefix(end);
  }
}

// Prints pane text on a thread of its own, in the order it is handed over, so
// that making it visible and writing it overlap the analyses. A few blocks
// wait at most; whoever writes anything else to the terminal drains it first.
class PanePrinter {
 public:
  PanePrinter() {
    // Without a thread of its own (the system has none to give), it prints
    // on the caller's.
    try {
      thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    } catch (const std::system_error&) {
    }
  }
  ~PanePrinter() { drain(); }  // then the thread is asked to stop, and joined

  void print(std::string_view pane, const std::string& prefix) {
    if (!thread_.joinable()) return printPane(pane, prefix);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return blocks_.size() < kWaiting; });
    // The blocks' buffers are used again, not given back and faulted in anew.
    std::string block;
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
    block.assign(pane);
    blocks_.push_back({std::move(block), prefix});
    changed_.notify_all();
  }

  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return blocks_.empty() && !printing_; });
  }

 private:
  static constexpr std::size_t kWaiting = 4;

  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!changed_.wait(lock, stop, [&] { return !blocks_.empty(); })) return;
      auto [pane, prefix] = std::move(blocks_.front());
      blocks_.pop_front();
      printing_ = true;
      changed_.notify_all();
      lock.unlock();
      try {
        printPane(pane, prefix);
      } catch (const std::bad_alloc&) {
        velmaro::cli::fail("write error: " + qt_error_string(ENOMEM).toStdString());
      }
      lock.lock();
      spare_.push_back(std::move(pane));
      printing_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;  // wakes on a stop request too
  std::deque<std::pair<std::string, std::string>> blocks_;
  std::vector<std::string> spare_;
  bool printing_ = false;
  std::jthread thread_;  // last: it starts once the rest is in place
};

void printJsonLine(const QJsonObject& object) {
  QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
  line.append('\n');
  velmaro::cli::writeOut({line.constData(), std::size_t(line.size())});
}

// A file's bytes, read whole as they stood at one moment, or why not.
velmaro::document::ReadOutcome read(const QByteArray& name) {
  using velmaro::cli::kReadLimits;
  if (name == "-") return velmaro::document::readDescriptor(STDIN_FILENO, kReadLimits);
  return velmaro::document::readFile(name, kReadLimits);
}

int run(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("velmaro-check");
  QCoreApplication::setApplicationVersion(VELMARO_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Runs VELMARO's lexical and syntactic analyses on files and prints the results pane.\n"
      "By default the lexical check runs, and the syntactic analysis follows when the\n"
      "lexical check is clean. FILE - is standard input.\n"
      "Exit status: 0 no error box, 1 an analysis showed an error box, 2 usage error, a\n"
      "file could not be read, memory ran out or a write failed.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption lexical("lexical", "Run the lexical check alone.");
  const QCommandLineOption syntactic("syntactic", "Run the syntactic analysis alone.");
  const QCommandLineOption json("json", "Print one JSON object per file, one line each.");
  const QCommandLineOption tables("tables", "With --json: add the syntactic analysis tables.");
  const QCommandLineOption keepLineEnds(
      "keep-line-ends",
      "Analyse the decoded text as it stands, without turning LF and CR into CR LF.");
  parser.addOptions({lexical, syntactic, json, tables, keepLineEnds});
  parser.addPositionalArgument("FILE", "Files to check; - is standard input.", "FILE...");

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
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return usageError("no FILE given");
  if (parser.isSet(lexical) && parser.isSet(syntactic))
    return usageError("--lexical and --syntactic exclude each other");
  if (parser.isSet(tables) && !parser.isSet(json)) return usageError("--tables goes with --json");

  const Mode mode = parser.isSet(lexical)     ? Mode::LexicalOnly
                    : parser.isSet(syntactic) ? Mode::SyntacticOnly
                                              : Mode::Both;
  const bool asJson = parser.isSet(json);
  int status = kClean;
  PanePrinter printer;
  for (const QString& argument : files) {
    const QByteArray name = velmaro::cli::fileName(argument);
    const std::string shown = velmaro::document::shownName(name);
    // A file that cannot be read, or whose check ran out of memory or threads.
    auto trouble = [&](const QString& reason) {
      printer.drain();
      std::fprintf(stderr, "velmaro-check: %s: %s\n", shown.c_str(), qUtf8Printable(reason));
      if (asJson) printJsonLine({{"file", fromUtf8(shown)}, {"error", reason}});
      status = kTrouble;
    };
    try {
      velmaro::document::ReadOutcome input = read(name);
      if (input.status != velmaro::document::ReadOutcome::Read) {
        trouble(input.reason());
        continue;
      }
      // The text may view the input's storage: both live to the end of the check.
      QByteArray text = velmaro::document::decode(std::move(input.bytes)).text;
      if (!parser.isSet(keepLineEnds)) text = velmaro::document::withCrLfLineEnds(std::move(text));

      const std::string prefix = files.size() > 1 ? shown + ": " : std::string();
      QJsonArray analyses;
      velmaro::Recorder window;
      if (!asJson) {
        // The text output needs neither the list of boxes nor the whole pane
        // at once: lines go out as they come, so a pane of millions stays cheap.
        window.keepDialogs(false);
        window.spillLines([&](std::string_view lines) { printer.print(lines, prefix); }, 1 << 20);
      }
      const bool errorBox =
          velmaro::cli::check({text.constData(), std::size_t(text.size())}, mode,
                              parser.isSet(tables), window, [&](const AnalysisRun& run) {
                                if (asJson)
                                  analyses.append(analysisToJson(run));
                                else
                                  printer.print(run.window.pane(), prefix);
                              });
      if (asJson) printJsonLine({{"file", fromUtf8(shown)}, {"analyses", analyses}});
      if (errorBox && status == kClean) status = kFindings;
    } catch (const std::bad_alloc&) {
      trouble(qt_error_string(ENOMEM));
    } catch (const std::system_error& e) {
      trouble(QString::fromLocal8Bit(e.code().message()));
    }
  }
  printer.drain();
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
