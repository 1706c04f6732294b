#include "cli/visible_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text.h"
#include "common/visible.h"

namespace velmaro::cli {

namespace {

// How many of eight bytes, from the first, lie from space to "~": tested at
// once, and exact up to the first byte that does not.
unsigned plainAsciiPrefix(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::uint64_t w;
  std::memcpy(&w, bytes, 8);
  const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;  // a byte under 0x20
  const std::uint64_t above = ((w + kOnes) | w) & kHighs;        // a byte of 0x7F or more
  const std::uint64_t unusual = below | above;
  if (unusual == 0) return 8;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(std::countr_zero(unusual)) / 8;
  return 0;
}

// The pane is scanned as one text, where a CR LF ends a line. What a byte
// starts: a character shown as it is, or a lead byte of one whatever
// follows it (no lead of a C1 or invisible control, nor one whose overlong
// or cut-short forms could decode to such a control), or else a character
// that must be looked at.
enum Kind : unsigned char { Examine, Plain, PlainLead };
constexpr auto kKinds = [] {
  std::array<Kind, 256> kinds{};
  for (int c = 0x20; c < 0x7F; ++c) kinds[c] = Plain;
  kinds['\t'] = Plain;
  for (int c = 0xC3; c <= 0xDF; ++c) kinds[c] = c == 0xD8 ? Examine : PlainLead;
  kinds[0xE1] = PlainLead;
  for (int c = 0xE3; c <= 0xEE; ++c) kinds[c] = PlainLead;
  return kinds;
}();

// The two-byte plain leads, as the fast form finds them sixteen at a time.
constexpr bool twoByteLeadsAreTheTable() {
  for (int c = 0xC0; c <= 0xDF; ++c)
    if ((c >= 0xC3 && c != 0xD8) != (kKinds[c] == PlainLead)) return false;
  return true;
}
static_assert(twoByteLeadsAreTheTable());

}  // namespace

void appendVisibleLinesPlain(std::string& out, std::string_view pane, std::string_view prefix) {
  bool lineStart = true;
  for (std::size_t pos = 0; pos < pane.size();) {
    if (lineStart) out += prefix;
    lineStart = false;
    std::size_t run = pos;
    while (run < pane.size()) {
      if (run + 8 <= pane.size()) {
        const unsigned plain = plainAsciiPrefix(pane.data() + run);
        run += plain;
        if (plain == 8) continue;
      }
      const Kind kind = kKinds[static_cast<unsigned char>(pane[run])];
      if (kind == Examine) break;
      run += kind == Plain ? 1 : charLength(pane, run);
    }
    out.append(pane.substr(pos, run - pos));
    if (run == pane.size()) break;
    if (pane[run] == '\r' && run + 1 < pane.size() && pane[run + 1] == '\n') {
      out += '\n';
      pos = run + 2;
      lineStart = true;
      continue;
    }
    const Utf8Char ch = decodeUtf8(pane, run);
    const char32_t c = ch.code;
    const std::size_t len = ch.length;
    // An overlong form of a control is no control: it stays as it is.
    if ((len > 1 && c < 0x80) || !appendVisibleStandIn(out, c, true))
      out.append(pane.substr(run, len));
    pos = run + len;
  }
  if (!lineStart) out += '\n';
}

namespace {

// Past `stop`, one step writes at most the prefix and this many bytes more:
// the rest of a block of 64 bytes and a line end, with 32 bytes of a copy
// past them, or a character's stand-in.
constexpr std::size_t kStepRoom = 128;
constexpr std::size_t kBlock = 64;

// The bytes of a block of 64 that are not from space to "~", one bit each.
std::uint64_t unusualBytes(const char* block) {
  std::uint64_t unusual = 0;
#if defined(__SSE2__)
  for (unsigned k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
    // Signed, the bytes of 0x80 and more are below zero.
    const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)),
                                           _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)));
    unusual |= std::uint64_t(~unsigned(_mm_movemask_epi8(plain)) & 0xFFFF) << k;
  }
#else
  for (unsigned k = 0; k < kBlock; ++k)
    unusual |= std::uint64_t(static_cast<unsigned char>(block[k]) - 0x20u >= 0x5Fu) << k;
#endif
  return unusual;
}

// Copies `size` bytes, 32 at a time: up to 31 bytes past either end are read
// and written.
void copyAtLeast(char* dst, const char* src, std::size_t size) {
  for (std::size_t k = 0; k < size; k += 32) {
    std::memcpy(dst + k, src + k, 16);
    std::memcpy(dst + k + 16, src + k + 16, 16);
  }
}

// Writes the visible form of the pane from `at` at `dst`, until the pane
// ends or `dst` has passed `stop`; answers where it stopped writing. The
// buffer has room for the prefix and kStepRoom bytes past `stop`. The pane
// is taken in blocks of 64 bytes, in which the bytes that need a look are
// found at once; the runs between line ends are copied as they are, and so
// are the tabs and the characters of a plain lead inside them.
char* writeVisible(char* dst, const char* stop, std::string_view pane, std::string_view prefix,
                   std::size_t& at, bool& atLineStart) {
  const char* const in = pane.data();
  const std::size_t n = pane.size();
  std::size_t pos = at;
  bool lineStart = atLineStart;
  while (pos < n && dst < stop) {
    if (lineStart) {
      if (!prefix.empty()) std::memcpy(dst, prefix.data(), prefix.size());
      dst += prefix.size();
      lineStart = false;
    }
    // Copies of 32 bytes at a time may read 32 bytes past a block's end, and
    // a character may run two bytes past it.
    if (pos + kBlock + 40 <= n) {
      std::uint64_t unusual = unusualBytes(in + pos);
      std::size_t run = pos;           // the first byte not yet written
      std::size_t end = pos + kBlock;  // a character at the block's end may run past it
      bool full = false;
      while (unusual != 0) {
        const std::size_t i = pos + static_cast<unsigned>(std::countr_zero(unusual));
        const auto b = static_cast<unsigned char>(in[i]);
        std::size_t len = 1;
        if (b == '\r' && in[i + 1] == '\n') {
          copyAtLeast(dst, in + run, i - run);
          dst += i - run;
          *dst++ = '\n';
          run = i + 2;
          if (dst >= stop) {
            full = true;
            break;
          }
          if (!prefix.empty()) std::memcpy(dst, prefix.data(), prefix.size());
          dst += prefix.size();
          len = 2;
        } else if (kKinds[b] == PlainLead) {
          len = b < 0xE0 ? 1 + isContinuationByte(static_cast<unsigned char>(in[i + 1]))
                         : charLength(pane, i);
        } else if (kKinds[b] != Plain) {  // past the bytes from space to "~", the tab is plain
          end = i;
          break;
        }
        end = std::max(end, i + len);
        // The character's bytes are all among the unusual ones, those inside
        // the block its lowest bits.
        for (std::size_t k = 0; k < len; ++k) unusual &= unusual - 1;
      }
      if (full) {
        pos = run;
        lineStart = true;
        continue;
      }
      copyAtLeast(dst, in + run, end - run);
      dst += end - run;
      pos = end;
      if (unusual == 0) continue;
    } else {
      while (pos < n && static_cast<unsigned char>(in[pos]) - 0x20u < 0x5Fu) *dst++ = in[pos++];
      if (pos == n) break;
    }
    // A byte that needs a look.
    const auto b = static_cast<unsigned char>(in[pos]);
    if (b == '\r' && pos + 1 < n && in[pos + 1] == '\n') {
      *dst++ = '\n';
      pos += 2;
      lineStart = true;
      continue;
    }
    const Kind kind = kKinds[b];
    if (kind == Plain) {  // the tab
      *dst++ = '\t';
      ++pos;
      continue;
    }
    const Utf8Char ch = decodeUtf8(pane, pos);
    const char32_t c = ch.code;
    const std::size_t len = ch.length;
    if (kind == Examine) {
      // An overlong form of a control is no control: it stays as it is.
      std::string standIn;  // short: kept inside the string
      if (!(len > 1 && c < 0x80) && appendVisibleStandIn(standIn, c, true)) {
        std::memcpy(dst, standIn.data(), standIn.size());
        dst += standIn.size();
        pos += len;
        continue;
      }
    }
    for (std::size_t i = 0; i < len; ++i) *dst++ = in[pos + i];
    pos += len;
  }
  if (pos == n && !lineStart) {
    *dst++ = '\n';
    lineStart = true;
  }
  at = pos;
  atLineStart = lineStart;
  return dst;
}

}  // namespace

std::size_t VisibleLines::room() const {
  return prefix_.size() + kStepRoom;
}

char* VisibleLines::writeTo(char* dst, const char* stop) {
  return writeVisible(dst, stop, pane_, prefix_, pos_, lineStart_);
}

void appendVisibleLines(std::string& out, std::string_view pane, std::string_view prefix) {
  VisibleLines visible(pane, prefix);
  while (!visible.done()) {
    const std::size_t size = out.size();
    const std::size_t step = std::min<std::size_t>(visible.left(), tuning::kVisibleStep);
    out.resize(size + step + visible.room());
    char* const start = out.data() + size;
    const char* const end = visible.writeTo(start, start + step);
    out.resize(size + std::size_t(end - start));
  }
}

void VisibleLinesWriter::write(std::string_view pane, std::string_view prefix,
                               const std::function<void(std::string_view)>& write) {
  VisibleLines visible(pane, prefix);
  const std::size_t size = block_ + visible.room();
  if (size > size_) {
    buffer_.reset(new char[size]);  // left as it is: each block is written before it is read
    size_ = size;
  }
  while (!visible.done()) {
    char* const end = visible.writeTo(buffer_.get(), buffer_.get() + block_);
    write({buffer_.get(), std::size_t(end - buffer_.get())});
  }
}

}  // namespace velmaro::cli
