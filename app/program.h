// The program's windows and their lifetime: the main window at start, one
// information window at most, and the swap between the main window and the
// members window.
#pragma once

#include <QObject>
#include <QPointer>

#include "app/form1.h"
#include "app/form2.h"
#include "app/form3.h"

namespace velmaro::app {

class Program : public QObject {
  Q_OBJECT

 public:
  // Shows a fresh main window.
  void start();

  Form1* mainWindow() const { return form1_; }
  Form2* informationWindow() const { return form2_; }
  Form3* membersWindow() const { return form3_; }

 private:
  void showMainWindow();
  void showInformation();
  void showMembers();
  void exit();

  QPointer<Form1> form1_;
  QPointer<Form2> form2_;
  QPointer<Form3> form3_;
};

}  // namespace velmaro::app
