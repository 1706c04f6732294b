#include "lexer/lexical_check.h"

#include <cstdint>

#include "common/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmaro::lexer {

namespace {

constexpr std::string_view kClean = "Análisis de Léxico Correcto";
constexpr std::string_view kNothingToCheck = "No se pudo efectuar el Analisis Léxico ";
constexpr std::string_view kNoExpressions = "No hay expresiones a evaluar";
constexpr std::string_view kInvalidCharacters = "Existen caracteres invalidos en las expresiones";
constexpr std::string_view kCleanUpQuestion = "¿Desea depurarlos?";

// One flag per byte: true for the ASCII members of the alphabet. Every byte of
// a multi-byte character is above 127, hence foreign, like the character.
struct AlphabetTable {
  bool member[256] = {};
  constexpr AlphabetTable() {
    for (char c : kAlphabet) member[static_cast<unsigned char>(c)] = true;
  }
};
constexpr AlphabetTable kMembers;

void reportForeign(Window& window, std::size_t error, std::string_view character,
                   std::size_t line) {
  window.revealPane();
  window.appendToPane({" error ", Decimal(error).view(), ": ", character, "..........Linea ",
                       Decimal(line).view(), kLineEnd});
}

#if defined(__SSE2__)
// Sixty-four characters at once: the length of the leading run of the block
// that holds only members of the alphabet and CR LF pairs, and the lines it ends.
struct Run {
  unsigned length;
  unsigned lines;
};

inline __m128i inRange(__m128i x, char lo, char hi) {
  return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(lo)), x),
                       _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(hi)), x));
}
inline __m128i is(__m128i x, char c) {
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(c));
}

inline unsigned ones(std::uint64_t bits) {  // without relying on a popcount instruction
  bits = bits - ((bits >> 1) & 0x5555555555555555ull);
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return unsigned((bits * 0x0101010101010101ull) >> 56);
}

Run cleanRun(const char* block) {
  std::uint64_t foreign = 0, cr = 0, lf = 0;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    __m128i member = _mm_or_si128(_mm_or_si128(inRange(x, '(', '9'), inRange(x, 'A', '[')),
                                  inRange(x, 'a', '{'));
    for (char c : {'\r', ' ', '"', ';', '=', ']', '_', '}'})
      member = _mm_or_si128(member, is(x, c));
    const unsigned shift = 16 * part;
    foreign |= std::uint64_t(~unsigned(_mm_movemask_epi8(member)) & 0xFFFF) << shift;
    cr |= std::uint64_t(unsigned(_mm_movemask_epi8(is(x, '\r')))) << shift;
    lf |= std::uint64_t(unsigned(_mm_movemask_epi8(is(x, '\n')))) << shift;
  }
  // Fine: every foreign byte is an LF right after a CR, and every CR has it.
  const std::uint64_t bad = (foreign ^ lf) | (lf ^ (cr << 1)) | (cr & (1ull << 63));
  if (bad == 0) return {64, ones(cr)};
  unsigned length = unsigned(__builtin_ctzll(bad));
  // A CR right before the trouble is left to the careful path with its skip.
  if (length > 0 && (cr >> (length - 1) & 1)) --length;
  return {length, ones(cr & ((1ull << length) - 1))};
}
#endif

}  // namespace

LexicalOutcome lexicalCheck(std::string_view text, Window& window) {
  window.disableEditor();
  window.clearPane();

  LexicalOutcome outcome;
  std::size_t line = 1;
  std::size_t pos = 0;
  while (pos < text.size()) {
#if defined(__SSE2__)
    if (text.size() - pos >= 64) {
      const Run run = cleanRun(text.data() + pos);
      pos += run.length;
      line += run.lines;
      if (run.length == 64) continue;
    }
#endif
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '\r') {
      // The character after a CR (the LF of a CR LF pair) is never examined.
      ++line;
      ++pos;
      if (pos < text.size()) pos += charLength(text, pos);
      continue;
    }
    if (kMembers.member[byte]) {
      ++pos;
      continue;
    }
    const std::size_t length = charLength(text, pos);
    reportForeign(window, ++outcome.errors, text.substr(pos, length), line);
    pos += length;
  }

  if (outcome.errors == 0) {
    window.revealPane();
    setPaneText(window, kClean);
  }
  if (text.empty()) {
    setPaneText(window, kNothingToCheck);
    window.showError(kNoExpressions);
    window.hidePane();
    window.enableEditorWithFocus();
  }
  outcome.enablesSyntactic = !text.empty() && outcome.errors == 0;
  if (outcome.errors > 0) correctionPrompt(window, kInvalidCharacters, kCleanUpQuestion);
  outcome.showsModify = !text.empty();
  return outcome;
}

}  // namespace velmaro::lexer
