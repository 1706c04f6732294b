// The declaration loop: walks the filtered tokens pass by pass, checks each
// declaration, records its names and writes a finding line per error.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/finding.h"
#include "common/window.h"
#include "syntax/names.h"
#include "syntax/scanner.h"

namespace velmaro {

// Runs the loop over the filtered tokens of the text. Answers the position of
// the first token that starts no declaration and is not passed over (where
// the statement checker takes the run over), or nothing when the loop ran out
// of tokens.
std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, FindingSink* findings = nullptr);

// The same loop, with the text cut after a ";" every `partSize` bytes or so.
// Several threads run the parts at once, each on the guess that a pass starts
// at its first token with no finding before it; from the first part whose
// guess fails, the real loop goes on alone. Big texts are run so, 1 MiB a part.
// The guessed parts write no finding, so the records all come from the real
// loop, as in one run. A single-threaded build runs the real loop alone.
std::optional<std::size_t> declarationLoop(std::string_view text, DeclaredNames& names,
                                           Window& window, std::size_t partSize,
                                           FindingSink* findings = nullptr);

}  // namespace velmaro
