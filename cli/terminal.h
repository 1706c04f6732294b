// What the checker asks of the terminal it may write to: whether standard
// output is one, for the default format, and whether to colour it.
#pragma once

#include <optional>
#include <string_view>

namespace velmaro::cli {

bool standardOutputIsTerminal();

// --color=WHEN: "always", "never", or "auto", which colours a terminal that
// can show them unless NO_COLOR is set and not empty; nothing for another
// word. "always" wins over NO_COLOR, as an option given for this one run does
// over a setting of the environment (no-color.org).
std::optional<bool> colourFor(std::string_view when);

}  // namespace velmaro::cli
