#include <QApplication>

#include "app/program.h"
#include "app/spanish.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VELMARO"));
  velmaro::app::installSpanish(app);
  velmaro::app::Program program;
  program.start();
  return QApplication::exec();
}
