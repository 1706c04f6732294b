// The speed-up that several passes share: a big text cut into parts, each
// part run on a guess about the state the pass is in where the part starts
// (a clean check so far, a declaration pass starting at its first token),
// several parts at once; then the parts are taken in order as long as each
// agrees with what was taken before it, and the plain pass goes on alone
// from the end of the last one taken. A pass that guesses wrong loses only
// time: what it shows comes from the plain pass or from parts whose guess
// was checked.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "common/parallel.h"

// Only the threaded drivers use it; a single-threaded build leaves them out.
static_assert(velmaro::kThreaded, "the guessed parts are a threaded build's");

namespace velmaro {

// Where a text of `size` bytes is cut into parts of about `partSize` bytes:
// 0, then each cut at cutAtOrAfter(p), p being `partSize` bytes past the cut
// before, and `size` last. cutAtOrAfter(p) answers the first place from p on
// where the pass may cut, or `size`; a cut at or past `size` ends the parts.
// Part k runs from cuts[k] to cuts[k + 1]; each holds at least one byte.
template <class CutAtOrAfter>
std::vector<std::size_t> cutIntoParts(std::size_t size, std::size_t partSize,
                                      CutAtOrAfter&& cutAtOrAfter) {
  std::vector<std::size_t> cuts{0};
  while (cuts.back() < size) {
    const std::size_t from = cuts.back() + std::max<std::size_t>(partSize, 1);
    cuts.push_back(from >= size ? size : std::min(size, cutAtOrAfter(from)));
  }
  return cuts;
}

// Runs run(k) for the parts k below `count` on up to workerCount() threads,
// taking them in order; once run(k) answers false (its guess failed, or the
// part ends the pass), no part after k is started any more. Then calls
// take(k) for k = 0, 1, ... up to the last part run, for as long as take
// answers true. Answers the number of parts taken.
template <class Run, class Take>
std::size_t takeAgreeingParts(std::size_t count, Run&& run, Take&& take) {
  if (count == 0) return 0;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> lastNeeded{count - 1};
  runEach(std::min(workerCount(), count), [&](std::size_t) {
    for (std::size_t k; (k = next++) <= lastNeeded;) {
      if (run(k)) continue;
      for (std::size_t seen = lastNeeded; k < seen;)
        if (lastNeeded.compare_exchange_weak(seen, k)) break;
    }
  });
  std::size_t taken = 0;
  while (taken <= lastNeeded && take(taken)) ++taken;
  return taken;
}

}  // namespace velmaro
