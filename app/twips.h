// The window's places and sizes are given in twips, 15 to a pixel.
#pragma once

#include <QRect>

namespace velmaro::app {

constexpr int twips(int value) {
  return value / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
  return {twips(left), twips(top), twips(width), twips(height)};
}

}  // namespace velmaro::app
