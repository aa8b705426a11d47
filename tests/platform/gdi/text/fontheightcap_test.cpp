// The cap on font heights worked out from stored heights and zooms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gdi/text/fontengine.h"

namespace fontheightcap_test {

namespace {

TEST(FontHeightCap, HeldToWhatTheEnginesDraw) {
  struct Case {
    long double height;
    int32_t expected;
  };
  const long double inf = std::numeric_limits<long double>::infinity();
  const Case cases[] = {
      {-13.9L, -13},  // cut toward zero, sign kept
      {13.9L, 13},
      {0, 0},
      {-kMaxFontEm, -kMaxFontEm},
      {-1e12L, -kMaxFontEm},  // a stored height times a zoom far past 32 bits
      {1e12L, kMaxFontEm + kMaxFontEm / 4},
      {-inf, -kMaxFontEm},
      {inf, kMaxFontEm + kMaxFontEm / 4},
      {std::nanl(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.height));
    EXPECT_EQ(CapFontHeight(c.height), c.expected);
  }
}

}  // namespace

}  // namespace fontheightcap_test
