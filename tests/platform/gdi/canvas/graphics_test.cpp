#include "platform/gdi/canvas/graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace graphics_test {

TEST(Colors, SystemColorsResolveThroughTheTable) {
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(51, 153, 255));
  // Only the low byte selects the entry; unknown entries give black.
  EXPECT_EQ(ColorToRGB(SystemColor(0x105)), ColorToRGB(clWindow));
  EXPECT_EQ(ColorToRGB(SystemColor(200)), 0);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

namespace {
const TPixelFormat kAllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};

// A colour that every format stores exactly: black or white.
TColor Checker(int x, int y) { return ((x + y) % 3 == 0) ? clWhite : clBlack; }
}  // namespace

TEST(Bitmap, SizeChangesKeepTopLeftContentInEveryFormat) {
  for (TPixelFormat f : kAllFormats) {
    SCOPED_TRACE(static_cast<int>(f));
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(13, 7);
    TColor stored[7][13];
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        b.SetPixelColor(x, y, Checker(x, y));
        stored[y][x] = b.GetPixelColor(x, y);  // as the format keeps it
      }
    b.SetWidth(21);
    b.SetHeight(9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 21; ++x) {
        TColor expected = (x < 13 && y < 7) ? stored[y][x] : clBlack;
        ASSERT_EQ(b.GetPixelColor(x, y), expected) << x << "," << y;
      }
    b.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(b.GetPixelColor(x, y), stored[y][x]);
    EXPECT_EQ(b.PixelFormat(), f);
  }
}

// A bitmap sized for overwriting takes the new size and format, drops the
// old pixels and colour table, and clears the row padding that whole-row
// copies and BMP files see, for every width's padding.
TEST(Bitmap, SizeForOverwriteClearsOnlyThePadding) {
  for (int32_t width : {1, 2, 3, 4, 5, 7}) {
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(9, 9);
    b.SetSizeForOverwrite(width, 3, pf24bit);
    EXPECT_EQ(b.Width(), width);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.ColorTableCount(), 0);
    for (int32_t y = 0; y < 3; ++y) {
      const uint8_t* row = b.ScanLine(y);
      for (int64_t i = int64_t{width} * 3; i < b.RowBytes(); ++i) EXPECT_EQ(row[i], 0) << width << " " << i;
    }
  }
}

TEST(Bitmap, ScanLineIsTopDownOverBottomUpStorage) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(3, 4);
  EXPECT_EQ(b.RowBytes(), 12);
  b.ScanLine(0)[2] = 0xAA;  // red byte of the top-left pixel
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(0xAA, 0, 0));
  // The top row is stored last, like a bottom-up DIB.
  EXPECT_EQ(b.ScanLine(0) - b.ScanLine(3), 3 * 12);
  EXPECT_THROW(b.ScanLine(4), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
  TBitmap empty;
  EXPECT_THROW(empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(Bitmap, PixelFormatChangesConvertColours) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 1);
  b.SetPixelColor(0, 0, RGB(200, 100, 50));
  b.SetPixelColor(1, 0, RGB(255, 255, 255));
  b.SetPixelColor(2, 0, RGB(10, 10, 10));
  b.SetPixelColor(3, 0, RGB(250, 240, 10));
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(200, 100, 50));
  b.SetPixelFormat(pf16bit);  // 5-6-5 bits, low bits dropped
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(200, 100, 48));
  b.SetPixelFormat(pf24bit);
  b.SetPixelFormat(pf15bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(200, 96, 48));
  b.SetPixelFormat(pf1bit);  // nearest of black and white
  EXPECT_TRUE(b.Monochrome());
  EXPECT_EQ(b.GetPixelColor(0, 0), clBlack);
  EXPECT_EQ(b.GetPixelColor(1, 0), clWhite);
  EXPECT_EQ(b.GetPixelColor(2, 0), clBlack);
  b.SetPixelFormat(pf4bit);
  EXPECT_EQ(b.ColorTableCount(), 16);
  EXPECT_EQ(b.GetPixelColor(1, 0), clWhite);
  EXPECT_THROW(b.SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST(Bitmap, ColourTableIsTheLogicalPalette) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetSize(2, 2);
  ASSERT_EQ(b.ColorTableCount(), 256);
  TPaletteEntry e{10, 20, 30, 0};
  EXPECT_EQ(b.SetPaletteEntries(7, 1, &e), 1);
  TRGBQuad q[2];
  EXPECT_EQ(b.GetDIBColorTable(7, 2, q), 2);
  EXPECT_EQ(q[0].rgbRed, 10);
  EXPECT_EQ(q[0].rgbGreen, 20);
  EXPECT_EQ(q[0].rgbBlue, 30);
  // Ranges are cut at the table's end.
  EXPECT_EQ(b.GetDIBColorTable(255, 5, q), 1);
  EXPECT_EQ(b.GetDIBColorTable(256, 1, q), 0);
  b.ScanLine(1)[1] = 7;
  EXPECT_EQ(b.GetPixelColor(1, 1), RGB(10, 20, 30));
  TBitmap rgb;
  rgb.SetPixelFormat(pf24bit);
  EXPECT_EQ(rgb.ColorTableCount(), 0);
}

TEST(Bitmap, AssignMakesAnIndependentCopy) {
  TBitmap a;
  a.SetPixelFormat(pf8bit);
  a.SetSize(3, 3);
  a.ScanLine(0)[0] = 5;
  TBitmap b;
  b.Assign(a);
  a.ScanLine(0)[0] = 6;
  EXPECT_EQ(b.ScanLine(0)[0], 5);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.Width(), 3);
}

TEST(Bitmap, TooWideRowsAreRefused) {
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  EXPECT_THROW(b.SetSize(1 << 26, 1), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 0);
}

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(10, 10);
  }
  int CountColor(TColor c) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += bmp.GetPixelColor(x, y) == c;
    return n;
  }
  TBitmap bmp;
};

TEST_F(CanvasTest, FillRectAndRectangleCoverLeftTopButNotRightBottom) {
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clRed;
  c.FillRect(Rect(2, 2, 5, 4));
  EXPECT_EQ(CountColor(clRed), 3 * 2);
  EXPECT_EQ(c.Pixels(4, 3), clRed);
  EXPECT_EQ(c.Pixels(5, 3), clBlack);

  c.Brush.Color = clWhite;
  c.Pen.Style = psClear;
  c.Rectangle(0, 0, 10, 10);  // with no pen the brush covers the whole area
  EXPECT_EQ(CountColor(clWhite), 100);

  c.Pen.Style = psSolid;
  c.Pen.Color = clBlue;
  c.Brush.Color = clLime;
  c.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(CountColor(clBlue), 2 * 5 + 2 * 2);  // outline of 5 x 4 pixels
  EXPECT_EQ(CountColor(clLime), 3 * 2);
  EXPECT_EQ(c.Pixels(5, 4), clBlue);
  EXPECT_EQ(c.Pixels(6, 4), clWhite);
  EXPECT_EQ(c.Pixels(-1, 0), -1);
  EXPECT_EQ(c.Pixels(0, 10), -1);
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
  TCanvas& c = bmp.Canvas();
  c.Pen.Color = clWhite;
  c.MoveTo(1, 1);
  c.LineTo(5, 1);
  EXPECT_EQ(CountColor(clWhite), 4);
  EXPECT_EQ(c.Pixels(5, 1), clBlack);
  EXPECT_EQ(c.PenPos.X, 5);
  c.LineTo(5, 5);  // continues from the old end, which it now paints
  EXPECT_EQ(c.Pixels(5, 1), clWhite);
  EXPECT_EQ(c.Pixels(5, 5), clBlack);
  c.MoveTo(0, 9);
  c.LineTo(3, 6);  // diagonal
  EXPECT_EQ(c.Pixels(1, 8), clWhite);
  EXPECT_EQ(c.Pixels(3, 6), clBlack);
  // A line far outside the bitmap paints only its visible part.
  c.MoveTo(-1000, 0);
  c.LineTo(1000, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.Pixels(x, 0), clWhite);
}

TEST_F(CanvasTest, XorPenIsReversible) {
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = RGB(10, 20, 30);
  c.FillRect(Rect(0, 0, 10, 10));
  c.Pen.Mode = pmXor;
  c.Pen.Color = RGB(255, 0, 255);
  c.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(c.Pixels(0, 0), RGB(10 ^ 255, 20, 30 ^ 255));
  EXPECT_EQ(c.Pixels(1, 1), RGB(10, 20, 30));  // inside: the brush
  c.Brush.Style = bsClear;
  c.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(c.Pixels(0, 0), RGB(10, 20, 30));
}

TEST_F(CanvasTest, CopyRectScalesMirrorsAndConvertsFormats) {
  TBitmap src;
  src.SetPixelFormat(pf8bit);
  src.SetSize(2, 1);
  src.SetPixelColor(0, 0, clRed);
  src.SetPixelColor(1, 0, clBlue);
  TCanvas& c = bmp.Canvas();
  c.CopyRect(Rect(0, 0, 4, 2), src.Canvas(), Rect(0, 0, 2, 1));
  EXPECT_EQ(c.Pixels(0, 0), clRed);
  EXPECT_EQ(c.Pixels(1, 1), clRed);
  EXPECT_EQ(c.Pixels(2, 0), clBlue);
  EXPECT_EQ(c.Pixels(4, 0), clBlack);
  c.CopyRect(Rect(4, 5, 0, 6), src.Canvas(), Rect(0, 0, 2, 1));  // mirrored
  EXPECT_EQ(c.Pixels(0, 5), clBlue);
  EXPECT_EQ(c.Pixels(3, 5), clRed);
  // Equal layouts copy bytes; a copy onto itself with overlap reads the
  // original pixels.
  c.Draw(6, 6, src);
  EXPECT_EQ(c.Pixels(6, 6), clRed);
  c.CopyRect(Rect(1, 0, 5, 2), c, Rect(0, 0, 4, 2));
  EXPECT_EQ(c.Pixels(1, 0), clRed);
  EXPECT_EQ(c.Pixels(2, 0), clRed);
  EXPECT_EQ(c.Pixels(3, 0), clBlue);
}

TEST_F(CanvasTest, DrawingOnIndexedBitmapsPicksNearestEntry) {
  TBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetSize(8, 1);
  mono.Canvas().Pen.Color = RGB(200, 200, 200);
  mono.Canvas().MoveTo(0, 0);
  mono.Canvas().LineTo(4, 0);
  EXPECT_EQ(mono.ScanLine(0)[0], 0xF0);
  EXPECT_EQ(mono.Canvas().Pixels(3, 0), clWhite);
}

TEST(Bitmap, AssignFromOtherGraphicsRaises) {
  class TOther : public TGraphic {
   public:
    int32_t Width() const override { return 1; }
    int32_t Height() const override { return 1; }
    bool Empty() const override { return false; }
    void Draw(TCanvas&, const TRect&) const override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}
    const char* ClassName() const override { return "TOther"; }
  } other;
  TBitmap b;
  try {
    b.Assign(other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TOther to a TBitmap");
  }
}

}  // namespace graphics_test
