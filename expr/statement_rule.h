// The statement checker's rule: the tests of one token between its two
// neighbours, and the finding each failed test gives. The plain walk and the
// walk in pieces both call it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/finding.h"

namespace velmaro::statement_rule {

// The one character of a one-character token, or 0.
inline char single(std::string_view t) {
  return t.size() == 1 ? t[0] : '\0';
}
inline bool isArithmetic(std::string_view t) {
  const char c = single(t);
  return c == '+' || c == '-' || c == '*' || c == '/';
}
inline bool isOperator(std::string_view t) {
  return single(t) == '=' || isArithmetic(t);
}

enum class Side : std::uint8_t { Before, After };

// A failed test: the line's kind and the token it quotes, p or n.
struct Finding {
  FindingKind kind;
  std::string_view quoted;
  Side side;  // whether the quoted token is p or n
};

// The tests of one token t between its neighbours p and n, where a neighbour
// past either end of the text is empty; each failed test hands its finding to
// `found`, in the order of the tests. `isOperand(side)` answers whether p or n
// is a number or a declared name.
// The tokens are taken by reference, so that a walk that keeps them in place
// reads only what a test needs.
template <class IsOperand, class Found>
void check(const std::string_view& p, const std::string_view& t, const std::string_view& n,
           IsOperand&& isOperand, Found&& found) {
  switch (single(t)) {
    case '(':
      if (!isOperator(p)) found({FindingKind::BadExpression, n, Side::After});
      if (!isOperand(Side::After)) found({FindingKind::Undeclared, n, Side::After});
      break;
    case ')':
      if (!isOperator(n)) found({FindingKind::BadExpression, n, Side::After});
      if (!isOperand(Side::Before)) found({FindingKind::Undeclared, p, Side::Before});
      break;
    case '=':
    case '+':
    case '-':
    case '*':
    case '/':
      if (single(n) == ';' || n.empty()) found({FindingKind::BadExpression, n, Side::After});
      if (!isOperand(Side::Before)) found({FindingKind::UndeclaredBefore, p, Side::Before});
      if (single(n) != '(' && !isOperand(Side::After))
        found({FindingKind::Undeclared, n, Side::After});
      break;
    case ';':
      if (isArithmetic(p)) found({FindingKind::BadEnd, n, Side::After});
      break;
    default:  // identifiers, type names, numbers, "," and quoted values are not tested
      break;
  }
}

}  // namespace velmaro::statement_rule
