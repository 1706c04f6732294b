/*
 * Translates between the analyses' places (line and column from 1), byte offsets and an editor's
 * positions (from 0, in the units of the chosen encoding). The constructor records where each line
 * starts, and both lookups rely on that table. at() also keeps a cursor between calls, so rising
 * columns on one line are not recounted from its start.
 */
#include "lsp/positions.h"

#include <algorithm>

#include "common/text.h"

namespace velmaro::lsp {

LineIndex::LineIndex(std::string_view text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
  // This first entry means there is always a line, even for an empty text.
  starts_.push_back(0);
  for (std::size_t pos = text.find('\r'); pos != std::string_view::npos;
       pos = text.find('\r', pos)) {
    // The analysis text joins every line with CR LF; a lone CR would still
    // end a line for the analyses, and takes the character after it along.
    pos += pos + 1 < text.size() ? 2 : 1;
    starts_.push_back(pos);
  }
}

std::string_view LineIndex::line(std::size_t line) const {
  const std::size_t start = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  while (end > start && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) --end;
  return text_.substr(start, end - start);
}

std::uint32_t LineIndex::units(std::size_t from, std::size_t to) const {
  std::uint32_t n = 0;
  for (std::size_t pos = from; pos < to;) {
    const std::size_t len = charLength(text_, pos);
    // A four-byte UTF-8 character takes a surrogate pair in UTF-16, hence 2 units.
    n += encoding_ == PositionEncoding::Utf16 && len == 4 ? 2 : 1;
    pos += len;
  }
  return n;
}

Position LineIndex::at(Place place) {
  const std::size_t line =
      std::min<std::size_t>(place.line == 0 ? 0 : place.line - 1, starts_.size() - 1);
  const std::string_view content = this->line(line);
  if (line != cursorLine_ || place.column < cursorColumn_) {
    cursorLine_ = line;
    cursorColumn_ = 1;
    cursorByte_ = starts_[line];
    cursorUnits_ = 0;
  }
  const std::size_t end = starts_[line] + content.size();
  // Stops before the line end, so a column too large gives the end of the content.
  while (cursorColumn_ < place.column && cursorByte_ < end) {
    const std::size_t len = charLength(text_, cursorByte_);
    cursorUnits_ += encoding_ == PositionEncoding::Utf16 && len == 4 ? 2 : 1;
    cursorByte_ += len;
    ++cursorColumn_;
  }
  return {static_cast<std::uint32_t>(line), cursorUnits_};
}

Position LineIndex::atByte(std::size_t offset) {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - starts_.begin()) - 1;
  return {static_cast<std::uint32_t>(line), units(starts_[line], offset)};
}

}  // namespace velmaro::lsp
