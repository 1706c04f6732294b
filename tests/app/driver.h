// Answers the real modal widgets that a command opens, one step per widget:
// message boxes after checking them, file dialogs by typing into them.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace velmaro::test {

struct ExpectedBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton answer;
};

// What a file dialog showed before the driver answered it.
struct DialogSeen {
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  QString title;
  QStringList filters;      // as the filter box shows them
  QStringList listedFiles;  // the files listed under each filter, sorted, one string per filter
  QString folder;           // the folder it opened in
  QString name;             // what its name box held, and the part of it selected
  QString selectedName;
};

class ModalDriver : public QObject {
 public:
  ModalDriver();
  ~ModalDriver() override;

  // The next modal widget must be this box; `paneAtBox`, when given, receives
  // what the results pane shows while the box is up.
  void expectBox(const ExpectedBox& box, QString* paneAtBox = nullptr);
  // The next modal widget must be a file dialog: it is shown `folder`, then
  // `name` is typed and the dialog accepted; an empty name cancels it.
  void expectFileDialog(const QString& folder, const QString& name, DialogSeen* seen = nullptr);
  // The next modal widget must be a file dialog: `keys` are typed into it as
  // it opened, into its name box, and Enter pressed, as a person does.
  void expectFileDialogTypedInto(const QString& keys, DialogSeen* seen);
  // The next modal widget must be a file dialog: under its last filter,
  // `keys` are typed into its name box, and once the name box offers its
  // completions for them (or after a second), the dialog is cancelled.
  void expectFileDialogTypedAndCancelled(const QString& keys);

  // The next modal widget is handed to `answer`, which reads it and closes
  // it as a person would.
  void expectModal(std::function<void(QWidget*)> answer);

  // The next modal widget must be a progress dialog saying `label`: it is
  // left to close by itself, or its "Cancelar" button is clicked, or Escape
  // is pressed in it.
  enum class Progress { Wait, Cancel, Escape };
  void expectProgress(const QString& label, Progress answer);

  // True when every step ran and every check held; otherwise `failures` says
  // what went wrong.
  bool finished() const { return steps_.empty() && failures.isEmpty(); }
  QString report() const;

  QStringList failures;

 private:
  using Step = std::function<bool(QWidget*)>;  // true once the widget is answered
  void poll();
  // The modal widget as a file dialog; anything else is noted and closed.
  QFileDialog* fileDialogOrNote(QWidget* modal);

  std::deque<Step> steps_;
  QList<QPointer<QWidget>> leftAlone_;  // progress dialogs that close by themselves
  QTimer timer_;
  int idlePolls_ = 0;
};

}  // namespace velmaro::test
