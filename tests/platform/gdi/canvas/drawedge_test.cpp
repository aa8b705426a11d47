#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/canvas/drawedge.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace drawedge_test {

namespace {
// The 6 x 6 picture as letters: S shadow, H highlight, D dark shadow,
// L light, F button face, . untouched (fuchsia).
std::string Letters(const TBitmap& b) {
  std::string out;
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor c = b.GetPixelColor(x, y);
      out += c == GetSysColor(16) ? 'S' : c == GetSysColor(20) ? 'H' : c == GetSysColor(21) ? 'D'
             : c == GetSysColor(22) ? 'L' : c == GetSysColor(15) ? 'F' : c == clFuchsia ? '.' : '?';
    }
    out += '\n';
  }
  return out;
}

TEST(DrawEdge, SunkenAndRaisedRingsOnSixBySix) {
  struct TCase {
    uint32_t Edge, Flags;
    const char* Expected;
  };
  const TCase cases[] = {
      {EDGE_SUNKEN, BF_RECT, "SSSSSH\nSDDDLH\nSD..LH\nSD..LH\nSLLLLH\nHHHHHH\n"},
      {EDGE_RAISED, BF_RECT, "LLLLLD\nLHHHSD\nLH..SD\nLH..SD\nLSSSSD\nDDDDDD\n"},
      {EDGE_SUNKEN, BF_RECT | BF_MIDDLE, "SSSSSH\nSDDDLH\nSDFFLH\nSDFFLH\nSLLLLH\nHHHHHH\n"},
      {EDGE_SUNKEN, BF_TOP | BF_LEFT, "SSSSS.\nSDDDD.\nSD....\nSD....\nSD....\n......\n"},
  };
  for (const TCase& c : cases) {
    auto b = WhiteBitmap(6, 6);
    b->Canvas().Brush.Color = clFuchsia;
    b->Canvas().FillRect(Rect(0, 0, 6, 6));
    TRect r = Rect(0, 0, 6, 6);
    ASSERT_TRUE(DrawEdge(b->Canvas().Handle(), &r, c.Edge, c.Flags));
    EXPECT_EQ(Letters(*b), c.Expected) << c.Edge << " " << c.Flags;
    EXPECT_EQ(r.Left, 0);  // unchanged without BF_ADJUST
  }
  auto b = WhiteBitmap(6, 6);
  TRect r = Rect(0, 0, 6, 6);
  ASSERT_TRUE(DrawEdge(b->Canvas().Handle(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Bottom, 4);
  EXPECT_FALSE(DrawEdge(0, &r, EDGE_RAISED, BF_RECT));
  EXPECT_FALSE(DrawEdge(b->Canvas().Handle(), nullptr, EDGE_RAISED, BF_RECT));
}
}  // namespace

}  // namespace drawedge_test
