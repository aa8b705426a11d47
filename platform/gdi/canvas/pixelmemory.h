// Memory for large pixel blocks. A camera picture needs tens of megabytes,
// and touching that much fresh memory page by page costs more than decoding
// it: large blocks are mapped with transparent huge pages where the system
// allows it, and the most recently freed blocks are kept for the next
// picture, which mostly has the same size. Kept blocks that cannot serve a
// request are unmapped before new memory is mapped for it, so that pictures
// of mixed sizes never hold more than the largest one needs. Small blocks
// use the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Returns at least `bytes` bytes (contents unspecified); raises
// std::bad_alloc when the memory cannot be had.
void* AllocatePixelMemory(size_t bytes);
// Frees a block from AllocatePixelMemory with the same size.
void FreePixelMemory(void* block, size_t bytes) noexcept;
// How many freed blocks are kept (2 by default, 1 to 64): a caller that
// makes several pictures at a time keeps two for each. Fewer than before
// unmaps the surplus.
void SetKeptPixelBlocks(size_t count) noexcept;
size_t KeptPixelBlocks() noexcept;

// Keeps `count` freed blocks for the length of a scope and then the number
// kept before, so that a caller never leaves its own figure to the next.
class TKeptPixelBlocks {
 public:
  explicit TKeptPixelBlocks(size_t count) noexcept : previous_(KeptPixelBlocks()) { SetKeptPixelBlocks(count); }
  ~TKeptPixelBlocks() { SetKeptPixelBlocks(previous_); }
  TKeptPixelBlocks(const TKeptPixelBlocks&) = delete;
  TKeptPixelBlocks& operator=(const TKeptPixelBlocks&) = delete;

 private:
  size_t previous_;
};
// Unmaps the kept blocks (they are otherwise kept until the process ends).
void ReleaseCachedPixelMemory() noexcept;
// Bytes currently kept for reuse.
size_t CachedPixelMemory() noexcept;

// A block from AllocatePixelMemory that frees itself.
struct TPixelBlockFree {
  size_t Bytes = 0;
  void operator()(uint8_t* block) const noexcept { FreePixelMemory(block, Bytes); }
};
using TPixelBlock = std::unique_ptr<uint8_t, TPixelBlockFree>;
inline TPixelBlock AllocatePixelBlock(size_t bytes) {
  return TPixelBlock(static_cast<uint8_t*>(AllocatePixelMemory(bytes)), TPixelBlockFree{bytes});
}

template <class T>
struct TPixelAllocator {
  using value_type = T;
  TPixelAllocator() noexcept = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
  // Growing without a value leaves the new elements uninitialised, for
  // callers that write every byte next (resize(n, 0) and assign still fill).
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const TPixelAllocator<U>&) const noexcept {
    return true;
  }
};

// A byte vector whose storage comes from AllocatePixelMemory.
using TPixelBytes = std::vector<uint8_t, TPixelAllocator<uint8_t>>;
