// The main window leads from the pane's findings to their places, keeps the
// user's unsaved text, and answers its keys as its menus say.
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <memory>
#include <optional>

#include "app/form3.h"
#include "app/look.h"
#include "driver.h"
#include "fixture.h"
#include "suites.h"

namespace velmaro::test {

namespace {

ExpectedBox errorBox(const QString& text) {
  return {"Error", text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
}

ExpectedBox question(const QString& text) {
  return {"Correccion", text, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
          QMessageBox::No};
}

// A selection or an underline in the editor as "line:column text", the
// column counted in characters, as the records count them.
QString placed(const QTextCursor& cursor) {
  QTextCursor start(cursor.document());
  start.setPosition(cursor.selectionStart());
  const QString before = start.block().text().left(start.positionInBlock());
  return QString("%1:%2 %3")
      .arg(start.blockNumber() + 1)
      .arg(before.toUcs4().size() + 1)
      .arg(cursor.selectedText());
}

QStringList underlines(QPlainTextEdit* editor) {
  QStringList found;
  for (const QTextEdit::ExtraSelection& s : editor->extraSelections()) {
    if (s.format.underlineStyle() != QTextCharFormat::WaveUnderline ||
        s.format.underlineColor() != QColor(Qt::red))
      found << "not a red wave";
    found << placed(s.cursor);
  }
  return found;
}

// The centre of pane line `line`, where a click lands on it.
QPoint onPaneLine(QPlainTextEdit* box, int line) {
  QTextCursor at(box->document()->findBlockByNumber(line));
  return box->cursorRect(at).center() + QPoint(20, 0);
}

const QString kProgram = "int a;\nb = a + zz;\na = ( a + 2 ) * 3;";

}  // namespace

class FindingsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    program_ = startProgram();
    form_ = program_->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    action(form_, "mnunuevo")->trigger();
  }

  void cleanup() { closeProgram(program_); }

  // Each finding's subject is underlined where its record says, columns in
  // characters (an emoji is one, two in UTF-16); the underlines go when the
  // text changes and with "Nuevo".
  void underlinesAtTheRecordsPlaces() {
    editor(form_)->setPlainText(QString::fromUtf8("x\xF0\x9F\x98\x80y#\nint ñ;"));
    ModalDriver boxes;
    boxes.expectBox(errorBox("Existen caracteres invalidos en las expresiones"));
    boxes.expectBox(question("¿Desea depurarlos?"));
    action(form_, "mnulexico")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(underlines(editor(form_)).join(" | "),
             QString::fromUtf8("1:2 \xF0\x9F\x98\x80 | 1:4 # | 2:5 ñ"));

    action(form_, "mnumod")->trigger();
    QTest::keyClick(editor(form_), Qt::Key_Z);
    QVERIFY(editor(form_)->extraSelections().isEmpty());

    editor(form_)->document()->setModified(false);
    action(form_, "mnunuevo")->trigger();
    type(form_, kProgram);
    runSyntactic();
    QCOMPARE(underlines(editor(form_)), QStringList({"2:1 b", "2:9 zz", "3:13 )"}));
    editor(form_)->document()->setModified(false);
    action(form_, "mnunuevo")->trigger();
    QVERIFY(editor(form_)->extraSelections().isEmpty());
  }

  // A click on a pane line, or Enter on the pane's line, selects its subject
  // in the held editor and marks the line; the selection stands out from the
  // held editor's grey.
  void paneLinesLeadToTheirPlaces() {
    type(form_, kProgram);
    runSyntactic();
    QPlainTextEdit* box = pane(form_);
    QPlainTextEdit* text = editor(form_);
    QVERIFY(!text->isEnabled());

    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, onPaneLine(box, 1));
    QCOMPARE(placed(text->textCursor()), QString("2:9 zz"));
    QCOMPARE(box->extraSelections().constLast().cursor.blockNumber(), 1);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(placed(text->textCursor()), QString("3:13 )"));
    QCOMPARE(box->extraSelections().constLast().cursor.blockNumber(), 2);
    // Past the last finding there is nothing to lead to.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(placed(text->textCursor()), QString("3:13 )"));

    // The selection as the held editor paints it.
    const QImage image = text->viewport()->grab().toImage();
    QTextCursor start = text->textCursor();
    start.setPosition(start.selectionStart());
    const QRect subject =
        QRect(text->cursorRect(start).topLeft(), text->cursorRect().bottomLeft()).adjusted(1, 1, -1, -1);
    QVERIFY(subject.width() > 2);
    QHash<QRgb, int> seen;  // the background is the commonest colour of the subject's box
    for (int y = subject.top(); y <= subject.bottom(); ++y)
      for (int x = subject.left(); x <= subject.right(); ++x) ++seen[image.pixel(x, y)];
    QRgb commonest = 0;
    for (auto c = seen.cbegin(); c != seen.cend(); ++c)
      if (c.value() > seen.value(commonest)) commonest = c.key();
    const QColor base = text->palette().color(QPalette::Disabled, QPalette::Base);
    const QColor selected = QColor::fromRgb(commonest);
    QVERIFY2(app::contrast(selected, base) >= 3.0,
             qPrintable(QString("%1 on %2: %3")
                            .arg(selected.name(), base.name())
                            .arg(app::contrast(selected, base))));
  }

  // Ctrl+G goes to a line, Ctrl+F finds a text from the caret on, then from
  // the start; both ask in Spanish.
  void goToLineAndFind() {
    type(form_, "int a;\nint b;\nint ab;");
    QStringList asked;
    // Answers the next input dialog once it is up.
    auto answer = [&](const QVariant& value) {
      auto* poll = new QTimer(form_);
      connect(poll, &QTimer::timeout, poll, [&asked, poll, value] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        asked << dialog->windowTitle() + ": " + dialog->labelText();
        if (value.typeId() == QMetaType::Int)
          dialog->setIntValue(value.toInt());
        else
          dialog->setTextValue(value.toString());
        dialog->accept();
        poll->deleteLater();
      });
      poll->start(10);
      // The window takes the keys again once a dialog has gone.
      form_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form_));
    };
    QPlainTextEdit* text = editor(form_);
    answer(2);
    QTest::keySequence(form_, QKeySequence("Ctrl+G"));
    QCOMPARE(placed(text->textCursor()), QString("2:1 "));
    answer(QString("a"));
    QTest::keySequence(form_, QKeySequence("Ctrl+F"));
    QCOMPARE(placed(text->textCursor()), QString("3:5 a"));
    answer(QString("a"));
    QTest::keySequence(form_, QKeySequence("Ctrl+F"));
    QCOMPARE(placed(text->textCursor()), QString("1:5 a"));
    QCOMPARE(asked, QStringList({"Ir a la línea: Número de línea (1 a 3):",
                                 "Buscar: Texto que busca:", "Buscar: Texto que busca:"}));
    QCOMPARE(label(form_, "caretLine")->text(), QString("Línea 1, Columna 6"));
  }

  // The shortcuts work exactly while their items are enabled.
  void shortcutsFollowTheirItems() {
    closeProgram(program_);
    program_ = startProgram();
    form_ = program_->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    const struct {
      const char* item;
      QKeySequence keys;
    } shortcuts[] = {{"mnunuevo", QKeySequence("Ctrl+N")},
                     {"mnuabrir", QKeySequence("Ctrl+O")},
                     {"mnuguardar", QKeySequence("Ctrl+Shift+S")},
                     {"mnulexico", QKeySequence("F7")},
                     {"mnusin", QKeySequence("F8")}};
    for (const auto& s : shortcuts) QVERIFY2(action(form_, s.item)->shortcut() == s.keys, s.item);
    // At start F7 and F8 do nothing, as their items are disabled; Ctrl+N
    // starts a text.
    QTest::keySequence(form_, QKeySequence("F7"));
    QTest::keySequence(form_, QKeySequence("F8"));
    QVERIFY(!pane(form_)->isVisible());
    QTest::keySequence(form_, QKeySequence("Ctrl+N"));
    QCOMPARE(statesOf(form_), kNewStates);
    QTRY_VERIFY(editorHasFocus(form_));
    type(form_, "int a;");
    QTest::keySequence(form_, QKeySequence("F8"));
    QVERIFY(!pane(form_)->isVisible());
    QTest::keySequence(form_, QKeySequence("F7"));
    QCOMPARE(pane(form_)->toPlainText(), QString("Análisis de Léxico Correcto"));
    QTest::keySequence(form_, QKeySequence("F8"));
    QCOMPARE(label(form_, "caretLine")->text(), QString("Análisis sintáctico: sin hallazgos"));
    QCOMPARE(label(form_, "caretLine")->accessibleDescription(),
             QString("Análisis sintáctico: sin hallazgos"));
  }

  void unsavedTextIsAskedFor_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("savedAs");  // empty: the save dialog cancelled
    for (const char* command : {"Nuevo", "Abrir", "cerrar", "Integrantes"}) {
      QTest::addRow("%s, Sí", command) << command << QMessageBox::Yes << "guardado.txt";
      QTest::addRow("%s, No", command) << command << QMessageBox::No << "";
      QTest::addRow("%s, Cancelar", command) << command << QMessageBox::Cancel << "";
    }
    QTest::addRow("Abrir, Sí, guardar cancelado") << "Abrir" << QMessageBox::Yes << "";
  }

  // Sí saves and goes on once saved, No goes on, Cancelar leaves the text
  // where it is; "Abrir" then shows its dialog only when it goes on.
  void unsavedTextIsAskedFor() {
    QFETCH(QString, command);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, savedAs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeBytes(folder.filePath("otro.txt"), "b = 1;"));
    type(form_, "int a;");
    ModalDriver boxes;
    boxes.expectBox(unsavedQuestion(answer));
    if (answer == QMessageBox::Yes) boxes.expectFileDialog(folder.path(), savedAs);
    const bool wentOn =
        answer == QMessageBox::No || (answer == QMessageBox::Yes && !savedAs.isEmpty());
    if (command == "Abrir" && wentOn) boxes.expectFileDialog(folder.path(), "otro.txt");
    QPointer<app::Form1> form = form_;
    if (command == "Nuevo")
      action(form_, "mnunuevo")->trigger();
    else if (command == "Abrir")
      action(form_, "mnuabrir")->trigger();
    else if (command == "cerrar")
      form_->close();
    else
      action(form_, "mnuayuda")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString saved = folder.filePath("guardado.txt");
    QCOMPARE(QFile::exists(saved), !savedAs.isEmpty());
    if (!savedAs.isEmpty()) QCOMPARE(readBytes(saved), QByteArray("int a;\r\n"));
    if (command == "Nuevo") {
      QCOMPARE(form_->editorText().isEmpty(), wentOn);
      if (wentOn) QTRY_VERIFY(editorHasFocus(form_));
    } else if (command == "Abrir") {
      if (wentOn) QCOMPARE(form_->editorText(), QByteArray("b = 1;"));
      QCOMPARE(label(form_, "Label1")->text(),
               QString(wentOn ? "otro.txt" : "INTRODUZCA  CADENAS A ANALIZAR"));
      QCOMPARE(statesOf(form_), kNewStates);
    } else {
      QCOMPARE(form.isNull() || !form->isVisible(), wentOn);
      if (command == "Integrantes") QCOMPARE(program_->membersWindow() != nullptr, wentOn);
    }
    if (!wentOn) QCOMPARE(form_->editorText(), QByteArray("int a;"));
  }

  void notesAfterTheSyntacticAnalysis_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("paneText");  // empty: no finding, and no box
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("notesShown");  // headings and places, in order
    QTest::addColumn<QString>("chosen");          // the first place's subject, selected
    QTest::newRow("sin hallazgos")
        << "int a;\na;\nb c;" << ""
        << "Análisis sintáctico: sin hallazgos, 2 notas (F1)"
        << QStringList{"VM904: Instrucción sin operador", "Línea 2, columna 1",
                       "Línea 3, columna 1"}
        << "a;";
    QTest::newRow("con hallazgos")
        << "int a;\nInt b;\nb = a;" << "Asignación: Variable no declarada b\n"
        << "Análisis sintáctico: 1 hallazgo, 1 nota (F1)"
        << QStringList{"VM902: Tipo escrito con otras mayúsculas", "Línea 2, columna 1"}
        << "Int";
  }

  // The notes are told on the line below the editor and shown with F1, never
  // in the pane or its boxes, nor in the command states; a place chosen
  // selects the note's subject, and a change of the text takes them away.
  void notesAfterTheSyntacticAnalysis() {
    QFETCH(QString, text);
    QFETCH(QString, paneText);
    QFETCH(QString, outcome);
    QFETCH(QStringList, notesShown);
    QFETCH(QString, chosen);
    type(form_, text);
    action(form_, "mnulexico")->trigger();
    const CommandStates held = statesOf(form_);
    ModalDriver boxes;
    if (!paneText.isEmpty()) {
      boxes.expectBox(errorBox("Existen expresiones invalidas"));
      boxes.expectBox(question("¿Desea Corregirlos?"));
    }
    QTest::keyClick(form_, Qt::Key_F8);
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(pane(form_)->toPlainText(), paneText);
    QCOMPARE(statesOf(form_), held);
    QCOMPARE(label(form_, "caretLine")->text(), outcome);
    QCOMPARE(label(form_, "caretLine")->accessibleDescription(), outcome);

    QString seen;
    boxes.expectModal([&](QWidget* box) {
      seen = box->windowTitle();
      auto* notes = box->findChild<QTextBrowser*>();
      int at = 0;
      for (const QString& piece : notesShown) {
        const int found = notes->toPlainText().indexOf(piece, at);
        if (found < 0) seen += " without " + piece;
        at = std::max(at, found);
      }
      // Tab reaches the first place, Enter chooses it.
      QTest::keyClick(notes, Qt::Key_Tab);
      QTest::keyClick(notes, Qt::Key_Return);
    });
    // As the window manager gives the window back after the boxes.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QTest::keyClick(form_, Qt::Key_F1);
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QCOMPARE(seen, QString("Notas"));
    QCOMPARE(editor(form_)->textCursor().selectedText(), chosen);
    QCOMPARE(statesOf(form_), held);

    action(form_, "mnumod")->trigger();
    type(form_, " ");
    QTest::keyClick(form_, Qt::Key_F1);
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QVERIFY(label(form_, "caretLine")->text().startsWith("Línea "));
  }

  // Once saved or opened, a text goes without a question.
  void savedTextGoesUnasked() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    type(form_, "int a;");
    ModalDriver boxes;
    boxes.expectFileDialog(folder.path(), "uno.txt");
    action(form_, "mnuguardar")->trigger();
    action(form_, "mnunuevo")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    QVERIFY(form_->editorText().isEmpty());
  }

 private:
  // The lexical check of a clean text, then the syntactic analysis.
  void runSyntactic() {
    action(form_, "mnulexico")->trigger();
    ModalDriver boxes;
    boxes.expectBox(errorBox("Existen expresiones invalidas"));
    boxes.expectBox(question("¿Desea Corregirlos?"));
    action(form_, "mnusin")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
  }

  std::unique_ptr<app::Program> program_;
  app::Form1* form_ = nullptr;
};

int runFindingTests(int argc, char** argv) {
  FindingsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "findings_test.moc"
