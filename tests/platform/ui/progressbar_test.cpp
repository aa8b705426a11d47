// The progress bar: its range rules, stepping and how much of the track
// it fills.
#include "platform/ui/progressbar.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/testing/session.h"
#include "tests/platform/ui/ui_test_support.h"

namespace progressbar_test {

namespace {

TEST(ProgressBar, RangeAndPositionStayConsistent) {
  TProgressBar bar;
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetMax(50);
  EXPECT_EQ(bar.Position(), 50);
  bar.SetMin(80);  // above Max: Max follows
  EXPECT_EQ(bar.Max(), 80);
  EXPECT_EQ(bar.Position(), 80);
  bar.SetMax(10);  // below Min: Min follows
  EXPECT_EQ(bar.Min(), 10);
  EXPECT_EQ(bar.Position(), 10);
  bar.SetRange(INT_MIN, INT_MAX);
  bar.SetPosition(INT_MAX - 1);
  bar.StepBy(INT_MAX);  // no overflow: kept at Max
  EXPECT_EQ(bar.Position(), INT_MAX);
}

TEST(ProgressBar, StepItStartsOverPastMax) {
  TProgressBar bar;
  bar.SetRange(0, 100);
  bar.Step = 30;
  std::vector<int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    bar.StepIt();
    seen.push_back(bar.Position());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{30, 60, 90, 20, 50}));
  bar.Step = -70;
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 80);
}

TEST(ProgressBar, FillsItsTrackInProportion) {
  Session session;
  TForm& form = session.hostForm(200, 50);
  TProgressBar bar;
  bar.SetParent(&form);
  bar.SetBounds(0, 0, 102, 12);
  bar.Smooth = true;
  bar.SetPosition(50);
  session.pump();
  EXPECT_EQ(bar.FilledLength(), 50);
  const TBitmap& s = bar.Surface();
  EXPECT_EQ(SurfacePixel(s, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(SurfacePixel(s, 101, 11), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(s, 50, 5), ColorToRGB(clHighlight));
  EXPECT_EQ(SurfacePixel(s, 51, 5), ColorToRGB(clBtnFace));
  // In blocks: 6 pixels (two thirds of the 10-pixel track), 2 apart.
  bar.Smooth = false;
  bar.Invalidate();
  session.pump();
  EXPECT_EQ(SurfacePixel(s, 6, 5), ColorToRGB(clHighlight));
  EXPECT_EQ(SurfacePixel(s, 7, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(SurfacePixel(s, 9, 5), ColorToRGB(clHighlight));
}

}  // namespace

}  // namespace progressbar_test
