// The lexical check's fast path: sixty-four characters at a time, as three
// bit masks (foreign bytes, CRs, LFs), from which the leading run of members
// of the alphabet and CR LF pairs is read off.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmaro::lexer {

inline constexpr unsigned kBlock = 64;

struct Masks {
  std::uint64_t foreign = 0;  // bytes outside the alphabet (LF among them)
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  bool operator==(const Masks&) const = default;
};

Masks masksPortable(const char* block);
#if defined(__x86_64__) || defined(__i386__)
Masks masksSse2(const char* block);
Masks masksAvx2(const char* block);  // only where the processor has AVX2
bool hasAvx2();
#endif

struct Run {
  std::size_t length;  // bytes that need no closer look
  std::size_t lines;   // CRs among them
};

// Fine bytes: members of the alphabet, and LFs right after a CR. A CR right
// before the first byte that is not fine is left out of the run, for the
// careful path to count it with the character it swallows.
Run cleanRun(const Masks& m);

// The leading run of fine bytes of the text, block by block, by the fastest
// means this processor has; the last partial block is left to the caller.
Run cleanPrefix(const char* data, std::size_t size);

}  // namespace velmaro::lexer
