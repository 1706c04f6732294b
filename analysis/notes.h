// The notes on a text: what a text that passes the analyses may still lack
// to be a program. The analyses never write them; a caller that shows them
// asks for them after its analyses, on the same text.
//
// The notes see the text as the analyses see it: its filtered tokens, as the
// token scanner cuts them. A declaration starts at a type keyword; the text
// is cut after each ";" into pieces, and a piece that holds a token other
// than ";" and does not start with a type keyword is a statement.
//
// - no-program (VM901): no piece starts with a type keyword, no token is an
//   operator, and no piece with a token in it ends with a ";": neither a
//   declaration nor a statement. Prose, blank lines, an empty text, ";" alone.
//   Its subject is the first token, empty when there is none.
// - type-keyword-case (VM902): a token that differs from a type keyword only
//   in the letter case of ASCII letters (string, Int, FLOAT).
// - comment (VM903): "//" or "/*", two tokens that touch, outside what an
//   earlier one made a comment (the rest of its line, or up to "*/"). Its
//   subject is those two characters.
// - no-operator (VM904): a statement that holds no operator token (= + - *
//   /), from its first token to its ";" (or to the last token of the text).
//   Not given with no-program, which says more, nor for a statement that
//   starts with a type keyword of the wrong case, where type-keyword-case
//   says why it is no declaration.
// - binary-file (VM905) is a fact of the file, not of its text: the caller
//   that read the file gives it.
#pragma once

#include <functional>
#include <string_view>

#include "common/finding.h"

namespace velmaro {

// Hands each note of the text to `note`, in text order (by where they start;
// at one place the statement before the word). The subject views the text.
// One pass over the text, and a second over each statement that has no
// operator and over a text that may be no program.
void findNotes(std::string_view text, const std::function<void(const NoteRecord&)>& note);

}  // namespace velmaro
