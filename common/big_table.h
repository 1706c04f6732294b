// An allocator for big tables that are read at random places: on Linux, a
// table of a few megabytes asks for huge pages, so that a random read costs
// no page-table walk on top of its cache miss.
#pragma once

#include <cstddef>
#include <new>

#include "common/huge_pages.h"

namespace velmaro {

template <class T>
struct BigTableAllocator {
  using value_type = T;

  BigTableAllocator() = default;
  template <class U>
  BigTableAllocator(const BigTableAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HugePages::kSize) return static_cast<T*>(::operator new(bytes));
    void* p = HugePages::allocate(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < HugePages::kSize)
      ::operator delete(p);
    else
      HugePages::release(p);
  }

  template <class U>
  bool operator==(const BigTableAllocator<U>&) const {
    return true;
  }
};

}  // namespace velmaro
