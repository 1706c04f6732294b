// What the fuzz targets hold the code to, written apart from the code under
// test so that the two do not share a mistake.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmaro::fuzz {

// Stops the run with the broken rule; libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* rule, std::string_view detail = {}) {
  std::fprintf(stderr, "\nbroken: %s\n", rule);
  if (!detail.empty()) {
    std::fprintf(stderr, "detail:");
    for (unsigned char c : detail.substr(0, 400)) std::fprintf(stderr, " %02X", c);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

inline void require(bool ok, const char* rule, std::string_view detail = {}) {
  if (!ok) fail(rule, detail);
}

// The code points of a text, or nothing when it is not well-formed UTF-8:
// shortest form only, no surrogates, nothing above U+10FFFF.
inline std::optional<std::vector<char32_t>> utf8CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t c, min;
    if (b0 < 0x80) {
      n = 1, c = b0, min = 0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + n > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += n;
  }
  return out;
}

inline bool isUtf8(std::string_view s) {
  return utf8CodePoints(s).has_value();
}

// One character of the analysis text at `pos`, as the analyses count them on
// any bytes: a lead byte with the continuation bytes it announces (as many as
// follow), and any other byte alone.
inline std::size_t characterAt(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t announced = 1;
  if (lead >= 0xC0 && lead <= 0xDF) announced = 2;
  if (lead >= 0xE0 && lead <= 0xEF) announced = 3;
  if (lead >= 0xF0 && lead <= 0xF7) announced = 4;
  std::size_t n = 1;
  while (n < announced && pos + n < s.size() &&
         (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80)
    ++n;
  return n;
}

inline std::string decimal(std::size_t n) {
  return std::to_string(n);
}

// The place (line and column, from 1) of every character of the text, as the
// analyses count lines: a CR ends its line and takes the next character along,
// and the next line starts after that one; a column counts characters. The
// end of the text has a place too. In text order, hence in order of places.
struct CharacterPlace {
  std::uint64_t line, column;
  std::size_t offset;
};

inline std::vector<CharacterPlace> characterPlaces(std::string_view s) {
  std::vector<CharacterPlace> places;
  std::uint64_t line = 1, column = 1;
  std::size_t pos = 0;
  while (pos < s.size()) {
    places.push_back({line, column, pos});
    const bool cr = s[pos] == '\r';
    pos += characterAt(s, pos);
    if (cr) {
      if (pos < s.size()) pos += characterAt(s, pos);
      ++line, column = 1;
    } else {
      ++column;
    }
  }
  places.push_back({line, column, pos});
  return places;
}

// The offset of the character at a place, or nothing.
inline std::optional<std::size_t> offsetAt(const std::vector<CharacterPlace>& places,
                                           std::uint64_t line, std::uint64_t column) {
  const auto at = std::lower_bound(
      places.begin(), places.end(), std::pair(line, column),
      [](const CharacterPlace& p, auto key) { return std::pair(p.line, p.column) < key; });
  if (at == places.end() || at->line != line || at->column != column) return std::nullopt;
  return at->offset;
}

// The number of characters of a text, as characterAt cuts them.
inline std::size_t characterCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); pos += characterAt(s, pos)) ++n;
  return n;
}

// The text split after each CR LF; the part after the last one is returned
// in `rest` (empty for a text made of whole lines).
inline std::vector<std::string_view> lines(std::string_view text, std::string_view& rest) {
  std::vector<std::string_view> out;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
    out.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  rest = text;
  return out;
}

}  // namespace velmaro::fuzz
