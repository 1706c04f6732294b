// Shared helpers on the analysis text: UTF-8 with lines joined by CR LF, where
// a character is one Unicode code point.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>

namespace velmaro {

inline constexpr bool isContinuationByte(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length in bytes of the character that starts at `pos`: a lead byte and the
// continuation bytes it announces. Malformed input never reads past the end,
// and a stray byte counts as one character of its own.
inline std::size_t charLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t expected = 1;
  if (lead >= 0xF0 && lead <= 0xF7)
    expected = 4;
  else if (lead >= 0xE0)
    expected = lead <= 0xEF ? 3 : 1;
  else if (lead >= 0xC0)
    expected = 2;
  std::size_t len = 1;
  while (len < expected && pos + len < text.size() &&
         isContinuationByte(static_cast<unsigned char>(text[pos + len])))
    ++len;
  return len;
}

// The length of the well-formed UTF-8 character at `pos`, its code point in
// `c`, or 0: no overlong form, no surrogate, nothing past U+10FFFF.
inline std::size_t wellFormedLength(std::string_view s, std::size_t pos, char32_t& c) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = b(0);
  std::size_t len;
  char32_t min;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if (!isContinuationByte(b(i))) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

// Where the line after the CR at byte `cr` starts: a CR ends a line and
// takes the character after it along (the LF of a CR LF pair, or any other).
inline std::size_t afterLineEnd(std::string_view text, std::size_t cr) {
  const std::size_t next = cr + 1;
  return next < text.size() ? next + charLength(text, next) : next;
}

// Whether a pass over the text may start afresh at byte `pos`, as one over
// the whole text would go on there: a character starts there, and no CR
// stands right before it to take it along. A CR that was itself taken along
// refuses the cut too, which only moves the cut on.
inline bool mayCutAt(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos >= text.size()) return true;
  return !isContinuationByte(static_cast<unsigned char>(text[pos])) && text[pos - 1] != '\r';
}

// Number of characters (code points) of a well-formed UTF-8 text.
inline std::size_t charCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) ++count;
  return count;
}

// Plain decimal, no sign, no leading zeros; the buffer outlives the view.
struct Decimal {
  char digits[24];
  std::size_t size;
  explicit Decimal(std::size_t value) {
    size =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  }
  std::string_view view() const { return {digits, size}; }
};

}  // namespace velmaro
