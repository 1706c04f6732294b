// The few looks that the three windows share.
#pragma once

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmaro::app {

// A named family, which fontconfig may substitute, at a size in points.
inline QFont namedFont(const QString& family, qreal points, bool bold) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// A widget's own background and text colours, filled in behind it.
inline void paint(QWidget* widget, QColor background, QColor text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The toolkit's own colours, every role set, so that a widget keeps them
// under a parent painted otherwise (a palette passes on the roles that a
// child does not set itself).
inline QPalette toolkitPalette() {
  const QPalette system = QGuiApplication::palette();
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      palette.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                       system.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
  return palette;
}

// The contrast ratio of two colours, from 1 to 21, as WCAG reckons it.
inline double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The toolkit's colours for a text box, with a disabled text that stays
// readable: the toolkit's disabled grey is moved towards the enabled text
// until it stands out from the disabled background by 4.5 to 1 at least,
// so that the box still looks disabled and its text can be read.
inline QPalette textBoxPalette() {
  QPalette palette = toolkitPalette();
  const QColor base = palette.color(QPalette::Disabled, QPalette::Base);
  const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  QColor shown = grey;
  for (int step = 1; step <= 20 && contrast(shown, base) < 4.6; ++step) {
    const double t = step / 20.0;
    shown = QColor::fromRgbF(float(grey.redF() + (text.redF() - grey.redF()) * t),
                             float(grey.greenF() + (text.greenF() - grey.greenF()) * t),
                             float(grey.blueF() + (text.blueF() - grey.blueF()) * t));
  }
  palette.setColor(QPalette::Disabled, QPalette::Text, shown);
  return palette;
}

}  // namespace velmaro::app
