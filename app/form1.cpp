#include "app/form1.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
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
#include "document/save.h"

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

}  // namespace

// Icons and kinds for the dialogs' lists from what the file system says of
// each file, never from its contents. Qt's own provider asks the MIME
// database, which reads a file whose name does not tell its type, on the
// window's thread: /proc/kmsg, which waits for the kernel's next message,
// would hold the window for good. The icons are made once, here.
class PlainFileIcons : public QAbstractFileIconProvider {
 public:
  PlainFileIcons() {
    setOptions(DontUseCustomDirectoryIcons);
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap pixmaps[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_DesktopIcon, QStyle::SP_TrashIcon,
        QStyle::SP_DriveNetIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DirIcon,
        QStyle::SP_FileIcon};  // in the order of IconType
    for (std::size_t i = 0; i < std::size(pixmaps); ++i)
      icons_[i] = style->standardIcon(pixmaps[i]);
  }

  QIcon icon(IconType type) const override { return icons_[type]; }
  QIcon icon(const QFileInfo& info) const override {
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Carpeta");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix;
  }

 private:
  QIcon icons_[File + 1];
};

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
  // After the options: Qt hands the provider only to a dialog made of its
  // own widgets, which DontUseNativeDialog makes sure of.
  if (!fileIcons_) fileIcons_ = std::make_unique<PlainFileIcons>();
  dialog.setIconProvider(fileIcons_.get());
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
  // Taken before the reading: a change made while it reads is a change.
  const std::optional<document::FileIdentity> identity = document::fileIdentity(native);
  const LoadedDocument loaded = loadDocument(this, native);
  if (loaded.status == LoadedDocument::Cancelled) return;
  if (loaded.status == LoadedDocument::Failed)
    return showFileErrorBox(this, shownPath(native), loaded.reason);
  showInEditor(txtarchivo, loaded);
  Label1->setText(shownFileName(native));
  documentName_ = QFileInfo(path).fileName();
  if (identity) knownFiles_.insert(native, *identity);
}

// Whether the file at `nativePath` is no longer as this window last opened
// or saved it. A file that is gone has nothing to lose.
bool Form1::changedOnDisk(const QByteArray& nativePath) const {
  const auto known = knownFiles_.constFind(nativePath);
  if (known == knownFiles_.cend()) return false;
  const std::optional<document::FileIdentity> now = document::fileIdentity(nativePath);
  return now && *now != *known;
}

void Form1::mnuguardarClick() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return;

  // A name that is not UTF-8 is saved by its bytes as well.
  const QByteArray native = nativePath(path);
  if (changedOnDisk(native) && !askToReplaceChangedFile(this)) return;
  // The text as one printed line: the text, then CR LF.
  const document::Encoded encoded = document::encode(editorText() + "\r\n");
  const document::SaveOutcome saved = document::saveFile(native, encoded.bytes);
  if (saved.status != document::SaveOutcome::Saved)
    return showFileErrorBox(this, shownPath(native), saveFailureReason(saved));
  knownFiles_.insert(native, saved.identity);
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
