#include "app/form1.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTextCursor>

#include "analysis/analyses.h"
#include "app/boxes.h"
#include "app/icon.h"
#include "app/loader.h"
#include "app/look.h"
#include "app/twips.h"
#include "document/document.h"

namespace velmaro::app {

namespace {

const QString kEditorCaption = QStringLiteral("INTRODUZCA  CADENAS A ANALIZAR");
const QString kPaneCaption = QStringLiteral("CADENAS ANALIZADAS");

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
  setWindowTitle(QStringLiteral("VELMARO"));
  setWindowIcon(velmaroIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  createControls();
  createMenus();

  // A client area of 9540 x 6510 twips under the menu bar, centred on the
  // screen; the border stays sizable, and nothing follows a resize.
  resize(twips(9540), twips(6510) + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  load();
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
  txterror->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  txterror->setUndoRedoEnabled(false);
}

void Form1::createMenus() {
  auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                        void (Form1::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  QMenu* mnuarchivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
  mnuarchivo->setObjectName(QStringLiteral("mnuarchivo"));
  mnunuevo = addItem(mnuarchivo, "mnunuevo", QStringLiteral("Nuevo"), &Form1::mnunuevoClick);
  mnuabrir = addItem(mnuarchivo, "mnuabrir", QStringLiteral("Abrir"), &Form1::mnuabrirClick);
  mnuguardar =
      addItem(mnuarchivo, "mnuguardar", QStringLiteral("Guardar como..."), &Form1::mnuguardarClick);
  mnusep = mnuarchivo->addSeparator();
  mnusep->setObjectName(QStringLiteral("mnusep"));
  mnusalir = addItem(mnuarchivo, "mnusalir", QStringLiteral("Salir"), &Form1::mnusalirClick);

  QMenu* mnucompilar = menuBar()->addMenu(QStringLiteral("&Compilar"));
  mnucompilar->setObjectName(QStringLiteral("mnucompilar"));
  mnulexico =
      addItem(mnucompilar, "mnulexico", QStringLiteral("A&nálisis Léxico"), &Form1::mnulexicoClick);
  mnusin =
      addItem(mnucompilar, "mnusin", QStringLiteral("Análisis &Sintáctico"), &Form1::mnusinClick);
  mnumod = addItem(mnucompilar, "mnumod", QStringLiteral("M&odificar"), &Form1::mnumodClick);

  QMenu* mnuacerca = menuBar()->addMenu(QStringLiteral("A&cerca de..."));
  mnuacerca->setObjectName(QStringLiteral("mnuacerca"));
  mnuinfo = mnuacerca->addAction(QStringLiteral("Informacio&n"));
  mnuinfo->setObjectName(QStringLiteral("mnuinfo"));
  connect(mnuinfo, &QAction::triggered, this, &Form1::informationRequested);
  mnuayuda = mnuacerca->addAction(QStringLiteral("&Integrantes"));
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

// The dialogs live as long as the window, so that they keep the folder and
// the choice of their last run; filter and filter index are set at each run.
QFileDialog& Form1::fileDialog(QFileDialog*& dialog, bool forSaving) {
  if (!dialog) {
    dialog = new QFileDialog(this);
    dialog->setObjectName(forSaving ? QStringLiteral("CommonDialog2")
                                    : QStringLiteral("CommonDialog1"));
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                       QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
  }
  dialog->setNameFilters(forSaving ? kSaveFilters : kOpenFilters);
  dialog->selectNameFilter(dialog->nameFilters().constFirst());
  return *dialog;
}

void Form1::mnuabrirClick() {
  showEditor();
  QFileDialog& dialog = fileDialog(CommonDialog1, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();

  // Read and decoded off the window's thread; the editor gets the whole text.
  const QByteArray native = nativePath(path);
  const LoadedDocument loaded = loadDocument(this, native);
  if (loaded.status == LoadedDocument::Cancelled) return;
  if (loaded.status == LoadedDocument::Failed)
    return showFileErrorBox(this, shownPath(native), loaded.reason);
  showInEditor(txtarchivo, loaded);
  Label1->setText(shownFileName(native));
}

void Form1::mnuguardarClick() {
  QFileDialog& dialog = fileDialog(CommonDialog2, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();

  // The text as one printed line: the text, then CR LF.
  const document::Encoded encoded = document::encode(editorText() + "\r\n");
  // An earlier file whose name is not UTF-8, which no QString holds.
  const QByteArray native = nativePath(path);
  if (native != QFile::encodeName(path)) {
    if (const int error = document::replaceFile(native, encoded.bytes))
      return showFileErrorBox(this, shownPath(native), qt_error_string(error));
    return Label1->setText(shownFileName(native));
  }
  // A failed save leaves any earlier file whole.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !writeAll(file, encoded.bytes) || !file.commit())
    return showFileErrorBox(this, shownPath(native), file.errorString());
  Label1->setText(shownFileName(native));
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

std::string Form1::paneText() const {
  return pane_;
}

void Form1::flushPane() {
  if (paneShown_ == pane_.size()) return;
  QTextCursor end(txterror->document());
  end.movePosition(QTextCursor::End);
  end.insertText(document::toUnicode(QByteArrayView(pane_).sliced(qsizetype(paneShown_))));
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
