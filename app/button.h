// The windows' push buttons.
#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace velmaro::app {

// Pressed by Enter as well as by Space when it has the focus. Qt's own
// buttons take Enter only inside a dialog, and these windows are not dialogs.
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      animateClick();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace velmaro::app
