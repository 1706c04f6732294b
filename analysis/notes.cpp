#include "analysis/notes.h"

#include <cstddef>
#include <optional>

#include "common/place.h"
#include "expr/statement_rule.h"
#include "syntax/scanner.h"
#include "syntax/types.h"

namespace velmaro {

namespace {

using statement_rule::isOperator;

constexpr char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A type keyword with some of its letters in the other case.
bool isMiscasedKeyword(std::string_view token) {
  // Most tokens are ruled out by their length or their first letter.
  if (token.size() < 3 || token.size() > 6) return false;
  const char first = lowerAscii(token[0]);
  if (first != 'i' && first != 'f' && first != 'd' && first != 'c' && first != 's') return false;
  for (const std::string_view keyword : kTypeKeywords) {
    if (token.size() != keyword.size()) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < token.size(); ++k)
      same = lowerAscii(token[k]) == lowerAscii(keyword[k]);
    if (same) return token != keyword;
  }
  return false;
}

// Whether the text holds neither a declaration nor a statement: no piece
// starts with a type keyword, no token is an operator, and no piece that
// holds a token is ended by a ";". Most programs answer at their first
// tokens.
bool isNoProgram(std::string_view text) {
  FilteredScanner tokens(text);
  bool holdsToken = false;  // the piece so far
  for (Token token; tokens.next(token);) {
    if (token.text == ";") {
      if (holdsToken) return false;
      continue;
    }
    if (isOperator(token.text) || (!holdsToken && isTypeKeyword(token.text))) return false;
    holdsToken = true;
  }
  return true;
}

// Two tokens that touch, the second right after the first.
bool touch(std::string_view first, std::string_view second) {
  return !first.empty() && first.data() + first.size() == second.data();
}

// Where the text stands in a comment that an earlier "//" or "/*" began.
class Comments {
 public:
  // Whether a token can begin or end a comment: "/" and "*" alone. Only
  // those need be handed to begins().
  static bool mayMatter(std::string_view token) {
    return token.size() == 1 && (token[0] == '/' || token[0] == '*');
  }
  // Answers whether `token`, after `before`, begins a comment with it.
  bool begins(std::string_view before, const Token& token) {
    if (in_ == In::Line && token.line != line_) in_ = In::None;
    if (in_ == In::Block) {
      // "*/", but not with the "*" of "/*".
      if (touch(before, token.text) && before == "*" && token.text == "/" &&
          before.data() != opener_ + 1)
        in_ = In::None;
      return false;
    }
    if (in_ != In::None || !touch(before, token.text) || before != "/" ||
        (token.text != "/" && token.text != "*"))
      return false;
    in_ = token.text == "/" ? In::Line : In::Block;
    line_ = token.line;
    opener_ = before.data();
    return true;
  }

 private:
  enum class In { None, Line, Block };
  In in_ = In::None;
  std::size_t line_ = 0;          // of a "//"
  const char* opener_ = nullptr;  // the "/" of a "/*"
};

// The last token of the statement that starts with `first`, its ";" or the
// last token of the text, read on from `ahead`; or nothing when an operator
// comes first. Out of line, so that the walk's own scanner stays inlined.
[[gnu::noinline]] std::optional<Token> operatorlessEnd(FilteredScanner ahead, const Token& first) {
  Token last = first;
  if (isOperator(last.text)) return std::nullopt;
  while (last.text != ";" && ahead.next(last))
    if (isOperator(last.text)) return std::nullopt;
  return last;
}

}  // namespace

// Flattened, so that the scanner's next() is inlined into the walk as it is
// into the analyses' loops; the look-ahead stays out of line.
[[gnu::flatten]] void findNotes(std::string_view text,
                                const std::function<void(const NoteRecord&)>& note) {
  // Starts come in text order; the ends of statements do among themselves.
  PlaceCounter starts(text), statementEnds(text);
  const auto at = [&](PlaceCounter& places, const char* p) {
    return places.at(static_cast<std::size_t>(p - text.data()));
  };
  const auto noteOn = [&](NoteKind kind, std::string_view subject) {
    const Place start = at(starts, subject.data());
    note({kind, start, placeAfter(start, subject), subject});
  };

  const bool noProgram = isNoProgram(text);
  FilteredScanner tokens(text);
  Comments comments;
  std::string_view before;  // the token before, empty at the first
  bool pieceStarts = true;
  for (Token token; tokens.next(token); before = token.text) {
    if (before.empty() && noProgram) noteOn(NoteKind::NoProgram, token.text);
    if (Comments::mayMatter(token.text) && comments.begins(before, token))
      noteOn(NoteKind::Comment, {before.data(), before.size() + token.text.size()});
    const bool miscased = isMiscasedKeyword(token.text);
    if (pieceStarts && !noProgram && !miscased && token.text != ";" && !isTypeKeyword(token.text)) {
      // A statement: read on to its ";" for an operator.
      if (const std::optional<Token> last = operatorlessEnd(tokens, token)) {
        const char* end = last->text.data() + last->text.size();
        note({NoteKind::NoOperator,
              at(starts, token.text.data()),
              at(statementEnds, end),
              {token.text.data(), static_cast<std::size_t>(end - token.text.data())}});
      }
    }
    pieceStarts = token.text == ";";
    if (miscased) noteOn(NoteKind::TypeKeywordCase, token.text);
  }
  if (before.empty() && noProgram) noteOn(NoteKind::NoProgram, text.substr(0, 0));  // no token
}

}  // namespace velmaro
