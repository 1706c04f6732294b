/*
 * Builds a window of fixed labels, a button and an Escape shortcut, with places converted from
 * twips to pixels. The constructor does all the work; afterwards the window only answers Qt's
 * events. The button and Escape both lead to close(), which also deletes the window, so a pointer
 * kept elsewhere has to notice the deletion, as QPointer does.
 */
#include "app/form2.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "app/button.h"
#include "app/icon.h"
#include "app/look.h"
#include "app/twips.h"
#include "common/window_texts.h"
#include "document/document.h"

namespace velmaro::app {

namespace {

// The parent owns the label, so callers may ignore the returned pointer. adjustSize() comes after
// setFont() because it measures the text in the font set at that moment.
QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint place,
              const QFont& look) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setFont(look);
  label->move(place);
  label->adjustSize();
  return label;
}

}  // namespace

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(document::fromUtf8(texts::kInformationTitle));
  setWindowIcon(velmaroIcon());

  const QFont plain = namedFont(QStringLiteral("MS Sans Serif"), 9.75, false);
  const QFont bold = namedFont(QStringLiteral("MS Sans Serif"), 9.75, true);
  label(this, "Label1", document::fromUtf8(texts::kProgram), {twips(1680), twips(600)},
        namedFont(QStringLiteral("Arial Black"), 12, true));

  QLabel* paragraph =
      label(this, "Label2", document::fromUtf8(texts::kAbout).arg(QStringLiteral(VELMARO_VERSION)),
            {twips(720), twips(1080)}, plain);
  // Wrapping needs a fixed width, so this box replaces the size that label() gave: 4575 by 1575
  // twips, or 305 by 105 pixels.
  paragraph->setWordWrap(true);
  paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  paragraph->setGeometry(twipsRect(720, 1080, 4575, 1575));

  label(this, "Label4", document::fromUtf8(texts::kCourse), {twips(1800), twips(2640)}, bold);
  label(this, "Label3", document::fromUtf8(texts::kTeacherTitle), {twips(2280), twips(3120)}, bold);
  label(this, "Label5", document::fromUtf8(texts::kTeacher), {twips(1320), twips(3480)}, bold);

  auto* back = new PushButton(document::fromUtf8(texts::kBack), this);
  back->setObjectName(QStringLiteral("Command1"));
  back->setFont(namedFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  back->setGeometry(twipsRect(4560, 3960, 1215, 375));
  connect(back, &QPushButton::clicked, this, &QWidget::close);
  // Escape is "&Atras" too.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  // The client area at 4560, 3225 twips from the screen's top-left corner.
  QPoint origin;
  // Without a primary screen the origin stays at (0, 0). The offset is 4560 / 15 = 304 pixels
  // across and 3225 / 15 = 215 down.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    origin = screen->geometry().topLeft();
  setGeometry(QRect(origin + QPoint(twips(4560), twips(3225)), QSize(twips(6135), twips(4785))));
}

}  // namespace velmaro::app
