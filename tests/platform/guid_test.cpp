#include "platform/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace guid_test {

TEST(Guid, TextFormAndVersionBits) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string g = CreateGuidString();
    ASSERT_EQ(g.size(), 38u) << g;
    EXPECT_EQ(g.front(), '{');
    EXPECT_EQ(g.back(), '}');
    for (size_t k = 1; k < 37; ++k) {
      if (k == 9 || k == 14 || k == 19 || k == 24)
        EXPECT_EQ(g[k], '-') << g;
      else
        EXPECT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'A' && g[k] <= 'F')) << g;
    }
    EXPECT_EQ(g[15], '4') << g;
    EXPECT_NE(std::string("89AB").find(g[20]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  TGUID fixed;
  fixed.D1 = 0x0123ABCD;
  fixed.D2 = 0x4567;
  fixed.D3 = 0x89EF;
  for (int i = 0; i < 8; ++i) fixed.D4[i] = static_cast<uint8_t>(0x10 * i + i);
  EXPECT_EQ(GUIDToString(fixed), "{0123ABCD-4567-89EF-0011-223344556677}");
}

}  // namespace guid_test
