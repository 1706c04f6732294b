// The declaration loop on a big text: parts run on a guess, several at once,
// through the one loop function; the plain run goes on from the first part
// that does not agree.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "common/guessed_parts.h"
#include "common/text.h"
#include "syntax/declaration_loop.h"

namespace velmaro {

namespace {

// The window of a guessed part: it only notes whether a finding was written.
class Unseen : public Window {
 public:
  void revealPane() override { written_ = true; }
  void hidePane() override {}
  void clearPane() override {}
  void appendToPane(std::initializer_list<std::string_view>) override { written_ = true; }
  bool paneIsEmpty() const override { return !written_; }
  const bool& written() const { return written_; }
  void showError(std::string_view) override { written_ = true; }
  bool askQuestion(std::string_view) override { return !(written_ = true); }
  void disableEditor() override {}
  void enableEditorWithFocus() override {}

 private:
  bool written_ = false;
};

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
    loopEnd = declarationPasses(cursor, names, window, 0, nullptr,
                                StopBefore(text.data() + end, window.written()));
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

std::optional<LoopEnd> takeGuessedParts(std::string_view text, DeclaredNames& names,
                                        const Window& window, std::size_t partSize,
                                        LoopStart& start) {
  // The guessed parts start with an empty pane: a pane that holds text
  // already would show the prompt at every end of a pass, which they miss.
  if (partSize == 0 || !window.paneIsEmpty()) return std::nullopt;
  const std::vector<std::size_t> cuts = cutIntoParts(
      text.size(), partSize, [&](std::size_t at) { return partStartAtOrAfter(text, at); });
  if (cuts.size() <= 2) return std::nullopt;
  std::deque<GuessedPart> parts;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    parts.push_back({cuts[k], cuts[k + 1], DeclaredNames(text)});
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
        if (part.loopEnd.kind == LoopEnd::Abandoned || (k > 0 && part.first != start.from))
          return false;
        const std::size_t lineAtStart = k == 0 ? 1 : start.line - (part.firstLine - 1);
        names.take(std::move(part.names));
        if (part.loopEnd.kind != LoopEnd::Stopped) {
          ended = {part.loopEnd.kind, start.position + part.loopEnd.position};
          return false;
        }
        start.from = part.stop;
        start.line = lineAtStart + (part.stopLine - 1);
        start.position += part.loopEnd.position;
        return true;
      });
  return ended;
}

}  // namespace velmaro
