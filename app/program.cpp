#include "app/program.h"

#include <QCoreApplication>
#include <QEventLoopLocker>

namespace velmaro::app {

void Program::start() {
  showMainWindow();
}

void Program::showMainWindow() {
  form1_ = new Form1;
  connect(form1_, &Form1::informationRequested, this, &Program::showInformation);
  connect(form1_, &Form1::membersRequested, this, &Program::showMembers);
  connect(form1_, &Form1::exitRequested, this, &Program::exit);
  form1_->show();
}

void Program::showInformation() {
  if (!form2_) form2_ = new Form2;
  form2_->setWindowState(form2_->windowState() & ~Qt::WindowMinimized);
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void Program::showMembers() {
  // For the moment between the two windows none may be open: that must not
  // count as the last window closing.
  const QEventLoopLocker stayOpen;
  // The main window stays when its unsaved text is not to go.
  if (!form1_->close()) return;
  form3_ = new Form3;
  connect(form3_, &Form3::salirClicked, this, [this] {
    const QEventLoopLocker stayOpen;
    form3_->close();
    showMainWindow();
  });
  form3_->show();
}

void Program::exit() {
  if (form2_) form2_->close();
  if (form3_) form3_->close();
  QCoreApplication::quit();
}

}  // namespace velmaro::app
