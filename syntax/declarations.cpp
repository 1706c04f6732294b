// What a declaration is, and the loop that applies it pass by pass, as one function; and the loop's entry, which
// first takes the guessed parts of a big text in a threaded build.
#include "syntax/declarations.h"
#include "syntax/declaration_loop.h"

#include <array>
#include <optional>
#include <string_view>

#include "common/number.h"
#include "common/parallel.h"
#include "common/place.h"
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
  // Most passes start at a ";", shorter than any keyword.
  if (token.size() < 3) return nullptr;
  for (std::size_t t = 0; t < kTypeCount; ++t)
    if (token == kTypeKeywords[t]) return &kKeywords[t];
  return nullptr;
}

// Tokens that start no declaration and are stepped over: the one-byte tokens
// below, and the empty text, which is what a read past the end yields.
struct PassedOver {
  bool byte[256] = {};
  constexpr PassedOver() {
    for (char c : std::string_view("=;+-*/'\"")) byte[static_cast<unsigned char>(c)] = true;
  }
};
constexpr PassedOver kPassedOver;

bool isPassedOver(std::string_view token) {
  return token.empty() ||
         (token.size() == 1 && kPassedOver.byte[static_cast<unsigned char>(token[0])]);
}

// The finding a value of the right type gets for its shape: a character
// value is three characters between apostrophes, a text value stands
// between double quotes.
std::optional<FindingKind> shapeFinding(ValueRule rule, std::string_view value) {
  if (rule == ValueRule::Character) {
    if (charCount(value) != 3) return FindingKind::WrongLength;
    if (value.front() != '\'' || value.back() != '\'') return FindingKind::MissingApostrophes;
  } else if (rule == ValueRule::Text) {
    if (value.empty() || value.front() != '"' || value.back() != '"')
      return FindingKind::MissingQuotes;
  }
  return std::nullopt;
}

}  // namespace

LoopEnd declarationPasses(TokenCursor& tokens, DeclaredNames& names, Window& window, std::size_t i,
                          FindingSink* findings, StopBefore stopBefore) {
  FindingWriter out(window, findings, AnalysisName::Syntactic, names.text());
  auto at = [&](std::size_t position) { return tokens.at(position).text; };
  // A finding quotes the token at i; past the last token the empty text
  // stands where the last token starts.
  auto finding = [&](FindingKind kind) {
    const Token& token = tokens.at(i);
    out.write(kind, token.text, Decimal(token.line).view(), token.text);
  };

  // The declarators after the keyword at i, one per turn, each recorded or
  // given its finding. Answers whether the next pass starts at once, at the
  // token i then stands on, without the end-of-pass check.
  auto declarators = [&](const Keyword& keyword) {
    // Offsets below are fixed positions relative to the current token, not
    // a search: whatever stands there is recorded.
    auto record = [&](std::size_t position) { names.record(keyword.type, tokens.at(position)); };
    for (;;) {
      ++i;
      if (!iden(at(i))) {
        finding(FindingKind::BadName);
        ++i;
        return true;
      }
      ++i;
      if (at(i) == ";") {
        record(i - 1);
        return true;
      }
      if (at(i) == "=") {
        ++i;
        const std::string_view value = at(i);
        if (isNumber(value) != (keyword.rule == ValueRule::Numeric)) {
          finding(FindingKind::WrongType);  // and the comma test on the value itself
        } else {
          if (keyword.rule != ValueRule::Numeric)  // a number has no shape to check
            if (const std::optional<FindingKind> kind = shapeFinding(keyword.rule, value))
              finding(*kind);
          ++i;  // the value continuation
          if (at(i) == ";") {
            record(i - 3);
            return true;
          }
          if (at(i) == ",") {
            record(i - 3);
            continue;
          }
        }
      }
      // The comma test, on the token at i.
      if (at(i) == ",") {
        record(i - 1);
        continue;
      }
      finding(FindingKind::BadSyntax);
      return false;
    }
  };

  if (!tokens.exists(i)) return {LoopEnd::OutOfTokens};
  for (;;) {  // one pass
    if (stopBefore(tokens, i)) return {LoopEnd::Stopped, i};
    const Keyword* keyword = keywordOf(at(i));
    if (!keyword && !isPassedOver(at(i))) return {LoopEnd::Handoff, i};
    if (keyword && declarators(*keyword)) continue;
    // The end-of-pass check.
    if (!window.paneIsEmpty()) syntaxCorrectionPrompt(window);
    ++i;
    if (!tokens.exists(i)) return {LoopEnd::OutOfTokens};
  }
}

namespace {

std::optional<std::size_t> handoffOf(const LoopEnd& end) {
  if (end.kind == LoopEnd::Handoff) return end.position;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, std::size_t partSize,
                                           FindingSink* findings) {
  LoopStart start;
  if constexpr (kThreaded) {
    if (const std::optional<LoopEnd> end = takeGuessedParts(text, names, window, partSize, start))
      return handoffOf(*end);
  }
  TokenCursor cursor(text, start.from, start.line, start.position);
  return handoffOf(declarationPasses(cursor, names, window, start.position, findings));
}

std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, FindingSink* findings) {
  // On one processor the parts would run one after another, and then the
  // plain run alone is faster: it writes nothing twice.
  const std::size_t partSize = workerCount() > 1 ? tuning::kDeclarationPartSize : 0;
  return declarationLoop(text, names, window, partSize, findings);
}

}  // namespace velmaro
