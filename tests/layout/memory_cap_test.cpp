// The memory cap the limit tests run under: it holds while it lives and
// lifts when it ends.
#include "tests/support/memory_cap.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace memory_cap_test {

namespace {

TEST(MemoryCap, RefusesGrowthBeyondTheHeadroomUntilItEnds) {
  if (test_support::kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve shadow memory; no cap there";
  constexpr uint64_t kHeadroom = uint64_t{64} << 20;
  const size_t tooMuch = static_cast<size_t>(4 * kHeadroom);
  {
    test_support::ScopedMemoryCap cap(kHeadroom);
    ASSERT_TRUE(cap.Active());
    EXPECT_THROW(std::make_unique<char[]>(tooMuch), std::bad_alloc);
    EXPECT_NO_THROW(std::make_unique<char[]>(1 << 20));
  }
  // Lifted again: the same block can be had (reserved, never touched).
  std::unique_ptr<char[]> block;
  EXPECT_NO_THROW(block.reset(new char[tooMuch]));
}

}  // namespace

}  // namespace memory_cap_test
