// Places in the analysis text as an editor counts them: lines from 0, and
// characters in the code units the client and the server agreed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/finding.h"

namespace velmaro::lsp {

// UTF-16 is the protocol's default; UTF-32 counts code points, as the
// records do.
enum class PositionEncoding { Utf16, Utf32 };

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  bool contains(Position p) const { return start <= p && p <= end; }
  bool meets(const Range& other) const { return start <= other.end && other.start <= end; }
};

// The lines of an analysis text (UTF-8, lines joined by CR LF), which are the
// client's lines whatever line ends it sent: the analysis text joins LF, CR LF
// and a lone CR alike. Places asked for in text order cost one pass over a
// line, however many of them it holds.
class LineIndex {
 public:
  LineIndex(std::string_view text, PositionEncoding encoding);

  // A record's place: a 1-based line and code-point column.
  Position at(Place place);
  // The byte at which the last place asked for of at() stands.
  std::size_t lastByte() const { return cursorByte_; }
  // The character that starts at byte `offset`.
  Position atByte(std::size_t offset);
  // Where line `line` (0-based) starts, and its bytes without the line end.
  std::string_view line(std::size_t line) const;
  std::size_t lineStart(std::size_t line) const { return starts_[line]; }
  std::size_t lines() const { return starts_.size(); }

 private:
  std::uint32_t units(std::size_t from, std::size_t to) const;

  std::string_view text_;
  PositionEncoding encoding_;
  std::vector<std::size_t> starts_;
  // The last place asked for, to count on from it.
  std::size_t cursorLine_ = 0;
  std::uint64_t cursorColumn_ = 1;
  std::size_t cursorByte_ = 0;
  std::uint32_t cursorUnits_ = 0;
};

}  // namespace velmaro::lsp
