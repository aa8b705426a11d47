// The plain painting path: the picture composed through the zoom tables
// over the solid background into the back buffer, and the buffer copied to
// the window.
#include <gtest/gtest.h>

#include <array>

#include "tests/imaging/view/viewpaint_fixture.h"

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
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 5; x < 10; ++x) TPaintBench::Put(*b.view->IMBitmap, x, y, kBlue);
  b.view->SetZoom(300);
  b.session.pump();
  // 30 x 30 centred at 5: every image column three screen columns wide.
  for (int32_t x = 0; x < 40; ++x) {
    const TColor want = x < 5 || x >= 35 ? kGreen : x < 20 ? kRed : kBlue;
    EXPECT_EQ(b.At(x, 20), want) << x;
    EXPECT_EQ(b.view->ScreenToImageX(x) < 5, x < 20) << x;  // what the mouse sees is what is shown
  }
}

}  // namespace
