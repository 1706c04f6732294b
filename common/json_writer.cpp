#include "common/json_writer.h"

#include <cstring>

#include "common/text.h"
#include "common/visible.h"

namespace velmaro::json {

namespace {

void appendUnicodeEscape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";  // Qt's case: \u001f
  const char escape[] = {
      '\\', 'u', kHex[c >> 12 & 0xF], kHex[c >> 8 & 0xF], kHex[c >> 4 & 0xF], kHex[c & 0xF]};
  out.append(escape, sizeof escape);
}

// Appends the escape of the character at `pos` and answers how many bytes it
// stands for, or answers 0 for a character that is copied as it is. A byte
// that starts no well-formed character is copied too.
std::size_t appendEscapeAt(std::string& out, std::string_view s, std::size_t pos) {
  const char b = s[pos];
  const char* named = nullptr;
  switch (b) {
    case '"':
      named = "\\\"";
      break;
    case '\\':
      named = "\\\\";
      break;
    case '\b':
      named = "\\b";
      break;
    case '\f':
      named = "\\f";
      break;
    case '\n':
      named = "\\n";
      break;
    case '\r':
      named = "\\r";
      break;
    case '\t':
      named = "\\t";
      break;
    default:
      break;
  }
  if (named) {
    out += named;
    return 1;
  }
  if (static_cast<unsigned char>(b) < 0x20) {
    appendUnicodeEscape(out, static_cast<unsigned char>(b));
    return 1;
  }
  char32_t c;
  const std::size_t len = wellFormedLength(s, pos, c);
  if (len < 2 || !isInvisibleControl(c)) return 0;
  appendUnicodeEscape(out, c);  // all of them below U+10000: one escape each
  return len;
}

// Whether a byte may start a character that is escaped: ASCII but for the
// quote, the backslash and the controls is copied, and so is every
// character whose lead byte is not one of the invisible controls'. The plain
// form decides for itself; the tests hold this list to it.
constexpr bool mayStartEscape(unsigned char b) {
  return b < 0x20 || b == '"' || b == '\\' || b == 0xC2 || b == 0xD8 || b == 0xE2 || b == 0xEF;
}

// Where the first byte at or after `pos` that may start an escape stands,
// eight bytes tested at a time; the size when there is none.
std::size_t nextToEscape(std::string_view s, std::size_t pos) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto hasZeroByte = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  const auto has = [&](std::uint64_t w, unsigned char b) { return hasZeroByte(w ^ (kOnes * b)); };
  for (; pos + 8 <= s.size(); pos += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + pos, 8);
    const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;  // a byte under 0x20
    if (below | has(w, '"') | has(w, '\\') | has(w, 0xC2) | has(w, 0xD8) | has(w, 0xE2) |
        has(w, 0xEF))
      break;
  }
  while (pos < s.size() && !mayStartEscape(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

}  // namespace

void appendStringContentPlain(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t escaped = appendEscapeAt(out, utf8, pos);
    if (escaped) {
      pos += escaped;
      continue;
    }
    const std::size_t len = charLength(utf8, pos);
    out.append(utf8.substr(pos, len));
    pos += len;
  }
}

void appendStringContent(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t end = nextToEscape(utf8, pos);
    out.append(utf8.substr(pos, end - pos));
    if (end == utf8.size()) break;
    const std::size_t escaped = appendEscapeAt(out, utf8, end);
    if (escaped == 0) out += utf8[end];  // a lead byte; what follows it is copied on
    pos = end + (escaped ? escaped : 1);
  }
}

void appendString(std::string& out, std::string_view utf8) {
  out += '"';
  appendStringContent(out, utf8);
  out += '"';
}

void appendMember(std::string& out, std::string_view key, std::string_view utf8) {
  appendString(out, key);
  out += ':';
  appendString(out, utf8);
}

void appendMember(std::string& out, std::string_view key, std::uint64_t number) {
  appendString(out, key);
  out += ':';
  appendNumber(out, number);
}

}  // namespace velmaro::json
