#include "app/form1.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include "analysis/analyses.h"
#include "app/boxes.h"
#include "app/file_errors.h"
#include "app/icon.h"
#include "app/loader.h"
#include "app/look.h"
#include "app/twips.h"
#include "common/window_texts.h"
#include "document/document.h"

namespace velmaro::app {

namespace {

const QString kEditorCaption = document::fromUtf8(texts::kEditorCaption);
const QString kPaneCaption = document::fromUtf8(texts::kPaneCaption);

// The dialogs show these descriptions; the patterns in the last brackets,
// which the dialog hides, are what the descriptions plainly mean.
const QStringList kOpenFilters = {QStringLiteral("ficheros de texto(*.txt;doc) (*.txt *.doc)")};
const QStringList kSaveFilters = {QStringLiteral("ficheros de texto(*.txt;*.doc) (*.txt *.doc)"),
                                  QStringLiteral("todos los archivos (*.*) (*)")};

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text, QRect place,
                     QColor background, QColor foreground) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(place);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(namedFont(QStringLiteral("Arial"), 9, true));
  label->setTextFormat(Qt::PlainText);
  paint(label, background, foreground);
  label->hide();
  return label;
}

QPlainTextEdit* textBox(QWidget* parent, const char* name, const QString& accessibleName,
                        QRect place, QFont font) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(accessibleName);
  box->setGeometry(place);
  box->setFont(font);
  // Not the client area's black: the box, its scroll bars and their corner
  // keep the toolkit's colours.
  box->setPalette(textBoxPalette());
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setTabChangesFocus(false);
  box->hide();
  return box;
}

// A full disk first shows as a short write with no error; writing the rest
// then fails with the platform's reason.
bool writeAll(QSaveFile& file, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes = bytes.sliced(written);
  }
  return true;
}

}  // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(document::fromUtf8(texts::kProgram));
  setWindowIcon(velmaroIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  createControls();
  createMenus();

  // A client area of 9540 x 6510 twips under the menu bar; the border stays
  // sizable, and nothing follows a resize. Centred on the screen as if it
  // had no frame until the frame is known (see showEvent()).
  resize(twips(9540), twips(6510) + menuBar()->sizeHint().height());
  centreFrame();
  load();
}

void Form1::centreFrame() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
}

// The window manager frames the window when it is first shown: once it is on
// the screen its frame, title bar included, is centred.
void Form1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!framed_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (!framed_ && watched == windowHandle() && event->type() == QEvent::Expose &&
      windowHandle()->isExposed()) {
    framed_ = true;
    windowHandle()->removeEventFilter(this);
    centreFrame();
  }
  return QMainWindow::eventFilter(watched, event);
}

Form1::~Form1() = default;

void Form1::createControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  paint(client, Qt::black, Qt::white);
  setCentralWidget(client);

  const QColor highlightText = QGuiApplication::palette().color(QPalette::HighlightedText);
  Label1 = captionLabel(client, "Label1", kEditorCaption, twipsRect(1680, 480, 5295, 375),
                        QColor(0, 0, 128), highlightText);
  txtarchivo = textBox(client, "txtarchivo", kEditorCaption, twipsRect(1680, 840, 5295, 2655),
                       namedFont(QStringLiteral("MS Sans Serif"), 9.75, true));
  txtarchivo->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtarchivo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Label2 = captionLabel(client, "Label2", kPaneCaption, twipsRect(1680, 3960, 5295, 375),
                        QColor(192, 0, 0), QColor(255, 255, 0));
  txterror = textBox(client, "txterror", kPaneCaption, twipsRect(1680, 4320, 5295, 1695),
                     namedFont(QStringLiteral("MS Sans Serif"), 9.75, false));
  txterror->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txterror->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txterror->setReadOnly(true);
  // Selectable with the mouse, with no caret: a caret would say that it
  // takes typing.
  txterror->setTextInteractionFlags(Qt::TextSelectableByMouse);
  txterror->setUndoRedoEnabled(false);
}

void Form1::createMenus() {
  auto addItem = [this](QMenu* menu, const char* name, std::string_view caption,
                        void (Form1::*handler)()) {
    QAction* item = menu->addAction(document::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  QMenu* mnuarchivo = menuBar()->addMenu(document::fromUtf8(texts::kFileMenu));
  mnuarchivo->setObjectName(QStringLiteral("mnuarchivo"));
  mnunuevo = addItem(mnuarchivo, "mnunuevo", texts::kNew, &Form1::mnunuevoClick);
  mnuabrir = addItem(mnuarchivo, "mnuabrir", texts::kOpen, &Form1::mnuabrirClick);
  mnuguardar = addItem(mnuarchivo, "mnuguardar", texts::kSaveAs, &Form1::mnuguardarClick);
  mnusep = mnuarchivo->addSeparator();
  mnusep->setObjectName(QStringLiteral("mnusep"));
  mnusalir = addItem(mnuarchivo, "mnusalir", texts::kExit, &Form1::mnusalirClick);

  QMenu* mnucompilar = menuBar()->addMenu(document::fromUtf8(texts::kCompileMenu));
  mnucompilar->setObjectName(QStringLiteral("mnucompilar"));
  mnulexico = addItem(mnucompilar, "mnulexico", texts::kLexical, &Form1::mnulexicoClick);
  mnusin = addItem(mnucompilar, "mnusin", texts::kSyntactic, &Form1::mnusinClick);
  mnumod = addItem(mnucompilar, "mnumod", texts::kModify, &Form1::mnumodClick);

  QMenu* mnuacerca = menuBar()->addMenu(document::fromUtf8(texts::kAboutMenu));
  mnuacerca->setObjectName(QStringLiteral("mnuacerca"));
  mnuinfo = mnuacerca->addAction(document::fromUtf8(texts::kInformation));
  mnuinfo->setObjectName(QStringLiteral("mnuinfo"));
  connect(mnuinfo, &QAction::triggered, this, &Form1::informationRequested);
  mnuayuda = mnuacerca->addAction(document::fromUtf8(texts::kMembers));
  mnuayuda->setObjectName(QStringLiteral("mnuayuda"));
  connect(mnuayuda, &QAction::triggered, this, &Form1::membersRequested);
}

void Form1::load() {
  mnulexico->setEnabled(false);
  mnusin->setEnabled(false);
  mnuguardar->setEnabled(false);
  mnumod->setVisible(false);
}

QByteArray Form1::editorText() const {
  return document::fromEditorDocument(txtarchivo->document()->toRawText());
}

void Form1::showEditor() {
  txtarchivo->show();
  Label1->show();
}

void Form1::mnunuevoClick() {
  showEditor();
  txtarchivo->setEnabled(true);
  txtarchivo->clear();
  clearPane();
  hidePane();
  mnulexico->setEnabled(true);
  mnusin->setEnabled(false);
  mnuguardar->setEnabled(true);
  mnumod->setVisible(false);
  // A new text is no document yet: the save dialog proposes no name to
  // replace.
  documentName_.clear();
}

void Form1::mnumodClick() {
  enableEditorWithFocus();
}

void Form1::mnusalirClick() {
  close();
  emit exitRequested();
}

void Form1::mnulexicoClick() {
  const QByteArray text = editorText();
  const LexicalOutcome outcome =
      lexicalCheck(std::string_view(text.constData(), std::size_t(text.size())), *this);
  flushPane();
  if (outcome.enablesSyntactic) mnusin->setEnabled(true);
  if (outcome.showsModify) mnumod->setVisible(true);
}

void Form1::mnusinClick() {
  const QByteArray text = editorText();
  syntacticAnalysis(std::string_view(text.constData(), std::size_t(text.size())), *this);
  flushPane();
}

// Asks for the file to open or to save in; empty when cancelled. The dialog
// is made for this use and goes with it: one that is kept can leave its
// completion list floating over the window after Enter, taking the next
// click meant for the menu bar, and shows its last name again unselected,
// so that a name typed next is added to it. What a person expects to be
// remembered is kept here: the last folder, and for saving the current
// document's name, selected so that typing replaces it.
QString Form1::chooseFile(bool forSaving) {
  QFileDialog dialog(this);
  dialog.setObjectName(forSaving ? QStringLiteral("CommonDialog2")
                                 : QStringLiteral("CommonDialog1"));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                    QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(forSaving ? kSaveFilters : kOpenFilters);
  dialog.selectNameFilter(dialog.nameFilters().constFirst());
  if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
  if (forSaving && !documentName_.isEmpty()) {
    dialog.selectFile(documentName_);
    // Once shown, as the dialog sets its name box up as it opens.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      QTimer::singleShot(0, name, &QLineEdit::selectAll);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().constFirst();
  const QString folder = QFileInfo(path).absolutePath();
  lastFolder_ = QFileInfo(folder).isDir() ? folder : dialog.directory().absolutePath();
  return path;
}

void Form1::mnuabrirClick() {
  showEditor();
  const QString path = chooseFile(false);
  if (path.isEmpty()) return;

  // Read and decoded off the window's thread; the editor gets the whole text.
  const QByteArray native = nativePath(path);
  const LoadedDocument loaded = loadDocument(this, native);
  if (loaded.status == LoadedDocument::Cancelled) return;
  if (loaded.status == LoadedDocument::Failed)
    return showFileErrorBox(this, shownPath(native), loaded.reason);
  showInEditor(txtarchivo, loaded);
  Label1->setText(shownFileName(native));
  documentName_ = QFileInfo(path).fileName();
}

void Form1::mnuguardarClick() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return;

  // The text as one printed line: the text, then CR LF.
  const document::Encoded encoded = document::encode(editorText() + "\r\n");
  // An earlier file whose name is not UTF-8, which no QString holds.
  const QByteArray native = nativePath(path);
  if (native != QFile::encodeName(path)) {
    if (const int error = document::replaceFile(native, encoded.bytes))
      return showFileErrorBox(this, shownPath(native),
                              fileErrorReason(error, qt_error_string(error)));
  } else {
    // A failed save leaves any earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeAll(file, encoded.bytes) || !file.commit())
      return showFileErrorBox(this, shownPath(native), fileErrorReason(file));
  }
  Label1->setText(shownFileName(native));
  documentName_ = QFileInfo(path).fileName();
}

void Form1::revealPane() {
  txterror->show();
  Label2->show();
}

void Form1::hidePane() {
  txterror->hide();
  Label2->hide();
}

void Form1::clearPane() {
  pane_.clear();
  paneShown_ = 0;
  txterror->clear();
}

void Form1::appendToPane(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) pane_.append(piece);
}

bool Form1::paneIsEmpty() const {
  return pane_.empty();
}

void Form1::flushPane() {
  if (paneShown_ == pane_.size()) return;
  QTextCursor end(txterror->document());
  end.movePosition(QTextCursor::End);
  end.insertText(document::fromUtf8(QByteArrayView(pane_).sliced(qsizetype(paneShown_))));
  paneShown_ = pane_.size();
}

void Form1::showError(std::string_view text) {
  flushPane();
  showErrorBox(this, text);
}

bool Form1::askQuestion(std::string_view text) {
  flushPane();
  return askCorrectionQuestion(this, text);
}

void Form1::disableEditor() {
  txtarchivo->setEnabled(false);
}

void Form1::enableEditorWithFocus() {
  txtarchivo->setEnabled(true);
  txtarchivo->setFocus();
  // After a box the window may no longer be the active one; the keyboard
  // must still reach the editor.
  if (!isActiveWindow()) activateWindow();
}

}  // namespace velmaro::app
