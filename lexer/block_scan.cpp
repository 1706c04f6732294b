/*
 * Skips over the clean start of a text 64 bytes at a time and counts the lines it passes. A masks
 * function turns a block into foreign, CR and LF bits, bit i for byte i; the run step finds how
 * far the block is clean, and cleanPrefix adds up runs until one falls short of a block. The
 * portable, SSE2 and AVX2 masks are the same bits, so the processor may decide which is used. LF
 * counts as foreign in them and is forgiven only right after a CR.
 */
#include "lexer/block_scan.h"

#include "lexer/lexical_check.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velmaro::lexer {

namespace {

unsigned ones(std::uint64_t bits) {  // without relying on a popcount instruction
  // Counts are added in place, by pairs, nibbles and then bytes: a low byte of 0xFF becomes 0xAA,
  // 0x44 and 0x08. The multiplication sums the eight bytes into the top one, where even 64 fits.
  bits = bits - ((bits >> 1) & 0x5555555555555555ull);
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return unsigned((bits * 0x0101010101010101ull) >> 56);
}

}  // namespace

Masks masksPortable(const char* block) {
  Masks m;
  for (unsigned i = 0; i < kBlock; ++i) {
    const auto b = static_cast<unsigned char>(block[i]);
    m.foreign |= std::uint64_t(!isMember(b)) << i;
    m.cr |= std::uint64_t(b == '\r') << i;
    m.lf |= std::uint64_t(b == '\n') << i;
  }
  return m;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

__m128i inRange(__m128i x, char lo, char hi) {
  return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(lo)), x),
                       _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(hi)), x));
}
__m128i is(__m128i x, char c) {
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(c));
}

// The alphabet as SSE2 compares it: three ranges and eight single bytes,
// checked against the table byte by byte when this file is compiled.
struct ByteRange {
  char lo, hi;
};
constexpr ByteRange kRanges[] = {{'(', '9'}, {'A', '['}, {'a', '{'}};
constexpr char kSingles[] = {'\r', ' ', '"', ';', '=', ']', '_', '}'};
constexpr bool rangesAreTheAlphabet() {
  for (unsigned b = 0; b < 256; ++b) {
    bool in = false;
    for (ByteRange r : kRanges)
      in = in || (b >= static_cast<unsigned char>(r.lo) && b <= static_cast<unsigned char>(r.hi));
    for (char c : kSingles) in = in || b == static_cast<unsigned char>(c);
    if (in != isMember(static_cast<unsigned char>(b))) return false;
  }
  return true;
}
static_assert(rangesAreTheAlphabet(), "the SSE2 ranges are the alphabet");

// The alphabet by nibbles: a byte is a member when the bit of its high nibble
// is set in the entry of its low nibble. Bytes above 127 find no bit.
struct NibbleTables {
  // Both halves hold the same 16 entries because the AVX2 byte shuffle looks up within each
  // 128-bit lane. The aligned loads need the alignment.
  alignas(32) char low[32] = {};
  alignas(32) char high[32] = {};
  constexpr NibbleTables() {
    for (char c : kAlphabet) {
      const auto b = static_cast<unsigned char>(c);
      // 'A' is 0x41, so it sets bit 4 of low[1]; high[4] holds that same bit, and the two ANDed
      // are not zero.
      low[b & 15] = static_cast<char>(low[b & 15] | (1 << (b >> 4)));
      low[16 + (b & 15)] = low[b & 15];
    }
    for (int h = 0; h < 8; ++h) high[h] = high[16 + h] = static_cast<char>(1 << h);
  }
};
constexpr NibbleTables kNibbles;

}  // namespace

Masks masksSse2(const char* block) {
  Masks m;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    __m128i member = _mm_setzero_si128();
    for (ByteRange r : kRanges) member = _mm_or_si128(member, inRange(x, r.lo, r.hi));
    for (char c : kSingles) member = _mm_or_si128(member, is(x, c));
    const unsigned shift = 16 * part;
    m.foreign |= std::uint64_t(~unsigned(_mm_movemask_epi8(member)) & 0xFFFF) << shift;
    m.cr |= std::uint64_t(unsigned(_mm_movemask_epi8(is(x, '\r')))) << shift;
    m.lf |= std::uint64_t(unsigned(_mm_movemask_epi8(is(x, '\n')))) << shift;
  }
  return m;
}

// Functions marked with this may use AVX2 instructions, so they must run only where hasAvx2
// answers true.
#define VELMARO_AVX2 __attribute__((target("avx2,popcnt")))

VELMARO_AVX2 inline Masks avx2Masks(const char* block) {
  const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(kNibbles.low));
  const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(kNibbles.high));
  Masks m;
  for (unsigned part = 0; part < 2; ++part) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part));
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(15));
    // The shuffle gives 0 for an index byte with its top bit set, so x serves as index unmasked
    // and bytes above 127 come out foreign.
    const __m256i bits =
        _mm256_and_si256(_mm256_shuffle_epi8(low, x), _mm256_shuffle_epi8(high, highNibbles));
    const __m256i foreign = _mm256_cmpeq_epi8(bits, _mm256_setzero_si256());
    const unsigned shift = 32 * part;
    // Made unsigned before widening: with bit 31 set the int is negative, and its sign would fill
    // the upper half.
    m.foreign |= std::uint64_t(unsigned(_mm256_movemask_epi8(foreign))) << shift;
    m.cr |=
        std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\r')))))
        << shift;
    m.lf |=
        std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\n')))))
        << shift;
  }
  return m;
}

VELMARO_AVX2 Masks masksAvx2(const char* block) {
  return avx2Masks(block);
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

#endif

namespace {

template <unsigned (*count)(std::uint64_t)>
[[gnu::always_inline]] inline Run cleanRunCounted(const Masks& m) {
  // Three things end a run: a foreign byte other than LF; a CR or LF without its partner, seen by
  // shifting each CR to where its LF must stand; and a CR in the last byte, whose LF would lie in
  // the next block.
  const std::uint64_t bad = (m.foreign ^ m.lf) | (m.lf ^ (m.cr << 1)) | (m.cr & (1ull << 63));
  if (bad == 0) return {kBlock, count(m.cr)};
  unsigned length = unsigned(__builtin_ctzll(bad));
  // A CR just before the stop is given back, so the run never ends inside a pair: for a, b, CR, x
  // the first bad bit is 3 and the length becomes 2.
  if (length > 0 && (m.cr >> (length - 1) & 1)) --length;
  return {length, count(m.cr & ((1ull << length) - 1))};
}

}  // namespace

Run cleanRun(const Masks& m) {
  return cleanRunCounted<ones>(m);
}

namespace {

template <Masks (*masksOf)(const char*), unsigned (*count)(std::uint64_t) = ones>
[[gnu::always_inline]] inline Run prefix(const char* data, std::size_t size) {
  Run total{0, 0};
  while (size - total.length >= kBlock) {
    const Run run = cleanRunCounted<count>(masksOf(data + total.length));
    total.length += run.length;
    total.lines += run.lines;
    if (run.length != kBlock) break;
  }
  return total;
}

#if defined(__x86_64__) || defined(__i386__)
// Every processor with AVX2 counts bits in one instruction too.
VELMARO_AVX2 inline unsigned onesAvx2(std::uint64_t bits) {
  return unsigned(__builtin_popcountll(bits));
}

VELMARO_AVX2 Run prefixAvx2(const char* data, std::size_t size) {
  return prefix<avx2Masks, onesAvx2>(data, size);
}
#endif

}  // namespace

// A short result doesn't prove a foreign character: the scan also stops before a tail under 64
// bytes and at a CR LF pair that straddles two blocks. Bytes from length on are still unchecked.
Run cleanPrefix(const char* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
  return hasAvx2() ? prefixAvx2(data, size) : prefix<masksSse2>(data, size);
#else
  return prefix<masksPortable>(data, size);
#endif
}

}  // namespace velmaro::lexer
