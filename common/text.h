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

// The lengths of the sequences that lead bytes announce, 1 for any other
// byte. A lead of a form that UTF-8 refuses (C0, C1, F5 to F7) still
// announces its length, so that its sequence is taken as one character.
inline constexpr std::size_t announcedLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 1;
}

// One character of any bytes: a lead byte and as many of the continuation
// bytes it announces as follow it, or any other byte alone, so that no byte
// is lost and nothing is read past the end.
struct Utf8Char {
  // The bits of those bytes, read as a sequence of the length taken: a
  // sequence cut short reads as a shorter one, a byte alone as itself.
  char32_t code;
  std::size_t length;
  // Whole and in its shortest form, no surrogate, nothing past U+10FFFF.
  bool wellFormed;
};

inline constexpr Utf8Char decodeUtf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t announced = announcedLength(lead);
  char32_t code = lead;
  std::size_t length = 1;
  while (length < announced && pos + length < text.size() &&
         isContinuationByte(static_cast<unsigned char>(text[pos + length])))
    code = (code << 6) | (static_cast<unsigned char>(text[pos + length++]) & 0x3F);
  if (length > 1) code &= (char32_t(1) << (5 * length + 1)) - 1;  // the lead's own bits
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed = (lead < 0x80 || length > 1) && length == announced &&
                          code >= kShortest[length] && code <= 0x10FFFF &&
                          !(code >= 0xD800 && code <= 0xDFFF);
  return {code, length, wellFormed};
}

// Length in bytes of the character that starts at `pos` (decodeUtf8).
inline std::size_t charLength(std::string_view text, std::size_t pos) {
  return decodeUtf8(text, pos).length;
}

// The length of the well-formed UTF-8 character at `pos`, its code point in
// `c`, or 0.
inline std::size_t wellFormedLength(std::string_view s, std::size_t pos, char32_t& c) {
  const Utf8Char ch = decodeUtf8(s, pos);
  c = ch.code;
  return ch.wellFormed ? ch.length : 0;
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
