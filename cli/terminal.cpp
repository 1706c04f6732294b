/*
 * Settles colour from the option's word alone where it can, asking the terminal and environment
 * only for "auto".
 */
#include "cli/terminal.h"

#include <cstdlib>

#include <unistd.h>

namespace velmaro::cli {

bool standardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

std::optional<bool> colourFor(std::string_view when) {
  if (when == "always") return true;
  if (when == "never") return false;
  if (when != "auto") return std::nullopt;
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  // An unset TERM still allows colour: only "dumb" exactly rules it out.
  return standardOutputIsTerminal() && !(noColour && *noColour) &&
         !(term && std::string_view(term) == "dumb");
}

}  // namespace velmaro::cli
