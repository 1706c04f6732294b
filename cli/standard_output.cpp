#include "cli/standard_output.h"

#include <algorithm>

#include "cli/visible_lines.h"

namespace velmaro::cli {

namespace {

constexpr std::size_t kSmall = tuning::kPrintedAtOnceBelow, kBlockBytes = tuning::kPrinterBlock;

}  // namespace

StandardOutput::StandardOutput(Write write)
    : write_(std::move(write)),
      blocks_(
          tuning::kPrinterBlocksWaiting,
          [](Block& block, std::string&) {
            return std::string_view(block.bytes.data(), block.size);
          },
          write_) {}

StandardOutput::~StandardOutput() {
  try {
    drain();
  } catch (...) {  // a failure already said
  }
}

void StandardOutput::paneLines(std::string_view pane, std::string_view prefix) {
  print(pane, prefix, false);
}

void StandardOutput::bytes(std::string_view bytes) {
  print(bytes, {}, true);
}

void StandardOutput::print(std::string_view pane, std::string_view prefix, bool raw) {
  std::lock_guard lock(mutex_);
  if (pane.size() >= kSmall && !tried_) {
    tried_ = true;
    // Without a thread of its own (the system has none to give), it prints
    // on the caller's.
    threaded_ = blocks_.start(1) == 1;
  }
  if (!threaded_ || (pane.size() < kSmall && blocks_.idle())) {
    if (raw) {
      write_(pane);
    } else {
      // One buffer for all the blocks that a thread prints: a folder of
      // small files would otherwise allocate and grow one for each.
      thread_local VisibleLinesWriter visible;
      visible.write(pane, prefix, write_);
    }
    return;
  }
  // Each block is filled before it is handed on: a block that cannot be
  // filled (out of memory) is never one that the thread waits for.
  if (raw) {
    Block block = blocks_.spare();
    block.bytes.assign(pane);
    block.size = pane.size();
    blocks_.handOn(std::move(block));
    return;
  }
  // Pane lines are made visible straight into the blocks, in blocks of
  // kBlockBytes at most, so that the thread only writes them.
  VisibleLines visible(pane, prefix);
  while (!visible.done()) {
    Block block = blocks_.spare();
    // Grown once to its greatest size: a block used again is not filled anew.
    block.bytes.resize(std::max(block.bytes.size(), kBlockBytes + visible.room()));
    char* const start = block.bytes.data();
    block.size = std::size_t(visible.writeTo(start, start + kBlockBytes) - start);
    blocks_.handOn(std::move(block));
  }
}

}  // namespace velmaro::cli
