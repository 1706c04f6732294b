// The information window: the product, its course and the course's instructor.
#pragma once

#include <QWidget>

namespace velmaro::app {

class Form2 : public QWidget {
  Q_OBJECT

 public:
  explicit Form2(QWidget* parent = nullptr);
};

}  // namespace velmaro::app
