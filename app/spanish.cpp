/*
 * Sets the default locale, loads Qt's Spanish catalogue and checks whether a known Qt text comes
 * out translated.
 */
#include "app/spanish.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace velmaro::app {

bool installSpanish(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Owned by the application, since installTranslator() keeps only a pointer and the translator
  // must outlive this call.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_es"), folder)) {
    delete translator;
    std::fprintf(stderr,
                 "velmaro: no se encontró la traducción de Qt al español (qtbase_es.qm) en %s;\n"
                 "velmaro: instale qt6-translations-l10n. Los diálogos del sistema se verán en "
                 "inglés.\n",
                 qUtf8Printable(folder));
    return false;
  }
  app.installTranslator(translator);
  return true;
}

bool toolkitSpeaksSpanish() {
  // translate() returns the source text when no translator has it.
  return QCoreApplication::translate("QPlatformTheme", "&Yes") != QLatin1String("&Yes");
}

}  // namespace velmaro::app
