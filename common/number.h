#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmaro {

// The whole test of isNumber, for a token that starts as a number does.
bool isNumberAfterFirst(std::string_view token);

// Whether the whole token reads as a number: ASCII digits with an optional
// fraction ("5", "1.5", "5.", ".5"), then an optional exponent ("1e5",
// "2E-3"). No sign, spaces, locale or hexadecimal. A number starts with a
// digit or ".": the names, which the walks ask about most, are told apart
// here without a call.
inline bool isNumber(std::string_view token) {
  if (token.empty()) return false;
  const char first = token[0];
  return ((first >= '0' && first <= '9') || first == '.') && isNumberAfterFirst(token);
}

// `n` in decimal.
inline void appendNumber(std::string& out, std::uint64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace velmaro
