// What reaches the window: the background only where the picture does not
// hide it, the copy limited to the area being painted, the three copy paths
// giving the same surface, the video left where it renders and placed where
// the current layer is drawn, and the steps after the picture (version
// text, interaction hint).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/view/text/imtextbox.h"
#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_window_test {

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kMarker = 0x00123456;

TEST(ViewPaintWindow, BackgroundOnlyWhereThePictureLetsItThrough) {
  TPaintBench b;
  int backgrounds = 0;
  b.view->OnDrawBackground = [&](TObject*, TCanvas&, const TRect&, bool& handled) {
    ++backgrounds;
    handled = true;
  };
  b.Show(20, 20, 20, 20, kRed);
  EXPECT_EQ(backgrounds, 0);  // an opaque picture covers the whole client
  TIMBitmap* alpha = b.view->IMBitmap->GetAlphaBitmap();
  alpha->SetPixel8(3, 3, 0);
  alpha->AllSet = false;
  b.Repaint();
  EXPECT_EQ(backgrounds, 1);
  b.view->SetEnableAlphaChannel(false);
  b.Repaint();
  EXPECT_EQ(backgrounds, 1);
  b.view->SetEnableAlphaChannel(true);
  b.view->Layers[0]->Opacity = 200;
  b.Repaint();
  EXPECT_EQ(backgrounds, 2);
  // A smaller picture leaves a margin to paint.
  b.view->Layers[0]->Opacity = 255;
  b.view->IMBitmap->AllocateImage(10, 10, im24RGB);
  b.Repaint();
  EXPECT_EQ(backgrounds, 3);
}

TEST(ViewPaintWindow, PaintingAnAreaCopiesOnlyThatArea) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(30, 20, 30, 20, kRed);
  TCanvas& window = b.view->Canvas();
  window.Brush.Color = kMarker;
  window.FillRect(TRect{0, 0, 30, 20});
  b.view->IMBitmap->FillWithValue(kGreen);
  b.view->InvalidateArea(TRect{5, 4, 12, 9});
  b.session.pump();
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      const bool inside = x >= 5 && x < 12 && y >= 4 && y < 9;
      ASSERT_EQ(b.At(x, y), inside ? kGreen : kMarker) << x << "," << y;
    }
}

TEST(ViewPaintWindow, TheThreeCopyPathsGiveTheSameSurface) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(37, 23, 17, 11, kRed);
  for (int32_t x = 0; x < 17; ++x) TPaintBench::Put(*b.view->IMBitmap, x, x % 11, 0x00FF8040 + x);
  TIMViewUnitState& unit = ViewUnit();
  const int32_t bits = unit.ScreenBitsPerPixel;
  const bool remote = unit.RemoteSession;
  struct Case {
    int32_t bits;
    bool remote, drawDib;
    int32_t path;
  };
  const Case cases[] = {{32, false, false, 1}, {8, false, false, 0}, {16, false, false, 2},
                        {16, true, false, 1},  {24, false, true, 0}, {8, true, true, 1}};
  std::vector<uint8_t> first;
  for (const Case& c : cases) {
    unit.ScreenBitsPerPixel = c.bits;
    unit.RemoteSession = c.remote;
    b.view->UseDrawDib = c.drawDib;
    b.view->Canvas().Brush.Color = kMarker;
    b.view->Canvas().FillRect(TRect{0, 0, 37, 23});
    b.Repaint();
    EXPECT_EQ(b.view->LastCopyPath, c.path) << c.bits;
    if (first.empty()) first = RowBytes(surface(*b.view));
    EXPECT_EQ(RowBytes(surface(*b.view)), first) << c.bits << " " << c.remote << " " << c.drawDib;
  }
  unit.ScreenBitsPerPixel = bits;
  unit.RemoteSession = remote;
}

TEST(ViewPaintWindow, VersionTextEndsInTheBottomRightCorner) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.view->SetDrawVersion(true);
  b.Show(300, 40, 4, 4, kRed);
  const std::string text = "Imaging Version 3.0.0 - 23/2/2008";
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas().Font.Name = "Arial";
  probe.Canvas().Font.SetHeight(13);
  const int32_t w = probe.Canvas().TextWidth(text), h = probe.Canvas().TextHeight(text);
  ASSERT_GT(w, 0);
  ASSERT_LT(w, 300);
  // The text cell is opaque white (with black glyphs): no background inside
  // it, background right next to it.
  for (int32_t y = 40 - h; y < 40; ++y)
    for (int32_t x = 300 - w; x < 300; ++x) ASSERT_NE(b.At(x, y), kGreen) << x << "," << y;
  EXPECT_EQ(b.At(300 - w - 1, 39), kGreen);
  EXPECT_EQ(b.At(299, 40 - h - 1), kGreen);
  int white = 0, black = 0;
  for (int32_t x = 300 - w; x < 300; ++x) {
    white += b.At(x, 40 - h) == 0xFFFFFF;
    black += b.At(x, 40 - h / 2) == 0;
  }
  EXPECT_GT(white, w / 2);
  EXPECT_GT(black, 0);
}

TEST(ViewPaintWindow, InteractionHintOverThePicture) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(120, 60, 50, 30, kRed);
  const std::vector<uint8_t> plain = RowBytes(surface(*b.view));
  b.view->InteractionHint = TIMInteractionHint{"12 x 34", 7, 9, "0000 x 0000"};
  b.Repaint();
  // The same box drawn by hand over the plain picture.
  TBitmap expected;
  expected.Assign(surface(*b.view));
  for (int32_t y = 0; y < 60; ++y) std::memcpy(expected.ScanLine(y), plain.data() + size_t(y) * 360, 360);
  int32_t x = 7, y = 9;
  DrawHintBox(expected.Canvas(), x, y, "12 x 34", "0000 x 0000");
  EXPECT_EQ(RowBytes(surface(*b.view)), RowBytes(expected));
  EXPECT_NE(RowBytes(surface(*b.view)), plain);
  b.view->EnableInteractionHints = false;
  b.Repaint();
  EXPECT_EQ(RowBytes(surface(*b.view)), plain);
}

TEST(ViewPaintWindow, ANewWindowTakesTheVideoNotices) {
  TPaintBench b;
  b.Show(40, 30, 10, 10, kRed);
  TIMDirectShow* video = b.view->GetIOComponent().GetDShow();
  const HWND first = b.view->WindowHandle();
  ASSERT_EQ(video->NotifyWindow, first);
  b.view->SetBorderStyle(bsSingle);  // the window is made again
  b.session.pump();
  const HWND second = b.view->WindowHandle();
  ASSERT_NE(second, first);
  b.Repaint();
  EXPECT_EQ(video->NotifyWindow, second);
  EXPECT_EQ(b.view->LastPaintWindow, second);
}

// Bounded waits for the reading thread, far longer than it needs.
constexpr uint32_t kPatienceMs = 20000;

TEST(ViewPaintWindow, VideoGoesWhereTheCurrentLayerIsDrawn) {
  TPaintBench b;
  b.view->SetBackground(kGreen);
  b.Show(120, 100, 32, 24, kRed);
  b.view->SetZoom(200);  // 64 x 48 at (28, 26)
  b.session.pump();
  TIMDirectShow* video = b.view->GetIOComponent().GetDShow();
  ASSERT_TRUE(video->OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(video->SetVideoRendering(true));
  ASSERT_TRUE(video->Run());
  ASSERT_TRUE(video->WaitForFrames(1, kPatienceMs));
  ASSERT_TRUE(video->Pause());
  TIMBitmap grabbed;
  ASSERT_TRUE(video->GrabFrame(grabbed));
  // The first paint places the video, the second shows it there.
  b.view->Invalidate();
  b.session.pump();
  b.view->Invalidate();
  b.session.pump();
  // Destination: the layer's last destination (28, 26, 64 x 48); source:
  // its source (0, 0, 32 x 24) divided by 32 / 64 and 24 / 48, the whole
  // video, so the video lies there 1:1.
  int differing = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const TIMRGB p = grabbed.GetPixel24(x, y);
      differing += b.At(28 + x, 26 + y) != static_cast<TColor>(p.Red | (p.Green << 8) | (p.Blue << 16));
    }
  EXPECT_EQ(differing, 0);
  // Around it the copy of the back buffer.
  EXPECT_EQ(b.At(27, 40), kGreen);
  EXPECT_EQ(b.At(92, 40), kGreen);
  EXPECT_EQ(b.At(50, 25), kGreen);
  video->Stop();
}

}  // namespace

}  // namespace viewpaint_window_test
