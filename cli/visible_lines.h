// The pane's lines as a terminal shows them: control characters and the
// invisible marks as visible symbols, each line ended by "\n".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/tuning.h"

namespace velmaro::cli {

// The pane's lines made safe for a terminal, each behind `prefix` and ended
// by "\n" instead of CR LF: control characters but the tab, and the
// invisible direction marks, shown as visible symbols.
void appendVisibleLines(std::string& out, std::string_view pane, std::string_view prefix);

// The same, a run of plain characters at a time: the plain form that the fast
// one above is held to.
void appendVisibleLinesPlain(std::string& out, std::string_view pane, std::string_view prefix);

// The same made piece by piece, into buffers of the caller's.
class VisibleLines {
 public:
  VisibleLines(std::string_view pane, std::string_view prefix) : pane_(pane), prefix_(prefix) {}
  bool done() const { return pos_ == pane_.size(); }
  std::size_t left() const { return pane_.size() - pos_; }
  // What a buffer needs past the point where it may stop.
  std::size_t room() const;
  // Writes on at `dst` until the pane is done or `dst` has passed `stop`, and
  // answers where it stopped writing.
  char* writeTo(char* dst, const char* stop);

 private:
  std::string_view pane_, prefix_;
  std::size_t pos_ = 0;
  bool lineStart_ = true;
};

// The same for a pane of any size, handed to `write` in blocks of about
// `block` bytes made in one buffer that it keeps: nothing is allocated or
// faulted in anew per block, and no block is copied once made.
class VisibleLinesWriter {
 public:
  explicit VisibleLinesWriter(std::size_t block = tuning::kVisibleStep) : block_(block) {}
  void write(std::string_view pane, std::string_view prefix,
             const std::function<void(std::string_view)>& write);

 private:
  std::size_t block_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
};

}  // namespace velmaro::cli
