/*
 * Tests a token byte by byte, the first apart from the rest: "a_1" passes, while "_a", "1a" and an
 * empty token fail.
 */
#include "syntax/iden.h"

namespace velmaro {

namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool mayFollow(char c) {
  return isLetter(c) || isDigit(c) || c == '_';
}

}  // namespace

bool iden(std::string_view token) {
  if (token.empty() || !isLetter(token.front())) return false;
  for (char c : token.substr(1))
    if (!mayFollow(c)) return false;
  return true;
}

}  // namespace velmaro
