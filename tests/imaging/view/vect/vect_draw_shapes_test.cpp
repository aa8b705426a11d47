// The kind drawers on small views, pixels computed by hand: the AND box,
// line ends, the bitmap object with its border, the placeholder of a bitmap
// object without a picture, and the box of a zoomed bitmap.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "imaging/model/core/imutils.h"
#include "imaging/view/vect/imvectdraw.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"

namespace vect_draw_shapes_test {

namespace {

constexpr TColor kOrange = 0x3399FF;  // red FF, green 99, blue 33

TEST(VectDrawShapes, AndFillRectPerPixelFormat) {
  struct Case {
    const char* name;
    TPixelFormat format;
    TColor under;
    uint8_t expect[3];  // first bytes of an inside pixel
  };
  const Case cases[] = {
      {"24-bit white takes the colour", pf24bit, clWhite, {0x33, 0x99, 0xFF}},
      {"24-bit black stays black", pf24bit, clBlack, {0, 0, 0}},
      {"24-bit gray keeps the common bits", pf24bit, 0x808080, {0x00, 0x80, 0x80}},
      {"8-bit takes the red component", pf8bit, clBlack, {0xFF, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    b.SetPixelFormat(c.format);
    b.SetSize(8, 6);
    if (c.format == pf8bit) SetGrayColorTable(b);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x) b.SetPixelColor(x, y, c.under);
    // Given backwards and reaching past the bitmap: clamped, then ordered.
    AndFillRect(b, 20, 4, 2, -3, kOrange);
    const int bytes = c.format == pf8bit ? 1 : 3;
    for (int k = 0; k < bytes; ++k) {
      EXPECT_EQ(b.ScanLine(0)[2 * bytes + k], c.expect[k]);
      EXPECT_EQ(b.ScanLine(4)[7 * bytes + k], c.expect[k]);
    }
    // Row 5 and column 1 lie outside the box.
    EXPECT_EQ(b.GetPixelColor(1, 2), c.format == pf8bit ? clBlack : c.under);
    EXPECT_EQ(b.GetPixelColor(4, 5), c.format == pf8bit ? clBlack : c.under);
  }
  TBitmap other;
  other.SetPixelFormat(pf32bit);
  other.SetSize(2, 2);
  AndFillRect(other, 0, 0, 1, 1, kOrange);
  EXPECT_EQ(other.GetPixelColor(0, 0), clBlack);
}

// The AND box as an object, through the work bitmap: white under it shows
// the colour, black stays black.
TEST(VectDrawShapes, AndModeBoxOverTheImage) {
  TVectDrawBench b(40, 30);
  b.view->IMBitmap->FillRectangle(20, 0, 39, 29, clBlack);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 10, 5, 29, 20, clBlue, kOrange);
  r.AndMode = 1;
  r.PenWidth = 7;
  b.Add(r);
  b.Repaint();
  EXPECT_EQ(b.At(12, 10), kOrange);
  EXPECT_EQ(b.At(25, 10), clBlack);
  EXPECT_EQ(b.At(9, 10), clWhite);
  EXPECT_EQ(b.At(12, 21), clWhite);
  EXPECT_EQ(b.view->GetRecord(0)->PenWidth, 1);  // the AND mode draws with a thin pen
  EXPECT_EQ(b.view->AlphaPathObjects, 1);
}

// Half transparent, the AND box mixes with what lies under it: the alpha
// plane holds exactly 128 there (the palette-relative gray of the
// transparency), and 128/255 of the AND result is laid over the picture.
TEST(VectDrawShapes, HalfTransparentAndBox) {
  TVectDrawBench b(40, 30);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 10, 5, 29, 20, clBlue, kOrange);
  r.AndMode = 1;
  r.Transparency = 128;
  b.Add(r);
  b.Repaint();
  // Each channel: (c x 128 + 255 x 127 + 127) div 255.
  EXPECT_EQ(b.At(15, 10), RGB(255, 204, 153));
  EXPECT_EQ(b.At(9, 10), clWhite);
}

// Line ends on a vertical line from (20, 4) to (20, 26): ShapeWidth 10 and
// ShapeLength 10 at the end (20, 26). Shape 2 is an arrowhead whose tip is
// the end point and whose base lies across the line 10 pixels back; shape 1
// is the reverse, its base across the end point.
TEST(VectDrawShapes, LineEndsAlongAVerticalLine) {
  struct Case {
    const char* name;
    bool downwards;
    uint8_t shape;
    int32_t wideY, narrowY;  // rows where the triangle is wide and narrow
  };
  const Case cases[] = {
      {"arrowhead, line drawn down", true, 2, 17, 25},
      {"arrowhead, line drawn up", false, 2, 13, 5},
      {"reverse triangle, line drawn down", true, 1, 25, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVectDrawBench b(40, 30);
    TIMVItemRecord r = TVectDrawBench::Solid(vikLine, 20, 4, 20, 26, clBlue, clBlue);
    if (!c.downwards) std::swap(r.Y1, r.Y2);
    r.EndShape = c.shape;
    r.ShapeWidth = 10;
    r.ShapeLength = 10;
    b.Add(r);
    b.Repaint();
    EXPECT_EQ(b.At(17, c.wideY), clBlue);
    EXPECT_EQ(b.At(23, c.wideY), clBlue);
    EXPECT_EQ(b.At(17, c.narrowY), clWhite);
    EXPECT_EQ(b.At(23, c.narrowY), clWhite);
    EXPECT_EQ(b.At(20, c.narrowY), clBlue);  // the line itself
    // Nothing at the start: shape 0 draws nothing.
    EXPECT_EQ(b.At(18, c.downwards ? 5 : 25), clWhite);
  }
}

// A 4 x 4 red picture in the box (10, 10)-(19, 19) with a frame of 2 pixels
// in the pen colour inside the box.
TEST(VectDrawShapes, BitmapObjectWithABorder) {
  TVectDrawBench b(40, 30);
  TIMBitmap red;
  red.AllocateImage(4, 4, im24RGB);
  red.FillWithValue(clRed);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBitmap, 10, 10, 19, 19, clBlue, clWhite);
  r.BitmapBorder = 1;
  r.PenWidth = 2;
  const ObjectHandle h = b.Add(r);
  b.view->SetObjectBitmap(h, &red);
  b.Repaint();
  for (int32_t k : {10, 11, 18, 19}) {
    EXPECT_EQ(b.At(k, 14), clBlue) << k;
    EXPECT_EQ(b.At(14, k), clBlue) << k;
  }
  for (int32_t k : {12, 14, 17}) EXPECT_EQ(b.At(k, k), clRed) << k;
  EXPECT_EQ(b.At(9, 14), clWhite);
  EXPECT_EQ(b.At(20, 14), clWhite);
}

// No picture (no slot, or a slot freed since): a crossed box in the pen.
TEST(VectDrawShapes, MissingPictureDrawsACrossedBox) {
  for (bool freedSlot : {false, true}) {
    SCOPED_TRACE(freedSlot ? "freed slot" : "no slot");
    TVectDrawBench b(40, 30);
    TIMVItemRecord r = TVectDrawBench::Solid(vikBitmap, 4, 4, 24, 24, clBlue, clWhite);
    r.BrushStyle = bsClear;
    const ObjectHandle h = b.Add(r);
    if (freedSlot) {
      TIMBitmap pic;
      pic.AllocateImage(2, 2, im24RGB);
      b.view->SetObjectBitmap(h, &pic);
      const int32_t slot = b.view->GetRecord(h)->BitmapIndex;
      b.view->SharedBitmaps[static_cast<size_t>(slot)].Bitmap.reset();
    } else {
      b.view->SetObjectBitmap(h, nullptr);
    }
    b.Repaint();
    for (int32_t k : {8, 14, 20}) {
      EXPECT_EQ(b.At(k, k), clBlue) << k;           // the falling diagonal
      EXPECT_EQ(b.At(k, 28 - k), clBlue) << k;      // the rising one
    }
    EXPECT_EQ(b.At(4, 14), clBlue);   // left edge
    EXPECT_EQ(b.At(24, 14), clBlue);  // right edge
    EXPECT_EQ(b.At(14, 8), clWhite);  // between the diagonals
    EXPECT_EQ(b.At(25, 14), clWhite);
  }
}

// At 200 % a bitmap object of bitmap pixels 5..9 covers client pixels 10 to
// 19: the right and bottom edges reach the end of the last zoomed pixel.
TEST(VectDrawShapes, ZoomedBitmapCoversWholeZoomedPixels) {
  // A 40 x 30 picture at 200 % fills the 80 x 60 client area exactly.
  TVectDrawBench b(80, 60);
  b.view->IMBitmap->AllocateImage(40, 30, im24RGB);
  b.view->IMBitmap->FillWithValue(clWhite);
  TIMBitmap red;
  red.AllocateImage(5, 5, im24RGB);
  red.FillWithValue(clRed);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBitmap, 5, 5, 9, 9, clBlue, clWhite);
  const ObjectHandle h = b.Add(r);
  b.view->SetObjectBitmap(h, &red);
  b.view->SetZoom(200);
  b.Repaint();
  int32_t x1, y1, x2, y2;
  b.view->ObjectClientBox(*b.view->GetRecord(h), x1, y1, x2, y2);
  EXPECT_EQ((std::array<int32_t, 4>{x1, y1, x2, y2}), (std::array<int32_t, 4>{10, 10, 19, 19}));
  EXPECT_EQ(b.At(19, 19), clRed);
  EXPECT_EQ(b.At(10, 10), clRed);
  EXPECT_EQ(b.At(20, 19), clWhite);
  // Other kinds keep the stored corner.
  b.view->GetRecord(h)->Kind = vikBox;
  b.view->ObjectClientBox(*b.view->GetRecord(h), x1, y1, x2, y2);
  EXPECT_EQ(x2, 18);
}

// A resampling filter blends the picture's pixels; while the mouse drags,
// the picture is drawn without it.
TEST(VectDrawShapes, DraggingDrawsBitmapsWithoutTheFilter) {
  TVectDrawBench b(40, 30);
  TIMBitmap pic;
  pic.AllocateImage(2, 1, im24RGB);
  pic.FillWithValue(clBlack);
  pic.SetPixel24(1, 0, TIMRGB{255, 255, 255});
  const ObjectHandle h = b.Add(TVectDrawBench::Solid(vikBitmap, 0, 0, 39, 9, clBlue, clWhite));
  b.view->SetObjectBitmap(h, &pic);
  b.view->SetBitmapResampleFilter(rfTriangle);
  auto grays = [&] {
    int32_t n = 0;
    for (int32_t x = 0; x < 40; ++x)
      if (b.At(x, 5) != clBlack && b.At(x, 5) != clWhite) ++n;
    return n;
  };
  b.Repaint();
  EXPECT_GT(grays(), 0);
  b.view->Dragging = true;
  b.Repaint();
  EXPECT_EQ(grays(), 0);
}

}  // namespace

}  // namespace vect_draw_shapes_test
