// Memory that asks for huge pages: a big buffer or table faulted in 2 MiB at
// a time rather than 4 KiB, and read at random places without a page-table
// walk on top of each cache miss.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "common/tuning.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmaro {

struct HugePages {
  static constexpr std::size_t kSize = tuning::kHugePage;

  // At least `bytes`, in whole huge pages and aligned to one; null when the
  // system has no memory to give. Given back with release().
  static void* allocate(std::size_t bytes) {
    const std::size_t rounded = (bytes + kSize - 1) / kSize * kSize;
    void* p = std::aligned_alloc(kSize, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p) madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages it works the same
#endif
    return p;
  }
  static void release(void* p) noexcept {
    std::free(p);
  }
};

}  // namespace velmaro
