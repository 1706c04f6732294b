/*
 * Runs start-up in order: descriptors before QApplication can open its own, Spanish before Program
 * builds windows, then the event loop.
 */
#include <QApplication>

#include "app/program.h"
#include "app/spanish.h"
#include "document/descriptors.h"

int main(int argc, char* argv[]) {
  velmaro::document::keepStandardDescriptorsOpen();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VELMARO"));
  velmaro::app::installSpanish(app);
  velmaro::app::Program program;
  program.start();
  return QApplication::exec();
}
