// The statement checker: one walk over every statement token that judges each
// parenthesis, operator and ";" by its two neighbours.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/finding.h"
#include "common/window.h"
#include "syntax/names.h"

namespace velmaro {

// Walks the statement tokens of the text from the first (the declarations in
// front of the first statement included), then shows the correction prompt
// when the pane holds any text. When `findings` is given, it receives the
// record of every finding line. Texts shorter than `pieceSize` take the plain
// walk, longer ones are walked in pieces of about that size; a
// single-threaded build takes the plain walk always.
void otro(std::string_view text, const DeclaredNames& names, Window& window, std::size_t pieceSize,
          FindingSink* findings = nullptr);
inline void otro(std::string_view text, const DeclaredNames& names, Window& window,
                 FindingSink* findings = nullptr) {
  otro(text, names, window, tuning::kStatementPieceSize, findings);
}

// The plain walk, token after token: writes the finding lines (and records)
// of the statement checker, without the prompt.
void walkStatements(std::string_view text, const DeclaredNames& names, Window& window,
                    FindingSink* findings = nullptr);

}  // namespace velmaro
