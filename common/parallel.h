// Work shared out over a few threads, for the passes over big texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace velmaro {

// How many threads a pass over a big text uses at most.
inline std::size_t workerCount() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
}

// Runs work(i) for every i below n, each on a thread of its own, the last one
// on the calling thread; returns when all have ended.
template <class Work>
void runEach(std::size_t n, Work&& work) {
  if (n == 0) return;
  std::vector<std::jthread> threads;
  threads.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) threads.emplace_back([&work, i] { work(i); });
  work(n - 1);
}

}  // namespace velmaro
