// The overlays drawn over the composed picture: the pixel grid from the
// grid zoom on (and none for a layer not drawn in the paint), its
// highlighted pixel, and the selection filled or with its outer area marked.
#include <gtest/gtest.h>

#include "imaging/model/mask/immask.h"
#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_overlays_test {

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kCyan = 0xFFFF00, kMagenta = 0xFF00FF;

// A 5 x 5 red picture on green in a 40 x 40 client, with the grid on.
struct Grid : TPaintBench {
  Grid() {
    view->SetBackground(kGreen);
    view->DisplayGrid = true;
    Show(40, 40, 5, 5, kRed);
  }
};

TEST(ViewPaintOverlays, GridInvertsTheColumnsOfEveryPixelEdgeFromTheGridZoom) {
  Grid g;
  g.view->SetZoom(400);
  g.session.pump();
  // 20 x 20 at (10, 10): edges at 10 + Near(k x 20 / 5) = 10, 14, .. 30.
  const auto& r = g.view->Layers[0]->DrawnRect;
  ASSERT_EQ(r[0], 10);
  ASSERT_EQ(r[2], 20);
  for (int32_t x = 0; x < 40; ++x) {
    const bool edge = x >= 10 && x <= 30 && (x - 10) % 4 == 0;
    const bool picture = x >= 10 && x < 30;
    const TColor plain = picture ? kRed : kGreen, inverted = picture ? kCyan : kMagenta;
    EXPECT_EQ(g.At(x, 12), edge ? inverted : plain) << x;
  }
  // Rows alike; where the lines cross the pixel is inverted twice.
  EXPECT_EQ(g.At(12, 14), kCyan);
  EXPECT_EQ(g.At(14, 14), kRed);
  EXPECT_EQ(g.At(12, 9), kGreen);  // the lines start at the picture's top

  g.view->SetZoom(399);
  g.session.pump();
  for (int32_t x = 0; x < 40; ++x) EXPECT_NE(g.At(x, 20), kCyan) << x;
  for (int32_t x = 0; x < 40; ++x) EXPECT_NE(g.At(x, 20), kMagenta) << x;
}

TEST(ViewPaintOverlays, NoGridForALayerNotDrawnInThePaint) {
  Grid g;
  g.view->SetZoom(400);
  // The current layer is too small to be drawn: it has no drawn source to
  // divide the grid by.
  TIMLayer& dot = g.AddLayer(1, 1, kGreen, 1, 1);
  ASSERT_EQ(g.view->CurrentLayer(), &dot);
  g.Repaint();
  EXPECT_EQ(dot.DrawnRect[6], 0);
  for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(g.At(x, 12), x >= 10 && x < 30 ? kRed : kGreen) << x;
}

TEST(ViewPaintOverlays, HighlightedPixelIsFramedInRed) {
  TPaintBench g;
  g.view->DisplayGrid = true;
  g.Show(40, 40, 5, 5, 0xFF0000);  // blue
  g.view->SetZoom(800);            // 40 x 40 at (0, 0): 8 screen pixels a picture pixel
  g.view->GridHighlightX = 2;
  g.view->GridHighlightY = 1;
  g.Repaint();
  // Pixel (2, 1) spans (16, 8) to (24, 16): the red frame lies on that
  // border and nowhere else.
  int nearBorder = 0, elsewhere = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      if (g.At(x, y) != kRed) continue;
      const bool near = x >= 14 && x <= 26 && y >= 6 && y <= 18 && !(x >= 19 && x <= 21 && y >= 11 && y <= 13);
      (near ? nearBorder : elsewhere)++;
    }
  EXPECT_GT(nearBorder, 16);
  EXPECT_EQ(elsewhere, 0);
  // Away from it the grid alone: column 8 inverted (blue to yellow), 9 not.
  EXPECT_EQ(g.At(8, 36), 0x00FFFF);
  EXPECT_EQ(g.At(9, 36), 0xFF0000);
}

TEST(ViewPaintOverlays, FilledSelectionAndMarkedOuterArea) {
  for (int kind = 0; kind < 2; ++kind) {
    TPaintBench b;
    b.view->SetBackground(kGreen);
    b.Show(20, 20, 10, 10, kRed);
    TIMMask& mask = *b.view->SelectionMask;
    mask.AllocateMask(10, 10, 1);
    for (int32_t y = 2; y < 5; ++y)
      for (int32_t x = 2; x < 6; ++x) mask.SetPixel(x, y, 1);
    b.view->Selected = true;
    b.view->SelectionPolygon().Visible = 1;
    TIMSelectionOptions options = b.view->GetSelectionOptions();
    options.insert(kind == 0 ? imsoFilled : imsoMarkOuter);
    b.view->SetSelectionOptions(options);
    b.Repaint();
    if (kind == 0) {
      EXPECT_EQ(b.At(5 + 3, 5 + 3), kCyan);  // inverted inside the mask
      EXPECT_EQ(b.At(5 + 7, 5 + 7), kRed);
    } else {
      EXPECT_EQ(b.At(5 + 3, 5 + 3), kRed);  // inside stays
      int marked = 0;
      for (int32_t x = 5; x < 15; ++x) marked += b.At(x, 13) != kRed;
      EXPECT_EQ(marked, 5);  // every other pixel outside
    }
  }
}

}  // namespace

}  // namespace viewpaint_overlays_test
