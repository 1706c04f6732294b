// The statement walk for big texts: the text cut into pieces that several
// threads walk at once with the rule of the plain walk, the findings written
// in the order of one walk.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/finding.h"
#include "common/window.h"
#include "syntax/names.h"

namespace velmaro {

// Writes the lines (and, when `findings` is given, the records) of
// walkStatements, with the text cut into pieces of about `pieceSize` bytes.
void walkInPieces(std::string_view text, const DeclaredNames& names, Window& window,
                  std::size_t pieceSize, FindingSink* findings = nullptr);

}  // namespace velmaro
