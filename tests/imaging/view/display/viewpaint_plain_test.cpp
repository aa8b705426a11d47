// The plain painting path: the picture composed through the zoom tables
// over the solid background into the back buffer, and the buffer copied to
// the window.
#include <gtest/gtest.h>

#include <array>

#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_plain_test {

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

TEST(ViewPaintPlain, CentredPictureOverTheSolidBackground) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(40, 30, 10, 10, kRed);
  // Centred: (40 - 10) / 2 = 15 across, (30 - 10) / 2 = 10 down.
  EXPECT_EQ(b.At(0, 0), kGreen);
  EXPECT_EQ(b.At(14, 10), kGreen);
  EXPECT_EQ(b.At(15, 10), kRed);
  EXPECT_EQ(b.At(24, 19), kRed);
  EXPECT_EQ(b.At(25, 19), kGreen);
  EXPECT_EQ(b.At(24, 20), kGreen);
  EXPECT_EQ(b.At(39, 29), kGreen);
  const auto& r = b.view->Layers[0]->DrawnRect;
  EXPECT_EQ((std::array<int32_t, 8>{15, 10, 10, 10, 0, 0, 10, 10}), r);
  const TRect c = b.view->Layers[0]->ClientRect;
  EXPECT_EQ((std::array<int32_t, 4>{c.Left, c.Top, c.Right, c.Bottom}), (std::array<int32_t, 4>{15, 10, 25, 20}));
}

TEST(ViewPaintPlain, ZoomedColumnsFollowTheZoomTables) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(40, 40, 10, 10, kRed);
  b.Columns(5, 10, kBlue);
  b.view->SetZoom(300);
  b.session.pump();
  // 30 x 30 centred at 5: every image column three screen columns wide.
  for (int32_t x = 0; x < 40; ++x) {
    const TColor want = x < 5 || x >= 35 ? kGreen : x < 20 ? kRed : kBlue;
    EXPECT_EQ(b.At(x, 20), want) << x;
    EXPECT_EQ(b.view->ScreenToImageX(x) < 5, x < 20) << x;  // what the mouse sees is what is shown
  }
}

// While the delayed-filter countdown runs, and at 100 % without a size
// override, the zoom filter is not used: the columns come straight from the
// zoom tables.
TEST(ViewPaintPlain, ZoomFilterWaitsForTheDelayedFilterCountdown) {
  TPaintBench b;
  b.view->SetCenter(false);
  b.Show(40, 10, 8, 2, kRed);
  b.Columns(4, 8, kBlue);
  b.view->SetZoomFilter(rfTriangle);
  b.view->SetZoom(400);
  auto mixed = [&](int32_t width = 32) {
    int n = 0;
    for (int32_t x = 0; x < width; ++x) n += b.At(x, 1) != kRed && b.At(x, 1) != kBlue;
    return n;
  };
  b.view->DelayZoomCountdown = 1;
  b.Repaint();
  EXPECT_EQ(mixed(), 0);
  for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(b.At(x, 2), x < 16 ? kRed : kBlue) << x;
  b.view->DelayZoomCountdown = 0;
  b.Repaint();
  EXPECT_GT(mixed(), 0);  // the filter blends across the edge
  b.view->SetZoom(100);
  b.Repaint();
  EXPECT_EQ(mixed(8), 0);
}

}  // namespace

}  // namespace viewpaint_plain_test
