#include "common/place.h"

#include <cstdint>
#include <cstring>

namespace velmaro {

Place PlaceCounter::at(std::size_t pos) {
  if (pos < lineStart_) {
    pos_ = lineStart_ = 0;
    place_ = {1, 1};
  } else if (pos < pos_) {  // back on the same line
    pos_ = lineStart_;
    place_.column = 1;
  }
  const char* const data = text_.data();
  while (pos_ < pos) {
    const void* cr = std::memchr(data + pos_, '\r', pos - pos_);
    if (!cr) break;
    pos_ = lineStart_ =
        afterLineEnd(text_, static_cast<std::size_t>(static_cast<const char*>(cr) - data));
    place_ = {place_.line + 1, 1};
  }
  // Columns: eight ASCII bytes at a time, other characters one by one.
  while (pos_ < pos) {
    if (pos - pos_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + pos_, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        pos_ += 8;
        place_.column += 8;
        continue;
      }
    }
    pos_ += charLength(text_, pos_);
    ++place_.column;
  }
  return place_;
}

}  // namespace velmaro
