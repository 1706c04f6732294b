#include "expr/statements.h"

#include "common/number.h"
#include "syntax/scanner.h"

namespace velmaro {

namespace {

constexpr std::string_view kBadExpression = "Expresión Incorrecta:";
constexpr std::string_view kBadEnd = "Expresión incorrecta...";
constexpr std::string_view kUndeclared = "Asignación: Variable no declarada :";
constexpr std::string_view kUndeclaredBefore = "Asignación: Variable no declarada ";

bool isArithmetic(std::string_view t) {
  return t == "+" || t == "-" || t == "*" || t == "/";
}
bool isOperator(std::string_view t) {
  return t == "=" || isArithmetic(t);
}

class Walk {
 public:
  Walk(const DeclaredNames& names, Window& window) : names_(names), window_(window) {}

  // The tests of one token t between its neighbours p and n.
  void check(std::string_view p, std::string_view t, std::string_view n) {
    if (t == "(") {
      if (!isOperator(p)) finding(kBadExpression, n);
      if (!isOperand(n)) finding(kUndeclared, n);
    } else if (t == ")") {
      if (!isOperator(n)) finding(kBadExpression, n);
      if (!isOperand(p)) finding(kUndeclared, p);
    } else if (isOperator(t)) {
      if (n == ";" || n.empty()) finding(kBadExpression, n);
      if (!isOperand(p)) finding(kUndeclaredBefore, p);
      if (n != "(" && !isOperand(n)) finding(kUndeclared, n);
    } else if (t == ";") {
      if (isArithmetic(p)) finding(kBadEnd, n);
    }
  }

 private:
  bool isOperand(std::string_view t) const { return names_.declarado(t) || isNumber(t); }

  void finding(std::string_view message, std::string_view quoted) {
    window_.revealPane();
    window_.appendToPane({message, quoted, kLineEnd});
  }

  const DeclaredNames& names_;
  Window& window_;
};

}  // namespace

void otro(std::string_view text, const DeclaredNames& names, Window& window) {
  Walk walk(names, window);
  FilteredScanner scanner(text);
  Token previous, current, next;
  // The walk reads one token ahead; past either end the text is empty.
  if (scanner.next(current)) {
    bool more = true;
    while (more) {
      more = scanner.next(next);
      if (!more) next = {};
      walk.check(previous.text, current.text, next.text);
      previous = current;
      current = next;
    }
  }
  if (!window.paneIsEmpty()) syntaxCorrectionPrompt(window);
}

}  // namespace velmaro
