/*
 * Lets a test answer dialogs that block the command which opened them. The expect methods only
 * queue steps, so they are called before the command is triggered; a repeating timer then fires
 * inside the dialog's own event loop and hands the active modal widget to the front step. A step
 * returns true once it is done with its widget, or false to be called again at the next tick.
 * Mismatches go into a shared list of failures instead of stopping the run, and the test reads
 * them at the end.
 */
#include "driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace velmaro::test {

namespace {

// The order is fixed, so two sets can be compared as text and still read well in a failure: No |
// Yes and Yes | No both give "Yes|No".
QString buttonsText(QMessageBox::StandardButtons buttons) {
  QStringList names;
  if (buttons & QMessageBox::Ok) names << "Ok";
  if (buttons & QMessageBox::Yes) names << "Yes";
  if (buttons & QMessageBox::No) names << "No";
  return names.join('|');
}

// Built from the buttons really present. One that is not a standard button yields NoButton, which
// is zero and leaves the set as it was.
QMessageBox::StandardButtons standardButtons(QMessageBox* box) {
  QMessageBox::StandardButtons result;
  for (QAbstractButton* button : box->buttons()) result |= box->standardButton(button);
  return result;
}

// The files that the dialog's list shows, once its model has read the folder.
QString listedFiles(QFileDialog* dialog) {
  // The object names looked up here and below are those of Qt's own widget dialog; a native
  // platform dialog has no such children. The placeholder is not empty, so the caller does not
  // wait for files that cannot come.
  auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (!view || !view->model()) return QStringLiteral("<no list>");
  QStringList names;
  // Rows are counted under the folder on view, since the model holds the whole file system tree.
  // Until the folder has been read there are none, and the result is empty.
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  // The view's sort order does not matter: "b.txt" then "a.txt" gives "a.txt b.txt".
  names.sort();
  return names.join(' ');
}

}  // namespace

ModalDriver::ModalDriver() {
  // The limits further down count polls, so this interval sets their length: 5 polls are about 50
  // ms, 100 about a second.
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
  timer_.start();
}

ModalDriver::~ModalDriver() = default;

// Steps still queued count as a failure too, so the text is empty when finished() is true.
QString ModalDriver::report() const {
  QStringList lines = failures;
  if (!steps_.empty())
    lines << QStringLiteral("%1 expected modal widget(s) never came").arg(steps_.size());
  return lines.join('\n');
}

void ModalDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  // A progress dialog left to run stays the active modal widget. Skipping it holds back the next
  // step until another widget takes its place. The guarded pointers turn null when a dialog is
  // destroyed, so a later widget at the same address is not mistaken for it.
  if (leftAlone_.contains(modal)) return;
  // The first four polls with an empty queue since a step last ran pass without a note; the fifth
  // reports the widget.
  if (steps_.empty()) {
    // A modal widget that the test did not expect: note it and close it, so
    // that the command ends instead of waiting for ever.
    if (++idlePolls_ < 5) return;
    failures << QStringLiteral("unexpected modal widget %1 \"%2\"")
                    .arg(QString::fromLatin1(modal->metaObject()->className()),
                         modal->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      failures.last() += QStringLiteral(": ") + box->text();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    return;
  }
  idlePolls_ = 0;
  // A step that returns false stays at the front and gets the active modal widget again at the
  // next tick.
  if (steps_.front()(modal)) steps_.pop_front();
}

void ModalDriver::expectModal(std::function<void(QWidget*)> answer) {
  // Always true, so `answer` runs once. If it leaves the widget open, the next poll hands that
  // same widget to the following step.
  steps_.push_back([answer](QWidget* modal) {
    answer(modal);
    return true;
  });
}

void ModalDriver::expectBox(const ExpectedBox& expected, QString* paneAtBox) {
  // The expected box is copied, as the caller's may be a temporary. `paneAtBox` is kept as a
  // pointer and must outlive the step.
  steps_.push_back([this, expected, paneAtBox](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      failures << QStringLiteral("expected the box \"%1\", got %2")
                      .arg(expected.text, QString::fromLatin1(modal->metaObject()->className()));
      static_cast<QDialog*>(modal)->reject();
      return true;
    }
    // A mismatch is noted and the step goes on, so one run reports every difference and the box
    // still gets its answer.
    auto check = [&](const char* what, const QString& seen, const QString& wanted) {
      if (seen != wanted)
        failures << QStringLiteral("box \"%1\": %2 is \"%3\", expected \"%4\"")
                        .arg(expected.text, QLatin1String(what), seen, wanted);
    };
    check("title", box->windowTitle(), expected.title);
    check("text", box->text(), expected.text);
    check("icon", QString::number(box->icon()), QString::number(expected.icon));
    check("buttons", buttonsText(standardButtons(box)), buttonsText(expected.buttons));
    // The buttons speak Spanish, whether from Qt's translation or not.
    if (auto* ok = box->button(QMessageBox::Ok)) check("OK button", ok->text(), "Aceptar");
    if (auto* yes = box->button(QMessageBox::Yes)) check("Yes button", yes->text(), "&Sí");
    if (auto* no = box->button(QMessageBox::No)) check("No button", no->text(), "&No");
    // Read before the answer is clicked, because the command goes on once the box closes and may
    // change the pane.
    if (paneAtBox) {
      auto* pane = box->parentWidget()
                       ? box->parentWidget()->findChild<QPlainTextEdit*>(QStringLiteral("txterror"))
                       : nullptr;
      *paneAtBox = pane ? pane->toPlainText() : QStringLiteral("<no pane>");
    }
    // Without the wanted button the box is rejected, so that the command does not hang.
    QAbstractButton* answer = box->button(expected.answer);
    if (answer)
      answer->click();
    else
      box->reject();
    return true;
  });
}

// Returns null after noting a wrong widget; callers then return true, which uses up their step.
QFileDialog* ModalDriver::fileDialogOrNote(QWidget* modal) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (!dialog) {
    failures << QStringLiteral("expected a file dialog, got %1")
                    .arg(QString::fromLatin1(modal->metaObject()->className()));
    static_cast<QDialog*>(modal)->reject();
  }
  return dialog;
}

void ModalDriver::expectProgress(const QString& label, Progress answer) {
  steps_.push_back([this, label, answer](QWidget* modal) {
    auto* progress = qobject_cast<QProgressDialog*>(modal);
    if (!progress) {
      failures << QStringLiteral("expected the progress dialog \"%1\", got %2")
                      .arg(label, QString::fromLatin1(modal->metaObject()->className()));
      static_cast<QDialog*>(modal)->reject();
      return true;
    }
    if (progress->labelText() != label)
      failures << QStringLiteral("progress dialog: label is \"%1\", expected \"%2\"")
                      .arg(progress->labelText(), label);
    auto* button = progress->findChild<QPushButton*>();
    // The step ends here though the dialog is still up; the list makes later polls pass over it.
    if (answer == Progress::Wait) {
      leftAlone_ << progress;
    } else if (answer == Progress::Escape) {
      QTest::keyClick(progress, Qt::Key_Escape);
    } else if (!button || button->text() != QStringLiteral("Cancelar")) {
      failures << QStringLiteral("progress dialog \"%1\" has no button \"Cancelar\"").arg(label);
      // Cancelled even so, to let the command end.
      progress->cancel();
    } else {
      button->click();
    }
    return true;
  });
}

void ModalDriver::expectFileDialog(const QString& folder, const QString& name, DialogSeen* seen) {
  // The dialog is driven in phases, one per poll: show the folder, wait until
  // its files are listed under each filter, then type the name and accept.
  struct Progress {
    int phase = 0;
    int filter = 0;
    int waits = 0;
  };
  // The state must last from one poll to the next, and std::function may copy the closure; all
  // copies share this one object.
  auto progress = std::make_shared<Progress>();
  steps_.push_back([this, folder, name, seen, progress](QWidget* modal) {
    QFileDialog* dialog = fileDialogOrNote(modal);
    if (!dialog) return true;
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (progress->phase == 0) {
      if (seen) {
        seen->mode = dialog->acceptMode();
        seen->title = dialog->windowTitle();
        for (int i = 0; types && i < types->count(); ++i) seen->filters << types->itemText(i);
      }
      dialog->setDirectory(folder);
      progress->phase = 1;
      return false;
    }
    if (progress->phase == 1 && types) {
      // Each filter in turn; the folder's model fills in the background.
      if (types->currentIndex() != progress->filter) {
        // Setting the index from code does not emit activated(), the signal by which the dialog
        // applies a filter, so it is emitted by hand. The list is read at a later poll.
        types->setCurrentIndex(progress->filter);
        types->activated(progress->filter);
        return false;
      }
      const QString listed = listedFiles(dialog);
      // An empty list may mean a folder still being read or a filter that matches nothing. After
      // 50 empty polls, about half a second, it is taken as truly empty.
      if (listed.isEmpty() && ++progress->waits < 50) return false;
      if (seen) seen->listedFiles << listed;
      progress->waits = 0;
      // With two filters, index 0 is listed, then 1; the count reaches 2, and the first filter is
      // restored before the name is typed.
      if (++progress->filter < types->count()) return false;
      types->setCurrentIndex(0);
      types->activated(0);
      progress->phase = 2;
      return false;
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (name.isEmpty()) {
      buttons->button(QDialogButtonBox::Cancel)->click();
      return true;
    }
    // The dialog's accept button is a different standard button when saving than when opening.
    const auto acceptRole = dialog->acceptMode() == QFileDialog::AcceptSave
                                ? QDialogButtonBox::Save
                                : QDialogButtonBox::Open;
    QAbstractButton* accept = buttons->button(acceptRole);
    // The name is typed, then checked one poll later. A dialog shown again
    // may still be restoring its last selection in the list, which can leave
    // the folder itself selected and the button disabled: the list's
    // selection is then cleared, as a click in its blank space does, and the
    // name typed again.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool typedAndUsable = edit->text() == name && accept && accept->isEnabled();
    // Phase 2 types for the first time without touching `waits`, which is 0 by then. In phase 3
    // each failed check types again, up to 19 times; the twentieth falls through to the button
    // check below.
    if (progress->phase == 2 || (!typedAndUsable && ++progress->waits < 20)) {
      if (progress->phase == 3)
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
          if (view->selectionModel()) view->selectionModel()->clearSelection();
      edit->clear();
      // QTest knows the keys of ASCII only; other characters come as the
      // text of a key that no layout names, as an input method sends them,
      // and control characters, which no key types, as a paste.
      for (QChar c : name) {
        if (c.unicode() < 0x20)
          edit->insert(QString(c));
        else if (c.unicode() < 0x80)
          QTest::keyClick(edit, c.toLatin1());
        else
          QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      progress->phase = 3;
      return false;
    }
    if (!accept || !accept->isEnabled()) {
      failures << QStringLiteral("the dialog's accept button is not usable; it would open %1")
                      .arg(dialog->selectedFiles().join(", "));
      dialog->reject();
    } else {
      accept->click();
    }
    return true;
  });
}

void ModalDriver::expectFileDialogTypedInto(const QString& keys, DialogSeen* seen) {
  auto polls = std::make_shared<int>(0);
  steps_.push_back([this, keys, seen, polls](QWidget* modal) {
    QFileDialog* dialog = fileDialogOrNote(modal);
    if (!dialog) return true;
    // A few polls for the dialog to settle as it opens.
    if (++*polls < 5) return false;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Recorded before any key is sent, since typing replaces the selected part of the name. Unlike
    // in expectFileDialog, `seen` must not be null.
    seen->mode = dialog->acceptMode();
    seen->folder = dialog->directory().absolutePath();
    seen->name = edit->text();
    seen->selectedName = edit->selectedText();
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    // An accepted dialog is hidden by the time the key click returns, so one still visible has
    // refused the name.
    if (dialog->isVisible()) {
      failures << QStringLiteral("the dialog stayed open after Enter on \"%1\"").arg(edit->text());
      dialog->reject();
    }
    return true;
  });
}

void ModalDriver::expectFileDialogTypedAndCancelled(const QString& keys) {
  auto polls = std::make_shared<int>(0);
  steps_.push_back([this, keys, polls](QWidget* modal) {
    QFileDialog* dialog = fileDialogOrNote(modal);
    if (!dialog) return true;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (++*polls < 5) return false;
    // The keys are typed once, at the fifth poll; the later polls only wait for completions.
    if (*polls == 5) {
      dialog->selectNameFilter(dialog->nameFilters().constLast());
      edit->clear();
      QTest::keyClicks(edit, keys);
      return false;
    }
    QCompleter* completer = edit->completer();
    // The completions may come from a folder still being read. Polls 6 to 104 keep waiting; poll
    // 105, about a second after the typing, gives up and notes the failure.
    if ((!completer || completer->completionCount() == 0) && *polls < 105) return false;
    if (!completer || completer->completionCount() == 0)
      failures << QStringLiteral("the name box offered nothing for \"%1\"").arg(keys);
    dialog->reject();
    return true;
  });
}

}  // namespace velmaro::test
