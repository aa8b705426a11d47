// The emulated flat drawing interface: sessions and handles, refused
// arguments, and the anti-aliased pixels checked by invariants and by
// hand-computed values on small bitmaps.
#include "platform/gdi/canvas/gdiplusflat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/regions.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace gdiplusflat_test {

namespace {

constexpr ARGB kOpaqueBlack = 0xFF000000u;
constexpr ARGB kOpaqueRed = 0xFFFF0000u;

class FlatInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    objectsBefore_ = GdipObjectCount();
    const GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override {
    GdiplusShutdown(token_);
    EXPECT_EQ(GdipObjectCount(), objectsBefore_) << "the session frees what is left";
  }
  // A white bitmap with a graphics object on it.
  GpGraphics Graphics(TBitmap& b, int32_t smoothing) {
    GpGraphics g = 0;
    EXPECT_EQ(GdipCreateFromHDC(b.Canvas().Handle(), &g), Ok);
    EXPECT_EQ(GdipSetSmoothingMode(g, smoothing), Ok);
    return g;
  }
  static GpPen Pen(ARGB color, float width) {
    GpPen p = 0;
    EXPECT_EQ(GdipCreatePen1(color, width, UnitPixel, &p), Ok);
    return p;
  }
  static GpBrush Solid(ARGB color) {
    GpBrush b = 0;
    EXPECT_EQ(GdipCreateSolidFill(color, &b), Ok);
    return b;
  }
  // Darkness of a pixel drawn black on white: 0 (untouched) .. 255.
  static int Ink(TBitmap& b, int32_t x, int32_t y) { return 255 - GetRValue(b.GetPixelColor(x, y)); }
  static TRect Changed(TBitmap& b) { return ChangedBox(b, clWhite); }

  uintptr_t token_ = 0;
  size_t objectsBefore_ = 0;
};

TEST_F(FlatInterface, ObjectsOfAClosedSessionAndHandleZeroAreRefused) {
  auto bitmap = WhiteBitmap(8, 8);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  const GpPen pen = Pen(kOpaqueBlack, 1);
  const GpBrush brush = Solid(kOpaqueBlack);
  GpPath path = 0;
  ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
  EXPECT_EQ(GdipObjectCount(), objectsBefore_ + 4);

  // Handle 0 and a handle of the wrong kind give InvalidParameter.
  EXPECT_EQ(GdipDrawLine(0, pen, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(GdipDrawLine(g, 0, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(GdipDrawLine(g, brush, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(GdipFillRectangle(g, pen, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(GdipSetPenColor(0, kOpaqueRed), InvalidParameter);
  EXPECT_EQ(GdipDeleteBrush(0), InvalidParameter);
  EXPECT_EQ(GdipDeletePen(brush), InvalidParameter);
  EXPECT_EQ(bitmap->Canvas().Pixels(2, 2), clWhite);

  // Shutting the session down frees its objects; their handles are refused.
  GdiplusShutdown(token_);
  EXPECT_EQ(GdipObjectCount(), objectsBefore_);
  EXPECT_EQ(GdipSetPenColor(pen, kOpaqueRed), InvalidParameter);
  EXPECT_EQ(GdipDrawLine(g, pen, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(GdipFillPath(g, brush, path), InvalidParameter);
  EXPECT_EQ(GdipDeletePen(pen), InvalidParameter);
  EXPECT_EQ(GdipDeleteBrush(brush), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(g), InvalidParameter);
  EXPECT_EQ(bitmap->Canvas().Pixels(2, 2), clWhite);

  // No session: nothing can be made.
  GpPen none = 123;
  EXPECT_EQ(GdipCreatePen1(kOpaqueBlack, 1, UnitPixel, &none), GdiplusNotInitialized);
  EXPECT_EQ(none, 0u);
  const GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
}

TEST_F(FlatInterface, StartupWantsVersionOne) {
  GdiplusStartupInput input;
  input.GdiplusVersion = 2;
  uintptr_t token = 99;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
  EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
  GdiplusShutdown(12345);  // an unknown token is ignored
  EXPECT_EQ(GdipSessionCount(), 1u);
}

TEST_F(FlatInterface, InjectedFailuresGiveNoObject) {
  auto bitmap = WhiteBitmap(4, 4);
  struct Case {
    TGdipFailure failure;
    std::function<GpStatus(uint64_t*)> create;
  };
  const Case cases[] = {
      {TGdipFailure::CreateFromHDC, [&](uint64_t* o) { return GdipCreateFromHDC(bitmap->Canvas().Handle(), o); }},
      {TGdipFailure::CreatePen, [](uint64_t* o) { return GdipCreatePen1(kOpaqueBlack, 1, UnitPixel, o); }},
      {TGdipFailure::CreateSolidFill, [](uint64_t* o) { return GdipCreateSolidFill(kOpaqueBlack, o); }},
      {TGdipFailure::CreateHatchBrush, [](uint64_t* o) { return GdipCreateHatchBrush(0, kOpaqueBlack, 0, o); }},
  };
  for (const Case& c : cases) {
    SetGdipFailureForTesting(c.failure, true);
    uint64_t object = 77;
    EXPECT_NE(c.create(&object), Ok);
    EXPECT_EQ(object, 0u);
    SetGdipFailureForTesting(c.failure, false);
    EXPECT_EQ(c.create(&object), Ok);
    EXPECT_NE(object, 0u);
  }
}

TEST_F(FlatInterface, OnlyTwentyFourAndThirtyTwoBitBitmapsTakeAGraphicsObject) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    auto b = WhiteBitmap(4, 4, f);
    GpGraphics g = 77;
    const GpStatus st = GdipCreateFromHDC(b->Canvas().Handle(), &g);
    const bool wanted = f == pf24bit || f == pf32bit || f == pfDevice;
    EXPECT_EQ(st == Ok, wanted) << int(f);
    EXPECT_EQ(g != 0, wanted) << int(f);
  }
  GpGraphics g = 77;
  EXPECT_EQ(GdipCreateFromHDC(0, &g), InvalidParameter);
  EXPECT_EQ(g, 0u);
}

TEST_F(FlatInterface, BadCoordinatesAreRefusedBeforeDrawing) {
  auto bitmap = WhiteBitmap(8, 8);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
  const GpPen pen = Pen(kOpaqueBlack, 1);
  const GpBrush brush = Solid(kOpaqueBlack);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float far = 16777216.0f * 2;
  for (float bad : {nan, inf, -inf, far, -far}) {
    EXPECT_EQ(GdipDrawLine(g, pen, 0, 0, bad, 3), InvalidParameter);
    EXPECT_EQ(GdipFillRectangle(g, brush, 0, 0, 4, bad), InvalidParameter);
    EXPECT_EQ(GdipDrawEllipse(g, pen, bad, 0, 4, 4), InvalidParameter);
    EXPECT_EQ(GdipDrawArc(g, pen, 0, 0, 4, 4, bad, 90), InvalidParameter);
    EXPECT_EQ(GdipSetPenWidth(pen, bad), InvalidParameter);
  }
  const GpPoint farPoints[] = {{0, 0}, {1 << 25, 0}, {0, 5}};
  EXPECT_EQ(GdipFillPolygonI(g, brush, farPoints, 3, FillModeAlternate), InvalidParameter);
  EXPECT_EQ(GdipDrawPolygonI(g, pen, farPoints, 3), InvalidParameter);
  EXPECT_EQ(GdipDrawLinesI(g, pen, farPoints, 0), InvalidParameter);
  EXPECT_EQ(GdipDrawLinesI(g, pen, nullptr, 3), InvalidParameter);
  EXPECT_EQ(GdipSetSmoothingMode(g, -1), InvalidParameter);
  EXPECT_EQ(GdipCreateHatchBrush(6, kOpaqueBlack, 0, nullptr), InvalidParameter);
  EXPECT_EQ(Changed(*bitmap).Right, INT32_MIN) << "nothing drawn";
}

TEST_F(FlatInterface, HugeButValidShapesDrawOnlyTheirVisiblePart) {
  // Coordinates near the limit: the part inside the bitmap is still right,
  // and nothing larger than the bitmap is rasterised.
  auto bitmap = WhiteBitmap(16, 16);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  const GpPen pen = Pen(kOpaqueBlack, 1);
  ASSERT_EQ(GdipDrawLine(g, pen, -16000000.0f, 5, 16000000.0f, 5), Ok);
  for (int32_t x = 0; x < 16; ++x) {
    EXPECT_EQ(Ink(*bitmap, x, 5), 255) << x;
    EXPECT_EQ(Ink(*bitmap, x, 4), 0) << x;
  }
  const GpBrush brush = Solid(kOpaqueBlack);
  // A circle of radius 2^23 whose leftmost point is at x = 8: columns 0..7
  // stay white, 8.. are filled (its edge is straight to well within a pixel
  // over 16 rows).
  ASSERT_EQ(GdipFillEllipse(g, brush, 8, 8 - 8388608.0f, 16777216.0f, 16777216.0f), Ok);
  EXPECT_EQ(Ink(*bitmap, 7, 8), 0);
  EXPECT_EQ(Ink(*bitmap, 8, 8), 255);
  EXPECT_EQ(Ink(*bitmap, 15, 0), 255);
}

TEST_F(FlatInterface, FillRectangleCoversExactlyItsPixelsAnyAlias) {
  for (int32_t smoothing : {SmoothingModeAntiAlias, SmoothingModeNone}) {
    auto bitmap = WhiteBitmap(12, 10);
    const GpGraphics g = Graphics(*bitmap, smoothing);
    ASSERT_EQ(GdipFillRectangle(g, Solid(kOpaqueBlack), 2, 3, 7, 4), Ok);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool inside = x >= 2 && x < 9 && y >= 3 && y < 7;
        ASSERT_EQ(Ink(*bitmap, x, y), inside ? 255 : 0) << x << "," << y << " smoothing " << smoothing;
      }
  }
}

TEST_F(FlatInterface, OutlinedShapesReachTheirBoxPlusThePen) {
  // Drawn with a box W x H, a 1-pixel outline changes W + 1 x H + 1 pixels
  // from the box's corner; a 3-pixel one one more on each side.
  struct Case {
    bool ellipse;
    float width;
    TRect expected;
  };
  const Case cases[] = {{false, 1, Rect(3, 2, 12, 9)}, {true, 1, Rect(3, 2, 12, 9)},
                        {false, 3, Rect(2, 1, 13, 10)}, {true, 3, Rect(2, 1, 13, 10)}};
  for (const Case& c : cases) {
    auto bitmap = WhiteBitmap(16, 12);
    const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
    const GpPen pen = Pen(kOpaqueBlack, c.width);
    const GpBrush brush = Solid(0xFF808080u);
    if (c.ellipse) {
      ASSERT_EQ(GdipFillEllipse(g, brush, 3, 2, 8, 6), Ok);
      ASSERT_EQ(GdipDrawEllipse(g, pen, 3, 2, 8, 6), Ok);
    } else {
      ASSERT_EQ(GdipFillRectangle(g, brush, 3, 2, 8, 6), Ok);
      ASSERT_EQ(GdipDrawRectangle(g, pen, 3, 2, 8, 6), Ok);
    }
    const TRect r = Changed(*bitmap);
    EXPECT_EQ(r.Left, c.expected.Left) << c.ellipse << " " << c.width;
    EXPECT_EQ(r.Top, c.expected.Top) << c.ellipse << " " << c.width;
    EXPECT_EQ(r.Right, c.expected.Right) << c.ellipse << " " << c.width;
    EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.ellipse << " " << c.width;
  }
}

TEST_F(FlatInterface, FractionalPenCoversItsWidthPerColumn) {
  for (float y : {10.0f, 10.3f}) {
    auto bitmap = WhiteBitmap(20, 20);
    const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
    ASSERT_EQ(GdipDrawLine(g, Pen(kOpaqueBlack, 2.7f), 0, y, 19, y), Ok);
    for (int32_t x = 2; x < 17; ++x) {
      double sum = 0;
      for (int32_t row = 0; row < 20; ++row) sum += Ink(*bitmap, x, row) / 255.0;
      EXPECT_NEAR(sum, 2.7, 0.1) << "column " << x << " at y " << y;
    }
  }
}

TEST_F(FlatInterface, TransparentColoursChangeNothing) {
  auto bitmap = WhiteBitmap(12, 12);
  bitmap->SetPixelColor(5, 5, RGB(1, 2, 3));
  const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
  ASSERT_EQ(GdipDrawLine(g, Pen(0x00000000u, 3), 0, 5, 11, 5), Ok);
  ASSERT_EQ(GdipFillEllipse(g, Solid(0x00FF0000u), 0, 0, 11, 11), Ok);
  EXPECT_EQ(bitmap->GetPixelColor(5, 5), RGB(1, 2, 3));
  bitmap->SetPixelColor(5, 5, clWhite);
  EXPECT_EQ(Changed(*bitmap).Right, INT32_MIN);
}

TEST_F(FlatInterface, BlendsByAlphaRoundedToNearest) {
  for (TPixelFormat f : {pf24bit, pf32bit}) {
    auto bitmap = WhiteBitmap(4, 4, f);
    bitmap->Canvas().Brush.Color = RGB(100, 50, 200);
    bitmap->Canvas().FillRect(Rect(0, 0, 4, 4));
    if (f == pf32bit) bitmap->ScanLine(1)[1 * 4 + 3] = 0x5A;
    const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
    // (255, 255, 96) at 128: 100 + 155 x 128 / 255 = 177.8 -> 178 and so on.
    ASSERT_EQ(GdipFillRectangle(g, Solid(0x80FFFF60u), 0, 0, 4, 4), Ok);
    EXPECT_EQ(bitmap->GetPixelColor(1, 1), RGB(178, 153, 148));
    if (f == pf32bit) {
      EXPECT_EQ(bitmap->ScanLine(1)[1 * 4 + 3], 0x5A) << "the fourth byte is only stored";
    }
  }
}

TEST_F(FlatInterface, HatchIsAnchoredAtTheOriginOverAnUntouchedBackground) {
  auto bitmap = WhiteBitmap(24, 24);
  bitmap->Canvas().Brush.Color = RGB(10, 20, 30);
  bitmap->Canvas().FillRect(Rect(0, 0, 24, 24));
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    GpBrush brush = 0;
    ASSERT_EQ(GdipCreateHatchBrush(hatch, kOpaqueRed, 0x00FFFFFFu, &brush), Ok);
    ASSERT_EQ(GdipFillRectangle(g, brush, 3, 5, 17, 13), Ok);
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x) {
        const bool on = x >= 3 && x < 20 && y >= 5 && y < 18 && HatchPixelOn(hatch, x, y);
        ASSERT_EQ(bitmap->GetPixelColor(x, y), on ? RGB(255, 0, 0) : RGB(10, 20, 30)) << hatch << ":" << x << "," << y;
      }
    bitmap->Canvas().FillRect(Rect(0, 0, 24, 24));
  }
}

TEST_F(FlatInterface, NothingChangesOutsideTheClipRegion) {
  auto bitmap = WhiteBitmap(20, 20);
  auto region = TPixelRegion::Combine(TPixelRegion::FromRect(Rect(2, 2, 9, 18)), TPixelRegion::FromRect(Rect(12, 4, 18, 9)),
                                      RGN_OR);
  ASSERT_TRUE(region);
  bitmap->Canvas().SetClipRegion(&*region);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
  ASSERT_EQ(GdipFillEllipse(g, Solid(kOpaqueBlack), -3, -3, 26, 26), Ok);
  ASSERT_EQ(GdipDrawLine(g, Pen(kOpaqueBlack, 4.5f), 0, 0, 19, 19), Ok);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      if (region->Contains(x, y)) {
        EXPECT_GT(Ink(*bitmap, x, y), 0) << x << "," << y;
      } else {
        EXPECT_EQ(Ink(*bitmap, x, y), 0) << x << "," << y;
      }
    }
}

TEST_F(FlatInterface, WithoutSmoothingRectanglesEqualThePlainCanvas) {
  // Axis-aligned integer rectangles: fill one smaller than the rectangle,
  // then a 1-pixel outline on the same box, is the plain canvas's Rectangle.
  const TRect rects[] = {Rect(2, 3, 9, 8), Rect(0, 0, 16, 12), Rect(5, 5, 7, 7), Rect(-3, 4, 6, 20), Rect(4, 4, 6, 9)};
  for (int32_t smoothing : {SmoothingModeNone, SmoothingModeHighSpeed, SmoothingModeDefault}) {
    for (const TRect& r : rects) {
      auto plain = WhiteBitmap(16, 12), flat = WhiteBitmap(16, 12);
      plain->Canvas().Pen.Color = clBlue;
      plain->Canvas().Brush.Color = clLime;
      plain->Canvas().Rectangle(r);
      const GpGraphics g = Graphics(*flat, smoothing);
      const float w = float(r.Width() - 1), h = float(r.Height() - 1);
      ASSERT_EQ(GdipFillRectangle(g, Solid(0xFF00FF00u), float(r.Left), float(r.Top), w, h), Ok);
      ASSERT_EQ(GdipDrawRectangle(g, Pen(0xFF0000FFu, 1), float(r.Left), float(r.Top), w, h), Ok);
      for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
          ASSERT_EQ(flat->GetPixelColor(x, y), plain->GetPixelColor(x, y))
              << x << "," << y << " rect " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
  }
}

TEST_F(FlatInterface, DashesAreMultiplesOfThePenWidthWithFlatCaps) {
  struct Case {
    int32_t style;
    const char* row;  // 24 columns of a line from x = 0 to 24, width 1
  };
  const Case cases[] = {
      {DashStyleSolid, "########################"},
      {DashStyleDash, "###.###.###.###.###.###."},
      {DashStyleDot, "#.#.#.#.#.#.#.#.#.#.#.#."},
      {DashStyleDashDot, "###.#.###.#.###.#.###.#."},
      {DashStyleDashDotDot, "###.#.#.###.#.#.###.#.#."},
  };
  for (const Case& c : cases) {
    auto bitmap = WhiteBitmap(26, 3);
    const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
    const GpPen pen = Pen(kOpaqueBlack, 1);
    ASSERT_EQ(GdipSetPenDashStyle(pen, c.style), Ok);
    ASSERT_EQ(GdipDrawLine(g, pen, -0.5f, 1, 23.5f, 1), Ok);
    std::string row;
    for (int32_t x = 0; x < 24; ++x) row += Ink(*bitmap, x, 1) ? '#' : '.';
    EXPECT_EQ(row, c.row) << c.style;
    EXPECT_EQ(Ink(*bitmap, 24, 1), 0) << "flat caps end at the end point";
  }
  // Twice the width, twice the lengths; the pattern runs on across the
  // corners of a polyline.
  auto bitmap = WhiteBitmap(30, 30);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  const GpPen pen = Pen(kOpaqueBlack, 2);
  ASSERT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
  const GpPoint points[] = {{0, 10}, {5, 10}, {5, 25}};
  ASSERT_EQ(GdipDrawLinesI(g, pen, points, 3), Ok);
  std::string row;
  for (int32_t x = 0; x < 5; ++x) row += Ink(*bitmap, x, 10) ? '#' : '.';
  EXPECT_EQ(row, "#####");  // 0.5 .. 6.5 on: 6 on
  std::string column;
  for (int32_t y = 11; y < 25; ++y) column += Ink(*bitmap, 5, y) ? '#' : '.';
  // Along the path (pixel centres on a boundary count to the far side):
  // on up to 1 below the corner at y 10.5, off 11.5..13.5, on ..19.5, off
  // ..21.5, on.
  EXPECT_EQ(column, "..######..####");
}

TEST_F(FlatInterface, ArcsRunClockwiseFromTheirStartAngle) {
  // 90 degrees from 0 on a circle: the lower right quarter on the screen.
  auto bitmap = WhiteBitmap(24, 24);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  ASSERT_EQ(GdipDrawArc(g, Pen(kOpaqueBlack, 1), 2, 2, 18, 18, 0, 90), Ok);
  const TRect r = Changed(*bitmap);
  EXPECT_GE(r.Left, 10);
  EXPECT_GE(r.Top, 10);
  EXPECT_EQ(Ink(*bitmap, 20, 12), 255);
  EXPECT_EQ(Ink(*bitmap, 12, 20), 255);
  // A negative sweep runs the other way: the upper right quarter.
  auto up = WhiteBitmap(24, 24);
  const GpGraphics g2 = Graphics(*up, SmoothingModeNone);
  ASSERT_EQ(GdipDrawArc(g2, Pen(kOpaqueBlack, 1), 2, 2, 18, 18, 0, -90), Ok);
  EXPECT_LE(Changed(*up).Bottom, 13);
  EXPECT_GE(Changed(*up).Left, 10);
}

TEST_F(FlatInterface, PolygonFillDrawnAfterTheOutlineCoversItsInnerHalf) {
  auto bitmap = WhiteBitmap(30, 30);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
  const GpPoint square[] = {{5, 5}, {24, 5}, {24, 24}, {5, 24}};
  ASSERT_EQ(GdipDrawPolygonI(g, Pen(kOpaqueBlack, 6), square, 4), Ok);
  ASSERT_EQ(GdipFillPolygonI(g, Solid(0xFF00FF00u), square, 4, FillModeAlternate), Ok);
  // The pen covers 2.5 .. 8.5 around the edge at 5.5 (pixel centres); the
  // fill starts at the edge 5: pixel 2 is half covered, 3 and 4 stay
  // black, 5.. are green.
  EXPECT_NEAR(Ink(*bitmap, 2, 15), 128, 1);
  for (int32_t x = 3; x < 5; ++x) EXPECT_EQ(bitmap->GetPixelColor(x, 15), clBlack) << x;
  for (int32_t x = 5; x < 24; ++x) EXPECT_EQ(bitmap->GetPixelColor(x, 15), clLime) << x;
}

TEST_F(FlatInterface, PathsJoinTheirArcsAndLinesAndFillAlternately) {
  auto bitmap = WhiteBitmap(20, 20);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeNone);
  GpPath path = 0;
  ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
  ASSERT_EQ(GdipAddPathLine(path, 2, 2, 17, 2), Ok);
  ASSERT_EQ(GdipAddPathLine(path, 17, 17, 2, 17), Ok);  // joined by a line down the right
  ASSERT_EQ(GdipFillPath(g, Solid(kOpaqueBlack), path), Ok);
  EXPECT_EQ(Changed(*bitmap).Left, 2);
  EXPECT_EQ(Changed(*bitmap).Right, 17);
  EXPECT_EQ(Changed(*bitmap).Bottom, 17);
  ASSERT_EQ(GdipDeletePath(path), Ok);
  EXPECT_EQ(GdipDeletePath(path), InvalidParameter);
}

}  // namespace

namespace {

// Random calls, tiny to huge, with every dash style and smoothing: each
// returns, draws only inside the clip region and leaves 32-bit pixels'
// fourth byte alone.
TEST_F(FlatInterface, RandomCallsStayInsideTheClip) {
  auto bitmap = FilledBitmap(40, 30, RGB(1, 2, 3), pf32bit);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) bitmap->ScanLine(y)[4 * x + 3] = 0x77;
  auto region = TPixelRegion::Combine(TPixelRegion::FromRect(Rect(3, 2, 20, 25)),
                                      TPixelRegion::FromRect(Rect(25, 10, 38, 28)), RGN_OR);
  ASSERT_TRUE(region);
  bitmap->Canvas().SetClipRegion(&*region);
  const GpGraphics g = Graphics(*bitmap, SmoothingModeAntiAlias);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  auto coord = [&]() -> float {
    switch (next() % 4) {
      case 0: return float(int32_t(next() % 60) - 10);
      case 1: return float(int32_t(next() % 2000) - 1000) / 7.0f;
      case 2: return float(int32_t(next() % 33554432) - 16777216);
      default: return (next() % 2 ? 1.0f : -1.0f) * 16777216.0f;
    }
  };
  for (int i = 0; i < 1500; ++i) {
    ASSERT_EQ(GdipSetSmoothingMode(g, int32_t(next() % 5)), Ok);
    const GpPen pen = Pen(0xFF000000u | next(), float(next() % 400) / 10.0f);
    ASSERT_EQ(GdipSetPenDashStyle(pen, int32_t(next() % 5)), Ok);
    GpBrush brush = 0;
    if (next() % 2) {
      ASSERT_EQ(GdipCreateHatchBrush(int32_t(next() % 6), 0xFF000000u | next(), 0x80000000u | next(), &brush), Ok);
    } else {
      brush = Solid(next() | 0x01000000u);
    }
    const GpPoint points[] = {{int32_t(coord()), int32_t(coord())}, {int32_t(coord()), int32_t(coord())},
                              {int32_t(next() % 50), int32_t(next() % 40)}, {int32_t(coord()), int32_t(coord())}};
    GpPath path = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    switch (next() % 8) {
      case 0: EXPECT_EQ(GdipDrawLine(g, pen, coord(), coord(), coord(), coord()), Ok); break;
      case 1: EXPECT_EQ(GdipDrawEllipse(g, pen, coord(), coord(), coord(), coord()), Ok); break;
      case 2: EXPECT_EQ(GdipFillEllipse(g, brush, coord(), coord(), coord(), coord()), Ok); break;
      case 3: EXPECT_EQ(GdipDrawPolygonI(g, pen, points, 4), Ok); break;
      case 4: EXPECT_EQ(GdipFillPolygonI(g, brush, points, 4, int32_t(next() % 2)), Ok); break;
      case 5: EXPECT_EQ(GdipDrawArc(g, pen, coord(), coord(), coord(), coord(), coord(), coord()), Ok); break;
      case 6: EXPECT_EQ(GdipDrawRectangle(g, pen, coord(), coord(), coord(), coord()), Ok); break;
      default:
        EXPECT_EQ(GdipAddPathArc(path, coord(), coord(), coord(), coord(), coord(), coord()), Ok);
        EXPECT_EQ(GdipAddPathLine(path, coord(), coord(), coord(), coord()), Ok);
        EXPECT_EQ(GdipFillPath(g, brush, path), Ok);
        EXPECT_EQ(GdipDrawPath(g, pen, path), Ok);
        break;
    }
    EXPECT_EQ(GdipDeletePath(path), Ok);
    EXPECT_EQ(GdipDeletePen(pen), Ok);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
  }
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      EXPECT_EQ(bitmap->ScanLine(y)[4 * x + 3], 0x77) << x << "," << y;
      if (!region->Contains(x, y)) {
        EXPECT_EQ(bitmap->GetPixelColor(x, y), RGB(1, 2, 3)) << x << "," << y;
      }
    }
  EXPECT_NE(ChangedBox(*bitmap, RGB(1, 2, 3)).Right, INT32_MIN) << "something was drawn";
}

}  // namespace

}  // namespace gdiplusflat_test
