// The name index of many names, built on several threads: the records are
// hashed in runs, one run a thread, each listing its records by part; then
// each part is built by a thread of its own, which takes its records from
// those lists, in recording order, with insert() as in the plain index. A
// name and its repeats fall in the same part, so the earliest of the parts'
// first repeats is the first repeat of the plain index.
#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "common/parallel.h"
#include "syntax/names.h"

namespace velmaro {

bool DeclaredNames::indexInParts(std::size_t parts) {
  partBits_ = static_cast<unsigned>(std::bit_width(parts - 1));
  parts_.assign(parts, Part{});
  const std::size_t records = recorded_.size();

  // The hashes, in runs on several threads, with a sample of each part's:
  // the hashes that end in six zero bits. A name and its repeats share a
  // hash, so these distinct hashes are one in 64 of the part's distinct
  // names, however often each is repeated, and the part's table can start at
  // the size they will need instead of being copied as it grows.
  const std::size_t runs =
      std::min(workerCount(), std::max<std::size_t>(records / tuning::kNamesPerHashRun, 1));
  std::vector<std::vector<std::vector<std::uint32_t>>> samples(
      runs, std::vector<std::vector<std::uint32_t>>(parts));
  // The keys too, so that a short name is not read from the text again; both
  // are written by the runs first, so they are not cleared beforehand. With
  // several parts, each run lists its records by part, so that a part's
  // thread reads its own records only instead of testing every record, a
  // branch as unforeseeable as the hash.
  const auto hashes = std::make_unique_for_overwrite<std::uint32_t[]>(records);
  const auto keys = std::make_unique_for_overwrite<std::uint64_t[]>(records);
  std::vector<std::vector<std::vector<std::size_t>>> ofPart(
      parts > 1 ? runs : 0, std::vector<std::vector<std::size_t>>(parts));
  runEach(runs, [&](std::size_t w) {
    const std::size_t from = records * w / runs, to = records * (w + 1) / runs;
    if (parts > 1)
      for (auto& list : ofPart[w]) list.reserve((to - from) / parts + (to - from) / 16);
    for (std::size_t r = from; r < to; ++r) {
      const std::string_view name = nameOf(r);
      const std::uint64_t key = keys[r] = keyOf(name);
      const std::uint32_t hash = hashes[r] = hashOf(name, key);
      if (parts > 1) ofPart[w][partOf(hash)].push_back(r);
      if ((hash & 63) == 0) samples[w][partOf(hash)].push_back(hash);
    }
  });

  std::vector<std::optional<std::size_t>> repeats(parts);
  runEach(parts, [&](std::size_t p) {
    Part& part = parts_[p];
    std::vector<std::uint32_t> sample;
    for (const auto& run : samples) sample.insert(sample.end(), run[p].begin(), run[p].end());
    std::sort(sample.begin(), sample.end());
    const auto distinct = std::size_t(std::unique(sample.begin(), sample.end()) - sample.begin());
    clear(part, std::max<std::size_t>(distinct * 64 * 3 / 2, 16));

    // The slots are far apart in memory: each is asked for a few names
    // before its name goes in.
    constexpr std::size_t kAhead = tuning::kNamesPrefetchAhead;
    std::size_t ahead[kAhead];
    std::size_t asked = 0, inserted = 0;
    std::optional<std::size_t> repeat;
    const auto insertOne = [&](std::size_t r) {
      const std::uint64_t key = keys[r];
      const std::string_view name = key & kLong ? nameOf(r) : std::string_view();
      if (!insert(part, r, name, key, hashes[r]) && !repeat) repeat = r;
    };
    const auto add = [&](std::size_t r) {
#if defined(__GNUC__)
      __builtin_prefetch(&part.table[part.start(hashes[r], partBits_)], 1);
#endif
      if (asked - inserted == kAhead) insertOne(ahead[inserted++ % kAhead]);
      ahead[asked++ % kAhead] = r;
    };
    if (parts == 1)
      for (std::size_t r = 0; r < records; ++r) add(r);
    else
      for (const auto& run : ofPart)
        for (const std::size_t r : run[p]) add(r);
    while (inserted < asked) insertOne(ahead[inserted++ % kAhead]);
    repeats[p] = repeat;
  });

  for (const Part& part : parts_)
    if (part.flooded) return false;
  std::optional<std::size_t> first;
  for (const auto& r : repeats)
    if (r && (!first || *r < *first)) first = r;
  setFirstRepeat(first);
  return true;
}

}  // namespace velmaro
