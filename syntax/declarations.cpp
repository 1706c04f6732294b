#include "syntax/declarations.h"

#include <array>
#include <string_view>

#include "common/number.h"
#include "common/text.h"
#include "syntax/iden.h"

namespace velmaro {

namespace {

enum class ValueRule { Numeric, Character, Text };

struct Keyword {
  Type type;
  ValueRule rule;
};

constexpr std::array<Keyword, kTypeCount> kKeywords{{
    {Type::Int, ValueRule::Numeric},
    {Type::Float, ValueRule::Numeric},
    {Type::Double, ValueRule::Numeric},
    {Type::Char, ValueRule::Character},
    {Type::String, ValueRule::Text},
}};

const Keyword* keywordOf(std::string_view token) {
  for (std::size_t t = 0; t < kTypeCount; ++t)
    if (token == kTypeKeywords[t]) return &kKeywords[t];
  return nullptr;
}

// Tokens that start no declaration and are stepped over; the empty text is
// what a read past the end yields.
bool isPassedOver(std::string_view token) {
  static constexpr std::array<std::string_view, 9> kPassedOver{"=", ";", "+",  "-", "*",
                                                               "/", "'", "\"", ""};
  for (std::string_view t : kPassedOver)
    if (token == t) return true;
  return false;
}

constexpr std::string_view kBadName = "Nombre de identificador invalido";
constexpr std::string_view kWrongType = "Tipo asignado incorrecto";
constexpr std::string_view kWrongLength = "Longitud incorrecta (solo un caracter)";
constexpr std::string_view kBadSyntax = "Error de sintaxis";
constexpr std::string_view kApostrophes = "Debe de ir entre ' '  ";
constexpr std::string_view kDoubleQuotes = "Debe de ir entre \" \"  ";

// How a declaration ends its pass.
enum class PassEnd {
  NewPassAtOnce,  // at the token the index now stands on, without the end-of-pass check
  EndOfPassCheck,
};

class DeclarationLoop {
 public:
  DeclarationLoop(TokenCursor& tokens, DeclaredNames& names, Window& window)
      : tokens_(tokens), names_(names), window_(window) {}

  std::optional<std::size_t> run() {
    if (!tokens_.exists(0)) return std::nullopt;
    for (;;) {
      const std::string_view token = tokens_.at(i_).text;
      PassEnd end = PassEnd::EndOfPassCheck;
      if (const Keyword* keyword = keywordOf(token))
        end = declaration(*keyword);
      else if (!isPassedOver(token))
        return i_;
      if (end == PassEnd::NewPassAtOnce) continue;
      if (!window_.paneIsEmpty()) syntaxCorrectionPrompt(window_);
      ++i_;
      if (!tokens_.exists(i_)) return std::nullopt;
    }
  }

 private:
  std::string_view at(std::size_t position) { return tokens_.at(position).text; }

  void finding(std::string_view message) {
    const Token& token = tokens_.at(i_);
    window_.revealPane();
    window_.appendToPane(
        {"Error, Línea", Decimal(token.line).view(), message, token.text, kLineEnd});
  }

  void record(Type type, std::size_t position) { names_.record(type, tokens_.at(position)); }

  // The keyword stands at i_. Offsets below are fixed positions relative to the
  // current token, not a search: whatever stands there is recorded.
  PassEnd declaration(const Keyword& keyword) {
    for (;;) {  // one declarator per turn
      ++i_;
      if (!iden(at(i_))) {
        finding(kBadName);
        ++i_;
        return PassEnd::NewPassAtOnce;
      }
      ++i_;
      if (at(i_) == ";") {
        record(keyword.type, i_ - 1);
        return PassEnd::NewPassAtOnce;
      }
      if (at(i_) == "=") {
        ++i_;
        if (checkValue(keyword.rule)) {
          ++i_;  // the value continuation
          if (at(i_) == ";") {
            record(keyword.type, i_ - 3);
            return PassEnd::NewPassAtOnce;
          }
          if (at(i_) == ",") {
            record(keyword.type, i_ - 3);
            continue;
          }
        }
      }
      // The comma test, on the token at i_.
      if (at(i_) == ",") {
        record(keyword.type, i_ - 1);
        continue;
      }
      finding(kBadSyntax);
      return PassEnd::EndOfPassCheck;
    }
  }

  // Judges the value at i_ and writes its findings. Answers whether the
  // declaration goes on with the value continuation (true) or with the comma
  // test on the value itself (false).
  bool checkValue(ValueRule rule) {
    const std::string_view value = at(i_);
    const bool numeric = isNumber(value);
    if (numeric != (rule == ValueRule::Numeric)) {
      finding(kWrongType);
      return false;
    }
    if (rule == ValueRule::Character) {
      if (charCount(value) != 3)
        finding(kWrongLength);
      else if (value.front() != '\'' || value.back() != '\'')
        finding(kApostrophes);
    } else if (rule == ValueRule::Text) {
      if (value.empty() || value.front() != '"' || value.back() != '"') finding(kDoubleQuotes);
    }
    return true;
  }

  TokenCursor& tokens_;
  DeclaredNames& names_;
  Window& window_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<std::size_t> declarationLoop(TokenCursor& tokens, DeclaredNames& names,
                                           Window& window) {
  return DeclarationLoop(tokens, names, window).run();
}

}  // namespace velmaro
