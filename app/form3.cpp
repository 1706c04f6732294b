/*
 * Builds a black window holding a framed list, with one label for each entry of
 * texts::kMemberNames, and a button. The button and Escape do not close the window themselves:
 * both emit salirClicked(), and the listener has to call close(), which also deletes the window.
 */
#include "app/form3.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "app/button.h"
#include "app/icon.h"
#include "app/look.h"
#include "app/twips.h"
#include "common/window_texts.h"
#include "document/document.h"

namespace velmaro::app {

Form3::Form3(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form3"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(document::fromUtf8(texts::kMembersTitle));
  setWindowIcon(velmaroIcon());
  const QColor highlightText = QGuiApplication::palette().color(QPalette::HighlightedText);
  paint(this, Qt::black, highlightText);
  resize(twips(8100), twips(5385));

  auto* frame = new QGroupBox(document::fromUtf8(texts::kMembersFrame), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(twipsRect(960, 720, 6255, 3615));
  paint(frame, Qt::black, highlightText);

  QFont terminal(QStringLiteral("Terminal"));
  terminal.setPointSizeF(13.5);
  terminal.setStyleHint(QFont::Monospace);
  // Twips inside the frame, not the window: the first label is 840 / 15 = 56 pixels down and each
  // later one 480 / 15 = 32 lower. Object names follow the list's order from Label1.
  int top = 840;
  int number = 1;
  for (const std::string_view member : texts::kMemberNames) {
    auto* name = new QLabel(document::fromUtf8(member), frame);
    name->setObjectName(QStringLiteral("Label%1").arg(number++));
    name->setTextFormat(Qt::PlainText);
    name->setFont(terminal);
    name->move(twips(960), twips(top));
    name->adjustSize();
    top += 480;
  }

  auto* salir = new PushButton(document::fromUtf8(texts::kClose), this);
  salir->setObjectName(QStringLiteral("Command1"));
  salir->setGeometry(twipsRect(5880, 4680, 1215, 375));
  // The toolkit's ordinary button, not the window's black.
  salir->setPalette(toolkitPalette());
  // Without this fill, any part the button leaves unpainted would show the black behind it.
  salir->setAutoFillBackground(true);
  connect(salir, &QPushButton::clicked, this, &Form3::salirClicked);
  // Escape is "SALIR" too.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &Form3::salirClicked);
}

}  // namespace velmaro::app
