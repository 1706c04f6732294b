// How characters that must never reach a terminal raw are shown instead.
#pragma once

#include <cstdio>
#include <string>

namespace velmaro {

// The C1 controls and the marks that change the direction or the joining of
// text without showing: shown by their code, <U+202E>.
inline bool isInvisibleControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Appends the visible stand-in of `c` and answers true, or answers false for
// a character that is shown as it is: a C0 control as its symbol of the
// Control Pictures block (U+240A for a line feed), DEL as U+2421, an
// invisible control by its code. `keepTab` leaves the tab alone.
inline bool appendVisibleStandIn(std::string& out, char32_t c, bool keepTab) {
  const auto appendSymbol = [&](char32_t symbol) {  // U+2400 to U+2421: three bytes
    out += static_cast<char>(0xE0 | (symbol >> 12));
    out += static_cast<char>(0x80 | ((symbol >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (symbol & 0x3F));
  };
  if (c < 0x20) {
    if (c == '\t' && keepTab) return false;
    appendSymbol(0x2400 + c);
  } else if (c == 0x7F) {
    appendSymbol(0x2421);
  } else if (isInvisibleControl(c)) {
    char code[16];
    std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
    out += code;
  } else {
    return false;
  }
  return true;
}

}  // namespace velmaro
