/*
 * Turns a file's raw bytes into UTF-8 text and text back into bytes. decode() takes the first rule
 * that fits: UTF-8 mark, UTF-16 mark, valid UTF-8, then Windows-1252; it leaves line ends alone,
 * which lineEndsOf() and withCrLfLineEnds() handle separately. encode() puts its own output to the
 * same tests, so that decode() would choose the same reading. wellFormedLength() drives the UTF-8
 * walks, and its 0 means that no whole sequence starts there.
 */
#include "document/bytes.h"

#include <array>
#include <cstdint>

#include "common/text.h"

namespace velmaro::bytes {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The code points of Windows-1252's bytes 0x80 to 0x9F. The five bytes that
// the code page leaves free stand for the C1 controls of the same number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// No branch checks for surrogates, so fromUtf16() replaces lone ones before calling. U+20AC takes
// the three-byte branch and gives 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isValidUtf8(std::string_view s) {
  char32_t c;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t length = wellFormedLength(s, pos, c);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string withReplacements(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t c;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t length = wellFormedLength(s, pos, c);
    if (length == 0) {
      appendUtf8(out, 0xFFFD);
      // Moves on by one byte, not one sequence: a text cut off after 0xE2 0x82 ends in two U+FFFD.
      ++pos;
    } else {
      out.append(s.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

std::string fromWindows1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    // From 0xA0 up a byte equals its code point, so 0xE9 is U+00E9; 0x80 takes kHigh[0], U+20AC.
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

// The Windows-1252 byte of a code point; false when the code page has none.
bool windows1252Byte(char32_t c, char& byte) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    byte = static_cast<char>(c);
    return true;
  }
  // U+0080 to U+009F are looked up too: U+0081 is in the table and gives 0x81, while U+0080 is not
  // and has no byte.
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  return false;
}

// UTF-16 behind its mark. A surrogate without its other half and an odd
// last byte each become one U+FFFD: nothing is dropped unsaid.
std::string fromUtf16(std::string_view s, bool bigEndian) {
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(s[at]);
    const auto second = static_cast<unsigned char>(s[at + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (; pos + 2 <= s.size(); pos += 2) {
    const char32_t u = unit(pos);
    // The size test comes before unit(pos + 2), which would otherwise read past the end. 0xD83D
    // 0xDE00 gives 0x10000 + 0xF400 + 0x200, U+1F600. A high half with no low one after it uses up
    // only its own unit.
    if (isHigh(u) && pos + 4 <= s.size() && isLow(unit(pos + 2))) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(pos + 2) - 0xDC00));
      pos += 2;
    } else {
      appendUtf8(out, isHigh(u) || isLow(u) ? 0xFFFD : u);
    }
  }
  // Only an odd size leaves a byte here.
  if (pos < s.size()) appendUtf8(out, 0xFFFD);
  return out;
}

}  // namespace

std::optional<Encoding> utf16Mark(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
  return std::nullopt;
}

bool looksBinary(std::string_view bytes) {
  return !utf16Mark(bytes) && bytes.substr(0, kBinaryProbe).find('\0') != std::string_view::npos;
}

Decoded decode(std::string_view bytes) {
  Decoded decoded;
  // The mark settles the encoding: bad sequences behind it are replaced, and Windows-1252 is not
  // tried.
  if (bytes.starts_with(kByteOrderMark)) {
    const std::string_view rest = bytes.substr(kByteOrderMark.size());
    decoded = {isValidUtf8(rest) ? std::string(rest) : withReplacements(rest),
               Encoding::Utf8WithMark};
  } else if (const std::optional<Encoding> utf16 = utf16Mark(bytes)) {
    decoded = {fromUtf16(bytes.substr(2), *utf16 == Encoding::Utf16Be), *utf16};
  } else if (isValidUtf8(bytes)) {
    decoded = {std::string(bytes), Encoding::Utf8};
  } else {
    decoded = {fromWindows1252(bytes), Encoding::Windows1252};
  }
  // Set last, because the assignments above put binary back to false, and judged on the file's
  // bytes, mark included.
  decoded.binary = looksBinary(bytes);
  return decoded;
}

std::string withCrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Skips the LF of a pair, so that it gives one line end; "\r\r\n" gives two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

LineEnds lineEndsOf(std::string_view text) {
  bool crLf = false, cr = false, lf = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      crLf = true;
      // Without this step the pair's LF would count as a lone one and make the text Mixed.
      ++i;
    } else if (text[i] == '\r') {
      cr = true;
    } else if (text[i] == '\n') {
      lf = true;
    }
  }
  const int kinds = crLf + cr + lf;
  if (kinds == 0) return LineEnds::None;
  if (kinds > 1) return LineEnds::Mixed;
  return crLf ? LineEnds::CrLf : cr ? LineEnds::Cr : LineEnds::Lf;
}

Encoded encode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  bool encodable = true;
  char32_t c;
  // Stops at the first character without a byte, or at a malformed one, whose length of 0 would
  // otherwise hold pos in place.
  for (std::size_t pos = 0; encodable && pos < text.size();) {
    const std::size_t length = wellFormedLength(text, pos, c);
    char byte;
    encodable = length > 0 && windows1252Byte(c, byte);
    if (encodable) bytes += byte;
    pos += length;
  }
  // Pure ASCII, or an empty text, passes as equal to the text. "é" becomes 0xE9, which is not
  // valid UTF-8, and passes too; "Ã©" becomes 0xC3 0xA9, which would read back as "é", so it goes
  // out with a mark.
  if (encodable && (bytes == text || !isValidUtf8(bytes)) && !utf16Mark(bytes))
    return {std::move(bytes), Encoding::Windows1252};
  std::string marked(kByteOrderMark);
  marked.append(text);
  return {std::move(marked), Encoding::Utf8WithMark};
}

std::string_view nameOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return "utf-8";
    case Encoding::Utf8WithMark:
      return "utf-8-bom";
    case Encoding::Utf16Le:
      return "utf-16le";
    case Encoding::Utf16Be:
      return "utf-16be";
    case Encoding::Windows1252:
      // Leaves the switch for the final return, so that every path returns a name.
      break;
  }
  return "windows-1252";
}

std::string_view nameOf(LineEnds ends) {
  switch (ends) {
    case LineEnds::CrLf:
      return "crlf";
    case LineEnds::Lf:
      return "lf";
    case LineEnds::Cr:
      return "cr";
    case LineEnds::Mixed:
      return "mixed";
    case LineEnds::None:
      break;
  }
  return "none";
}

}  // namespace velmaro::bytes
