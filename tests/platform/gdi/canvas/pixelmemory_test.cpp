#include "platform/gdi/canvas/pixelmemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace pixelmemory_test {

namespace {

constexpr size_t kLarge = size_t{24} << 20;

// A freed large block is handed out again for a request of about its size,
// not for a much smaller one, and its memory stays usable throughout.
TEST(PixelMemory, FreedLargeBlocksAreReused) {
  ReleaseCachedPixelMemory();
  void* a = AllocatePixelMemory(kLarge);
  std::memset(a, 0x5A, kLarge);
  FreePixelMemory(a, kLarge);
  EXPECT_GE(CachedPixelMemory(), kLarge);

  void* b = AllocatePixelMemory(kLarge - 1000);
  EXPECT_EQ(b, a);
  void* small = AllocatePixelMemory(kLarge / 4);  // far smaller: a block of its own
  EXPECT_NE(small, a);
  std::memset(b, 0, kLarge - 1000);
  FreePixelMemory(b, kLarge - 1000);
  FreePixelMemory(small, kLarge / 4);

  ReleaseCachedPixelMemory();
  EXPECT_EQ(CachedPixelMemory(), 0u);
}

// Small blocks come from the heap and are never kept.
TEST(PixelMemory, SmallBlocksAreNotKept) {
  ReleaseCachedPixelMemory();
  void* p = AllocatePixelMemory(1000);
  std::memset(p, 1, 1000);
  FreePixelMemory(p, 1000);
  EXPECT_EQ(CachedPixelMemory(), 0u);
}

// At most two blocks are kept; the larger ones win.
TEST(PixelMemory, KeepsTheLargestFreedBlocks) {
  ReleaseCachedPixelMemory();
  void* a = AllocatePixelMemory(kLarge);
  void* b = AllocatePixelMemory(2 * kLarge);
  void* c = AllocatePixelMemory(kLarge / 2);
  FreePixelMemory(a, kLarge);
  FreePixelMemory(b, 2 * kLarge);
  FreePixelMemory(c, kLarge / 2);
  EXPECT_GE(CachedPixelMemory(), 3 * kLarge);
  EXPECT_LT(CachedPixelMemory(), 3 * kLarge + kLarge / 2);
  ReleaseCachedPixelMemory();
}

// Bytes of address space the process has mapped.
size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * 4096;
}

// A block kept after a large picture and reused for a smaller one is unmapped
// whole when it is let go: what the process mapped comes back, not just the
// size of the smaller request.
TEST(PixelMemory, ReusedBlockIsUnmappedWhole) {
  ReleaseCachedPixelMemory();
  const size_t before = MappedBytes();
  void* big = AllocatePixelMemory(36 * (size_t{1} << 20));
  FreePixelMemory(big, 36 * (size_t{1} << 20));
  void* smaller = AllocatePixelMemory(20 * (size_t{1} << 20));
  ASSERT_EQ(smaller, big);
  std::memset(smaller, 1, 20 * (size_t{1} << 20));
  FreePixelMemory(smaller, 20 * (size_t{1} << 20));
  EXPECT_GE(CachedPixelMemory(), 36 * (size_t{1} << 20));
  ReleaseCachedPixelMemory();
  EXPECT_EQ(CachedPixelMemory(), 0u);
  EXPECT_LT(MappedBytes(), before + (size_t{4} << 20));
}

// Kept blocks that cannot serve a request are let go before new memory is
// mapped for it: a gallery of mixed sizes holds no more than its largest
// picture needs, instead of the large blocks of earlier pictures as well.
TEST(PixelMemory, UnfittingKeptBlocksAreLetGoBeforeMapping) {
  ReleaseCachedPixelMemory();
  const size_t before = MappedBytes();
  void* big = AllocatePixelMemory(2 * kLarge);
  void* other = AllocatePixelMemory(2 * kLarge);
  FreePixelMemory(big, 2 * kLarge);
  FreePixelMemory(other, 2 * kLarge);
  ASSERT_GE(CachedPixelMemory(), 4 * kLarge);
  void* small = AllocatePixelMemory(kLarge / 2);
  EXPECT_EQ(CachedPixelMemory(), 0u);
  EXPECT_LT(MappedBytes(), before + kLarge);
  FreePixelMemory(small, kLarge / 2);
  ReleaseCachedPixelMemory();
}

// A vector on the allocator behaves as any byte vector.
TEST(PixelMemory, PixelBytesVector) {
  TPixelBytes v(kLarge, 7);
  EXPECT_EQ(v[kLarge - 1], 7);
  TPixelBytes w;
  w.swap(v);
  EXPECT_EQ(w.size(), kLarge);
  EXPECT_TRUE(v.empty());
}

// The kept-block count a scope sets is the one before it again when the
// scope ends, nested or not, and the surplus blocks are let go then.
TEST(PixelMemory, KeptBlockScopeRestoresThePreviousCount) {
  ReleaseCachedPixelMemory();
  const size_t before = KeptPixelBlocks();
  {
    TKeptPixelBlocks outer(5);
    EXPECT_EQ(KeptPixelBlocks(), 5u);
    {
      TKeptPixelBlocks inner(10);
      EXPECT_EQ(KeptPixelBlocks(), 10u);
      std::vector<void*> blocks;
      for (int i = 0; i < 8; ++i) blocks.push_back(AllocatePixelMemory(kLarge / 4));
      for (void* b : blocks) FreePixelMemory(b, kLarge / 4);
      EXPECT_GE(CachedPixelMemory(), 8 * (kLarge / 4));
    }
    EXPECT_EQ(KeptPixelBlocks(), 5u);
    EXPECT_LE(CachedPixelMemory(), 5 * (kLarge / 4 + (size_t{2} << 20)));
  }
  EXPECT_EQ(KeptPixelBlocks(), before);
  ReleaseCachedPixelMemory();
}

}  // namespace

}  // namespace pixelmemory_test
