#pragma once

#include <string_view>

namespace velmaro {

// Whether the whole token reads as a number: ASCII digits with an optional
// fraction ("5", "1.5", "5.", ".5"), then an optional exponent ("1e5",
// "2E-3"). No sign, spaces, locale or hexadecimal.
bool isNumber(std::string_view token);

}  // namespace velmaro
