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
// record of every finding line.
void otro(std::string_view text, const DeclaredNames& names, Window& window,
          FindingSink* findings = nullptr);

// The same walk, with the text cut into pieces of about `pieceSize` bytes that
// several threads walk at once; big texts are walked so, 256 KiB a piece.
void otro(std::string_view text, const DeclaredNames& names, Window& window, std::size_t pieceSize,
          FindingSink* findings = nullptr);

}  // namespace velmaro
