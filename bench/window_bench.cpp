// The window on big texts: from the menu command to the findings in the
// pane, with every box answered as soon as it shows, and a big file opened
// through the file dialog. Offscreen platform. Each case also reports the
// process's peak resident memory so far (peak_MiB); run one case per process,
// with --benchmark_filter, for the peak of that case alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "app/form1.h"
#include "app/spanish.h"

namespace {

// The file that a file dialog chooses the moment it shows.
QString chosenFile;

// Answers OK, or No to a question, the moment a box shows; a file dialog
// chooses `chosenFile`.
class BoxAnswerer : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (!answer) answer = box->button(QMessageBox::Ok);
        QTimer::singleShot(0, answer, &QAbstractButton::click);
      } else if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
        QTimer::singleShot(0, dialog, [dialog] {
          dialog->selectFile(chosenFile);
          QMetaObject::invokeMethod(dialog, "accept");  // a slot, as the Open button calls it
        });
      }
    }
    return false;
  }
};

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;
}

QString bigText(const char* line, qsizetype bytes) {
  QString text;
  text.reserve(bytes);
  while (text.size() < bytes) text += QLatin1String(line);
  return text;
}

void runCommand(benchmark::State& state, const QString& text, const char* command) {
  velmaro::app::Form1 form;
  form.show();
  form.findChild<QAction*>("mnunuevo")->trigger();
  auto* editor = form.findChild<QPlainTextEdit*>("txtarchivo");
  auto* pane = form.findChild<QPlainTextEdit*>("txterror");
  editor->setPlainText(text);
  // "Análisis &Sintáctico" is enabled by a clean lexical check.
  form.findChild<QAction*>("mnulexico")->trigger();
  QAction* action = form.findChild<QAction*>(command);
  if (!action->isEnabled()) return state.SkipWithError("the command is not enabled");
  for (auto _ : state) {
    action->trigger();
    QCoreApplication::processEvents();  // the pane laid out and painted
  }
  state.counters["pane_lines"] = pane->blockCount();
  state.counters["peak_MiB"] = peakMiB();
  state.SetBytesProcessed(state.iterations() * form.editorText().size());
}

// Declarations, then statements with one undeclared variable in every ten
// lines.
QString program(qsizetype bytes) {
  return QStringLiteral("int a = 5, b;\nfloat c = 1.5;\n") +
         bigText(
             "a = a + b * (a - b);\nb = (a + 12) / 3;\na = b - 7;\n"
             "b = a * a;\na = b;\nb = a + b + a;\na = (b);\n"
             "b = 1 + 2;\na = a - 1;\nb = z + a;\n",
             bytes);
}

// 1 MB, one foreign character in every ten.
void BM_LexicalForeign(benchmark::State& state) {
  runCommand(state, bigText("int a=5;#\n", 1'000'000), "mnulexico");
}
BENCHMARK(BM_LexicalForeign)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 MB of declarations and statements.
void BM_Syntactic(benchmark::State& state) {
  runCommand(state, program(1'000'000), "mnusin");
}
BENCHMARK(BM_Syntactic)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 MB of statements without an operator: no finding, a note for each.
void BM_SyntacticNotes(benchmark::State& state) {
  runCommand(state, QStringLiteral("int a;\n") + bigText("a;\n", 1'000'000), "mnusin");
}
BENCHMARK(BM_SyntacticNotes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both analyses on 10 MB: the clean lexical check, then the syntactic one.
void BM_Lexical10MB(benchmark::State& state) {
  runCommand(state, program(10'000'000), "mnulexico");
}
BENCHMARK(BM_Lexical10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Syntactic10MB(benchmark::State& state) {
  runCommand(state, program(10'000'000), "mnusin");
}
BENCHMARK(BM_Syntactic10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A pane of a million findings: a text of a million foreign characters.
void BM_MillionFindings(benchmark::State& state) {
  runCommand(state, bigText("\u00F1", 1'000'000), "mnulexico");
}
BENCHMARK(BM_MillionFindings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// "Abrir" of a program of so many MB, from the dialog's answer to the text
// laid out in the editor; 4 MB beside 16 MB, about the largest the window
// opens, shows how the time grows.
void BM_Open(benchmark::State& state) {
  QTemporaryDir folder;
  chosenFile = folder.filePath("big.txt");
  QFile file(chosenFile);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(program(state.range(0) * 1'000'000).toUtf8()) < 0)
    return state.SkipWithError("cannot write the file");
  file.close();

  velmaro::app::Form1 form;
  form.show();
  form.findChild<QAction*>("mnunuevo")->trigger();
  auto* editor = form.findChild<QPlainTextEdit*>("txtarchivo");
  QAction* open = form.findChild<QAction*>("mnuabrir");
  for (auto _ : state) {
    open->trigger();
    QCoreApplication::processEvents();  // the editor laid out and painted
  }
  state.counters["editor_lines"] = editor->blockCount();
  state.counters["peak_MiB"] = peakMiB();
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_Open)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmaro::app::installSpanish(app);
  BoxAnswerer answerer;
  app.installEventFilter(&answerer);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
