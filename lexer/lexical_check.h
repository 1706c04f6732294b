// The alphabet of the language and the character-by-character lexical check.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/finding.h"
#include "common/window.h"

namespace velmaro::lexer {

inline constexpr std::size_t kAlphabetSize = 80;

using Alphabet = std::array<char, kAlphabetSize>;

// Built as the check has always built it: codes 42 to 122 without 58-64 and
// 91-96, then the fixed symbols; CR, space, ";" and the double quote last.
constexpr Alphabet buildAlphabet() {
  Alphabet alphabet{};
  int code = 42;
  for (std::size_t i = 0; i < 68; ++i) {
    alphabet[i] = static_cast<char>(code);
    ++code;
    if (code == 58) code = 65;
    if (code == 91) code = 97;
  }
  constexpr std::string_view fixed = "=[]_{}()\r ;\"";
  for (std::size_t i = 0; i < fixed.size(); ++i) alphabet[68 + i] = fixed[i];
  return alphabet;
}

inline constexpr Alphabet kAlphabet = buildAlphabet();

// The alphabet as one flag per byte: true for its members, all ASCII. Every
// byte of a multi-byte character is above 127, hence foreign, like the
// character. The block scans are built from it or checked against it.
struct AlphabetTable {
  bool member[256] = {};
  constexpr AlphabetTable() {
    for (char c : kAlphabet) member[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(unsigned char byte) const { return member[byte]; }
};
inline constexpr AlphabetTable isMember;

// What the window does with its menu after the check.
struct LexicalOutcome {
  std::size_t errors = 0;
  bool enablesSyntactic = false;  // a clean check of a non-empty text
  bool showsModify = false;       // any check of a non-empty text
};

// Runs the whole check on the analysis text: disables the editor, writes one
// finding line per foreign character (or the status text) and shows the boxes.
// When `findings` is given, it receives the record of every finding line.
// Texts of at least twice `partSize` bytes first have their clean start
// checked in parts of about that size at once, in a threaded build.
LexicalOutcome lexicalCheck(std::string_view text, Window& window, std::size_t partSize,
                            FindingSink* findings = nullptr);
inline LexicalOutcome lexicalCheck(std::string_view text, Window& window,
                                   FindingSink* findings = nullptr) {
  return lexicalCheck(text, window, tuning::kLexicalPartSize, findings);
}

}  // namespace velmaro::lexer
