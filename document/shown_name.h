// File names as every output and message shows them.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

namespace velmaro::document {

// A file name (any bytes) as UTF-8 to show in any output or message: bytes
// that are not UTF-8 as \xFF, control characters as visible symbols, the
// invisible direction marks as <U+202E>. Every place that shows a name goes
// through here.
std::string shownName(std::string_view nativeName);
inline std::string shownName(const QByteArray& nativeName) {
  return shownName(std::string_view(nativeName.constData(), std::size_t(nativeName.size())));
}

}  // namespace velmaro::document
