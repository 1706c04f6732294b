// A generated program of the language: declarations, then assignments with
// parentheses, every name declared. Its one kind of finding is the
// statement walk's: the "*" after each ")" takes the ")" for an operand that
// is not declared, so every assignment writes the line
// "Asignación: Variable no declarada )".
#pragma once

#include <cstddef>
#include <string>

namespace velmaro::bench {

inline std::string program(std::size_t bytes) {
  static const char* const kTypes[] = {"int", "float", "double"};
  std::string text;
  text.reserve(bytes + 128);
  std::size_t names = 0;
  while (text.size() < bytes / 4) {
    text += kTypes[names % 3];
    text += " v" + std::to_string(names) + " = " + std::to_string(names % 1000) + ";\r\n";
    ++names;
  }
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    const auto v = [&](std::size_t k) {
      return std::string("v").append(std::to_string((i * 7 + k) % names));
    };
    text += v(0) + " = ( " + v(1) + " + " + v(2) + " ) * 3 - " + v(3) + " / 2.5;\r\n";
  }
  return text;
}

}  // namespace velmaro::bench
