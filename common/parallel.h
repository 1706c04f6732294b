// Work shared out over a few threads, for the passes over big texts.
#pragma once

#include <algorithm>
#include <cstddef>

#include "common/tuning.h"

#if !defined(VELMARO_SINGLE_THREADED)
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace velmaro {

// A single-threaded build (VELMARO_SINGLE_THREADED, for WebAssembly without
// threads) starts no thread at all and leaves the threaded drivers out (the
// list VELMARO_THREADED_SOURCES in CMakeLists.txt): the callers of a driver
// ask `if constexpr (kThreaded)` and otherwise run the plain function.
#if defined(VELMARO_SINGLE_THREADED)
inline constexpr bool kThreaded = false;
#else
inline constexpr bool kThreaded = true;
using WorkerThread = std::jthread;
#endif

// How many threads a pass over a big text uses at most: as many as the
// processors this process may run on (taskset, cgroups' cpusets), which can
// be far fewer than the machine has. Asked once: a checker of many small
// files asks for every file.
inline std::size_t workerCount() {
#if defined(VELMARO_SINGLE_THREADED)
  return 1;
#else
  static const std::size_t count = [] {
    std::size_t processors = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
      processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
#endif
    return std::clamp<std::size_t>(processors, 1, tuning::kMostThreads);
  }();
  return count;
#endif
}

// Runs work(i) for every i below n, each on a thread of its own, the last one
// on the calling thread; returns when all have ended. When the system gives
// fewer threads, the work of those that did not start runs on the calling
// thread, after the others: no work(i) may wait for another. The first
// exception that a work(i) throws, on whichever thread, is thrown here once
// all have ended.
template <class Work>
void runEach(std::size_t n, Work&& work) {
#if defined(VELMARO_SINGLE_THREADED)
  for (std::size_t i = 0; i < n; ++i) work(i);
#else
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto guarded = [&](std::size_t i) {
    try {
      work(i);
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::size_t started = 0;
  {
    std::vector<WorkerThread> threads;
    try {
      threads.reserve(n > 0 ? n - 1 : 0);
      for (; started + 1 < n; ++started)
        threads.emplace_back([&guarded, started] { guarded(started); });
    } catch (...) {  // no thread or no memory for one: the rest runs here
    }
    for (std::size_t i = started; i < n; ++i) guarded(i);
  }
  if (failure) std::rethrow_exception(failure);
#endif
}

}  // namespace velmaro
