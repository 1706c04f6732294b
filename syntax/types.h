// The five types of the language and their keywords, for the declaration
// loop, the name lists and every output that names a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmaro {

// In the order of their keywords' dispatch and of the merge.
enum class Type : std::uint8_t { Int, Float, Double, Char, String };
inline constexpr std::size_t kTypeCount = 5;
inline constexpr std::string_view kTypeKeywords[kTypeCount] = {"int", "float", "double", "char",
                                                               "String"};

}  // namespace velmaro
