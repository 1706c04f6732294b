#pragma once

#include <string_view>

namespace velmaro {

// Whether a token may serve as a variable name: an ASCII letter, then ASCII
// letters, digits and underscores. Keywords are not special here.
bool iden(std::string_view token);

}  // namespace velmaro
