// The checker's standard output: what the reports hand over, printed in the
// order it comes. A small block with none waiting before it is written at
// once, on the caller's thread, where handing it over would cost more than
// writing it; a bigger one on a writer thread, started for the first, so
// that making it visible and writing it overlap the analyses. A few blocks
// wait at most; whoever writes anything else to the terminal drains first.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/io.h"
#include "cli/ordered_writer.h"
#include "cli/report.h"

namespace velmaro::cli {

class StandardOutput : public Output {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  // `write` takes the bytes in order; standard output, checked, unless a
  // test gives another.
  explicit StandardOutput(Write write = writeOut);
  ~StandardOutput() override;  // drains what was handed over

  void paneLines(std::string_view pane, std::string_view prefix) override;
  void bytes(std::string_view bytes) override;
  // Waits until everything handed over is written.
  void drain() { blocks_.drain(); }

 private:
  struct Block {
    std::string bytes;  // as they are written, the first `size` of them
    std::size_t size = 0;
    void clear() { size = 0; }  // the buffer kept, grown to its greatest size
  };

  void print(std::string_view pane, std::string_view prefix, bool raw);

  const Write write_;
  std::mutex mutex_;    // held throughout a print: blocks keep the order they came in
  bool tried_ = false;  // to start the writer thread
  bool threaded_ = false;
  OrderedWriter<Block> blocks_;  // last: its thread stops first
};

}  // namespace velmaro::cli
