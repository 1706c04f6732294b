/*
 * Walks a token once from left to right, past digits, fraction and exponent, and accepts it only
 * if the walk ends at its size.
 */
#include "common/number.h"

#include <cstddef>

namespace velmaro {

namespace {

// Bytes from 0x80 up fail whether char is signed or not.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && isDigit(s[pos])) ++pos;
  return pos;
}

}  // namespace

bool isNumberAfterFirst(std::string_view token) {
  std::size_t pos = skipDigits(token, 0);
  const bool integerDigits = pos > 0;
  bool fractionDigits = false;
  if (pos < token.size() && token[pos] == '.') {
    const std::size_t start = ++pos;
    pos = skipDigits(token, pos);
    fractionDigits = pos > start;
  }
  // Refuses "." and ".e5": one side of the point needs a digit.
  if (!integerDigits && !fractionDigits) return false;
  if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
    ++pos;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) ++pos;
    // Taken after the sign, so "1e+" counts no digits and fails.
    const std::size_t start = pos;
    pos = skipDigits(token, pos);
    if (pos == start) return false;
  }
  // "1.5x" stops at 3 of 4: false.
  return pos == token.size();
}

}  // namespace velmaro
