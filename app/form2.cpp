#include "app/form2.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/button.h"
#include "app/icon.h"
#include "app/look.h"
#include "app/twips.h"

namespace velmaro::app {

namespace {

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
  setWindowTitle(QStringLiteral("Informacion"));
  setWindowIcon(velmaroIcon());

  const QFont plain = namedFont(QStringLiteral("MS Sans Serif"), 9.75, false);
  const QFont bold = namedFont(QStringLiteral("MS Sans Serif"), 9.75, true);
  label(this, "Label1", QStringLiteral("VELMARO"), {twips(1680), twips(600)},
        namedFont(QStringLiteral("Arial Black"), 12, true));

  QLabel* paragraph =
      label(this, "Label2",
            QStringLiteral("VELMARO (versión " VELMARO_VERSION
                           ") es un proyecto realizado por estudiantes del Instituto Técnico "
                           "Imaginario de Valdeluna, orientado al análisis léxico y semántico de "
                           "expresiones de un lenguaje cuyo alfabeto es muy similar al de un "
                           "lenguaje de la familia C, para la asignatura de:"),
            {twips(720), twips(1080)}, plain);
  paragraph->setWordWrap(true);
  paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  paragraph->setGeometry(twipsRect(720, 1080, 4575, 1575));

  label(this, "Label4", QStringLiteral("Compiladores Fantásticos I"), {twips(1800), twips(2640)},
        bold);
  label(this, "Label3", QStringLiteral("Catedratico:"), {twips(2280), twips(3120)}, bold);
  label(this, "Label5", QStringLiteral("Ing. Anselmo Brumaverde Quintanar"),
        {twips(1320), twips(3480)}, bold);

  auto* back = new PushButton(QStringLiteral("&Atras"), this);
  back->setObjectName(QStringLiteral("Command1"));
  back->setFont(namedFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  back->setGeometry(twipsRect(4560, 3960, 1215, 375));
  connect(back, &QPushButton::clicked, this, &QWidget::close);

  // The client area at 4560, 3225 twips from the screen's top-left corner.
  QPoint origin;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    origin = screen->geometry().topLeft();
  setGeometry(QRect(origin + QPoint(twips(4560), twips(3225)), QSize(twips(6135), twips(4785))));
}

}  // namespace velmaro::app
