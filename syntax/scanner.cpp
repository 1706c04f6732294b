#include "syntax/scanner.h"

#include "common/text.h"

namespace velmaro {

bool RawScanner::next(Token& token) {
  if (pendingDelimiter_) {
    pendingDelimiter_ = false;
    token = {text_.substr(pos_ - 1, 1), line_};
    start_ = pos_;
    return true;
  }
  if (done_) return false;
  while (pos_ < text_.size() && !isDelimiter(text_[pos_])) ++pos_;
  token = {text_.substr(start_, pos_ - start_), line_};
  if (pos_ == text_.size()) {  // the end of the text ends the last token
    done_ = true;
    return true;
  }
  if (text_[pos_] == '\r') {
    // A CR ends the token and counts a line. A CR at the very end skips past
    // the end: no token follows.
    ++line_;
    if (pos_ + 1 == text_.size()) done_ = true;
    pos_ = afterLineEnd(text_, pos_);
    start_ = pos_;
    return true;
  }
  ++pos_;
  pendingDelimiter_ = true;
  return true;
}

bool TokenCursor::fill(std::size_t position) {
  if (ended_) return false;
  // The scanner and the count as locals: the ring's stores cannot change
  // them, so they stay in registers from one token to the next.
  FilteredScanner scanner = scanner_;
  std::size_t filled = filled_;
  for (const std::size_t to = position + kReadAhead; filled < to;) {
    Token token;
    if (!scanner.next(token)) {
      if (filled > first_) {
        const Token& last = ring_[(filled - 1) % ring_.size()];
        pastEnd_ = {last.text.substr(0, 0), last.line};
      }
      ended_ = true;
      break;
    }
    ring_[filled++ % ring_.size()] = token;
  }
  scanner_ = scanner;
  filled_ = filled;
  return position < filled;
}

}  // namespace velmaro
