// Reaching into the real windows by the names their controls carry.
#pragma once

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "app/form1.h"
#include "app/program.h"
#include "driver.h"

namespace velmaro::test {

inline QAction* action(QWidget* window, const char* name) {
  auto* found = window->findChild<QAction*>(QLatin1String(name));
  if (!found) qFatal("no action %s", name);
  return found;
}

inline QPlainTextEdit* textBox(QWidget* window, const char* name) {
  return window->findChild<QPlainTextEdit*>(QLatin1String(name));
}
inline QPlainTextEdit* editor(QWidget* form1) {
  return textBox(form1, "txtarchivo");
}
inline QPlainTextEdit* pane(QWidget* form1) {
  return textBox(form1, "txterror");
}
inline QLabel* label(QWidget* window, const char* name) {
  return window->findChild<QLabel*>(QLatin1String(name));
}

// The seven command states of the main window.
struct CommandStates {
  bool editorShown, editorEnabled, paneShown, lexical, syntactic, save, modify;
  bool operator==(const CommandStates&) const = default;
};

inline CommandStates statesOf(QWidget* form1) {
  // A text box and its label are shown and hidden together.
  const bool editorShown = editor(form1)->isVisible();
  if (editorShown != label(form1, "Label1")->isVisible())
    QTest::qFail("Label1 and the editor differ in visibility", __FILE__, __LINE__);
  const bool paneShown = pane(form1)->isVisible();
  if (paneShown != label(form1, "Label2")->isVisible())
    QTest::qFail("Label2 and the pane differ in visibility", __FILE__, __LINE__);
  return {editorShown,
          editor(form1)->isEnabled(),
          paneShown,
          action(form1, "mnulexico")->isEnabled(),
          action(form1, "mnusin")->isEnabled(),
          action(form1, "mnuguardar")->isEnabled(),
          action(form1, "mnumod")->isVisible()};
}

inline constexpr CommandStates kStartStates{false, true, false, false, false, false, false};
inline constexpr CommandStates kNewStates{true, true, false, true, false, true, false};

// Types into the editor as a user would, Enter for a new line.
inline void type(QWidget* form1, const QString& text) {
  QPlainTextEdit* box = editor(form1);
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(box, Qt::Key_Return);
    for (QChar c : lines[i]) {
      // QTest knows the keys of ASCII only; other characters come as the
      // text of a key that no layout names, as an input method sends them.
      if (c.unicode() < 0x80)
        QTest::keyClick(box, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

inline bool editorHasFocus(QWidget* form1) {
  return QApplication::focusWidget() == editor(form1);
}

// What a text box shows, line by line; unlike toPlainText() it keeps the
// no-break spaces.
inline QString shown(QPlainTextEdit* box) {
  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// A program of its own for each test: started before it, and after it every
// window closed and the program gone.
inline std::unique_ptr<app::Program> startProgram() {
  auto program = std::make_unique<app::Program>();
  program->start();
  return program;
}

inline void closeProgram(std::unique_ptr<app::Program>& program) {
  // What a test typed goes without the question that keeps a person's text.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* text = editor(window)) text->document()->setModified(false);
  for (QWidget* window : QApplication::topLevelWidgets()) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  program.reset();
}

// The windows on the screen besides the program's own three, by class:
// popups that a closed dialog left behind, for instance.
inline QStringList strayWindows() {
  QStringList stray;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const QString name = window->objectName();
    if (window->isVisible() && name != "Form1" && name != "Form2" && name != "Form3")
      stray << QString::fromLatin1(window->metaObject()->className());
  }
  return stray;
}

// Files around the window, read and written straight.
inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The question before a text with unsaved changes goes.
inline ExpectedBox unsavedQuestion(QMessageBox::StandardButton answer) {
  return {"VELMARO", "¿Desea guardar los cambios?", QMessageBox::NoIcon,
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, answer};
}

// The box of a failed file command: the file's full path and the platform's reason.
inline ExpectedBox fileErrorBox(const QString& path, const QString& reason) {
  return {"VELMARO", path + ":\n" + reason, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
}

}  // namespace velmaro::test

namespace QTest {
template <>
inline char* toString(const velmaro::test::CommandStates& s) {
  return qstrdup(QStringLiteral("editor shown %1, enabled %2; pane shown %3; lexical %4, "
                                "syntactic %5, save %6, modify visible %7")
                     .arg(s.editorShown)
                     .arg(s.editorEnabled)
                     .arg(s.paneShown)
                     .arg(s.lexical)
                     .arg(s.syntactic)
                     .arg(s.save)
                     .arg(s.modify)
                     .toUtf8()
                     .constData());
}
}  // namespace QTest
