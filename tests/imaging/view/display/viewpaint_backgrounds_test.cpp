// The background styles painted under the picture: the chessboard by rows
// and by brush, the hatches (lines only), the diagonals, the sunken edge, the
// gradient with and without its module, the photo-like frame, and the
// wallpaper over them.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/view/display/imagingview_paint.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/ui/extctrls.h"
#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewpaint_backgrounds_test {

namespace {

constexpr TColor kBg = 0x00204060;  // red 0x60, green 0x40, blue 0x20
constexpr TColor kInv = 0x00DFBF9F;
constexpr TColor kMarker = 0x00123456;

// A pf24bit w x h bitmap filled with `fill`.
std::unique_ptr<TBitmap> Canvas24(int32_t w, int32_t h, TColor fill) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  b->Canvas().Brush.Color = fill;
  b->Canvas().FillRect(TRect{0, 0, w, h});
  return b;
}

void Paint(TBitmap& b, TBitmap* direct, TIMBackgroundStyle style, TRect image = TRect{0, 0, 0, 0},
           TBrushStyle chessBrush = bsSolid, const TPicture* wall = nullptr, TIMWallPaperStyle wallStyle = imwoNormal) {
  TPicture none;
  PaintViewBackground(0, b.Canvas(), direct, wallStyle, wall ? *wall : none, clBlue, chessBrush, 16, image.Left,
                      image.Top, image.Right, image.Bottom, b.Height(), b.Width(), 0, 0, kBg, style);
}

TEST(ViewPaintBackgrounds, ChessboardByRowsStartsWithTheBackground) {
  Session session;
  auto b = Canvas24(32, 32, kMarker);
  Paint(*b, b.get(), imbsChessboard);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      ASSERT_EQ(b->GetPixelColor(x, y), ((x / 16 + y / 16) % 2 == 0) ? kBg : kInv) << x << "," << y;
}

TEST(ViewPaintBackgrounds, ChessboardByBrushStartsWithTheInverse) {
  Session session;
  auto b = Canvas24(32, 32, kMarker);
  // Without the bitmap the squares go through the canvas brush.
  Paint(*b, nullptr, imbsChessboard);
  EXPECT_EQ(b->GetPixelColor(0, 0), kInv);
  EXPECT_EQ(b->GetPixelColor(15, 15), kInv);
  EXPECT_EQ(b->GetPixelColor(16, 0), kBg);
  EXPECT_EQ(b->GetPixelColor(0, 16), kBg);
  EXPECT_EQ(b->GetPixelColor(31, 31), kInv);
}

// The rows of an area beyond the bitmap go to its first or last row; its
// columns are kept inside the bitmap (a wide area once wrote past the row).
TEST(ViewPaintBackgrounds, ChessboardAreaLargerThanTheBitmapStaysInside) {
  Session session;
  auto b = Canvas24(8, 4, kMarker);
  auto guard = Canvas24(8, 4, kMarker);  // a neighbour in memory that must stay as it is
  PaintChessboard(b->Canvas(), b.get(), bsSolid, 4, -4, -2, 4000, 9, kBg);
  for (int32_t x = 0; x < 8; ++x) {
    // Column x is in square (x + 4) / 4 of the area. Bitmap row 0 takes
    // area rows -2..0 (the last, 0, in square row 0); row 2 is in square
    // row 1; row 3 takes rows 3..6 (the last, 6, in square row 2).
    const bool even = (x + 4) / 4 % 2 == 0;
    EXPECT_EQ(b->GetPixelColor(x, 0), even ? kBg : kInv) << x;
    EXPECT_EQ(b->GetPixelColor(x, 1), even ? kBg : kInv) << x;
    EXPECT_EQ(b->GetPixelColor(x, 2), even ? kInv : kBg) << x;
    EXPECT_EQ(b->GetPixelColor(x, 3), even ? kBg : kInv) << x;
  }
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(guard->GetPixelColor(x, y), kMarker);
}

TEST(ViewPaintBackgrounds, HatchesPaintOnlyTheirLines) {
  Session session;
  struct Case {
    TIMBackgroundStyle style;
    int hatch;
  };
  const Case cases[] = {{imbsHorizontal, HS_HORIZONTAL}, {imbsVertical, HS_VERTICAL}, {imbsFDiagonal, HS_FDIAGONAL},
                        {imbsBDiagonal, HS_BDIAGONAL},   {imbsCross, HS_CROSS},       {imbsDiagCross, HS_DIAGCROSS}};
  for (const Case& c : cases) {
    auto b = Canvas24(16, 16, kMarker);
    Paint(*b, b.get(), c.style);
    int lines = 0;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const bool on = HatchPixelOn(c.hatch, x, y);
        lines += on;
        ASSERT_EQ(b->GetPixelColor(x, y), on ? kBg : kMarker) << c.style << " " << x << "," << y;
      }
    EXPECT_GT(lines, 0);
  }
  auto solid = Canvas24(4, 4, kMarker);
  Paint(*solid, solid.get(), imbsSolid);
  EXPECT_EQ(solid->GetPixelColor(3, 3), kBg);
}

TEST(ViewPaintBackgrounds, DiagonalsInTheInverseOverTheBackground) {
  Session session;
  auto b = Canvas24(10, 10, kMarker);
  Paint(*b, b.get(), imbsDiagonals);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(b->GetPixelColor(i, i), kInv) << i;
  // The other diagonal runs from the top-right corner to the bottom-left.
  EXPECT_EQ(b->GetPixelColor(9, 1), kInv);
  EXPECT_EQ(b->GetPixelColor(1, 9), kInv);
  EXPECT_EQ(b->GetPixelColor(0, 5), kBg);
}

TEST(ViewPaintBackgrounds, CroppedDrawsTheSunkenEdgeOnlyAroundTwoByTwo) {
  Session session;
  const TColor face = ColorToRGB(clBtnFace);
  auto small = Canvas24(20, 20, kMarker);
  Paint(*small, small.get(), imbsCropped, TRect{10, 10, 11, 11});
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(small->GetPixelColor(x, y), face) << x << "," << y;
  auto big = Canvas24(20, 20, kMarker);
  TIMViewUnitState& unit = ViewUnit();
  const int32_t cx = unit.CxEdge, cy = unit.CyEdge;
  unit.CxEdge = unit.CyEdge = 2;
  Paint(*big, big.get(), imbsCropped, TRect{6, 6, 14, 14});
  unit.CxEdge = cx, unit.CyEdge = cy;
  // The edge lies round the picture grown by the edge metrics (2 x 2).
  EXPECT_NE(big->GetPixelColor(4, 8), face);
  EXPECT_NE(big->GetPixelColor(15, 8), face);
  EXPECT_EQ(big->GetPixelColor(8, 8), face);
  EXPECT_EQ(big->GetPixelColor(1, 1), face);
}

TEST(ViewPaintBackgrounds, GradientNeedsItsModule) {
  Session session;
  ReleaseGradientFill();
  SetModuleAvailableForTesting("MSIMG32.DLL", false);
  auto b = Canvas24(8, 64, kMarker);
  Paint(*b, b.get(), imbsGradient);
  for (int32_t y = 0; y < 64; y += 7) EXPECT_EQ(b->GetPixelColor(3, y), kMarker) << y;
  EXPECT_FALSE(LoadGradientFill());
  SetModuleAvailableForTesting("MSIMG32.DLL", true);
  Paint(*b, b.get(), imbsGradient);
  // Vertical: the background at the top, the end colour (blue) at the bottom.
  EXPECT_EQ(b->GetPixelColor(3, 0), kBg);
  const TColor bottom = b->GetPixelColor(3, 63);
  EXPECT_GE((bottom >> 16) & 0xFF, 0xF8u);
  EXPECT_LE(bottom & 0xFF, 0x04u);
  ReleaseGradientFill();
}

TEST(ViewPaintBackgrounds, PhotoLikeFramesTheChessboardInsideThePicture) {
  Session session;
  auto b = Canvas24(40, 40, kMarker);
  Paint(*b, b.get(), imbsPhotoLike, TRect{10, 10, 30, 30});
  EXPECT_EQ(b->GetPixelColor(0, 0), 0xB0B0B0);
  EXPECT_EQ(b->GetPixelColor(9, 9), clBlack);
  EXPECT_EQ(b->GetPixelColor(30, 20), clBlack);
  EXPECT_EQ(b->GetPixelColor(20, 30), clBlack);
  EXPECT_EQ(b->GetPixelColor(31, 31), 0xB0B0B0);
  EXPECT_EQ(b->GetPixelColor(10, 10), kBg);
  EXPECT_EQ(b->GetPixelColor(26, 10), kInv);
}

TEST(ViewPaintBackgrounds, WallPaperNormalStretchAndTile) {
  Session session;
  TPicture wall;
  auto tile = Canvas24(3, 2, kMarker);
  tile->SetPixelColor(0, 0, clWhite);
  wall.SetGraphic(std::move(tile));
  auto normal = Canvas24(7, 5, 0);
  Paint(*normal, normal.get(), imbsSolid, TRect{}, bsSolid, &wall, imwoNormal);
  EXPECT_EQ(normal->GetPixelColor(0, 0), clWhite);
  EXPECT_EQ(normal->GetPixelColor(2, 1), kMarker);
  EXPECT_EQ(normal->GetPixelColor(3, 0), kBg);
  auto tiled = Canvas24(7, 5, 0);
  Paint(*tiled, tiled.get(), imbsSolid, TRect{}, bsSolid, &wall, imwoTile);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x)
      ASSERT_EQ(tiled->GetPixelColor(x, y), (x % 3 == 0 && y % 2 == 0) ? clWhite : kMarker) << x << "," << y;
  auto stretched = Canvas24(6, 4, 0);
  Paint(*stretched, stretched.get(), imbsSolid, TRect{}, bsSolid, &wall, imwoStretch);
  EXPECT_EQ(stretched->GetPixelColor(1, 1), clWhite);
  EXPECT_EQ(stretched->GetPixelColor(5, 3), kMarker);
}

}  // namespace

}  // namespace viewpaint_backgrounds_test
