// The main window: the editor, the results pane, the menus and the command
// states, and the adapter through which the analyses reach the widgets.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "analysis/recorder.h"
#include "app/notes_box.h"
#include "common/window.h"
#include "document/save.h"

class QAction;
class QLabel;
class QPlainTextEdit;

namespace velmaro::app {

class CodeEditor;
class PlainFileIcons;

class Form1 : public QMainWindow, private Window {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // The editor's text as the analyses read it: what the editor shows, UTF-8,
  // its lines joined by CR LF.
  QByteArray editorText() const;

 signals:
  void informationRequested();  // "Informacio&n"
  void membersRequested();      // "&Integrantes"
  void exitRequested();         // "Salir", once the main window is closed

 private:
  void createControls();
  void createMenus();
  void load();

  // One handler per menu item.
  void mnunuevoClick();
  void mnuabrirClick();
  void mnuguardarClick();
  void mnusalirClick();
  void mnulexicoClick();
  void mnusinClick();
  void mnumodClick();

  // Whether the editor's text may go: true when it has no unsaved changes,
  // or when the user chose to save them (and they were saved) or to drop
  // them. Asked before every command that replaces or drops the text.
  bool mayDiscardText();
  bool saveAs();  // "Guardar como..."; true once the text is saved

  // The pane's lines that carry a record lead to its subject in the editor.
  const KeptFinding* findingOnPaneLine(int line) const;
  void followFinding(int line);
  void markPaneLine(int line);
  void underlineFindings();
  void explainFinding(int line, bool inBox, QPoint at);
  // F1: the explanation of the finding on the pane's shaded line, when the
  // pane has the focus; otherwise the notes of the last syntactic analysis.
  void explainChosen();
  void showNotes();
  void noteOpenedBinary();
  void selectInEditor(Place start, Place end);

  // The line below the editor: the caret's place, or an analysis' outcome.
  void showCaretPlace();
  void announce(const QString& outcome, bool shown);
  void goToLine();
  void findText();

  // The start layout, with the editor and the pane taking what the client
  // area gains over its start size.
  void layoutControls();

  void showEditor();
  QString chooseFile(bool forSaving);
  bool changedOnDisk(const QByteArray& nativePath) const;
  void centreFrame();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Window, for the analyses. The pane keeps the text as the analyses wrote
  // it; the widget shows it, catching up only before a box is shown and when
  // the command ends, so that a long report is laid out once.
  void revealPane() override;
  void hidePane() override;
  void clearPane() override;
  void appendToPane(std::initializer_list<std::string_view> pieces) override;
  bool paneIsEmpty() const override;
  void showError(std::string_view text) override;
  bool askQuestion(std::string_view text) override;
  void disableEditor() override;
  void enableEditorWithFocus() override;
  void flushPane();

  QLabel* Label1;
  CodeEditor* txtarchivo;
  QLabel* caretLine_;
  QLabel* Label2;
  QPlainTextEdit* txterror;
  QWidget* paneFocusFrame_;
  // The records of the last analysis, one for each of the pane's lines from
  // the first, as long as the pane shows that analysis' findings.
  FindingList findings_;
  int markedLine_ = -1;
  int explainedLine_ = -1;
  // The notes of the last syntactic analysis, until the text changes or the
  // pane is cleared.
  std::vector<KeptNote> notes_;
  // What the file dialogs, made anew at each use, start from: the folder of
  // the last file chosen, and the name of the document last opened or saved.
  QString lastFolder_;
  QString documentName_;
  bool openedBinary_ = false;  // the text came from a file that looks binary
  std::unique_ptr<PlainFileIcons> fileIcons_;  // the dialogs' icons, outliving each dialog
  // The files this window opened or saved, as it left them, by the system's
  // bytes of their names: a save over one that changed since asks first.
  QHash<QByteArray, document::FileIdentity> knownFiles_;
  bool framed_ = false;  // centred with its frame

  QAction* mnunuevo;
  QAction* mnuabrir;
  QAction* mnuguardar;
  QAction* mnusep;
  QAction* mnusalir;
  QAction* mnulexico;
  QAction* mnusin;
  QAction* mnumod;
  QAction* mnuinfo;
  QAction* mnuayuda;
  QAction* goToLine_;
  QAction* find_;
  QAction* explain_;

  std::string pane_;
  std::size_t paneShown_ = 0;  // how much of pane_ the widget shows
};

}  // namespace velmaro::app
