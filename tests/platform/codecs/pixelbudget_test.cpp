#include "platform/codecs/pixelbudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pixelbudget_test {

namespace {

TEST(PixelBudget, EdgesOfTheBudget) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t width, height, budget;
    bool within;
  };
  const Case cases[] = {
      {16384, 16384, kMaxImagePixels, true},   // exactly the budget
      {16384, 16385, kMaxImagePixels, false},  // one row more
      {16385, 16384, kMaxImagePixels, false},  // one column more
      {kMaxImagePixels, 1, kMaxImagePixels, true},
      {1, kMaxImagePixels + 1, kMaxImagePixels, false},
      {0, kMax, kMaxImagePixels, true},  // empty
      {kMax, 0, kMaxImagePixels, true},
      {-1, 1, kMaxImagePixels, false},
      {1, -1, kMaxImagePixels, false},
      {int64_t{1} << 31, int64_t{1} << 31, kMaxImagePixels, false},  // the product is no int32
      {kMax, kMax, kMax, false},                                     // nor an int64
      {6, 7, 42, true},
      {6, 7, 41, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithinPixelBudget(c.width, c.height, c.budget), c.within)
        << c.width << " x " << c.height << " / " << c.budget;
  static_assert(WithinPixelBudget(16384, 16384) && !WithinPixelBudget(16384, 16385));
}

}  // namespace

}  // namespace pixelbudget_test
