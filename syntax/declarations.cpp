#include "syntax/declarations.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "common/guessed_parts.h"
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

// The message of each kind of finding that the loop writes.
std::string_view messageOf(FindingKind kind) {
  switch (kind) {
    case FindingKind::BadName:
      return "Nombre de identificador invalido";
    case FindingKind::WrongType:
      return "Tipo asignado incorrecto";
    case FindingKind::WrongLength:
      return "Longitud incorrecta (solo un caracter)";
    case FindingKind::MissingApostrophes:
      return "Debe de ir entre ' '  ";
    case FindingKind::MissingQuotes:
      return "Debe de ir entre \" \"  ";
    case FindingKind::BadSyntax:
    default:
      return "Error de sintaxis";
  }
}

// How a declaration ends its pass.
enum class PassEnd {
  NewPassAtOnce,  // at the token the index now stands on, without the end-of-pass check
  EndOfPassCheck,
};

// How a run of the loop, or of a part of it, ended.
struct LoopEnd {
  enum Kind : std::uint8_t {
    Handoff,  // at a token that starts no declaration and is not passed over
    OutOfTokens,
    Stopped,    // a guessed part: before a pass, at its own asking
    Abandoned,  // a guessed part: its guess failed
  };
  Kind kind;
  std::size_t position = 0;  // the token of a hand-off, or where the next pass starts
};

class DeclarationLoop {
 public:
  // The loop starts its first pass at token `position` of `tokens`. Each
  // finding goes to `records` too, when given.
  DeclarationLoop(TokenCursor& tokens, DeclaredNames& names, Window& window,
                  std::size_t position = 0, RecordWriter* records = nullptr)
      : tokens_(tokens), names_(names), window_(window), i_(position), records_(records) {}

  // Pass after pass, each starting at a keyword or a token passed over,
  // until a token that starts no declaration (the hand-off) or the end of
  // the tokens.
  LoopEnd run() {
    return run([](std::size_t) { return false; });
  }

  // The same, asking stopBefore(position) before each pass whether to stop
  // there instead.
  template <class StopBefore>
  LoopEnd run(StopBefore&& stopBefore) {
    if (!tokens_.exists(i_)) return {LoopEnd::OutOfTokens};
    for (;;) {
      if (stopBefore(i_)) return {LoopEnd::Stopped, i_};
      const std::string_view token = tokens_.at(i_).text;
      PassEnd end = PassEnd::EndOfPassCheck;
      if (const Keyword* keyword = keywordOf(token))
        end = declaration(*keyword);
      else if (!isPassedOver(token))
        return {LoopEnd::Handoff, i_};
      if (end == PassEnd::NewPassAtOnce) continue;
      if (!window_.paneIsEmpty()) syntaxCorrectionPrompt(window_);
      ++i_;
      if (!tokens_.exists(i_)) return {LoopEnd::OutOfTokens};
    }
  }

 private:
  std::string_view at(std::size_t position) { return tokens_.at(position).text; }

  void finding(FindingKind kind) {
    window_.revealPane();
    if (records_) return recordedFinding(kind);
    findingLine(kind, [&](Pieces pieces) { window_.appendToPane(pieces); });
  }
  void recordedFinding(FindingKind kind) {
    findingLine(kind, [&](Pieces pieces) {
      window_.appendToPane({records_->join(pieces)});
      // Past the last token the empty text stands where the last token starts.
      records_->add(kind, tokens_.at(i_).text);
    });
  }
  using Pieces = std::initializer_list<std::string_view>;
  template <class Add>
  void findingLine(FindingKind kind, Add&& add) {
    const Token& token = tokens_.at(i_);
    add(Pieces{"Error, Línea", Decimal(token.line).view(), messageOf(kind), token.text, kLineEnd});
  }

  void record(Type type, std::size_t position) { names_.record(type, tokens_.at(position)); }

  // The keyword stands at i_. Offsets below are fixed positions relative to the
  // current token, not a search: whatever stands there is recorded.
  PassEnd declaration(const Keyword& keyword) {
    for (;;) {  // one declarator per turn
      ++i_;
      if (!iden(at(i_))) {
        finding(FindingKind::BadName);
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
      finding(FindingKind::BadSyntax);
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
      finding(FindingKind::WrongType);
      return false;
    }
    if (rule == ValueRule::Character) {
      if (charCount(value) != 3)
        finding(FindingKind::WrongLength);
      else if (value.front() != '\'' || value.back() != '\'')
        finding(FindingKind::MissingApostrophes);
    } else if (rule == ValueRule::Text) {
      if (value.empty() || value.front() != '"' || value.back() != '"')
        finding(FindingKind::MissingQuotes);
    }
    return true;
  }

  TokenCursor& tokens_;
  DeclaredNames& names_;
  Window& window_;
  std::size_t i_ = 0;
  RecordWriter* records_;
};

// The window of a guessed part: it only notes whether a finding was written.
class Unseen : public Window {
 public:
  void revealPane() override { written_ = true; }
  void hidePane() override {}
  void clearPane() override {}
  void appendToPane(std::initializer_list<std::string_view>) override { written_ = true; }
  bool paneIsEmpty() const override { return !written_; }
  void showError(std::string_view) override { written_ = true; }
  bool askQuestion(std::string_view) override { return !(written_ = true); }
  void disableEditor() override {}
  void enableEditorWithFocus() override {}

 private:
  bool written_ = false;
};

std::optional<std::size_t> handoffOf(const LoopEnd& end) {
  if (end.kind == LoopEnd::Handoff) return end.position;
  return std::nullopt;
}

// Where a part may start on the guess that a pass starts there: right after a
// ";" that the scanner reads as a token (one that a CR takes along is none).
std::size_t partStartAtOrAfter(std::string_view text, std::size_t pos) {
  for (pos = std::max<std::size_t>(pos, 1); pos < text.size(); ++pos) {
    pos = text.find(';', pos - 1) + 1;  // a text with few ";" is searched quickly
    if (pos == 0 || pos >= text.size()) break;
    if (mayCutAt(text, pos - 1)) return pos;
  }
  return text.size();
}

// One part of a loop run on a guess: that a pass starts at its first token,
// with no finding before it. It runs until a pass starts past its end.
struct GuessedPart {
  std::size_t start;
  std::size_t end;
  DeclaredNames names;
  LoopEnd loopEnd{LoopEnd::Abandoned};
  std::size_t first = 0;      // where its first token starts
  std::size_t firstLine = 1;  // the line of that token, counted from 1 at `start`
  std::size_t stop = 0;       // where the token of the next pass starts, when reached
  std::size_t stopLine = 1;   // and its line, counted the same way

  void run(std::string_view text) {
    TokenCursor cursor(text, start, 1, 0);
    if (cursor.exists(0)) {
      first = static_cast<std::size_t>(cursor.at(0).text.data() - text.data());
      firstLine = cursor.at(0).line;
    }
    // The guess fails at the first finding; the part ends before the first
    // pass that starts at or past its end.
    Unseen window;
    loopEnd = DeclarationLoop(cursor, names, window).run([&](std::size_t position) {
      return !window.paneIsEmpty() ||
             (cursor.exists(position) && cursor.at(position).text.data() >= text.data() + end);
    });
    // The loop may also run out of tokens right after a finding.
    if (!window.paneIsEmpty()) loopEnd = {LoopEnd::Abandoned};
    if (loopEnd.kind == LoopEnd::Stopped) {
      const Token& token = cursor.at(loopEnd.position);
      stop = static_cast<std::size_t>(token.text.data() - text.data());
      stopLine = token.line;
    }
  }
};

}  // namespace

std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, std::size_t partSize,
                                           FindingSink* findings) {
  // Where the real loop starts its first pass: at the first token at or after
  // `from`, which stands on line `line` and at position `position`.
  std::size_t from = 0, line = 1, position = 0;

  // The guessed parts start with an empty pane: a pane that holds text
  // already would show the prompt at every end of a pass, which they miss.
  std::vector<std::size_t> starts{0};
  while (partSize > 0 && window.paneIsEmpty()) {
    const std::size_t next = partStartAtOrAfter(text, starts.back() + partSize);
    if (next >= text.size()) break;
    starts.push_back(next);
  }
  if (starts.size() > 1) {
    std::deque<GuessedPart> parts;
    for (std::size_t k = 0; k < starts.size(); ++k)
      parts.push_back(
          {starts[k], k + 1 < starts.size() ? starts[k + 1] : text.size(), DeclaredNames(text)});
    // No part after one that ends the loop or fails its guess is needed. A
    // part's guess holds when the part before it held and ended right at the
    // part's first token; the real loop takes over at the first that does not.
    std::optional<LoopEnd> ended;
    takeAgreeingParts(
        parts.size(),
        [&](std::size_t k) {
          parts[k].run(text);
          return parts[k].loopEnd.kind == LoopEnd::Stopped;
        },
        [&](std::size_t k) {
          GuessedPart& part = parts[k];
          if (part.loopEnd.kind == LoopEnd::Abandoned || (k > 0 && part.first != from))
            return false;
          const std::size_t lineAtStart = k == 0 ? 1 : line - (part.firstLine - 1);
          names.take(std::move(part.names));
          if (part.loopEnd.kind != LoopEnd::Stopped) {
            ended = {part.loopEnd.kind, position + part.loopEnd.position};
            return false;
          }
          from = part.stop;
          line = lineAtStart + (part.stopLine - 1);
          position += part.loopEnd.position;
          return true;
        });
    if (ended) return handoffOf(*ended);
  }
  TokenCursor cursor(text, from, line, position);
  std::optional<RecordWriter> records;
  if (findings) records.emplace(*findings, AnalysisName::Syntactic, text);
  return handoffOf(
      DeclarationLoop(cursor, names, window, position, records ? &*records : nullptr).run());
}

std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, FindingSink* findings) {
  return declarationLoop(text, names, window, std::size_t(1) << 20, findings);
}

}  // namespace velmaro
