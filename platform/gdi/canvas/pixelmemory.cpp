#include "platform/gdi/canvas/pixelmemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Blocks from this size on are mapped; below it the heap serves them.
constexpr size_t kMappedFrom = size_t{4} << 20;
// Huge-page size and alignment.
constexpr size_t kHugePage = size_t{2} << 20;
// Freed blocks kept for reuse: by default the decoded picture and one
// working copy; more while several pictures are made at a time.
constexpr size_t kDefaultKeptBlocks = 2;
constexpr size_t kKeptBlocks = 64;
size_t keptLimit = kDefaultKeptBlocks;  // slots in use (guarded by keptMutex)

struct TKeptBlock {
  void* Address = nullptr;
  size_t Mapped = 0;
};

std::mutex keptMutex;
TKeptBlock kept[kKeptBlocks];
// The mapped size of every block handed out. A kept block may serve a
// smaller request than the one it was mapped for, so the size a caller frees
// with does not tell how much to unmap or keep (guarded by keptMutex).
std::unordered_map<void*, size_t> liveBlocks;

void* HandOut(void* block, size_t mapped) {
  try {
    liveBlocks.emplace(block, mapped);
  } catch (...) {
    munmap(block, mapped);
    throw std::bad_alloc();
  }
  return block;
}

size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

void* MapBlock(size_t mapped) {
  // Over-map by one huge page and cut the ends, so that the block starts on a
  // huge-page boundary and the kernel can back all of it with huge pages.
  const size_t span = mapped + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, mapped, MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace

void* AllocatePixelMemory(size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes == 0 ? 1 : bytes);
  const size_t mapped = MappedSize(bytes);
  {
    // The smallest kept block that fits and is not more than twice as large
    // (a far larger block would hold memory a later request needs).
    std::lock_guard<std::mutex> lock(keptMutex);
    TKeptBlock* best = nullptr;
    for (TKeptBlock& k : kept) {
      if (k.Address != nullptr && k.Mapped >= mapped && k.Mapped / 2 <= mapped && (!best || k.Mapped < best->Mapped))
        best = &k;
    }
    if (best) {
      const TKeptBlock block = *best;
      *best = TKeptBlock{};
      return HandOut(block.Address, block.Mapped);
    }
    // None fits: the kept blocks are of another picture's size. They are let
    // go before new memory is mapped, so that a gallery of mixed sizes never
    // holds more than its largest picture needs. While several pictures are
    // made at a time, the larger blocks are another picture's next decoded
    // image or working copy and stay; their number is bounded by the limit.
    const bool severalPictures = keptLimit > kDefaultKeptBlocks;
    for (TKeptBlock& k : kept) {
      if (!k.Address || (severalPictures && k.Mapped > mapped)) continue;
      munmap(k.Address, k.Mapped);
      k = TKeptBlock{};
    }
  }
  void* block = MapBlock(mapped);
  std::lock_guard<std::mutex> lock(keptMutex);
  return HandOut(block, mapped);
}

void FreePixelMemory(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kMappedFrom) {
    ::operator delete(block);
    return;
  }
  TKeptBlock evicted{block, MappedSize(bytes)};
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    if (auto live = liveBlocks.find(block); live != liveBlocks.end()) {
      evicted.Mapped = live->second;
      liveBlocks.erase(live);
    }
    const size_t mapped = evicted.Mapped;
    TKeptBlock* slot = nullptr;
    for (size_t i = 0; i < keptLimit; ++i) {
      if (kept[i].Address == nullptr) {
        slot = &kept[i];
        break;
      }
    }
    if (!slot) {
      // Keep the larger blocks: they are the ones a picture needs again.
      slot = &kept[0];
      for (size_t i = 0; i < keptLimit; ++i) {
        if (kept[i].Mapped < slot->Mapped) slot = &kept[i];
      }
      if (slot->Mapped <= mapped) std::swap(*slot, evicted);
    } else {
      *slot = evicted;
      evicted = TKeptBlock{};
    }
  }
  if (evicted.Address) munmap(evicted.Address, evicted.Mapped);
}

void SetKeptPixelBlocks(size_t count) noexcept {
  count = std::clamp<size_t>(count, 1, kKeptBlocks);
  std::vector<TKeptBlock> released;
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    for (size_t i = count; i < kKeptBlocks; ++i) {
      if (kept[i].Address) {
        try {
          released.push_back(kept[i]);
        } catch (...) {
          munmap(kept[i].Address, kept[i].Mapped);
        }
      }
      kept[i] = TKeptBlock{};
    }
    keptLimit = count;
  }
  for (const TKeptBlock& k : released) munmap(k.Address, k.Mapped);
}

size_t KeptPixelBlocks() noexcept {
  std::lock_guard<std::mutex> lock(keptMutex);
  return keptLimit;
}

void ReleaseCachedPixelMemory() noexcept {
  TKeptBlock released[kKeptBlocks];
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    for (size_t i = 0; i < kKeptBlocks; ++i) {
      released[i] = kept[i];
      kept[i] = TKeptBlock{};
    }
  }
  for (const TKeptBlock& k : released) {
    if (k.Address) munmap(k.Address, k.Mapped);
  }
}

size_t CachedPixelMemory() noexcept {
  std::lock_guard<std::mutex> lock(keptMutex);
  size_t total = 0;
  for (const TKeptBlock& k : kept) total += k.Address ? k.Mapped : 0;
  return total;
}
