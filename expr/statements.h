// The statement checker: one walk over every statement token that judges each
// parenthesis, operator and ";" by its two neighbours.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/window.h"
#include "syntax/names.h"

namespace velmaro {

// Walks the statement tokens of the text from the first (the declarations in
// front of the first statement included), then shows the correction prompt
// when the pane holds any text.
void otro(std::string_view text, const DeclaredNames& names, Window& window);

// The same walk cut into `parts` pieces, each walked by a thread of its own.
void otro(std::string_view text, const DeclaredNames& names, Window& window, std::size_t parts);

}  // namespace velmaro
