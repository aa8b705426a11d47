#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace canvasstate_test {

namespace {
std::string Row(const TBitmap& b, int y) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) {
    const TColor c = b.GetPixelColor(x, y);
    s += c == clWhite ? '.' : c == clRed ? '#' : c == clBlue ? 'b' : '?';
  }
  return s;
}
}  // namespace

TEST(SystemColors, BothFormsResolveAndPaletteForms) {
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
  EXPECT_EQ(static_cast<uint32_t>(TFont().Color), static_cast<uint32_t>(clWindowText));
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(15));
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x8000000Fu)), GetSysColor(15));  // the older form
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x80000005u)), ColorToRGB(clWindow));
  EXPECT_EQ(ColorToRGB(PaletteRGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(PaletteIndex(0)), clBlack);  // the default table starts black

  // On an indexed bitmap a palette index is that entry (even where another
  // entry holds the same colour); a palette-relative colour the nearest.
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetSize(3, 1);
  TRGBQuad table[3] = {{0, 0, 255, 0}, {0, 0, 250, 0}, {0, 0, 255, 0}};
  ASSERT_EQ(b.SetDIBColorTable(0, 3, table), 3);
  b.SetPixelColor(0, 0, PaletteIndex(2));
  b.SetPixelColor(1, 0, PaletteRGB(251, 0, 0));
  b.SetPixelColor(2, 0, clBtnFace);
  EXPECT_EQ(b.ScanLine(0)[0], 2);
  EXPECT_EQ(b.ScanLine(0)[1], 1);
  b.Canvas().Brush.Color = PaletteIndex(2);
  b.Canvas().FillRect(Rect(1, 0, 2, 1));
  EXPECT_EQ(b.ScanLine(0)[1], 2);
}

TEST(CanvasState, BackgroundFollowsTheBrushUntilSet) {
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  const HDC dc = c.Handle();
  c.Brush.Color = clRed;
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), clRed);
  c.Brush.Style = bsCross;
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetBkColor(dc), 0xFFFF00);  // the inverted brush colour
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetBkColor(dc, clBlue), 0xFFFF00);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), clBlue);
  c.Brush.Style = bsSolid;  // a brush change takes over again
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), clRed);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE | TA_CENTER), TA_TOP | TA_LEFT);
  EXPECT_EQ(GetTextAlign(dc), 30u);
  EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), BLACKONWHITE);
  EXPECT_EQ(c.StretchBltMode, HALFTONE);
}

// Hatched brushes draw the same eight-pixel patterns as the metafile
// brushes, lines in the brush colour, gaps only when the background is
// opaque.
TEST(CanvasState, HatchBrushes) {
  struct TCase {
    TBrushStyle Style;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {bsHorizontal, {"##########", "..........", ".........."}},
      {bsVertical, {"#.......#.", "#.......#.", "#.......#."}},
      {bsFDiagonal, {"#.......#.", ".#.......#", "..#......."}},
      {bsBDiagonal, {"#.......#.", ".......#..", "......#..."}},
      {bsCross, {"##########", "#.......#.", "#.......#."}},
      {bsDiagCross, {"#.......#.", ".#.....#.#", "..#...#..."}},
  };
  for (const TCase& c : cases) {
    auto b = WhiteBitmap(10, 3);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().Brush.Style = c.Style;
    b->Canvas().FillRect(Rect(0, 0, 10, 3));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Row(*b, y), c.Rows[y]) << int(c.Style) << " row " << y;
  }
  auto b = WhiteBitmap(10, 1);
  TCanvas& c = b->Canvas();
  c.Brush.Color = clRed;
  c.Brush.Style = bsVertical;
  c.SetBkMode(OPAQUE);
  c.SetBkColor(clBlue);
  c.FillRect(Rect(0, 0, 10, 1));
  EXPECT_EQ(Row(*b, 0), "#bbbbbbb#b");
  // The same through a hatch brush handle.
  const HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, clBlue);
  auto d = WhiteBitmap(3, 9);
  ASSERT_TRUE(FillRect(d->Canvas().Handle(), Rect(0, 0, 3, 9), h));
  EXPECT_EQ(Row(*d, 0), "bbb");
  EXPECT_EQ(Row(*d, 1), "...");
  EXPECT_EQ(Row(*d, 8), "bbb");
  EXPECT_TRUE(DeleteObject(h));
  EXPECT_FALSE(FillRect(d->Canvas().Handle(), Rect(0, 0, 3, 9), h));
  EXPECT_EQ(CreateHatchBrush(6, clRed), 0u);
}

TEST(CanvasState, SelectObjectSwapsAndRestores) {
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  const HDC dc = c.Handle();
  c.Pen.Color = clGreen;
  c.Pen.Mode = pmXor;
  const HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH, 3, TLogBrush{BS_SOLID, clRed, 0}, 0, nullptr);
  ASSERT_NE(pen, 0u);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  ASSERT_NE(oldPen, 0u);
  EXPECT_EQ(c.Pen.Color, clRed);
  EXPECT_EQ(c.Pen.Width, 3);
  EXPECT_EQ(c.Pen.Style, psDash);
  EXPECT_EQ(c.Pen.Mode, pmXor);  // the mix mode stays with the context
  EXPECT_EQ(SelectObject(dc, oldPen), pen);
  EXPECT_EQ(c.Pen.Color, clGreen);

  TLogFont lf;
  lf.lfHeight = -20;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  lf.lfEscapement = 900;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  SetLogFontFace(lf, "Arial");
  const HFONT font = CreateFontIndirect(lf);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  EXPECT_EQ(c.Font.Height(), -20);
  EXPECT_EQ(c.Font.Name, "Arial");
  EXPECT_TRUE(c.Font.Style.contains(fsBold));
  EXPECT_EQ(c.Font.Orientation, 900);
  EXPECT_EQ(c.Font.Quality, NONANTIALIASED_QUALITY);
  SelectObject(dc, oldFont);
  EXPECT_EQ(c.Font, TFont());

  const HBRUSH brush = CreateSolidBrush(clBlue);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  EXPECT_EQ(c.Brush.Color, clBlue);
  SelectObject(dc, oldBrush);
  EXPECT_EQ(c.Brush.Color, clWhite);

  const HRGN region = CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(SelectObject(dc, region), static_cast<HGDIOBJ>(SIMPLEREGION));
  EXPECT_FALSE(c.PtVisible(3, 3));

  // Freed or foreign objects are refused and change nothing.
  for (HGDIOBJ h : {pen, font, brush, region}) EXPECT_TRUE(DeleteObject(h));
  for (HGDIOBJ h : {pen, font, brush, region, HGDIOBJ{0}, HGDIOBJ{77}, dc}) {
    EXPECT_EQ(SelectObject(dc, h), 0u);
    EXPECT_FALSE(DeleteObject(h));
  }
  EXPECT_EQ(c.Pen.Color, clGreen);
  EXPECT_EQ(GetObject(font, sizeof(TLogFont), &lf), 0);
}

}  // namespace canvasstate_test
