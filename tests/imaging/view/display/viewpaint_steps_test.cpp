// The steps of painting seen from the view: the rubber line of an open
// polygon kept whole across repaints, the first layer over a solid
// background (rows may be reused) giving the same pixels as any other,
// the two shadow styles around the picture, the two drawing events, and
// painting without a parent window.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/imaging/view/display/viewpaint_fixture.h"
#include "platform/testing/driver.h"

namespace viewpaint_steps_test {

namespace {

constexpr TColor kFill = 0x00406080;
constexpr TColor kBg = 0x00C0A080;

TColor Inverse(TColor c) { return ~c & 0x00FFFFFF; }

// Every channel of `c` at most that of `than`, one of them below.
bool Darker(TColor c, TColor than) {
  bool below = false;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (c >> shift) & 0xFF, b = (than >> shift) & 0xFF;
    if (a > b) return false;
    below = below || a < b;
  }
  return below;
}

// A repaint while a polygon is open (an exposure, a new layout) keeps the
// one rubber line on screen; the next mouse move takes that one away and
// draws the next, so no old line is left beside it.
TEST(ViewPaintSteps, OneRubberLineAcrossRepaints) {
  TPaintBench b;
  Driver driver(b.session);
  b.Show(200, 150, 200, 150, kFill);
  b.view->SetMouseInteract(TIMMouseInteract{miSelectPolygon});
  driver.click(*b.view, 20, 20);
  driver.click(*b.view, 120, 20);
  driver.mouseMove(*b.view, 150, 100);
  ASSERT_TRUE(b.view->PolygonDrawing);
  EXPECT_EQ(b.At(135, 60), Inverse(kFill)) << "the rubber line from the mouse to the last point";
  const std::vector<uint8_t> before = RowBytes(b.view->Surface());

  b.view->Invalidate();
  b.session.pump();
  EXPECT_EQ(RowBytes(b.view->Surface()), before) << "an exposure";
  b.view->Update();
  b.session.pump();
  EXPECT_EQ(RowBytes(b.view->Surface()), before) << "a new layout";

  driver.mouseMove(*b.view, 60, 120);
  EXPECT_EQ(b.At(135, 60), kFill) << "the old line is gone";
  EXPECT_EQ(b.At(90, 70), Inverse(kFill)) << "the new one is there";
  b.view->Invalidate();
  b.session.pump();
  EXPECT_EQ(b.At(135, 60), kFill);
  EXPECT_EQ(b.At(90, 70), Inverse(kFill));
}

// Zoomed twice, every picture row is drawn twice: over the
// solid background the renderer may copy the rows it already made. The
// pixels are those of the plain mapping all the same, and the same over a
// background whose rows differ.
TEST(ViewPaintSteps, FirstLayerOverSolidGivesThePlainMappedPixels) {
  for (TIMBackgroundStyle style : {imbsSolid, imbsChessboard, imbsHorizontal}) {
    SCOPED_TRACE(static_cast<int>(style));
    TPaintBench b;
    b.view->SetBackground(kBg);
    b.view->SetBackgroundStyle(style);
    b.Show(60, 40, 30, 20, kFill);
    TIMBitmap& p = *b.view->IMBitmap;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x) TPaintBench::Put(p, x, y, RGB(uint8_t(x * 8), uint8_t(y * 12), 77));
    // A second layer, half transparent, over the left half.
    TIMLayer& over = b.AddLayer(15, 20, RGB(255, 255, 255), 0, 0);
    over.Opacity = 128;
    b.view->SetCurrentLayer(0);
    b.view->SetZoom(200);
    b.Repaint();
    int wrong = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        const TColor base = RGB(uint8_t(x / 2 * 8), uint8_t(y / 2 * 12), 77);
        TColor want = base;
        if (x < 30) {
          // d + floor((v - d) x 128 / 256) per channel.
          want = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const int d = (base >> shift) & 0xFF;
            want |= TColor(d + ((255 - d) * 128 >> 8)) << shift;
          }
        }
        wrong += b.At(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The drop shadow right of and below the picture, and the soft shadow all
// round, drawn where the view places the picture (centred, zoomed).
TEST(ViewPaintSteps, ShadowStylesFollowThePicturesPlace) {
  TPaintBench b;
  b.view->SetBackground(kBg);
  b.view->SetBackgroundStyle(imbsCropShadow);
  b.Show(100, 80, 20, 15, kFill);
  b.view->SetZoom(200);  // 40 x 30 at (30, 25) .. (70, 55)
  b.Repaint();
  ASSERT_EQ(b.view->ImageOffsetX, 30);
  ASSERT_EQ(b.view->ImageOffsetY, 25);
  EXPECT_EQ(b.At(69, 54), kFill);
  EXPECT_EQ(b.At(70, 29), kBg) << "the right strip starts 5 rows down";
  EXPECT_TRUE(Darker(b.At(70, 30), kBg));
  EXPECT_TRUE(Darker(b.At(74, 40), kBg));
  EXPECT_EQ(b.At(75, 40), kBg);
  EXPECT_TRUE(Darker(b.At(50, 56), kBg));
  EXPECT_EQ(b.At(34, 56), kBg) << "the lower strip starts 5 columns in";
  EXPECT_EQ(b.At(50, 60), kBg);
  EXPECT_EQ(b.At(29, 40), kBg) << "nothing left of the picture";
  EXPECT_EQ(b.At(50, 24), kBg) << "nothing above it";

  b.view->SetBackgroundStyle(imbsSoftShadow);
  b.Repaint();
  EXPECT_EQ(b.At(50, 40), kFill);
  EXPECT_TRUE(Darker(b.At(71, 40), kBg));
  EXPECT_TRUE(Darker(b.At(28, 40), kBg));
  EXPECT_TRUE(Darker(b.At(71, 40), b.At(28, 40))) << "the shadow falls to the right";
  EXPECT_TRUE(Darker(b.At(50, 56), b.At(50, 23))) << "and downwards";
  EXPECT_EQ(b.At(76, 40), kBg);
  EXPECT_EQ(b.At(5, 5), kBg);
}

// OnDrawBackBuffer draws into the composed picture, once per composition,
// and what it drew comes back with every copy; OnDrawCanvas draws on the
// window after each copy, not into the back buffer.
TEST(ViewPaintSteps, DrawingEventsDrawIntoTheBufferOrOntoTheWindow) {
  TPaintBench b;
  b.Show(60, 40, 60, 40, kFill);
  int buffers = 0, canvases = 0;
  TRect canvasRect{};
  b.view->OnDrawBackBuffer = [&](TObject* sender) {
    ++buffers;
    TImagingView& v = *static_cast<TImagingView*>(sender);
    TCanvas& c = v.GetBackBufferBitmap()->Canvas();
    c.Brush.Color = RGB(0, 255, 0);
    c.FillRect(TRect{10, 10, 14, 14});
  };
  b.view->OnDrawCanvas = [&](TObject*, TCanvas& canvas, const TRect& rect) {
    ++canvases;
    canvasRect = rect;
    canvas.Brush.Color = RGB(255, 0, 0);
    canvas.FillRect(TRect{1, 1, 5, 5});
  };
  b.Repaint();
  EXPECT_EQ(buffers, 1);
  EXPECT_EQ(canvases, 1);
  EXPECT_EQ(canvasRect.Right, 60);
  EXPECT_EQ(canvasRect.Bottom, 40);
  EXPECT_EQ(b.At(11, 11), RGB(0, 255, 0));
  EXPECT_EQ(b.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(b.view->GetBackBufferBitmap()->GetPixelColor(2, 2), kFill) << "not in the buffer";

  // An exposure copies the buffer again without composing it.
  b.view->Invalidate();
  b.session.pump();
  EXPECT_EQ(buffers, 1);
  EXPECT_EQ(canvases, 2);
  EXPECT_EQ(b.At(11, 11), RGB(0, 255, 0));
  b.Repaint();
  EXPECT_EQ(buffers, 2);
}

// Without a parent window a view composes only with OffscreenPaint, at its
// own size, and lays its picture out itself: centred in that size, again
// when the size or the picture changes, and at the zoom it is given.
TEST(ViewPaintSteps, OffscreenPaintLaysOutWithoutAWindow) {
  constexpr TColor kFirst = RGB(250, 10, 10), kLast = RGB(10, 250, 10);
  Session session;
  TImagingView view;
  view.SetBounds(0, 0, 64, 48);
  view.SetBackground(kBg);
  auto picture = [&](int32_t w, int32_t h) {
    view.IMBitmap->AllocateImage(w, h, im24RGB);
    view.IMBitmap->FillWithValue(kFill);
    TPaintBench::Put(*view.IMBitmap, 0, 0, kFirst);
    TPaintBench::Put(*view.IMBitmap, w - 1, h - 1, kLast);
  };
  picture(40, 30);
  EXPECT_EQ(view.GetClientAreaWidth(), 50);
  view.PaintToCanvas(TRect{0, 0, 64, 48});
  EXPECT_EQ(view.BackBuffer->Width(), 10) << "nothing composed";
  view.OffscreenPaint = true;
  EXPECT_EQ(view.GetClientAreaWidth(), 64);
  EXPECT_EQ(view.GetClientAreaHeight(), 48);

  struct Pixel {
    int32_t x, y;
    TColor colour;
  };
  auto compose = [&](int32_t w, int32_t h, std::initializer_list<Pixel> pixels) {
    view.PaintToCanvas(TRect{0, 0, w, h});
    ASSERT_EQ(view.BackBuffer->Width(), w);
    ASSERT_EQ(view.BackBuffer->Height(), h);
    for (const Pixel& p : pixels)
      EXPECT_EQ(TPaintBench::ColorOf(*view.BackBuffer, p.x, p.y), p.colour) << p.x << "," << p.y;
  };
  {
    SCOPED_TRACE("40 x 30 centred in 64 x 48: from (12, 9) to (51, 38)");
    compose(64, 48, {{11, 9, kBg}, {12, 8, kBg}, {12, 9, kFirst}, {13, 10, kFill}, {51, 38, kLast},
                     {52, 38, kBg}, {51, 39, kBg}, {0, 0, kBg}, {63, 47, kBg}});
  }
  {
    SCOPED_TRACE("a new size: centred in 100 x 40, from (30, 5) to (69, 34)");
    view.SetBounds(0, 0, 100, 40);
    compose(100, 40, {{29, 5, kBg}, {30, 5, kFirst}, {69, 34, kLast}, {70, 34, kBg}, {69, 35, kBg}});
  }
  {
    SCOPED_TRACE("zoom 200: 80 x 60 from (10, 0), the top rows shown");
    view.SetZoom(200);
    EXPECT_EQ(view.ZoomX, 200);
    compose(100, 40, {{9, 0, kBg}, {10, 0, kFirst}, {11, 1, kFirst}, {12, 0, kFill}, {89, 39, kFill}, {90, 39, kBg}});
  }
  {
    SCOPED_TRACE("a new picture: 20 x 10 at zoom 200 is 40 x 20, from (30, 10) to (69, 29)");
    picture(20, 10);
    compose(100, 40, {{29, 10, kBg}, {30, 10, kFirst}, {31, 11, kFirst}, {32, 12, kFill}, {68, 28, kLast},
                      {69, 29, kLast}, {70, 29, kBg}, {69, 30, kBg}});
  }
}

}  // namespace

}  // namespace viewpaint_steps_test
