#include "app/form1.h"

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "analysis/analyses.h"
#include "analysis/notes.h"
#include "app/boxes.h"
#include "app/code_editor.h"
#include "app/icon.h"
#include "app/loader.h"
#include "app/look.h"
#include "app/twips.h"
#include "common/finding_kinds.h"
#include "common/window_texts.h"
#include "document/document.h"
#include "document/file_errors.h"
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

// Underlines drawn for one analysis at most: the editor goes through all of
// them for each block it paints.
constexpr std::size_t kMostUnderlines = 10000;

// The start layout of the client area, in pixels.
constexpr QSize kClientSize(twips(9540), twips(6510));
constexpr QRect kEditorCaptionPlace = twipsRect(1680, 480, 5295, 375);
constexpr QRect kEditorPlace = twipsRect(1680, 840, 5295, 2655);
constexpr QRect kCaretLinePlace = twipsRect(1680, 3510, 5295, 330);
constexpr QRect kPaneCaptionPlace = twipsRect(1680, 3960, 5295, 375);
constexpr QRect kPanePlace = twipsRect(1680, 4320, 5295, 1695);
constexpr int kFocusFrame = 2;

template <class Box>
Box* textBox(QWidget* parent, const char* name, const QString& accessibleName,
                        QRect place, QFont font) {
  auto* box = new Box(parent);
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

// Centred, and then moved into the screen's available area, so that its
// title and menu bars can be reached also when the window is larger than it.
void Form1::centreFrame() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(screen->geometry().center());
    const QRect available = screen->availableGeometry();
    if (frame.right() > available.right()) frame.moveRight(available.right());
    if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
    if (frame.left() < available.left()) frame.moveLeft(available.left());
    if (frame.top() < available.top()) frame.moveTop(available.top());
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
  if (watched == centralWidget() && event->type() == QEvent::Resize) layoutControls();
  if (watched == caretLine_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    showNotes();
  if (watched == txterror->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A click, not the end of a selection made by dragging.
      if (mouse->button() == Qt::LeftButton && !txterror->textCursor().hasSelection())
        followFinding(txterror->cursorForPosition(mouse->position().toPoint()).blockNumber());
    } else if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      explainFinding(txterror->cursorForPosition(help->pos()).blockNumber(), false,
                     help->globalPos());
      return true;
    }
  }
  if (watched == txterror) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const int line = txterror->textCursor().blockNumber();
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          key->modifiers() == Qt::NoModifier) {
        followFinding(line);
        return true;
      }
    } else if (event->type() == QEvent::FocusIn) {
      paneFocusFrame_->setVisible(txterror->isVisible());
      QTimer::singleShot(0, this, [this] { markPaneLine(markedLine_); });
    } else if (event->type() == QEvent::FocusOut) {
      paneFocusFrame_->hide();
      explainedLine_ = -1;
      QTimer::singleShot(0, this, [this] { markPaneLine(markedLine_); });
    } else if (event->type() == QEvent::Hide) {
      paneFocusFrame_->hide();
    }
  }
  if (!framed_ && watched == windowHandle() && event->type() == QEvent::Expose &&
      windowHandle()->isExposed()) {
    framed_ = true;
    windowHandle()->removeEventFilter(this);
    centreFrame();
  }
  return QMainWindow::eventFilter(watched, event);
}

Form1::~Form1() = default;

// The window's close button, "Salir" and "&Integrantes" close the window
// through here; "Nuevo" and "Abrir" ask first as well.
void Form1::closeEvent(QCloseEvent* event) {
  if (!mayDiscardText()) return event->ignore();
  QMainWindow::closeEvent(event);
}

bool Form1::mayDiscardText() {
  if (!txtarchivo->document()->isModified()) return true;
  switch (askToSaveChanges(this)) {
    case UnsavedAnswer::Save:
      return saveAs();
    case UnsavedAnswer::Discard:
      return true;
    case UnsavedAnswer::Cancel:
      break;
  }
  return false;
}

void Form1::createControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  paint(client, Qt::black, Qt::white);
  setCentralWidget(client);

  const QColor highlightText = QGuiApplication::palette().color(QPalette::HighlightedText);
  Label1 = captionLabel(client, "Label1", kEditorCaption, kEditorCaptionPlace, QColor(0, 0, 128),
                        highlightText);
  txtarchivo = textBox<CodeEditor>(client, "txtarchivo", kEditorCaption, kEditorPlace,
                                   namedFont(QStringLiteral("MS Sans Serif"), 9.75, true));
  txtarchivo->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtarchivo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A subject chosen in the pane stays plainly selected in a held editor,
  // and in one that does not have the focus.
  QPalette editorColours = txtarchivo->palette();
  for (const QPalette::ColorGroup group : {QPalette::Disabled, QPalette::Inactive}) {
    editorColours.setColor(group, QPalette::Highlight,
                           editorColours.color(QPalette::Active, QPalette::Highlight));
    editorColours.setColor(group, QPalette::HighlightedText,
                           editorColours.color(QPalette::Active, QPalette::HighlightedText));
  }
  txtarchivo->setPalette(editorColours);
  // The underlines and the notes tell of the text that was analysed.
  connect(txtarchivo, &QPlainTextEdit::textChanged, this, [this] {
    txtarchivo->setExtraSelections({});
    notes_.clear();
  });
  connect(txtarchivo, &QPlainTextEdit::cursorPositionChanged, this, &Form1::showCaretPlace);

  caretLine_ = new QLabel(client);
  caretLine_->setObjectName(QStringLiteral("caretLine"));
  // Its name on the accessibility bus is its text, told anew at each change.
  caretLine_->setTextFormat(Qt::PlainText);
  caretLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  caretLine_->setFont(namedFont(QStringLiteral("Arial"), 9, false));
  paint(caretLine_, Qt::black, Qt::white);
  caretLine_->hide();
  // A click on it shows the notes it tells of.
  caretLine_->installEventFilter(this);

  Label2 = captionLabel(client, "Label2", kPaneCaption, kPaneCaptionPlace, QColor(192, 0, 0),
                        QColor(255, 255, 0));
  // Behind the pane, showing round it while it has the focus.
  paneFocusFrame_ = new QWidget(client);
  paneFocusFrame_->setObjectName(QStringLiteral("paneFocusFrame"));
  paint(paneFocusFrame_, QGuiApplication::palette().color(QPalette::Highlight), Qt::white);
  paneFocusFrame_->hide();
  txterror = textBox<QPlainTextEdit>(client, "txterror", kPaneCaption, kPanePlace,
                                     namedFont(QStringLiteral("MS Sans Serif"), 9.75, false));
  txterror->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txterror->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txterror->setReadOnly(true);
  // Read-only, with a cursor that the keyboard moves from line to line: Enter
  // on a finding's line leads to its place. The cursor's line is shaded
  // rather than a caret shown: a caret would say that the pane takes typing.
  txterror->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  txterror->setCursorWidth(0);
  txterror->setUndoRedoEnabled(false);
  txterror->installEventFilter(this);
  txterror->viewport()->installEventFilter(this);
  txterror->viewport()->setMouseTracking(true);
  connect(txterror, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    markPaneLine(markedLine_);
    if (!txterror->hasFocus()) return;
    const int line = txterror->textCursor().blockNumber();
    if (line == explainedLine_) return;
    explainFinding(line, false,
                   txterror->viewport()->mapToGlobal(txterror->cursorRect().bottomRight()));
  });
  layoutControls();
  showCaretPlace();
  client->installEventFilter(this);
}

void Form1::layoutControls() {
  const QSize client = centralWidget()->size();
  const int wider = qMax(0, client.width() - kClientSize.width());
  const int taller = qMax(0, client.height() - kClientSize.height());
  // The height gained goes to the editor and the pane as their start heights
  // share it.
  const int editorGain = taller * kEditorPlace.height() /
                         (kEditorPlace.height() + kPanePlace.height());
  const int paneGain = taller - editorGain;
  auto placed = [wider](QRect start, int down, int longer) {
    return QRect(start.left(), start.top() + down, start.width() + wider, start.height() + longer);
  };
  Label1->setGeometry(placed(kEditorCaptionPlace, 0, 0));
  txtarchivo->setGeometry(placed(kEditorPlace, 0, editorGain));
  caretLine_->setGeometry(placed(kCaretLinePlace, editorGain, 0));
  Label2->setGeometry(placed(kPaneCaptionPlace, editorGain, 0));
  const QRect pane = placed(kPanePlace, editorGain, paneGain);
  txterror->setGeometry(pane);
  paneFocusFrame_->setGeometry(pane.adjusted(-kFocusFrame, -kFocusFrame, kFocusFrame, kFocusFrame));
}

void Form1::createMenus() {
  auto addItem = [this](QMenu* menu, const char* name, std::string_view caption,
                        void (Form1::*handler)(), const char* keys = nullptr) {
    QAction* item = menu->addAction(document::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    // A shortcut belongs to its item: it works exactly while the item is
    // enabled, and the menu shows it.
    if (keys) item->setShortcut(QKeySequence(QLatin1String(keys)));
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  QMenu* mnuarchivo = menuBar()->addMenu(document::fromUtf8(texts::kFileMenu));
  mnuarchivo->setObjectName(QStringLiteral("mnuarchivo"));
  mnunuevo = addItem(mnuarchivo, "mnunuevo", texts::kNew, &Form1::mnunuevoClick, "Ctrl+N");
  mnuabrir = addItem(mnuarchivo, "mnuabrir", texts::kOpen, &Form1::mnuabrirClick, "Ctrl+O");
  mnuguardar =
      addItem(mnuarchivo, "mnuguardar", texts::kSaveAs, &Form1::mnuguardarClick, "Ctrl+Shift+S");
  mnusep = mnuarchivo->addSeparator();
  mnusep->setObjectName(QStringLiteral("mnusep"));
  mnusalir = addItem(mnuarchivo, "mnusalir", texts::kExit, &Form1::mnusalirClick);

  QMenu* mnucompilar = menuBar()->addMenu(document::fromUtf8(texts::kCompileMenu));
  mnucompilar->setObjectName(QStringLiteral("mnucompilar"));
  mnulexico = addItem(mnucompilar, "mnulexico", texts::kLexical, &Form1::mnulexicoClick, "F7");
  mnusin = addItem(mnucompilar, "mnusin", texts::kSyntactic, &Form1::mnusinClick, "F8");
  mnumod = addItem(mnucompilar, "mnumod", texts::kModify, &Form1::mnumodClick);

  QMenu* mnuacerca = menuBar()->addMenu(document::fromUtf8(texts::kAboutMenu));
  mnuacerca->setObjectName(QStringLiteral("mnuacerca"));
  mnuinfo = mnuacerca->addAction(document::fromUtf8(texts::kInformation));
  mnuinfo->setObjectName(QStringLiteral("mnuinfo"));
  connect(mnuinfo, &QAction::triggered, this, &Form1::informationRequested);
  mnuayuda = mnuacerca->addAction(document::fromUtf8(texts::kMembers));
  mnuayuda->setObjectName(QStringLiteral("mnuayuda"));
  connect(mnuayuda, &QAction::triggered, this, &Form1::membersRequested);

  // The editor's own commands, in no menu.
  goToLine_ = new QAction(this);
  goToLine_->setObjectName(QStringLiteral("goToLine"));
  goToLine_->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
  connect(goToLine_, &QAction::triggered, this, &Form1::goToLine);
  find_ = new QAction(this);
  find_->setObjectName(QStringLiteral("find"));
  find_->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  connect(find_, &QAction::triggered, this, &Form1::findText);
  explain_ = new QAction(this);
  explain_->setObjectName(QStringLiteral("explain"));
  explain_->setShortcut(QKeySequence(Qt::Key_F1));
  connect(explain_, &QAction::triggered, this, &Form1::explainChosen);
  addActions({goToLine_, find_, explain_});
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
  caretLine_->show();
}

void Form1::mnunuevoClick() {
  if (!mayDiscardText()) return;
  showEditor();
  txtarchivo->setEnabled(true);
  txtarchivo->clear();
  txtarchivo->document()->setModified(false);
  clearPane();
  hidePane();
  mnulexico->setEnabled(true);
  mnusin->setEnabled(false);
  mnuguardar->setEnabled(true);
  mnumod->setVisible(false);
  // A new text is no document yet: the save dialog proposes no name to
  // replace.
  documentName_.clear();
  openedBinary_ = false;
  // Typing goes into the new text at once.
  enableEditorWithFocus();
}

void Form1::mnumodClick() {
  enableEditorWithFocus();
}

void Form1::mnusalirClick() {
  if (!close()) return;
  emit exitRequested();
}

void Form1::mnulexicoClick() {
  const QByteArray text = editorText();
  const LexicalOutcome outcome =
      lexicalCheck(std::string_view(text.constData(), std::size_t(text.size())), *this, &findings_);
  flushPane();
  if (outcome.enablesSyntactic) mnusin->setEnabled(true);
  if (outcome.showsModify) mnumod->setVisible(true);
  underlineFindings();
  noteOpenedBinary();
  announce(QStringLiteral("Análisis léxico: "), false);
}

// A binary file stays one whatever is typed into it: after either analysis
// its note comes first, until "Nuevo" or another "Abrir". It matters most
// after the lexical check, which such a file floods with foreign characters.
void Form1::noteOpenedBinary() {
  if (openedBinary_) notes_.push_back({NoteKind::Binary, {1, 1}, {1, 1}});
}

void Form1::mnusinClick() {
  const QByteArray text = editorText();
  const std::string_view analysed(text.constData(), std::size_t(text.size()));
  syntacticAnalysis(analysed, *this, nullptr, &findings_);
  flushPane();
  underlineFindings();
  noteOpenedBinary();
  findNotes(analysed,
            [this](const NoteRecord& note) { notes_.push_back({note.kind, note.start, note.end}); });
  // An empty pane says nothing: the line below the editor says it.
  announce(QStringLiteral("Análisis sintáctico: "), paneIsEmpty());
}

const KeptFinding* Form1::findingOnPaneLine(int line) const {
  if (line < 0 || std::size_t(line) >= findings_.list.size()) return nullptr;
  return &findings_.list[std::size_t(line)];
}

void Form1::followFinding(int line) {
  const KeptFinding* finding = findingOnPaneLine(line);
  if (!finding) return;
  selectInEditor(finding->start, finding->end);
  markPaneLine(line);
}

void Form1::selectInEditor(Place start, Place end) {
  QTextCursor subject(txtarchivo->document());
  subject.setPosition(txtarchivo->positionOf(start));
  subject.setPosition(txtarchivo->positionOf(end), QTextCursor::KeepAnchor);
  txtarchivo->setTextCursor(subject);
  txtarchivo->ensureCursorVisible();
}

void Form1::markPaneLine(int line) {
  markedLine_ = line;
  QList<QTextEdit::ExtraSelection> marks;
  if (txterror->hasFocus()) {
    QTextEdit::ExtraSelection current;
    current.cursor = txterror->textCursor();
    current.cursor.clearSelection();
    current.format.setProperty(QTextFormat::FullWidthSelection, true);
    QColor shade = txterror->palette().color(QPalette::Active, QPalette::Highlight);
    shade.setAlpha(48);
    current.format.setBackground(shade);
    marks.append(current);
  }
  if (line >= 0) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(txterror->document()->findBlockByNumber(line));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.format.setBackground(txterror->palette().color(QPalette::Active, QPalette::Highlight));
    mark.format.setForeground(
        txterror->palette().color(QPalette::Active, QPalette::HighlightedText));
    marks.append(mark);
  }
  txterror->setExtraSelections(marks);
}

void Form1::underlineFindings() {
  QList<QTextEdit::ExtraSelection> underlines;
  QTextCharFormat wavy;
  wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  wavy.setUnderlineColor(Qt::red);
  for (const KeptFinding& finding : findings_.list) {
    if (std::size_t(underlines.size()) == kMostUnderlines) break;
    if (finding.start == finding.end) continue;
    QTextEdit::ExtraSelection underline;
    underline.cursor = QTextCursor(txtarchivo->document());
    underline.cursor.setPosition(txtarchivo->positionOf(finding.start));
    underline.cursor.setPosition(txtarchivo->positionOf(finding.end), QTextCursor::KeepAnchor);
    underline.format = wavy;
    underlines.append(underline);
  }
  txtarchivo->setExtraSelections(underlines);
}

void Form1::explainFinding(int line, bool inBox, QPoint at) {
  const KeptFinding* finding = findingOnPaneLine(line);
  explainedLine_ = line;
  if (!finding) {
    if (!inBox) QToolTip::hideText();
    return;
  }
  const KindInfo& kind = kindInfo(finding->kind);
  const QString title = document::fromUtf8(kind.id) + QStringLiteral(": ") +
                        document::fromUtf8(kind.title);
  const QString explanation = document::fromUtf8(explanationFor(kind, Reader::Window));
  if (inBox)
    showExplanationBox(this, title, explanation);
  else
    QToolTip::showText(at, title + QStringLiteral("\n\n") + explanation, txterror);
}

void Form1::explainChosen() {
  if (txterror->hasFocus() && findingOnPaneLine(txterror->textCursor().blockNumber()))
    return explainFinding(txterror->textCursor().blockNumber(), true, {});
  showNotes();
}

void Form1::showNotes() {
  if (notes_.empty()) return;
  const int chosen = showNotesBox(this, notes_);
  if (chosen < 0 || std::size_t(chosen) >= notes_.size()) return;
  selectInEditor(notes_[std::size_t(chosen)].start, notes_[std::size_t(chosen)].end);
  if (txtarchivo->isEnabled()) txtarchivo->setFocus();
}

void Form1::showCaretPlace() {
  const Place caret = txtarchivo->caretPlace();
  caretLine_->setText(QStringLiteral("Línea %1, Columna %2").arg(caret.line).arg(caret.column));
}

// Every analysis' outcome is told to assistive technology; `shown` puts it
// on the line below the editor as well, until the caret moves.
void Form1::announce(const QString& analysis, bool shown) {
  const std::size_t count = findings_.list.size();
  QString outcome = analysis + (count == 0   ? QStringLiteral("sin hallazgos")
                                : count == 1 ? QStringLiteral("1 hallazgo")
                                             : QStringLiteral("%1 hallazgos").arg(count));
  // The notes are in no pane: this line tells of them, and F1 shows them.
  if (!notes_.empty()) {
    outcome += notes_.size() == 1 ? QStringLiteral(", 1 nota (F1)")
                                  : QStringLiteral(", %1 notas (F1)").arg(notes_.size());
    shown = true;
  }
  if (shown) caretLine_->setText(outcome);
  caretLine_->setAccessibleDescription(outcome);
  QAccessibleEvent changed(caretLine_, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

void Form1::goToLine() {
  if (!txtarchivo->isVisible()) return;
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("goToLineDialog"));
  dialog.setWindowTitle(QStringLiteral("Ir a la línea"));
  dialog.setInputMode(QInputDialog::IntInput);
  const int lines = txtarchivo->document()->blockCount();
  dialog.setLabelText(QStringLiteral("Número de línea (1 a %1):").arg(lines));
  dialog.setIntRange(1, lines);
  dialog.setIntValue(txtarchivo->textCursor().blockNumber() + 1);
  dialog.setOkButtonText(QStringLiteral("Ir"));
  dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (dialog.exec() != QDialog::Accepted) return;
  QTextCursor line(txtarchivo->document()->findBlockByNumber(dialog.intValue() - 1));
  txtarchivo->setTextCursor(line);
  txtarchivo->ensureCursorVisible();
  if (txtarchivo->isEnabled()) txtarchivo->setFocus();
}

void Form1::findText() {
  if (!txtarchivo->isVisible()) return;
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("findDialog"));
  dialog.setWindowTitle(QStringLiteral("Buscar"));
  dialog.setLabelText(QStringLiteral("Texto que busca:"));
  dialog.setTextValue(txtarchivo->textCursor().selectedText());
  dialog.setOkButtonText(QStringLiteral("Buscar"));
  dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (dialog.exec() != QDialog::Accepted || dialog.textValue().isEmpty()) return;
  const QString wanted = dialog.textValue();
  // From the caret on, then from the start.
  QTextCursor found = txtarchivo->document()->find(wanted, txtarchivo->textCursor());
  if (found.isNull()) found = txtarchivo->document()->find(wanted, 0);
  if (found.isNull())
    return showExplanationBox(this, QStringLiteral("Buscar"),
                              QStringLiteral("No se encontró «%1».").arg(wanted));
  txtarchivo->setTextCursor(found);
  txtarchivo->ensureCursorVisible();
  if (txtarchivo->isEnabled()) txtarchivo->setFocus();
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
  // The opened text would replace the one in the editor.
  if (!mayDiscardText()) return;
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
  txtarchivo->document()->setModified(false);
  openedBinary_ = loaded.binary;
  Label1->setText(shownFileName(native));
  documentName_ = QFileInfo(path).fileName();
  if (identity) knownFiles_.insert(native, *identity);
  if (txtarchivo->isEnabled()) enableEditorWithFocus();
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
  saveAs();
}

bool Form1::saveAs() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return false;

  // A name that is not UTF-8 is saved by its bytes as well.
  const QByteArray native = nativePath(path);
  if (changedOnDisk(native) && !askToReplaceChangedFile(this)) return false;
  // The text as one printed line: the text, then CR LF.
  const document::Encoded encoded = document::encode(editorText() + "\r\n");
  const document::SaveOutcome saved = document::saveFile(native, encoded.bytes);
  if (saved.status != document::SaveOutcome::Saved) {
    showFileErrorBox(this, shownPath(native), document::saveFailureReason(saved));
    return false;
  }
  knownFiles_.insert(native, saved.identity);
  txtarchivo->document()->setModified(false);
  Label1->setText(shownFileName(native));
  documentName_ = QFileInfo(path).fileName();
  return true;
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
  notes_.clear();
  pane_.clear();
  paneShown_ = 0;
  txterror->clear();
  findings_.list.clear();
  markPaneLine(-1);
  explainedLine_ = -1;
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
