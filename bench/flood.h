// Programs whose names all fall in one place of a name index with an
// unkeyed hash, beside programs of random names of the same length and
// shape. The names are found by brute force against the multiply-mix that
// the name index used before its hash took a key: seven lowercase letters
// whose 32-bit hashes start with `zeroBits` zero bits, so that they all
// start their searches in the first slots of the index. Either program
// declares its names, then assigns each from itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/name_hash.h"

namespace velmaro::bench {

// That hash of a short name: its word, mixed by one multiplication.
inline std::uint32_t unkeyedShortHash(std::string_view name) {
  std::uint64_t key = nameWord(name);
  key = (key ^ key >> 31) * 0xFF51AFD7ED558CCDull;
  return static_cast<std::uint32_t>((key ^ key >> 29) >> 32);
}

// `count` distinct names of `length` letters whose 32-bit hashes under
// `hash` start with `zeroBits` zero bits: about count << zeroBits hashes
// tried, in the order of an odometer over the letters.
template <class Hash>
std::vector<std::string> namesHashedAlike(std::size_t count, std::size_t length,
                                          unsigned zeroBits, Hash hash) {
  std::vector<std::string> names;
  names.reserve(count);
  std::string name(length, 'a');
  while (names.size() < count) {
    if (hash(std::string_view(name)) >> (32 - zeroBits) == 0) names.push_back(name);
    for (std::size_t i = 0; i < length && ++name[i] > 'z'; ++i) name[i] = 'a';
  }
  return names;
}

// Such names of seven letters under the unkeyed hash.
inline std::vector<std::string> floodNames(std::size_t count, unsigned zeroBits = 14) {
  return namesHashedAlike(count, 7, zeroBits, unkeyedShortHash);
}

// `count` distinct names of seven random letters.
inline std::vector<std::string> randomNames(std::size_t count, std::uint64_t seed = 7) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> names;
  names.reserve(count);
  std::string name(7, 'a');
  while (names.size() < count) {
    // (a repeat, one in 8 billion a pair, would only add a finding)
    for (char& c : name) c = static_cast<char>(letter(random));
    names.push_back(name);
  }
  return names;
}

// The program: every name declared as an int, then each assigned from itself.
inline std::string namesProgram(const std::vector<std::string>& names) {
  std::string text;
  text.reserve(names.size() * 40);
  for (const std::string& name : names) text += "int " + name + " = 1;\r\n";
  for (const std::string& name : names) text += name + " = " + name + " + 1;\r\n";
  return text;
}

}  // namespace velmaro::bench
