// An allocator for big tables that are read at random places: on Linux, a
// table of a few megabytes asks for huge pages, so that a random read costs
// no page-table walk on top of its cache miss.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "common/tuning.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmaro {

template <class T>
struct BigTableAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = tuning::kHugePage;

  BigTableAllocator() = default;
  template <class U>
  BigTableAllocator(const BigTableAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the table works the same
#endif
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < kHugePage)
      ::operator delete(p);
    else
      std::free(p);
  }

  template <class U>
  bool operator==(const BigTableAllocator<U>&) const {
    return true;
  }
};

}  // namespace velmaro
