// The layer compositor: placed layers with opacity, the smallest layer
// drawn, mask layers, clipping to the picture, turned layers and their
// frame, magnifiers from both sources, the marking outside the base layer,
// and the flattening of all layers into one bitmap.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_layers_test {

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kYellow = 0x00FFFF;

std::array<int32_t, 4> Box(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// What the model's renderer makes of `top` with alpha `alpha` and opacity
// `opacity` over `under` (the compositor must give the same).
TColor Over(TColor top, int32_t alpha, int32_t opacity, TColor under) {
  TIMBitmap src, dst;
  src.AllocateImage(1, 1, im24RGB);
  src.FillWithValue(top);
  if (alpha >= 0) {
    src.GetAlphaBitmap()->FillWithValue(alpha);
    src.GetAlphaBitmap()->AllSet = false;
  }
  dst.AllocateImage(1, 1, im24RGB);
  dst.FillWithValue(under);
  src.DrawScaledTo(dst, 0, 0, 1, 1, 0, 0, 1, 1, opacity, rfNone, 0);
  return TPaintBench::ColorOf(dst, 0, 0);
}

// A 40 x 40 client showing a 20 x 20 red picture at (10, 10), on green.
struct Stack : TPaintBench {
  Stack() {
    view->SetBackground(kGreen);
    Show(40, 40, 20, 20, kRed);
  }
};

TEST(ViewPaintLayers, OpacityFollowsTheModelsBlend) {
  Stack s;
  TIMLayer& top = s.AddLayer(4, 4, kBlue, 2, 3);
  top.Opacity = 128;
  s.Repaint();
  const TColor want = Over(kBlue, -1, 128, kRed);
  EXPECT_NE(want, kRed);
  EXPECT_NE(want, kBlue);
  EXPECT_EQ(s.At(12, 13), want);
  EXPECT_EQ(s.At(15, 16), want);
  EXPECT_EQ(s.At(16, 16), kRed);
  EXPECT_EQ(Box(top.ClientRect), (std::array<int32_t, 4>{12, 13, 16, 17}));
}

TEST(ViewPaintLayers, ALayerBelowTheMinimumSizeIsNotDrawn) {
  Stack s;
  TIMLayer& dot = s.AddLayer(1, 1, kWhite, 5, 5);
  TIMLayer& line = s.AddLayer(2, 1, kWhite, 8, 8);
  s.Repaint();
  EXPECT_EQ(s.At(15, 15), kRed);
  EXPECT_EQ(s.At(18, 18), kWhite);  // 2 wide reaches the minimum on one side
  EXPECT_EQ(s.At(19, 18), kWhite);
  (void)dot;
  (void)line;
}

TEST(ViewPaintLayers, MaskLayerCutsTheLayerBelow) {
  Stack s;
  s.AddLayer(10, 10, kBlue, 0, 0);
  TIMLayer& mask = s.AddLayer(10, 10, 0, 0, 0);
  mask.Bitmap->AllocateImage(10, 10, im8g);
  mask.Bitmap->FillWithValue(0);
  mask.Bitmap->FillRectangle(0, 0, 4, 9,
                             255);  // the left half lets the layer through
  mask.MaskLayer = 1;
  mask.Visible = 0;
  s.Repaint();
  // Mixed through the combined alpha: 255 on the left, 0 on the right.
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(s.At(10 + x, 12), x < 5 ? Over(kBlue, 255, 255, kRed) : kRed) << x;
  // The combined alpha is kept for the next paint; the layer keeps its own.
  TIMLayer& layer = *s.view->Layers[1];
  EXPECT_NE(layer.MaskAlpha, nullptr);
  EXPECT_FALSE(layer.Bitmap->HasAlphaBitmap());
}

TEST(ViewPaintLayers, ClipToImageCutsTheLayerAndItsSource) {
  Stack s;
  TIMLayer& l = s.AddLayer(10, 10, kBlue, -4, 16);
  l.ClipToImage = 1;
  s.Repaint();
  // Image columns -4 .. 5 and rows 16 .. 25: only columns 0 .. 5 and rows
  // 16 .. 19 lie on the picture.
  EXPECT_EQ(s.At(9, 26), kGreen);
  EXPECT_EQ(s.At(10, 26), kBlue);
  EXPECT_EQ(s.At(15, 29), kBlue);
  EXPECT_EQ(s.At(16, 26), kRed);
  EXPECT_EQ(s.At(12, 30), kGreen);
  EXPECT_EQ(l.DrawnRect, (std::array<int32_t, 8>{10, 26, 6, 4, 4, 0, 6, 4}));
}

TEST(ViewPaintLayers, TurnedLayerFrameAndPlace) {
  Stack s;
  // 8 x 4, pivot at the top-left corner, turned by 90 degrees about it.
  TIMLayer& l = s.AddLayer(8, 4, kBlue, 6, 10);
  l.PivotX = 0;
  l.PivotY = 0;
  l.SetAngle(90);
  s.Repaint();
  // The corners (0, 0), (8, 0), (8, 4), (0, 4) turn to (0, 0), (0, -8),
  // (4, -8), (4, 0) about the pivot; moved by the offset (6, 10) and the
  // picture's place (10, 10) on the client.
  const auto& f = l.FramePoints;
  EXPECT_EQ((std::array<int32_t, 2>{f[0].X, f[0].Y}), (std::array<int32_t, 2>{16, 20}));
  EXPECT_EQ((std::array<int32_t, 2>{f[1].X, f[1].Y}), (std::array<int32_t, 2>{16, 12}));
  EXPECT_EQ((std::array<int32_t, 2>{f[3].X, f[3].Y}), (std::array<int32_t, 2>{20, 20}));
  // Drawn from the smallest turned corner (6, 2) at the turned picture's
  // size, 4 x 8: the quarter turn fills its frame exactly, in the layer's
  // own colour (no corner is see-through).
  EXPECT_EQ(Box(l.ClientRect), (std::array<int32_t, 4>{16, 12, 20, 20}));
  EXPECT_EQ(s.At(16, 12), kBlue);
  EXPECT_EQ(s.At(19, 19), kBlue);
  EXPECT_EQ(s.At(20, 19), kRed);
  EXPECT_EQ(s.At(19, 20), kRed);
  EXPECT_EQ(s.At(15, 12), kRed);
  EXPECT_EQ(s.At(16, 11), kRed);
  // The layer keeps its own size and offset.
  EXPECT_EQ(l.Width, 0);
  EXPECT_EQ(l.OffsetX, 6);
  EXPECT_EQ(l.OffsetY, 10);
}

// A 40 x 40 picture at (0, 0) of a 60 x 40 client, columns 0..14 green,
// 15..19 red, 20..24 blue, 25.. yellow, under a white 20 x 20 magnifier at
// (10, 10) with the given source.
TIMLayer& GlassOverStripes(TPaintBench& b, uint8_t source) {
  b.view->SetCenter(false);
  b.Show(60, 40, 40, 40, kGreen);
  b.Columns(15, 20, kRed);
  b.Columns(20, 25, kBlue);
  b.Columns(25, 40, kYellow);
  TIMLayer& glass = b.AddLayer(20, 20, kWhite, 10, 10);
  glass.Magnify = 1;
  glass.MagnifySource = source;
  return glass;
}

TEST(ViewPaintLayers, MagnifierFromBothSources) {
  for (uint8_t source : {0, 1}) {
    TPaintBench b;
    GlassOverStripes(b, source).Magnification = 2;
    b.Repaint();
    // The glass covers columns 10..29; twice magnified it shows the ten
    // columns 15..24 round its centre, each two screen columns wide.
    for (int32_t x = 5; x < 35; ++x) {
      const TColor want = x < 10 ? kGreen : x < 20 ? kRed : x < 30 ? kBlue : kYellow;
      EXPECT_EQ(b.At(x, 20), want) << "source " << int(source) << " x " << x;
    }
  }
}

// The magnified area runs off the client on the left: only its part on the
// client is read (once read past the buffer's rows).
TEST(ViewPaintLayers, MagnifierAtTheClientsEdge) {
  TPaintBench b;
  b.view->SetCenter(false);
  b.Show(60, 40, 40, 40, kGreen);
  b.Columns(0, 5, kRed);
  TIMLayer& glass = b.AddLayer(20, 20, kWhite, -10, 10);
  glass.Magnify = 1;
  b.Repaint();
  // Centre at client column 0: the area is columns -5..4, its right half
  // (red) fills the glass's visible columns 0..9.
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(b.At(x, 20), x < 10 ? kRed : kGreen) << x;
  // The left half came from off the buffer: black.
  const TIMRGB off = glass.Bitmap->GetPixel24(3, 10);
  EXPECT_EQ(off.Red | off.Green | off.Blue, 0);
}

TEST(ViewPaintLayers, EllipticMagnifierLeavesItsCornersOut) {
  TPaintBench b;
  GlassOverStripes(b, 1).MagnifyShape = 1;
  b.Repaint();
  EXPECT_EQ(b.At(10, 10), kGreen);                        // a corner: the picture under the glass
  EXPECT_EQ(b.At(28, 28), kYellow);                       // also outside the ellipse, unmagnified
  EXPECT_EQ(b.At(12, 20), Over(kRed, 255, 255, kGreen));  // magnified inside
}

TEST(ViewPaintLayers, MagnifiedAreaOfNoSizeDrawsTheLayerAsItIs) {
  TPaintBench b;
  GlassOverStripes(b, 0).Magnification = 1000;
  b.Repaint();
  EXPECT_EQ(b.At(12, 20), kWhite);
  EXPECT_EQ(b.At(9, 20), kGreen);
}

TEST(ViewPaintLayers, OutsideModesMarkAroundTheBaseLayer) {
  {
    TPaintBench b;
    b.view->SetBackground(0x00FA0AC8);  // red 200, green 10, blue 250
    b.view->LayersOutsideMode = 3;
    b.Show(20, 20, 10, 10, kRed);
    EXPECT_EQ(b.At(0, 0),
              0x00FF46FF);  // 200 + 60 and 250 + 60 saturate, 10 + 60
    EXPECT_EQ(b.At(4, 10), 0x00FF46FF);
    EXPECT_EQ(b.At(5, 5), kRed);
    EXPECT_EQ(b.At(14, 14), kRed);
    EXPECT_EQ(b.At(15, 14), 0x00FF46FF);
  }
  {
    TPaintBench b;
    b.view->SetBackground(kGreen);
    b.view->LayersOutsideMode = 2;
    b.Show(20, 20, 10, 10, kRed);
    EXPECT_EQ(b.At(0, 0), 0x808080);
    EXPECT_EQ(b.At(1, 0), kGreen);
    EXPECT_EQ(b.At(3, 1), 0x808080);
    // The columns and rows right at the base rectangle's ends count as inside.
    EXPECT_EQ(b.At(15, 5), kGreen);
    EXPECT_EQ(b.At(16, 6), 0x808080);
    EXPECT_EQ(b.At(5, 5), kRed);
  }
}

TEST(ViewPaintLayers, OutsideModeOneHidesLayersOffTheBase) {
  Stack s;
  s.view->LayersOutsideMode = 1;
  s.view->LayersOutsideValue = 0;
  TIMLayer& l = s.AddLayer(6, 4, kBlue, -3, 2);
  s.Repaint();
  // Image columns -3..2: the three left of the base take the outside value
  // 0 as their alpha; the rest is drawn through a mask of 255.
  for (int32_t x = 7; x < 13; ++x) EXPECT_EQ(s.At(x, 13), x < 10 ? kGreen : Over(kBlue, 255, 255, kRed)) << x;
  // The temporary mask leaves nothing behind.
  EXPECT_EQ(l.MaskAlpha, nullptr);
  EXPECT_FALSE(l.Bitmap->HasAlphaBitmap());
}

TEST(ViewPaintLayers, RepaintingAnAreaLeavesTheRestOfTheBufferAlone) {
  TPaintBench b;
  b.view->SetBackground(0x00404040);
  b.view->LayersOutsideMode = 3;
  b.view->DisplayGrid = true;
  b.Show(40, 40, 5, 5, kRed);
  b.view->SetZoom(400);
  b.session.pump();
  TIMBitmap& buffer = *b.view->BackBuffer;
  auto bytes = [&] {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < buffer.Height(); ++y)
      out.insert(out.end(), buffer.RowPointer(y), buffer.RowPointer(y) + 120);
    return out;
  };
  const std::vector<uint8_t> before = bytes();
  // Brightening and inverting again outside the area would change it.
  b.view->InvalidateArea(TRect{2, 2, 20, 20});
  b.session.pump();
  EXPECT_EQ(bytes(), before);
}

TEST(ViewPaintLayers, RenderLayersToBitmapTakesTheWholeExtent) {
  Session session;
  TImagingView view;
  view.SetBackground(kGreen);
  view.IMBitmap->AllocateImage(100, 100, im24RGB);
  view.IMBitmap->FillWithValue(kRed);
  const int32_t i = view.AddLayer();
  TIMLayer& l = *view.Layers[size_t(i)];
  l.Bitmap->AllocateImage(50, 50, im24RGB);
  l.Bitmap->FillWithValue(kBlue);
  l.OffsetX = l.OffsetY = 80;
  TIMBitmap flat;
  view.RenderLayersToBitmap(flat);
  ASSERT_EQ(flat.Width(), 130);
  ASSERT_EQ(flat.Height(), 130);
  auto at = [&](int32_t x, int32_t y) { return TPaintBench::ColorOf(flat, x, y); };
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(79, 79), kRed);
  EXPECT_EQ(at(80, 80), kBlue);
  EXPECT_EQ(at(129, 129), kBlue);
  EXPECT_EQ(at(120, 10), kGreen);
  EXPECT_EQ(at(10, 120), kGreen);
  ASSERT_TRUE(flat.HasAlphaBitmap());
  EXPECT_EQ(flat.GetAlphaAt(120, 10), 255);
  EXPECT_EQ(flat.GetAlphaAt(10, 120), 255);
  // The view's own geometry is back.
  EXPECT_EQ(view.ZoomX, 100);
  EXPECT_EQ(view.ImageWidth, 100);
}

}  // namespace

}  // namespace viewpaint_layers_test
