// The window on big texts: from the menu command to the findings in the
// pane, with every box answered as soon as it shows. Offscreen platform.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/form1.h"
#include "app/spanish.h"

namespace {

// Answers OK, or No to a question, the moment a box shows.
class BoxAnswerer : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (!answer) answer = box->button(QMessageBox::Ok);
        QTimer::singleShot(0, answer, &QAbstractButton::click);
      }
    return false;
  }
};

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
  state.SetBytesProcessed(state.iterations() * form.editorText().size());
}

// 1 MB, one foreign character in every ten.
void BM_LexicalForeign(benchmark::State& state) {
  runCommand(state, bigText("int a=5;#\n", 1'000'000), "mnulexico");
}
BENCHMARK(BM_LexicalForeign)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 MB of declarations and statements, one undeclared variable in every ten
// lines.
void BM_Syntactic(benchmark::State& state) {
  const QString text = QStringLiteral("int a = 5, b;\nfloat c = 1.5;\n") +
                       bigText(
                           "a = a + b * (a - b);\nb = (a + 12) / 3;\na = b - 7;\n"
                           "b = a * a;\na = b;\nb = a + b + a;\na = (b);\n"
                           "b = 1 + 2;\na = a - 1;\nb = z + a;\n",
                           1'000'000);
  runCommand(state, text, "mnusin");
}
BENCHMARK(BM_Syntactic)->Unit(benchmark::kMillisecond)->UseRealTime();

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
