// The checker's output written in order from writer threads, and what a
// failure does there: a job whose bytes cannot be made or written ends the
// writing, and is thrown on the caller's thread; a block that cannot be
// filled (out of memory, here at a chosen allocation) is never one that a
// writer thread waits for, so that the caller's drain returns, never hangs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/visible_lines.h"
#include "cli/ordered_writer.h"
#include "cli/standard_output.h"

// The next allocation of at least this many bytes fails, once; 0: none does.
static std::atomic<std::size_t> failFrom{0};

void* operator new(std::size_t size) {
  std::size_t from = failFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from && failFrom.compare_exchange_strong(from, 0))
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using velmaro::cli::OrderedWriter;

// A hang fails the test at once, rather than at the test runner's timeout.
class Watchdog {
 public:
  Watchdog() { ::alarm(60); }
  ~Watchdog() { ::alarm(0); }
};

struct Job {
  std::string text;
  void clear() { text.clear(); }
};

// What a writer wrote, from whichever thread.
struct Sink {
  void write(std::string_view bytes) {
    std::lock_guard lock(mutex);
    written += bytes;
  }
  std::string text() {
    std::lock_guard lock(mutex);
    return written;
  }
  std::mutex mutex;
  std::string written;
};

std::string jobText(int i) {
  return std::string(std::size_t(i % 7) * 100, char('a' + i % 26)) + std::to_string(i) + ";";
}

// Jobs written in the order handed on, whatever the threads and the
// waiting room; each made into its bytes on a thread (here: doubled).
TEST(checker_ordered_writer, WritesInTheOrderHandedOn) {
  for (const std::size_t threads : {0, 1, 3}) {
    for (const std::size_t waiting : {1, 6}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(waiting) + " waiting");
      Watchdog watchdog;
      Sink sink;
      OrderedWriter<Job> writer(
          waiting,
          [](Job& job, std::string& scratch) {
            scratch = job.text + job.text;
            return std::string_view(scratch);
          },
          [&](std::string_view bytes) { sink.write(bytes); });
      ASSERT_EQ(writer.start(threads), threads);
      std::string expected;
      for (int i = 0; i < 2000; ++i) {
        Job job = writer.spare();
        EXPECT_TRUE(job.text.empty());
        job.text = jobText(i);
        expected += job.text + job.text;
        writer.handOn(std::move(job));
      }
      writer.drain();
      EXPECT_TRUE(writer.idle());
      EXPECT_EQ(sink.text(), expected);
    }
  }
}

// A job that fails, in its making or its writing: the jobs before it are
// written, none after, and the failure is thrown by the drain and by every
// hand-on after it.
TEST(checker_ordered_writer, AFailureEndsTheWritingAndIsThrown) {
  constexpr int kFailing = 500;
  for (const bool inWrite : {false, true}) {
    for (const std::size_t threads : {0, 1, 3}) {
      SCOPED_TRACE(std::string(inWrite ? "write" : "work") + ", " + std::to_string(threads) +
                   " threads");
      Watchdog watchdog;
      Sink sink;
      OrderedWriter<Job> writer(
          4,
          [&](Job& job, std::string&) {
            if (!inWrite && job.text == jobText(kFailing)) throw std::bad_alloc();
            return std::string_view(job.text);
          },
          [&](std::string_view bytes) {
            if (inWrite && bytes == jobText(kFailing)) throw std::runtime_error("write");
            sink.write(bytes);
          });
      writer.start(threads);
      std::string before;
      int thrown = 0;
      for (int i = 0; i < 1000; ++i) {
        if (i < kFailing) before += jobText(i);
        Job job = writer.spare();
        job.text = jobText(i);
        try {
          writer.handOn(std::move(job));
        } catch (const std::exception&) {
          ++thrown;
          EXPECT_GE(i, kFailing);
        }
      }
      EXPECT_GT(thrown, 0);
      EXPECT_ANY_THROW(writer.drain());
      EXPECT_EQ(sink.text(), before);
    }
  }
}

// The output's writer thread waiting for work, and the next block, bigger
// than any spare one, cannot be had: the caller hears of it, what was
// handed on before is written, and the output goes on afterwards.
TEST(checker_standard_output, ABlockThatCannotBeFilledLeavesNothingToWaitFor) {
  for (const bool paneLines : {false, true}) {
    SCOPED_TRACE(paneLines ? "pane lines" : "bytes");
    Watchdog watchdog;
    Sink sink;
    velmaro::cli::StandardOutput out([&](std::string_view bytes) { sink.write(bytes); });
    const std::string first(100 << 10, 'a'), second(600 << 10, 'b');
    out.bytes(first);  // big enough for the thread, which then waits for more
    out.drain();
    failFrom = 150 << 10;
    if (paneLines)
      EXPECT_THROW(out.paneLines(second, ""), std::bad_alloc);
    else
      EXPECT_THROW(out.bytes(second), std::bad_alloc);
    EXPECT_EQ(failFrom.load(), 0u);  // the failure came where it was meant to
    out.drain();
    EXPECT_EQ(sink.text(), first);
    out.paneLines(second + "\r\n", "");
    out.bytes("end");
    out.drain();
    EXPECT_EQ(sink.text(), first + second + "\nend");
  }
}

}  // namespace
