// The token scanner. The text is cut at the delimiters "=", space, ";", CR,
// ",", "+", "-", "*", "/", "(", ")" and the end of the text; every delimiter but
// CR and the end also becomes a raw token of its own. Filtered tokens are the
// raw tokens that are neither empty nor a single space.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace velmaro {

struct DelimiterTable {
  bool delimiter[256] = {};
  constexpr DelimiterTable() {
    for (char c : std::string_view("= ;\r,+-*/()")) delimiter[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return delimiter[static_cast<unsigned char>(c)]; }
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
  std::size_t line() const { return line_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  std::size_t line_ = 1;
  bool pendingDelimiter_ = false;
  bool done_ = false;
};

// Filtered tokens (List10, equal to the statement tokens List11) straight from
// the text: the runs between delimiters and the delimiter tokens but the
// space. Empty raw tokens never reach it, so the cases where the raw scanner
// ends or skips an empty token make no difference here.
class FilteredScanner {
 public:
  explicit FilteredScanner(std::string_view text) : text_(text) {}
  // Starts at `pos`, where a token starts, on line `line`.
  FilteredScanner(std::string_view text, std::size_t pos, std::size_t line)
      : text_(text), pos_(pos), line_(line) {}

  bool next(Token& token) {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    while (pos_ < size) {
      const std::size_t start = pos_;
      while (pos_ < size && !isDelimiter(data[pos_])) ++pos_;
      if (pos_ > start) {
        token = {text_.substr(start, pos_ - start), line_};
        return true;
      }
      const char c = data[pos_++];
      if (c == ' ') continue;
      if (c == '\r') {
        ++line_;
        pos_ = afterLineEnd(text_, start);
        continue;
      }
      token = {text_.substr(start, 1), line_};
      return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// Filtered tokens by position, for a reader that moves forward and looks back
// a few positions at most. A read past the last token yields the empty text on
// the last token's line, a view that starts where the last token starts.
class TokenCursor {
 public:
  static constexpr std::size_t kLookBack = 7;
  // A read past the tokens read so far reads this many more at once: one
  // call to the scanner a few tokens, and its state stays in registers.
  static constexpr std::size_t kReadAhead = 8;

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
