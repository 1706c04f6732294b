// velmaro-check: the window's two analyses on files, for scripts and CI.
#include <QCommandLineOption>
#include <QCoreApplication>
#include <QStringList>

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
#include "cli/arguments.h"
#include "cli/inputs.h"
#include "cli/io.h"
#include "cli/report.h"
#include "cli/standard_output.h"
#include "cli/terminal.h"
#include "cli/visible_lines.h"
#include "document/descriptors.h"
#include "document/document.h"
#include "document/file_errors.h"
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
  bool tables = false, keepLineEnds = false, recursive = false, summary = false, csvBom = false;
  bool colour = false;  // of the terminal form
};

// Why the system refused, in Spanish where the window has the words.
QString systemReason(const std::system_error& e) {
  return velmaro::document::fileErrorReason(e.code().value(),
                                            QString::fromLocal8Bit(e.code().message()));
}

// A usage error in GNU's form: what is wrong, then where to read more.
int usageError(const QByteArray& message) {
  std::fprintf(stderr, "velmaro-check: %s\nPruebe «velmaro-check --help» para más información.\n",
               velmaro::document::shownName(message).c_str());
  return kTrouble;
}

constexpr const char* kHelpStart =
    "Uso: velmaro-check [OPCIÓN]... ARCHIVO...\n"
    "  o: velmaro-check --explain [ID]\n"
    "Ejecuta sobre cada ARCHIVO los análisis léxico y sintáctico de VELMARO y muestra\n"
    "el panel de resultados de la ventana. Sin opciones, el análisis léxico va\n"
    "primero y, cuando no encuentra nada, le sigue el sintáctico. El ARCHIVO - es la\n"
    "entrada estándar; una carpeta vale por sus archivos .txt y .doc.\n"
    "\n"
    "Opciones:\n";
constexpr const char* kHelpEnd =
    "\n"
    "Estado de salida: 0 si ningún análisis mostró un cuadro «Error», 1 si alguno lo\n"
    "mostró, 2 ante un error de uso, un archivo ilegible, la memoria agotada o una\n"
    "escritura fallida.\n"
    "\n"
    "El manual lo cuenta todo: man velmaro-check (packaging/velmaro-check.1).\n";

constexpr const char* kVersion =
    "velmaro-check " VELMARO_VERSION
    "\n"
    "Copyright (C) " VELMARO_COPYRIGHT
    ".\n"
    "VELMARO aún no tiene una licencia publicada: los titulares del copyright se\n"
    "reservan todos los derechos que la ley no concede.\n";

// --explain: a kind's explanation, by its id or name; the list of every kind
// when none is asked for (status 0) or none has that id (on standard error,
// status 2).
int explain(const QString& idOrName) {
  if (idOrName.isEmpty()) {
    velmaro::cli::writeOut(velmaro::cli::kindsList());
    return kClean;
  }
  if (const std::optional<std::string> text = velmaro::cli::explanation(idOrName)) {
    velmaro::cli::writeOut(*text);
    return kClean;
  }
  std::fprintf(stderr, "velmaro-check: ningún tipo se llama %s\n%s",
               velmaro::document::shownName(velmaro::cli::quoted(idOrName)).c_str(),
               velmaro::cli::kindsList().c_str());
  return kTrouble;
}

// The options, or the status to end with: after --help, --version or
// --explain, which say all there is, or after a usage error, said.
std::variant<Options, int> parseOptions(int argc, char* argv[]) {
  velmaro::cli::CommandLine parser;
  const QCommandLineOption lexical("lexical", "Ejecuta solo el análisis léxico.");
  const QCommandLineOption syntactic("syntactic", "Ejecuta solo el análisis sintáctico.");
  const QCommandLineOption allAnalyses(
      "all-analyses",
      "Ejecuta el léxico y después el sintáctico, sea cual sea el resultado "
      "del léxico.");
  const QCommandLineOption format(
      "format",
      "Formato: " + velmaro::cli::formatNames().join('|') +
          "; sin él, human en una terminal y text en lo demás.",
      "FORMATO");
  const QCommandLineOption json("json", "Lo mismo que --format=json.");
  const QCommandLineOption tables("tables", "Con JSON: añade las tablas del análisis sintáctico.");
  const QCommandLineOption keepLineEnds(
      "keep-line-ends", "Analiza el texto tal como se decodifica, sin convertir LF y CR en CR LF.");
  const QCommandLineOption recursive("recursive",
                                     "Comprueba también las carpetas dentro de las carpetas.");
  const QCommandLineOption summary(
      "summary",
      "Al final, una línea en la salida de errores: cuántos archivos hay sin "
      "hallazgos, con ellos e ilegibles, y cuántas carpetas de alumnos sin entrega.");
  const QCommandLineOption csvBom(
      "csv-bom",
      "Con --format=csv: la marca de orden de bytes UTF-8 al principio, que algunas hojas de "
      "cálculo necesitan para leer bien los acentos.");
  const QCommandLineOption colour(
      "color",
      "Colores de la forma human: auto (solo en una terminal y sin NO_COLOR), always o never.",
      "CUANDO", "auto");
  const QCommandLineOption explainKind(
      "explain", "Explica un tipo de hallazgo o de nota, como VM403; sin ID, los lista todos.",
      "ID");
  const QCommandLineOption help({"h", "help"}, "Muestra esta ayuda y termina.");
  const QCommandLineOption version({"v", "version"}, "Muestra la versión y termina.");
  parser.addOptions({lexical, syntactic, allAnalyses, format, json, tables, keepLineEnds, recursive,
                     summary, csvBom, colour, explainKind, help, version});
  parser.setValueOptional(explainKind);

  if (const QByteArray error = parser.parse(velmaro::cli::commandLine(argc, argv));
      !error.isEmpty())
    return usageError(error);
  if (parser.isSet(help)) {
    velmaro::cli::writeOut(QString(kHelpStart + parser.optionsHelp() + kHelpEnd).toStdString());
    return kClean;
  }
  if (parser.isSet(version)) {
    velmaro::cli::writeOut(kVersion);
    return kClean;
  }
  if (parser.isSet(explainKind)) return explain(parser.value(explainKind));
  Options options;
  for (const QString& argument : parser.positionalArguments())
    options.files.push_back(velmaro::cli::fileName(argument));
  if (int(parser.isSet(lexical)) + parser.isSet(syntactic) + parser.isSet(allAnalyses) > 1)
    return usageError("--lexical, --syntactic y --all-analyses se excluyen entre sí");
  const std::optional<Format> named = velmaro::cli::formatNamed(parser.value(format));
  if (parser.isSet(format) && !named)
    return usageError("formato desconocido " + velmaro::cli::quoted(parser.value(format)) +
                      " en --format; los formatos son " +
                      velmaro::cli::spanishList(velmaro::cli::formatNames()).toUtf8());
  if (parser.isSet(json) && parser.isSet(format) && *named != Format::Json)
    return usageError("--json y --format=" + parser.value(format).toLatin1() +
                      " se excluyen entre sí");
  // On a terminal, the form for a person, as grep and ripgrep change theirs;
  // elsewhere the pane text that scripts read.
  const Format chosen = parser.isSet(json)     ? Format::Json
                        : parser.isSet(format) ? *named
                        : velmaro::cli::standardOutputIsTerminal() ? Format::Human
                                                                   : Format::Text;
  if (parser.isSet(tables) && chosen != Format::Json)
    return usageError("--tables solo va con --json o --format=json");
  if (parser.isSet(csvBom) && chosen != Format::Csv)
    return usageError("--csv-bom solo va con --format=csv");
  const std::optional<bool> coloured =
      velmaro::cli::colourFor(parser.value(colour).toLower().toStdString());
  if (!coloured)
    return usageError("valor no válido " + velmaro::cli::quoted(parser.value(colour)) +
                      " en --color; los valores son auto, always y never");
  if (options.files.empty()) return usageError("falta el ARCHIVO que comprobar");

  options.format = chosen;
  options.mode = parser.isSet(lexical)       ? Mode::LexicalOnly
                 : parser.isSet(syntactic)   ? Mode::SyntacticOnly
                 : parser.isSet(allAnalyses) ? Mode::All
                                             : Mode::Both;
  options.tables = parser.isSet(tables);
  options.keepLineEnds = parser.isSet(keepLineEnds);
  options.recursive = parser.isSet(recursive);
  options.summary = parser.isSet(summary);
  options.csvBom = parser.isSet(csvBom);
  options.colour = *coloured;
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
                       (options.files[0] != "-" && velmaro::cli::isFolder(options.files[0])),
             .csvBom = options.csvBom,
             .colour = options.colour,
             .syntacticFollows = options.mode == Mode::Both})) {}

  // One file: read, then checked, said to be unreadable or, found in a
  // folder (`listed`) and not a regular file, said to be skipped, as grep
  // does. `mayBeFolder`: an argument, read as a file straight away, so that
  // naming a file costs no look at it of its own; only when that read fails
  // is it asked whether it is a folder, which it then answers with Folder,
  // unsaid. `student`: the folder under the folder given that it is in.
  Next checkFile(const QByteArray& native, const Input* listed, bool mayBeFolder,
                 QByteArrayView student = {}) {
    const FileName name{native, velmaro::document::shownName(native), shown(student)};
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
      return ranOut(name, velmaro::document::fileErrorReason(ENOMEM), started);
    } catch (const std::system_error& e) {  // no thread where no fewer will do
      return ranOut(name, systemReason(e), started);
    }
    return Next::Go;
  }

  // The files that a folder stands for, until one stops the run. A folder
  // with none is no success: it is said, as a usage error, and so, with
  // --recursive and --summary, is each folder right under it that holds
  // none, where a student handed nothing in.
  Next checkFolder(const QByteArray& folder) {
    const velmaro::cli::FolderContents contents = velmaro::cli::folderInputs(
        folder, options_.recursive, options_.recursive && options_.summary);
    for (const Input& item : contents.inputs)
      if (checkFile(item.name, &item, false, velmaro::cli::studentOf(folder, item)) == Next::Stop)
        return Next::Stop;
    for (const velmaro::cli::EmptyFolder& empty : contents.emptyFolders) nothingHandedIn(empty);
    if (contents.inputs.empty()) {
      printer_.drain();
      std::fprintf(stderr, "velmaro-check: no hay archivos .txt ni .doc en %s%s\n",
                   velmaro::document::shownName(folder).c_str(),
                   contents.holdsFolders && !options_.recursive ? "; ¿falta --recursive?" : "");
      status_ = kTrouble;
    }
    return Next::Go;
  }

  // The end of a run that a file cut short.
  int stop() {
    report_->cutShort();
    return kTrouble;
  }

  // The report's end, and the summary when asked for; answers the status.
  int finish() {
    report_->finish();
    printer_.drain();
    velmaro::cli::flushOut();  // before the summary, on a terminal shared with it
    if (options_.summary)
      std::fprintf(stderr, "velmaro-check: %s\n",
                   qUtf8Printable(velmaro::cli::summaryLine(clean_, withFindings_, unreadable_,
                                                            nothingHandedIn_)));
    return status_;
  }

 private:
  // The analyses on a file's bytes, read; `started` once the report has
  // heard of the file.
  void check(const FileName& name, QByteArray bytes, bool& started) {
    // The text may view the input's storage: both live to the end of the check.
    velmaro::document::Decoded decoded = velmaro::document::decode(std::move(bytes));
    const velmaro::document::LineEnds lineEnds = velmaro::document::lineEndsOf(decoded.text);
    QByteArray text = std::move(decoded.text);
    if (!options_.keepLineEnds && lineEnds != velmaro::document::LineEnds::CrLf &&
        lineEnds != velmaro::document::LineEnds::None)
      text = velmaro::document::withCrLfLineEnds(std::move(text));
    const velmaro::cli::FileFacts facts{.name = name,
                                        .encoding = decoded.encoding,
                                        .lineEnds = lineEnds,
                                        .binary = decoded.binary,
                                        .text = {text.constData(), std::size_t(text.size())}};

    velmaro::CheckerWindow window;
    started = true;
    report_->startFile(facts, window);
    velmaro::cli::Tally tally(*report_);
    const bool errorBox = velmaro::check(
        facts.text, options_.mode, options_.tables, window,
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
      velmaro::findNotes(facts.text, noted);
    }
    report_->endFile(tally.totals);
    (tally.totals.clean() ? clean_ : withFindings_) += 1;
    if (errorBox && status_ == kClean) status_ = kFindings;
  }

  static std::string shown(QByteArrayView native) {
    return native.isEmpty() ? std::string() : velmaro::document::shownName(native.toByteArray());
  }

  // A student's folder that holds no file to check, named with the other
  // files in it: in the roster, a student who handed in nothing to check,
  // which leaves the run with findings, not failed.
  void nothingHandedIn(const velmaro::cli::EmptyFolder& empty) {
    const QByteArrayView name(empty.name);
    const FileName folder{empty.name, shown(name),
                          shown(name.sliced(name.lastIndexOf('/') + 1))};
    QString reason = QString::fromUtf8(velmaro::cli::kNothingHandedIn);
    if (empty.otherCount > 0) {
      QStringList others;
      for (const QByteArray& other : empty.others)
        others << QString::fromStdString(velmaro::document::shownName(other));
      reason += " (" + others.join(", ");
      if (empty.otherCount > empty.others.size())
        reason += " y " + QString::number(empty.otherCount - empty.others.size()) + " más";
      reason += ')';
    }
    tell(folder, reason);
    report_->nothingHandedIn(folder);
    ++nothingHandedIn_;
    if (status_ == kClean) status_ = kFindings;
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
  qsizetype clean_ = 0, withFindings_ = 0, unreadable_ = 0, nothingHandedIn_ = 0;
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
    if (next == Next::Stop) return run.stop();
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
    velmaro::cli::fail(velmaro::document::fileErrorReason(ENOMEM).toStdString());
  } catch (const std::system_error& e) {
    velmaro::cli::fail(systemReason(e).toStdString());
  }
}
