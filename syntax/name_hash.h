// The hashes of the name index. The names come from the text, and whoever
// writes the text chooses them: with a hash they could compute, they could
// choose names that all start their searches in one place of the index, and
// each search would then run past all the names before it. So the hashes
// take a key drawn at random for the process, which the text cannot know.
//
// The fast hash, a multiply-mix seeded with the key, is the one the index
// uses. Should its searches still run long, the index is built again with
// the keyed hash, SipHash-2-4 from libsodium, whose output nobody without
// the key can steer. A build without libsodium (the page, which checks only
// what its own user types) has the fast hash alone, under a second seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmaro {

struct NameHashKey {
  std::uint64_t seed;         // the fast hash's
  unsigned char keyed[16];    // the keyed hash's
};

// Drawn once, when a process first asks for it.
NameHashKey processNameHashKey();

// A name of up to seven bytes as one word: its bytes from the low one up,
// its length in the top byte.
inline std::uint64_t nameWord(std::string_view name) {
  std::uint64_t word = std::uint64_t(name.size()) << 56;
  for (std::size_t i = 0; i < name.size(); ++i)
    word |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  return word;
}

// Such a word, mixed by multiplication.
inline std::uint32_t fastWordHash(std::uint64_t word, std::uint64_t seed) {
  word ^= seed;
  word = (word ^ word >> 33) * 0xFF51AFD7ED558CCDull;
  word = (word ^ word >> 33) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::uint32_t>((word ^ word >> 33) >> 32);
}
// A longer name, eight bytes at a time.
std::uint32_t fastNameHash(std::string_view name, std::uint64_t seed);

// The keyed hash of a short name's word or of a longer name's bytes.
std::uint32_t keyedWordHash(std::uint64_t word, const NameHashKey& key);
std::uint32_t keyedNameHash(std::string_view name, const NameHashKey& key);

}  // namespace velmaro
