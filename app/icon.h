#pragma once

#include <QIcon>

namespace velmaro::app {

// VELMARO's own icon, 16 x 16 and 32 x 32, shown by all three windows.
QIcon velmaroIcon();

}  // namespace velmaro::app
