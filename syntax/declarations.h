// The declaration loop: walks the filtered tokens pass by pass, checks each
// declaration, records its names and writes a finding line per error.
#pragma once

#include <cstddef>
#include <optional>

#include "common/window.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace velmaro {

// Runs the loop. Answers the position of the first token that starts no
// declaration and is not passed over (where the statement checker takes the
// run over), or nothing when the loop ran out of tokens.
std::optional<std::size_t> declarationLoop(TokenCursor& tokens, DeclaredNames& names,
                                           Window& window);

}  // namespace velmaro
