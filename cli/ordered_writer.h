// Work handed to writer threads and written in the order it was handed on:
// the checker's output leaves the thread that runs the analyses, and each
// writer thread makes its job's bytes (renders records, or nothing) beside
// the others before it waits for its turn to write them. Jobs done are kept
// as spares, their buffers with them: a buffer used again is not given back
// and faulted in anew, which with many threads costs every processor a pause.
//
// A job is filled on the caller's thread before it is handed on, so that a
// failure to fill it (out of memory) leaves nothing half-queued: whatever was
// handed on is written, and drain() returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velmaro::cli {

// `Job` is movable without throwing and has clear(), which empties it and
// keeps its buffers.
template <class Job>
class OrderedWriter {
 public:
  // Makes a job's bytes, in `scratch` (the thread's own, emptied before each
  // job) or in the job itself, and answers them.
  using Work = std::function<std::string_view(Job& job, std::string& scratch)>;
  // Writes them: one job at a time, in the order the jobs were handed on.
  using Write = std::function<void(std::string_view bytes)>;

  // At most `waiting` jobs wait for a thread.
  OrderedWriter(std::size_t waiting, Work work, Write write)
      : waiting_(waiting), work_(std::move(work)), write_(std::move(write)) {}
  // Stops the threads once they have written what waits. Callers drain first
  // to hear of a failure.
  ~OrderedWriter() {
    for (std::jthread& thread : threads_) thread.request_stop();
    threads_.clear();
  }
  OrderedWriter(const OrderedWriter&) = delete;
  OrderedWriter& operator=(const OrderedWriter&) = delete;

  // Starts up to `threads` writer threads, and answers how many run: as many
  // as the system gives. Without any, each job is written on the caller's
  // thread as it is handed on.
  std::size_t start(std::size_t threads) {
    std::lock_guard lock(mutex_);
    threads_.reserve(threads);
    // Room for every job there can be, so that a writer thread giving one
    // back never allocates: one at the caller's, the waiting ones, one at
    // each thread.
    spare_.reserve(waiting_ + threads + 1);
    for (std::size_t i = 0; i < threads; ++i) {
      try {
        threads_.emplace_back([this](std::stop_token stop) { run(stop); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return threads_.size();
  }

  // A job to fill: a spare one, or a new one.
  Job spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return Job{};
    Job job = std::move(spare_.back());
    spare_.pop_back();
    return job;
  }

  // Queues the job once fewer than `waiting` wait, or, without threads,
  // writes it at once. After a failure to make or write a job's bytes,
  // nothing more is written, and this throws that failure.
  void handOn(Job job) {
    std::unique_lock lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    if (threads_.empty()) {
      lock.unlock();
      try {
        scratch_.clear();
        const std::string_view bytes = work_(job, scratch_);
        if (!bytes.empty()) write_(bytes);
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        throw;
      }
      giveBack(std::move(job));
      return;
    }
    changed_.wait(lock, [&] { return queue_.size() < waiting_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    try {
      queue_.push_back(std::move(job));
    } catch (...) {  // nothing queued, and the output would lack the job
      failure_ = std::current_exception();
      throw;
    }
    ++handedOn_;
    changed_.notify_all();
  }

  // Waits until every job handed on is written, and throws a failure to make
  // or write one.
  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ == handedOn_; });
    if (failure_) std::rethrow_exception(failure_);
  }

  // Whether every job handed on is written.
  bool idle() {
    std::lock_guard lock(mutex_);
    return written_ == handedOn_;
  }

 private:
  void giveBack(Job job) {
    job.clear();
    std::lock_guard lock(mutex_);
    if (spare_.size() < spare_.capacity()) spare_.push_back(std::move(job));
  }

  // Each thread makes the bytes of the job it takes, then waits for its turn
  // to write them.
  void run(std::stop_token stop) {
    std::string scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!changed_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      const std::uint64_t number = taken_++;
      changed_.notify_all();
      lock.unlock();
      std::exception_ptr failure;
      std::string_view bytes;
      try {
        scratch.clear();
        bytes = work_(job, scratch);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      changed_.wait(lock, [&] { return written_ == number; });
      if (failure && !failure_) failure_ = failure;
      // After a failure the output would lack a job: nothing more is written.
      const bool write = !failure_ && !bytes.empty();
      lock.unlock();
      if (write) {
        try {
          write_(bytes);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      job.clear();
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      if (spare_.size() < spare_.capacity()) spare_.push_back(std::move(job));
      ++written_;
      changed_.notify_all();
    }
  }

  const std::size_t waiting_;
  const Work work_;
  const Write write_;
  std::string scratch_;  // without threads, the caller's
  std::mutex mutex_;
  std::condition_variable_any changed_;  // wakes on a stop request too
  std::deque<Job> queue_;
  std::vector<Job> spare_;
  std::uint64_t handedOn_ = 0;  // jobs, numbered in order from 0
  std::uint64_t taken_ = 0;
  std::uint64_t written_ = 0;
  std::exception_ptr failure_;         // the first
  std::vector<std::jthread> threads_;  // last: they start once the rest is in place
};

}  // namespace velmaro::cli
