// The few looks that the three windows share.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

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

}  // namespace velmaro::app
