// The members window, shown instead of the main window.
#pragma once

#include <QWidget>

namespace velmaro::app {

class Form3 : public QWidget {
  Q_OBJECT

 public:
  explicit Form3(QWidget* parent = nullptr);

 signals:
  void salirClicked();  // "SALIR": the program closes this window
};

}  // namespace velmaro::app
