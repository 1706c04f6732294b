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

// Whether a token is one of the keywords, exactly, as the declaration loop
// compares them.
inline bool isTypeKeyword(std::string_view token) {
  for (const std::string_view keyword : kTypeKeywords)
    if (token == keyword) return true;
  return false;
}

}  // namespace velmaro
