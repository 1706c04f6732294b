// The token scanner. The text is cut at the delimiters "=", space, ";", CR,
// ",", "+", "-", "*", "/", "(", ")" and the end of the text; every delimiter but
// CR and the end also becomes a raw token of its own. Filtered tokens are the
// raw tokens that are neither empty nor a single space.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "common/tuning.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmaro {

struct DelimiterTable {
  bool delimiter[256] = {};
  constexpr DelimiterTable() {
    for (char c : std::string_view("= ;\r,+-*/()")) delimiter[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(char c) const { return delimiter[static_cast<unsigned char>(c)]; }
};
inline constexpr DelimiterTable isDelimiter;

// The token that starts at `pos`: a delimiter of its own, or the run of
// characters up to the next delimiter.
inline std::string_view tokenAt(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  if (!isDelimiter(text[pos]))
    while (end < text.size() && !isDelimiter(text[end])) ++end;
  return text.substr(pos, end - pos);
}

struct Token {
  std::string_view text;
  std::size_t line = 1;  // the line counter when the token was ended
};

// Raw tokens in text order, one at a time, as views into the text.
class RawScanner {
 public:
  explicit RawScanner(std::string_view text) : text_(text) {}
  bool next(Token& token);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  std::size_t line_ = 1;
  bool pendingDelimiter_ = false;
  bool done_ = false;
};

// Whether a raw token is also a filtered one (List10 and List11).
inline bool isFilteredToken(std::string_view raw) {
  return !raw.empty() && raw != " ";
}

// Filtered tokens byte by byte: the raw tokens but the empty and
// single-space ones. The plain form of FilteredScanner below, which yields
// the same tokens with the same lines.
class FilteredScannerPlain {
 public:
  explicit FilteredScannerPlain(std::string_view text) : raw_(text) {}
  bool next(Token& token) {
    while (raw_.next(token))
      if (isFilteredToken(token.text)) return true;
    return false;
  }

 private:
  RawScanner raw_;
};

// Every raw token of the text (List2, its line in List3), and whether it is
// also a filtered one, in text order: `f(token, filtered)`.
template <typename F>
void forEachRawToken(std::string_view text, F&& f) {
  RawScanner scanner(text);
  for (Token token; scanner.next(token);) f(token, isFilteredToken(token.text));
}

// The delimiters and the spaces among 64 bytes, one bit a byte, the first
// byte in the low bit.
struct DelimiterMasks {
  std::uint64_t delimiters = 0;
  std::uint64_t spaces = 0;
};
inline DelimiterMasks delimiterMasksPortable(const char* block, std::size_t size = 64) {
  DelimiterMasks m;
  for (std::size_t i = 0; i < size; ++i) {
    m.delimiters |= std::uint64_t(isDelimiter(block[i])) << i;
    m.spaces |= std::uint64_t(block[i] == ' ') << i;
  }
  return m;
}
#if defined(__SSE2__)
// The delimiters as SSE2 compares them: four single bytes and the range from
// "(" to "/" but ".", checked against the table byte by byte when this file is
// compiled.
inline constexpr bool sse2DelimiterAt(unsigned char b) {
  return b == '\r' || b == ' ' || b == ';' || b == '=' || (b - 0x28u <= 7u && b != '.');
}
inline constexpr bool sse2DelimitersAreTheTable() {
  for (unsigned b = 0; b < 256; ++b)
    if (sse2DelimiterAt(static_cast<unsigned char>(b)) != isDelimiter(static_cast<char>(b)))
      return false;
  return true;
}
static_assert(sse2DelimitersAreTheTable(), "the SSE2 compares are the delimiters");
inline DelimiterMasks delimiterMasks(const char* block) {
  const auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  DelimiterMasks m;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i fromParen = _mm_sub_epi8(x, _mm_set1_epi8('('));
    const __m128i range = _mm_cmpeq_epi8(_mm_min_epu8(fromParen, _mm_set1_epi8(7)), fromParen);
    const __m128i space = is(x, ' ');
    const __m128i singles =
        _mm_or_si128(_mm_or_si128(is(x, '\r'), space), _mm_or_si128(is(x, ';'), is(x, '=')));
    const __m128i delimiters = _mm_or_si128(singles, _mm_andnot_si128(is(x, '.'), range));
    m.delimiters |= std::uint64_t(unsigned(_mm_movemask_epi8(delimiters))) << (16 * part);
    m.spaces |= std::uint64_t(unsigned(_mm_movemask_epi8(space))) << (16 * part);
  }
  return m;
}
#else
inline DelimiterMasks delimiterMasks(const char* block) {
  return delimiterMasksPortable(block);
}
#endif

// Filtered tokens (List10, equal to the statement tokens List11) straight from
// the text: the runs between delimiters and the delimiter tokens but the
// space. Empty raw tokens never reach it, so the cases where the raw scanner
// ends or skips an empty token make no difference here. The text is read 64
// bytes at a time as masks of its delimiters and spaces, so that the next
// token's start and a run's end are each found in one step, not byte by byte.
// The bytes of a last block past the end of the text count as spaces that
// end a run.
class FilteredScanner {
 public:
  explicit FilteredScanner(std::string_view text) : text_(text) {}
  // Starts at `pos`, where a token starts, on line `line`.
  FilteredScanner(std::string_view text, std::size_t pos, std::size_t line)
      : text_(text), pos_(pos), line_(line) {}

  bool next(Token& token) {
    const char* const data = text_.data();
    std::size_t pos = pos_;
    for (;;) {
      if (pos >= blockEnd_) {
        if (pos >= text_.size()) {
          pos_ = pos;
          return false;
        }
        load(pos);
      }
      const std::uint64_t starts = ~masks_.spaces >> (pos - blockStart_);
      if (starts == 0) {
        pos = blockEnd_;
        continue;
      }
      pos += static_cast<std::size_t>(__builtin_ctzll(starts));
      std::uint64_t rest = masks_.delimiters >> (pos - blockStart_);
      if (rest & 1) {
        if (data[pos] == '\r') {
          ++line_;
          pos = afterLineEnd(text_, pos);
          continue;
        }
        token = {std::string_view(data + pos, 1), line_};
        pos_ = pos + 1;
        return true;
      }
      const std::size_t start = pos;
      std::size_t base = pos;  // the byte of the low bit of `rest`
      while (rest == 0) {      // the run goes on past this block
        load(blockEnd_);
        base = blockStart_;
        rest = masks_.delimiters;
      }
      pos_ = base + static_cast<std::size_t>(__builtin_ctzll(rest));
      token = {std::string_view(data + start, pos_ - start), line_};
      return true;
    }
  }

 private:
  // The masks of the 64 bytes from `at` on.
  void load(std::size_t at) {
    blockStart_ = at;
    blockEnd_ = at + 64;
    const std::size_t left = text_.size() - at;
    if (left >= 64) {
      masks_ = delimiterMasks(text_.data() + at);
    } else {
      masks_ = delimiterMasksPortable(text_.data() + at, left);
      const std::uint64_t past = ~std::uint64_t(0) << left;
      masks_.delimiters |= past;
      masks_.spaces |= past;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t blockStart_ = 0;
  std::size_t blockEnd_ = 0;  // none loaded yet
  DelimiterMasks masks_;
};

// Filtered tokens by position, for a reader that moves forward and looks back
// a few positions at most. A read past the last token yields the empty text on
// the last token's line, a view that starts where the last token starts.
class TokenCursor {
 public:
  static constexpr std::size_t kLookBack = 7;
  // A read past the tokens read so far reads this many more at once.
  static constexpr std::size_t kReadAhead = tuning::kTokenReadAhead;

  explicit TokenCursor(std::string_view text) : scanner_(text) {}
  // Starts at `pos`, where the token of position `position` starts, on line
  // `line`; nothing before that position can be read.
  TokenCursor(std::string_view text, std::size_t pos, std::size_t line, std::size_t position)
      : scanner_(text, pos, line), first_(position), filled_(position) {
    pastEnd_.line = line;
  }
  // A token already read is one load; only the next one goes to the scanner.
  const Token& at(std::size_t position) {
    if (position >= filled_ && !fill(position)) return pastEnd_;
    assert(position + ring_.size() > filled_ - 1 && "read further back than the cursor keeps");
    return ring_[position % ring_.size()];
  }
  bool exists(std::size_t position) { return position < filled_ || fill(position); }

 private:
  bool fill(std::size_t position);

  FilteredScanner scanner_;
  std::array<Token, kLookBack + kReadAhead + 1> ring_{};  // a power of two: the slot is a mask
  std::size_t first_ = 0;                                 // the first position
  std::size_t filled_ = 0;
  bool ended_ = false;
  Token pastEnd_{};  // set when the scanner ends
};

}  // namespace velmaro
