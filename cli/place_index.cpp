#include "cli/place_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/text.h"

namespace velmaro::cli {

namespace {

bool before(Place a, Place b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Whether eight bytes are all ASCII and none of them a CR.
bool plainWord(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::uint64_t w;
  std::memcpy(&w, bytes, 8);
  const std::uint64_t cr = w ^ (kOnes * '\r');
  return ((w | ((cr - kOnes) & ~cr)) & kHighs) == 0;
}

}  // namespace

std::optional<std::size_t> offsetOfPlain(std::string_view text, Place place) {
  if (place.line == 0 || place.column == 0) return std::nullopt;
  std::size_t pos = 0;
  for (std::uint64_t line = 1; line < place.line;) {
    if (pos == text.size()) return std::nullopt;
    if (text[pos] == '\r') {
      pos = afterLineEnd(text, pos);
      ++line;
    } else {
      pos += charLength(text, pos);
    }
  }
  for (std::uint64_t column = 1; column < place.column; ++column) {
    if (pos == text.size() || text[pos] == '\r') break;
    pos += charLength(text, pos);
  }
  return pos;
}

PlaceIndex::PlaceIndex(std::string_view text, std::size_t step)
    : text_(text), step_(std::max<std::size_t>(step, 1)), furthest_{{1, 1}, 0}, last_{{1, 1}, 0} {
  marks_.push_back(furthest_);
}

std::optional<std::size_t> PlaceIndex::offsetOf(Place place) {
  if (place.line == 0 || place.column == 0) return std::nullopt;
  // The last mark not past the place; the first mark is at 1:1, before any.
  const auto mark = std::upper_bound(marks_.begin(), marks_.end(), place,
                                     [](Place p, const Mark& m) { return before(p, m.place); });
  Mark at = *std::prev(mark);
  for (const Mark& nearer : {furthest_, last_})
    if (!before(place, nearer.place) && nearer.offset > at.offset) at = nearer;
  const bool there = walk(at, place);
  last_ = at;
  if (!there && at.place.line < place.line) return std::nullopt;
  return at.offset;
}

bool PlaceIndex::walk(Mark& at, Place to) {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  // The lines before: a CR looked for in the next `step` bytes, or those
  // bytes walked over a character at a time, to leave a mark inside a long line.
  while (at.place.line < to.line) {
    if (at.offset == size) return false;
    const std::size_t span = std::min(size - at.offset, step_);
    if (const void* cr = std::memchr(data + at.offset, '\r', span)) {
      at.offset = afterLineEnd(text_, std::size_t(static_cast<const char*>(cr) - data));
      at.place = {at.place.line + 1, 1};
    } else {
      for (const std::size_t end = at.offset + span; at.offset < end; ++at.place.column)
        at.offset += charLength(text_, at.offset);
    }
    passed(at);
  }
  // The columns: eight ASCII bytes at a time, other characters one by one.
  while (at.place.column < to.column) {
    if (at.offset == size || data[at.offset] == '\r') return false;
    if (to.column - at.place.column >= 8 && size - at.offset >= 8 && plainWord(data + at.offset)) {
      at.offset += 8;
      at.place.column += 8;
    } else {
      at.offset += charLength(text_, at.offset);
      ++at.place.column;
    }
    passed(at);
  }
  return true;
}

void PlaceIndex::passed(const Mark& at) {
  if (at.offset <= furthest_.offset) return;
  furthest_ = at;
  if (at.offset - marks_.back().offset >= step_) marks_.push_back(at);
}

}  // namespace velmaro::cli
