#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "app/spanish.h"
#include "suites.h"

int main(int argc, char* argv[]) {
  // What the file dialogs keep in Qt's settings (the last folder, for one)
  // goes to a test place of its own, not into the user's.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  if (!velmaro::app::installSpanish(app)) return 1;
  int failed = 0;
  failed += velmaro::test::runForm1Tests(argc, argv);
  failed += velmaro::test::runDocumentTests(argc, argv);
  failed += velmaro::test::runWindowTests(argc, argv);
  failed += velmaro::test::runFailureTests(argc, argv);
  failed += velmaro::test::runHostileFileTests(argc, argv);
  failed += velmaro::test::runFindingTests(argc, argv);
  return failed ? 1 : 0;
}
