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
// record of every finding line. Texts below 64 bytes take the plain walk,
// texts shorter than `pieceSize` the walk on the mask scanner, longer ones
// are walked in pieces of about that size; a single-threaded build walks
// without pieces always.
void otro(std::string_view text, const DeclaredNames& names, Window& window, std::size_t pieceSize,
          FindingSink* findings = nullptr);
inline void otro(std::string_view text, const DeclaredNames& names, Window& window,
                 FindingSink* findings = nullptr) {
  otro(text, names, window, tuning::kStatementPieceSize, findings);
}

// The plain walk, token after token on the byte-by-byte scanner: writes the
// finding lines (and records) of the statement checker, without the prompt.
void walkStatementsPlain(std::string_view text, const DeclaredNames& names, Window& window,
                         FindingSink* findings = nullptr);
// The same walk on the 64-byte mask scanner.
void walkStatements(std::string_view text, const DeclaredNames& names, Window& window,
                    FindingSink* findings = nullptr);

}  // namespace velmaro
