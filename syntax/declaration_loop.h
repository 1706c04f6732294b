// The declaration loop as one function, for the plain run and for the parts
// of a big text run on a guess (syntax/declaration_parts.cpp, in a threaded
// build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/place.h"
#include "common/window.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace velmaro {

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

// Where a guessed part stops: before the first pass whose first token starts
// at or past `end`, or once the flag `written` is set (a finding was written:
// the part's guess failed). The plain run never stops. Asked before each
// pass, so it is a compare, not a call.
class StopBefore {
 public:
  StopBefore() = default;
  StopBefore(const char* end, const bool& written) : end_(end), written_(&written) {}
  bool operator()(TokenCursor& tokens, std::size_t position) const {
    return end_ &&
           (*written_ || (tokens.exists(position) && tokens.at(position).text.data() >= end_));
  }

 private:
  const char* end_ = nullptr;
  const bool* written_ = nullptr;
};

// Pass after pass from token `position`, each starting at a keyword or a
// token passed over, until a token that starts no declaration (the hand-off),
// the end of the tokens, or a pass that `stopBefore` stops. Each finding's
// record goes to `findings` too, when given.
LoopEnd declarationPasses(TokenCursor& tokens, DeclaredNames& names, Window& window,
                          std::size_t position, FindingSink* findings,
                          StopBefore stopBefore = {});

// Where the plain run starts its first pass: at the first token at or after
// `from`, which stands on line `line` and is token number `position`.
struct LoopStart {
  std::size_t from = 0;
  std::size_t line = 1;
  std::size_t position = 0;
};

// A threaded build's speed-up for big texts: the text cut after a ";" every
// `partSize` bytes or so, the parts run on a guess, several at once, and the
// names of those taken in order that agree put into `names`. Answers the
// loop's end when a part taken ends the loop; else `start` is where the plain
// run goes on. Runs nothing on a pane that holds text already.
std::optional<LoopEnd> takeGuessedParts(std::string_view text, DeclaredNames& names,
                                        const Window& window, std::size_t partSize,
                                        LoopStart& start);

}  // namespace velmaro
