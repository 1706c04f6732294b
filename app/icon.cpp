/*
 * Builds one icon from two XPM resources, one for each size.
 */
#include "app/icon.h"

namespace velmaro::app {

QIcon velmaroIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/icons/velmaro16.xpm"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/icons/velmaro32.xpm"), QSize(32, 32));
  return icon;
}

}  // namespace velmaro::app
