// Qt's own texts in Spanish: standard buttons, file dialogs, context menus.
#pragma once

#include <QApplication>

namespace velmaro::app {

// Loads Qt's Spanish translation whatever the system's locale and makes
// Spanish the default locale. When the translation is missing it says so on
// stderr and answers false; the message boxes then label their buttons
// themselves (see boxes.h), and the rest of the toolkit stays in English.
bool installSpanish(QApplication& app);

// Whether the installed translators turn Qt's standard button texts into
// Spanish.
bool toolkitSpeaksSpanish();

}  // namespace velmaro::app
