#pragma once

#include <cstdint>
#include <string_view>

namespace velmaro {

// What each byte may be in a name: the first byte an ASCII letter, the others
// ASCII letters, digits and underscores.
struct NameBytes {
  enum : std::uint8_t { kMayStart = 1, kMayFollow = 2 };
  std::uint8_t kind[256] = {};
  constexpr NameBytes() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      const bool digit = c >= '0' && c <= '9';
      kind[c] = static_cast<std::uint8_t>((letter ? kMayStart : 0) |
                                          (letter || digit || c == '_' ? kMayFollow : 0));
    }
  }
  std::uint8_t operator()(char c) const { return kind[static_cast<unsigned char>(c)]; }
};
inline constexpr NameBytes kNameBytes;

// Whether a token may serve as a variable name: an ASCII letter, then ASCII
// letters, digits and underscores. Keywords are not special here.
inline bool iden(std::string_view token) {
  if (token.empty() || !(kNameBytes(token.front()) & NameBytes::kMayStart)) return false;
  for (char c : token.substr(1))
    if (!(kNameBytes(c) & NameBytes::kMayFollow)) return false;
  return true;
}

}  // namespace velmaro
