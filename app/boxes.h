// The program's modal message boxes.
#pragma once

#include <QString>
#include <string_view>

class QWidget;

namespace velmaro::app {

// "Error": the stop icon and OK.
void showErrorBox(QWidget* parent, std::string_view text);

// "Correccion": no icon, Yes and No; true on Yes.
bool askCorrectionQuestion(QWidget* parent, std::string_view text);

// A file command that failed: no icon, OK, the program's name as the title,
// the file and the platform's description of the failure as the text.
void showFileErrorBox(QWidget* parent, const QString& path, const QString& reason);

// Before a save over a file that another program changed since this window
// opened or saved it: no icon, Yes and No, the program's name as the title;
// true on Yes.
bool askToReplaceChangedFile(QWidget* parent);

// Before a command discards a text with unsaved changes: "¿Desea guardar los
// cambios?", no icon, Sí, No and Cancelar, the program's name as the title.
// Enter saves; Escape cancels.
enum class UnsavedAnswer { Save, Discard, Cancel };
UnsavedAnswer askToSaveChanges(QWidget* parent);

// A kind's explanation, in a box of its own that Escape or Enter closes.
void showExplanationBox(QWidget* parent, const QString& title, const QString& text);

}  // namespace velmaro::app
