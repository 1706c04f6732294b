// The lexical check's walk over a range of the text, for the ordered check
// and for the parts of a big text checked at once (lexer/lexical_parts.cpp,
// in a threaded build).
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "lexer/block_scan.h"
#include "lexer/lexical_check.h"

namespace velmaro::lexer {

// Checks the characters from `pos` up to `end` (where a character starts and
// no CR ends), counting lines into `line`. Each foreign character goes to
// `foreign`, with its line, which answers whether the check goes on. The
// plain form: character by character, as the rule reads.
template <class Foreign>
void checkRangePlain(std::string_view text, std::size_t pos, std::size_t end, std::size_t& line,
                     Foreign&& foreign) {
  while (pos < end) {
    if (text[pos] == '\r') {
      // The character a CR takes along (the LF of a CR LF pair) is never examined.
      ++line;
      pos = afterLineEnd(text, pos);
      continue;
    }
    const std::size_t length = charLength(text, pos);
    if (!isMember(static_cast<unsigned char>(text[pos])) && !foreign(text.substr(pos, length), line))
      return;
    pos += length;
  }
}

// The same check, fast: the runs of members read off 64 bytes at a time.
template <class Foreign>
void checkRange(std::string_view text, std::size_t pos, std::size_t end, std::size_t& line,
                Foreign&& foreign) {
  while (pos < end) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '\r') {
      // The character a CR takes along (the LF of a CR LF pair) is never examined.
      ++line;
      pos = afterLineEnd(text, pos);
      continue;
    }
    if (isMember(byte)) {
      // A run of members is scanned in blocks; the last partial block, byte
      // by byte. A foreign byte never starts a run, so it skips the blocks.
      const Run run = cleanPrefix(text.data() + pos, end - pos);
      pos += run.length == 0 ? 1 : run.length;
      line += run.lines;
      continue;
    }
    const std::size_t length = charLength(text, pos);
    if (!foreign(text.substr(pos, length), line)) return;
    pos += length;
  }
}

// The check of the range in the form that suits it: plain below a block of
// 64 bytes, which the block scan could not take, and the block scan from
// there.
template <class Foreign>
void checkRangeOfSize(std::string_view text, std::size_t pos, std::size_t end, std::size_t& line,
                      Foreign&& foreign) {
  if (end - pos < kBlock)
    checkRangePlain(text, pos, end, line, foreign);
  else
    checkRange(text, pos, end, line, foreign);
}

// A threaded build's speed-up for big texts (from twice `partSize` bytes on):
// the clean parts at the text's start, about `partSize` bytes each, checked
// on several threads at once, only their lines counted into `line`. Answers
// where the ordered check goes on: 0 for a smaller text, or the start of the
// first part with a foreign character.
std::size_t checkCleanStart(std::string_view text, std::size_t partSize, std::size_t& line);

}  // namespace velmaro::lexer
