#include "document/shown_name.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "common/visible.h"

namespace velmaro::document {

std::string shownName(std::string_view name) {
  // Most names are printable ASCII, shown as they are.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c;
    const std::size_t len = wellFormedLength(name, pos, c);
    if (len == 0) {
      char hex[8];
      // The cast stops a negative char from sign-extending: byte 0xFF gives four characters, \xFF.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[pos]));
      out += hex;
      // One byte only, so that a valid character right after it still decodes.
      ++pos;
      continue;
    }
    if (!appendVisibleStandIn(out, c, false)) out.append(name.substr(pos, len));
    pos += len;
  }
  return out;
}

}  // namespace velmaro::document
