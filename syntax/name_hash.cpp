#include "syntax/name_hash.h"

#include <cstring>
#include <random>

#if defined(VELMARO_HAVE_SODIUM)
#include <sodium.h>
#endif

namespace velmaro {

namespace {

NameHashKey drawKey() {
  NameHashKey key;
#if defined(VELMARO_HAVE_SODIUM)
  // Initialised, libsodium's generator cannot fail; it fails to initialise
  // only when the system gives it no randomness at all.
  if (sodium_init() >= 0) {
    randombytes_buf(&key, sizeof key);
    return key;
  }
#endif
  std::random_device random;
  key.seed = std::uint64_t(random()) << 32 | random();
  for (unsigned char& byte : key.keyed) byte = static_cast<unsigned char>(random());
  return key;
}

// The top half of the 64 bits of SipHash, or of the fast hash under the
// keyed bytes taken as a second seed.
std::uint32_t keyedHash(const void* bytes, std::size_t size, const NameHashKey& key) {
#if defined(VELMARO_HAVE_SODIUM)
  static_assert(sizeof key.keyed == crypto_shorthash_KEYBYTES);
  unsigned char out[crypto_shorthash_BYTES];
  crypto_shorthash(out, static_cast<const unsigned char*>(bytes), size, key.keyed);
  std::uint64_t hash;
  std::memcpy(&hash, out, sizeof hash);
  return static_cast<std::uint32_t>(hash >> 32);
#else
  std::uint64_t seed;
  std::memcpy(&seed, key.keyed, sizeof seed);
  return fastNameHash({static_cast<const char*>(bytes), size}, seed);
#endif
}

}  // namespace

NameHashKey processNameHashKey() {
  static const NameHashKey key = drawKey();
  return key;
}

std::uint32_t fastNameHash(std::string_view name, std::uint64_t seed) {
  // The seed multiplied in, so that the last mix, which takes it again,
  // does not cancel it.
  std::uint64_t hash = (seed ^ name.size()) * 0x9E3779B97F4A7C15ull;
  std::size_t pos = 0;
  for (; pos + 8 <= name.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + pos, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  std::uint64_t last = 0;
  for (std::size_t i = pos; i < name.size(); ++i)
    last |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * (i - pos));
  return fastWordHash(hash ^ last, seed);
}

std::uint32_t keyedWordHash(std::uint64_t word, const NameHashKey& key) {
  return keyedHash(&word, sizeof word, key);
}

std::uint32_t keyedNameHash(std::string_view name, const NameHashKey& key) {
  return keyedHash(name.data(), name.size(), key);
}

}  // namespace velmaro
