// The information and members windows, and how long the program lives.
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "fixture.h"
#include "suites.h"

namespace velmaro::test {

namespace {

int visibleWindows(const char* name) {
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(name) && window->isVisible()) ++count;
  return count;
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    program_ = std::make_unique<app::Program>();
    program_->start();
    QVERIFY(QTest::qWaitForWindowExposed(program_->mainWindow()));
  }

  void cleanup() {
    if (app::Form1* form1 = program_->mainWindow()) editor(form1)->document()->setModified(false);
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    settle();
    program_.reset();
  }

  // One information window at most, beside a main window that goes on
  // taking commands; "&Atras" closes it.
  void informationWindow() {
    app::Form1* form1 = program_->mainWindow();
    action(form1, "mnuinfo")->trigger();
    action(form1, "mnuinfo")->trigger();
    QCOMPARE(visibleWindows("Form2"), 1);
    app::Form2* form2 = program_->informationWindow();
    QCOMPARE(form2->windowTitle(), QString("Informacion"));
    QCOMPARE(form2->size(), QSize(409, 319));
    QVERIFY(form2->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!form2->windowIcon().isNull());
    QCOMPARE(label(form2, "Label1")->text(), QString("VELMARO"));
    QVERIFY(label(form2, "Label2")->text().endsWith("para la asignatura de:"));
    QCOMPARE(label(form2, "Label3")->text(), QString("Catedratico:"));

    action(form1, "mnunuevo")->trigger();
    QCOMPARE(statesOf(form1), kNewStates);

    auto* back = form2->findChild<QPushButton*>("Command1");
    QCOMPARE(back->text(), QString("&Atras"));
    back->click();
    settle();
    QVERIFY(!program_->informationWindow());
    QCOMPARE(statesOf(form1), kNewStates);
  }

  // "&Integrantes" discards the main window; "SALIR" brings back a fresh one.
  // The information window stays open through both.
  void membersWindow() {
    QPointer<app::Form1> first = program_->mainWindow();
    action(first, "mnuinfo")->trigger();
    action(first, "mnunuevo")->trigger();
    type(first, "int a;");
    ModalDriver boxes;
    boxes.expectBox(unsavedQuestion(QMessageBox::No));
    action(first, "mnuayuda")->trigger();
    QVERIFY2(boxes.finished(), qPrintable(boxes.report()));
    settle();
    QVERIFY(!first);
    QCOMPARE(visibleWindows("Form1"), 0);
    QCOMPARE(visibleWindows("Form2"), 1);

    app::Form3* form3 = program_->membersWindow();
    QVERIFY(form3 && form3->isVisible());
    QCOMPARE(form3->windowTitle(), QString("Equipo"));
    QCOMPARE(form3->size(), QSize(540, 359));
    QVERIFY(!form3->windowIcon().isNull());
    auto* frame = form3->findChild<QGroupBox*>("Frame1");
    QCOMPARE(frame->title(), QString("INTEGRANTES DEL EQUIPO"));
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"}) {
      QLabel* member = label(frame, name);
      QVERIFY2(member && member->text() == member->text().toUpper() && member->text().size() > 8,
               name);
    }

    form3->findChild<QPushButton*>("Command1")->click();
    settle();
    QVERIFY(!program_->membersWindow());
    app::Form1* second = program_->mainWindow();
    QVERIFY(second && second->isVisible());
    QCOMPARE(statesOf(second), kStartStates);
    QVERIFY(second->editorText().isEmpty());
    QCOMPARE(label(second, "Label1")->text(), QString("INTRODUZCA  CADENAS A ANALIZAR"));
    QCOMPARE(visibleWindows("Form2"), 1);
  }

  // Enter presses the button that has the focus, as Space does: "&Atras"
  // closes the information window, "SALIR" brings the main window back.
  void enterPressesTheFocusedButton() {
    action(program_->mainWindow(), "mnuinfo")->trigger();
    app::Form2* form2 = program_->informationWindow();
    QVERIFY(QTest::qWaitForWindowActive(form2));
    auto* back = form2->findChild<QPushButton*>("Command1");
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    QTRY_VERIFY(!program_->informationWindow());

    action(program_->mainWindow(), "mnuayuda")->trigger();
    settle();
    app::Form3* form3 = program_->membersWindow();
    QVERIFY(QTest::qWaitForWindowActive(form3));
    auto* salir = form3->findChild<QPushButton*>("Command1");
    salir->setFocus();
    QTest::keyClick(salir, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_VERIFY(!program_->membersWindow());
    QVERIFY(program_->mainWindow() && program_->mainWindow()->isVisible());
  }

  // The program runs until "Salir", which takes the information window with
  // it, or until its last window is closed; the swap between the main and
  // the members window is not a last window closing.
  void programLifetime() {
    QStringList seen;
    QObject watchdog;  // its timer dies with the test, not after it
    QTimer::singleShot(5000, &watchdog, [&] {
      seen << "timed out";
      QCoreApplication::exit(2);
    });
    QTimer::singleShot(0, [&] {
      action(program_->mainWindow(), "mnuayuda")->trigger();
      QTimer::singleShot(50, [&] {
        seen << QString("members %1").arg(visibleWindows("Form3"));
        program_->membersWindow()->findChild<QPushButton*>("Command1")->click();
        QTimer::singleShot(50, [&] {
          seen << QString("main %1").arg(visibleWindows("Form1"));
          action(program_->mainWindow(), "mnuinfo")->trigger();
          action(program_->mainWindow(), "mnusalir")->trigger();
        });
      });
    });
    QCOMPARE(QApplication::exec(), 0);
    settle();
    QCOMPARE(seen, QStringList({"members 1", "main 1"}));
    QCOMPARE(visibleWindows("Form1") + visibleWindows("Form2") + visibleWindows("Form3"), 0);

    // Closing the members window with its title-bar control ends the program.
    program_->start();
    QTimer::singleShot(0, [&] {
      action(program_->mainWindow(), "mnuayuda")->trigger();
      QTimer::singleShot(50, [&] { program_->membersWindow()->close(); });
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!seen.contains("timed out"));
  }

 private:
  std::unique_ptr<app::Program> program_;
};

int runWindowTests(int argc, char** argv) {
  WindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace velmaro::test

#include "windows_test.moc"
