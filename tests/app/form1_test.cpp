// The main window: its looks, its command states and the two analyses.
#include <QApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTranslator>
#include <memory>

#include "app/look.h"
#include "driver.h"
#include "fixture.h"
#include "suites.h"

namespace velmaro::test {

namespace {

ExpectedBox errorBox(const QString& text) {
  return {"Error", text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
}

ExpectedBox question(const QString& text, QMessageBox::StandardButton answer) {
  return {"Correccion", text, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, answer};
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    program_ = startProgram();
    form_ = program_->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
  }

  void cleanup() { closeProgram(program_); }

  void startStateAndLooks() {
    QCOMPARE(statesOf(form_), kStartStates);
    QCOMPARE(form_->windowTitle(), QString("VELMARO"));
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form_->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form_->centralWidget()->size(), QSize(636, 434));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY((form_->frameGeometry().center() - screenCentre).manhattanLength() < 20);
    QCOMPARE(form_->centralWidget()->grab().toImage().pixelColor(4, 4), QColor(Qt::black));
    QCOMPARE(label(form_, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
    QCOMPARE(label(form_, "Label2")->text(), QString("CADENAS ANALIZADAS"));
    QCOMPARE(editor(form_)->accessibleName(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
    QCOMPARE(pane(form_)->accessibleName(), QString("CADENAS ANALIZADAS"));
    QVERIFY(editor(form_)->toPlainText().isEmpty());
    QVERIFY(pane(form_)->isReadOnly());

    // The menus, in order, with their access keys and the usual shortcuts.
    QStringList captions;
    for (QAction* menu : form_->menuBar()->actions()) {
      QStringList items;
      for (QAction* item : menu->menu()->actions()) {
        const QString keys = item->shortcut().toString();
        items << (item->isSeparator() ? QString("-") : item->text()) +
                     (keys.isEmpty() ? QString() : " [" + keys + "]");
      }
      captions << menu->text() + ": " + items.join(" | ");
    }
    QCOMPARE(captions,
             QStringList({"&Archivo: Nuevo [Ctrl+N] | Abrir [Ctrl+O] | "
                          "Guardar como... [Ctrl+Shift+S] | - | Salir",
                          "&Compilar: A&nálisis Léxico [F7] | Análisis &Sintáctico [F8] | "
                          "M&odificar",
                          "A&cerca de...: Informacio&n | &Integrantes"}));

    // Its own icon, 16 and 32 pixels, 16 colours at most.
    const QIcon icon = form_->windowIcon();
    for (int size : {16, 32}) {
      const QImage image = icon.pixmap(size).toImage();
      QCOMPARE(image.size(), QSize(size, size));
      QSet<QRgb> colours;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) colours.insert(image.pixel(x, y));
      QVERIFY(colours.size() > 2 && colours.size() <= 16);
    }

    // At the start size every control is in its place; an enlarged window
    // gives the editor and the pane the room it gains, and they come back.
    action(form_, "mnunuevo")->trigger();
    const QRect editorPlace = editor(form_)->geometry();
    const QRect panePlace = pane(form_)->geometry();
    QCOMPARE(editorPlace, QRect(112, 56, 353, 177));
    QCOMPARE(panePlace, QRect(112, 288, 353, 113));
    const QSize start = form_->size();
    form_->resize(start + QSize(264, 266));
    QCoreApplication::processEvents();
    QCOMPARE(editor(form_)->geometry(), QRect(112, 56, 353 + 264, 177 + 162));
    QCOMPARE(label(form_, "Label2")->geometry().top(), 264 + 162);
    QCOMPARE(pane(form_)->geometry(), QRect(112, 288 + 162, 353 + 264, 113 + 104));
    form_->resize(start);
    QCoreApplication::processEvents();
    QCOMPARE(editor(form_)->geometry(), editorPlace);
    QCOMPARE(pane(form_)->geometry(), panePlace);
  }

  // The command-state table from the start to "Nuevo" again.
  void commandStates() {
    ModalDriver boxes;
    action(form_, "mnulexico")->trigger();  // greyed out: nothing happens
    QCOMPARE(statesOf(form_), kStartStates);

    action(form_, "mnunuevo")->trigger();
    QCOMPARE(statesOf(form_), kNewStates);

    type(form_, "int a;");
    action(form_, "mnulexico")->trigger();
    QCOMPARE(statesOf(form_), (CommandStates{true, false, true, true, true, true, true}));
    QCOMPARE(pane(form_)->toPlainText(), QString("Análisis de Léxico Correcto"));

    action(form_, "mnumod")->trigger();
    QCOMPARE(statesOf(form_), (CommandStates{true, true, true, true, true, true, true}));
    QVERIFY(editorHasFocus(form_));

    // A later check with findings leaves the syntactic command enabled.
    type(form_, "\nb = #;");
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"));
    boxes.expectBox(question("¿Desea depurarlos?", QMessageBox::No));
    action(form_, "mnulexico")->trigger();
    QCOMPARE(statesOf(form_), (CommandStates{true, false, true, true, true, true, true}));

    // The syntactic analysis changes no menu state.
    boxes.expectBox(errorBox("Existen expresiones invalidas"));
    boxes.expectBox(question("¿Desea Corregirlos?", QMessageBox::No));
    action(form_, "mnusin")->trigger();
    QCOMPARE(statesOf(form_), (CommandStates{true, false, true, true, true, true, true}));
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));

    // The typed text is not thrown away unasked.
    boxes.expectBox(unsavedQuestion(QMessageBox::No));
    action(form_, "mnunuevo")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(statesOf(form_), kNewStates);
    QVERIFY(editor(form_)->toPlainText().isEmpty());
    QVERIFY(pane(form_)->toPlainText().isEmpty());
  }

  void lexicalPrompt_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Yes") << QMessageBox::Yes;
    QTest::newRow("No") << QMessageBox::No;
  }

  // Every foreign character with its line, the lines that the editor shows;
  // the findings are in the pane by the time the boxes come up.
  void lexicalPrompt() {
    QFETCH(QMessageBox::StandardButton, answer);
    action(form_, "mnunuevo")->trigger();
    type(form_, "a#b\nint x;\nc$d");
    ModalDriver boxes;
    QString paneAtBox;
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"), &paneAtBox);
    boxes.expectBox(question("¿Desea depurarlos?", answer));
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));

    const QString findings = " error 1: #..........Linea 1\n error 2: $..........Linea 3\n";
    QCOMPARE(paneAtBox, findings);
    QCOMPARE(pane(form_)->toPlainText(), findings);
    const bool yes = answer == QMessageBox::Yes;
    QCOMPARE(statesOf(form_), (CommandStates{true, yes, true, true, false, true, true}));
    if (yes) QTRY_VERIFY(editorHasFocus(form_));
  }

  // An empty text: the refusal, then the editor back, and no menu change.
  void lexicalEmptyText() {
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");
    action(form_, "mnulexico")->trigger();
    action(form_, "mnumod")->trigger();
    editor(form_)->selectAll();
    QTest::keyClick(editor(form_), Qt::Key_Delete);

    ModalDriver boxes;
    QString paneAtBox;
    boxes.expectBox(errorBox("No hay expresiones a evaluar"), &paneAtBox);
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(paneAtBox, QString("No se pudo efectuar el Analisis Léxico "));
    QCOMPARE(statesOf(form_), (CommandStates{true, true, false, true, true, true, true}));
    QTRY_VERIFY(editorHasFocus(form_));
  }

  void typicalRequest_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Yes") << QMessageBox::Yes;
    QTest::newRow("No") << QMessageBox::No;
  }

  // The two lines of the product's typical request, end to end.
  void typicalRequest() {
    QFETCH(QMessageBox::StandardButton, answer);
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a = 5;\na = a + b;");
    QCOMPARE(form_->editorText(), QByteArray("int a = 5;\r\na = a + b;"));

    ModalDriver boxes;
    action(form_, "mnulexico")->trigger();
    QCOMPARE(pane(form_)->toPlainText(), QString("Análisis de Léxico Correcto"));
    QVERIFY(action(form_, "mnusin")->isEnabled());

    QString paneAtBox;
    boxes.expectBox(errorBox("Existen expresiones invalidas"), &paneAtBox);
    boxes.expectBox(question("¿Desea Corregirlos?", answer));
    action(form_, "mnusin")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(paneAtBox, QString("Asignación: Variable no declarada :b\n"));
    QCOMPARE(editor(form_)->isEnabled(), answer == QMessageBox::Yes);
    if (answer == QMessageBox::Yes) QTRY_VERIFY(editorHasFocus(form_));
  }

  // The analyses read what the editor shows: a no-break space stays one,
  // and a line broken with Shift+Enter is a line of its own.
  void analysesReadWhatTheEditorShows() {
    action(form_, "mnunuevo")->trigger();
    type(form_, QString("int\u00A0a;"));
    QTest::keyClick(editor(form_), Qt::Key_Return, Qt::ShiftModifier);
    type(form_, "b#");
    QCOMPARE(form_->editorText(), QByteArray("int\xC2\xA0"
                                             "a;\r\nb#"));

    ModalDriver boxes;
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"));
    boxes.expectBox(question("¿Desea depurarlos?", QMessageBox::No));
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(shown(pane(form_)),
             QString(" error 1: \u00A0..........Linea 1\n error 2: #..........Linea 2\n"));
  }

  // After an analysis the editor looks disabled and its text reads at 4.5
  // to 1 at least.
  void disabledEditorReadable() {
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a = 5;\nint b = 6;");
    const QImage enabled = editor(form_)->viewport()->grab().toImage();
    action(form_, "mnulexico")->trigger();
    QVERIFY(!editor(form_)->isEnabled());
    const QImage disabled = editor(form_)->viewport()->grab().toImage();

    // The background, then the darkest pixel of the text against it.
    const QColor background = disabled.pixelColor(disabled.width() - 2, disabled.height() - 2);
    QColor darkest = background;
    for (int y = 0; y < disabled.height(); ++y)
      for (int x = 0; x < disabled.width(); ++x)
        if (disabled.pixelColor(x, y).lightness() < darkest.lightness())
          darkest = disabled.pixelColor(x, y);
    QVERIFY2(app::contrast(darkest, background) >= 4.5,
             qPrintable(QString("text %1 on %2: %3 to 1")
                            .arg(darkest.name(), background.name())
                            .arg(app::contrast(darkest, background))));
    QVERIFY2(background != enabled.pixelColor(enabled.width() - 2, enabled.height() - 2),
             "the disabled editor looks like the enabled one");
  }

  // The editor and the pane keep the toolkit's colours under the black
  // client area: their scroll bars and the corner between them look as
  // everywhere else, enabled or not.
  void scrollBarsInTheToolkitsColours() {
    action(form_, "mnunuevo")->trigger();
    type(form_, "int a;");
    action(form_, "mnulexico")->trigger();
    const QPalette toolkit = QGuiApplication::palette();
    for (QPlainTextEdit* box : {editor(form_), pane(form_)}) {
      for (QScrollBar* bar : box->findChildren<QScrollBar*>()) {
        if (!bar->isVisible()) continue;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled})
          for (QPalette::ColorRole role :
               {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
            QCOMPARE(bar->palette().color(group, role), toolkit.color(group, role));
      }
    }
    // The corner between the editor's two scroll bars.
    const QRect viewport = editor(form_)->viewport()->geometry();
    const QImage whole = editor(form_)->grab().toImage();
    QCOMPARE(whole.pixelColor(viewport.right() + 3, viewport.bottom() + 3),
             toolkit.color(QPalette::Disabled, QPalette::Window));
  }

  // The pane takes no typing, and shows no caret, also with the focus.
  void noCaretInThePane() {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a caret, when there is one, shows all the time
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    action(form_, "mnunuevo")->trigger();
    type(form_, "a#");
    ModalDriver boxes;
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"));
    boxes.expectBox(question("¿Desea depurarlos?", QMessageBox::No));
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QPlainTextEdit* box = pane(form_);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      QPoint(10, box->viewport()->height() - 10));
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_X);
    QCOMPARE(shown(box), QString(" error 1: #..........Linea 1\n"));

    const QImage image = box->viewport()->grab().toImage();
    const QColor base = box->palette().color(QPalette::Base);
    const QRect caret = box->cursorRect().adjusted(-1, 0, 1, 0) & image.rect();
    QVERIFY(!caret.isEmpty());
    for (int y = caret.top(); y <= caret.bottom(); ++y)
      for (int x = caret.left(); x <= caret.right(); ++x)
        QVERIFY2(image.pixelColor(x, y) == base,
                 qPrintable(QString("a caret at %1, %2").arg(x).arg(y)));
  }

  // Without Qt's translation the boxes still answer in Spanish.
  void spanishButtonsWithoutTranslation() {
    const auto translators = qApp->findChildren<QTranslator*>();
    QVERIFY(!translators.isEmpty());
    for (QTranslator* translator : translators) QCoreApplication::removeTranslator(translator);
    QCoreApplication::processEvents();  // the windows' own change of language
    action(form_, "mnunuevo")->trigger();
    type(form_, "a#");
    ModalDriver boxes;  // it checks "Aceptar", "&Sí" and "&No"
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"));
    boxes.expectBox(question("¿Desea depurarlos?", QMessageBox::Yes));
    action(form_, "mnulexico")->trigger();
    for (QTranslator* translator : translators) QCoreApplication::installTranslator(translator);
    QCoreApplication::processEvents();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QVERIFY(editor(form_)->isEnabled());
  }

 private:
  std::unique_ptr<app::Program> program_;
  app::Form1* form_ = nullptr;
};

int runForm1Tests(int argc, char** argv) {
  Form1Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "form1_test.moc"
