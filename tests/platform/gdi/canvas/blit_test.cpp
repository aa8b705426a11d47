// Block transfers through device contexts: raster operations, StretchDIBits
// from bottom-up DIBs with lying headers refused, DrawDib.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/drawdib.h"
#include "platform/gdi/canvas/gdidc.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace blit_test {

namespace {
std::unique_ptr<TBitmap> Filled(int32_t w, int32_t h, TColor color) {
  auto b = WhiteBitmap(w, h);
  b->Canvas().Brush.Color = color;
  b->Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

TEST(Blit, RasterOperations) {
  // Source 0xF0, destination 0xCC in every channel.
  const std::pair<uint32_t, uint8_t> ops[] = {{SRCCOPY, 0xF0}, {SRCINVERT, 0x3C}, {SRCAND, 0xC0},
                                              {SRCPAINT, 0xFC}, {NOTSRCCOPY, 0x0F}, {DSTINVERT, 0x33}};
  auto src = Filled(4, 4, RGB(0xF0, 0xF0, 0xF0));
  for (const auto& [rop, want] : ops) {
    auto dst = Filled(6, 6, RGB(0xCC, 0xCC, 0xCC));
    ASSERT_TRUE(BitBlt(dst->Canvas().Handle(), 1, 1, 4, 4, rop == DSTINVERT ? 0 : src->Canvas().Handle(), 0, 0, rop));
    EXPECT_EQ(dst->GetPixelColor(2, 2), RGB(want, want, want)) << std::hex << rop;
    EXPECT_EQ(dst->GetPixelColor(0, 0), RGB(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(dst->GetPixelColor(5, 5), RGB(0xCC, 0xCC, 0xCC));
  }
  auto dst = Filled(6, 6, clWhite);
  EXPECT_FALSE(BitBlt(dst->Canvas().Handle(), 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(0, 0, 0, 2, 2, src->Canvas().Handle(), 0, 0, SRCCOPY));
  // StretchBlt follows the context's stretch mode.
  auto two = WhiteBitmap(2, 1);
  two->SetPixelColor(0, 0, clBlack);
  auto one = WhiteBitmap(1, 1);
  EXPECT_EQ(SetStretchBltMode(one->Canvas().Handle(), HALFTONE), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(one->Canvas().Handle(), 0, 0, 1, 1, two->Canvas().Handle(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(one->GetPixelColor(0, 0), RGB(128, 128, 128));
}

// An 8 x 3 bottom-up DIB at `bits` bits per pixel: the stored rows from the
// bottom up are white, red, blue (1 bit: black, white, black).
struct TDib {
  TBitmapInfo Info;
  std::vector<uint8_t> Bits;
};

TDib MakeDib(uint16_t bitCount) {
  TDib d;
  d.Info.bmiHeader.biWidth = 8;
  d.Info.bmiHeader.biHeight = 3;
  d.Info.bmiHeader.biBitCount = bitCount;
  if (bitCount == 1) {
    d.Info.bmiColors[1] = TRGBQuad{255, 255, 255, 0};
    d.Bits = {0x00, 0, 0, 0, 0xFF, 0, 0, 0, 0x00, 0, 0, 0};
  } else {
    const uint8_t rows[3][3] = {{255, 255, 255}, {0, 0, 255}, {255, 0, 0}};  // blue, green, red
    for (const auto& row : rows)
      for (int x = 0; x < 8; ++x) d.Bits.insert(d.Bits.end(), {row[0], row[1], row[2]});
  }
  return d;
}

TEST(Blit, StretchDIBitsReadsBottomUpRowsAndSrcInvertTwiceRestores) {
  const TDib dib = MakeDib(24);
  auto dst = Filled(8, 3, clGray);
  const HDC dc = dst->Canvas().Handle();
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 3, 0, 0, 8, 3, dib.Bits, &dib.Info, DIB_RGB_COLORS, SRCCOPY), 3);
  EXPECT_EQ(dst->GetPixelColor(0, 2), clWhite);  // the first stored row is the bottom one
  EXPECT_EQ(dst->GetPixelColor(0, 1), clRed);
  EXPECT_EQ(dst->GetPixelColor(7, 0), clBlue);
  // A rectangle counted from the bottom: rows 1 .. 2 from below, red and blue.
  auto part = Filled(8, 2, clGray);
  EXPECT_EQ(StretchDIBits(part->Canvas().Handle(), 0, 0, 8, 2, 0, 1, 8, 2, dib.Bits, &dib.Info, DIB_RGB_COLORS,
                          SRCCOPY), 2);
  EXPECT_EQ(part->GetPixelColor(3, 0), clBlue);
  EXPECT_EQ(part->GetPixelColor(3, 1), clRed);

  for (uint16_t bits : {uint16_t{1}, uint16_t{24}}) {
    const TDib d = MakeDib(bits);
    auto canvas = WhiteBitmap(12, 8);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 12; ++x) canvas->SetPixelColor(x, y, RGB(uint8_t(x * 20), uint8_t(y * 30), 77));
    const std::vector<TColor> before = AllPixels(*canvas);
    const HDC h = canvas->Canvas().Handle();
    ASSERT_GT(StretchDIBits(h, 2, 1, 9, 6, 0, 0, 8, 3, d.Bits, &d.Info, DIB_RGB_COLORS, SRCINVERT), 0);
    EXPECT_NE(AllPixels(*canvas), before);
    ASSERT_GT(StretchDIBits(h, 2, 1, 9, 6, 0, 0, 8, 3, d.Bits, &d.Info, DIB_RGB_COLORS, SRCINVERT), 0);
    EXPECT_EQ(AllPixels(*canvas), before) << bits;
  }
}

TEST(Blit, LyingHeadersAreRefusedBeforeAnyRowIsRead) {
  struct TCase {
    const char* Name;
    void (*Spoil)(TDib&);
  };
  const TCase cases[] = {
      {"more rows than bits", [](TDib& d) { d.Info.bmiHeader.biHeight = 1000; }},
      {"top-down too tall", [](TDib& d) { d.Info.bmiHeader.biHeight = -4; }},
      {"wider than bits", [](TDib& d) { d.Info.bmiHeader.biWidth = 9; }},
      {"negative width", [](TDib& d) { d.Info.bmiHeader.biWidth = -8; }},
      {"huge", [](TDib& d) { d.Info.bmiHeader.biWidth = 1 << 30, d.Info.bmiHeader.biHeight = 1 << 30; }},
      {"odd depth", [](TDib& d) { d.Info.bmiHeader.biBitCount = 7; }},
      {"two planes", [](TDib& d) { d.Info.bmiHeader.biPlanes = 2; }},
      {"run lengths", [](TDib& d) { d.Info.bmiHeader.biCompression = BI_RLE8; }},
      {"short header", [](TDib& d) { d.Info.bmiHeader.biSize = 12; }},
      {"bits cut", [](TDib& d) { d.Bits.resize(d.Bits.size() - 1); }},
  };
  for (const TCase& c : cases) {
    TDib d = MakeDib(24);
    c.Spoil(d);
    auto dst = Filled(8, 3, clGray);
    EXPECT_EQ(StretchDIBits(dst->Canvas().Handle(), 0, 0, 8, 3, 0, 0, 8, 3, d.Bits, &d.Info, DIB_RGB_COLORS, SRCCOPY),
              0)
        << c.Name;
    EXPECT_EQ(dst->GetPixelColor(0, 0), clGray) << c.Name;
  }
  TDib d = MakeDib(24);
  auto dst = Filled(8, 3, clGray);
  EXPECT_EQ(StretchDIBits(dst->Canvas().Handle(), 0, 0, 8, 3, 0, 0, 8, 3, d.Bits, &d.Info, DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(dst->Canvas().Handle(), 0, 0, 8, 3, 0, 0, 8, 3, d.Bits, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  // A source rectangle reaching past the picture draws only its part inside.
  EXPECT_EQ(StretchDIBits(dst->Canvas().Handle(), 0, 0, 8, 3, 4, 0, 8, 3, d.Bits, &d.Info, DIB_RGB_COLORS, SRCCOPY), 3);
  EXPECT_EQ(dst->GetPixelColor(0, 2), clWhite);
  EXPECT_EQ(dst->GetPixelColor(4, 2), clGray);
  // Colour-table indexes past the entries in use draw black.
  TDib one = MakeDib(1);
  one.Info.bmiHeader.biClrUsed = 1;
  auto mono = Filled(8, 3, clGray);
  EXPECT_EQ(StretchDIBits(mono->Canvas().Handle(), 0, 0, 8, 3, 0, 0, 8, 3, one.Bits, &one.Info, DIB_RGB_COLORS,
                          SRCCOPY), 3);
  EXPECT_EQ(mono->GetPixelColor(0, 1), clBlack);
}

TEST(Blit, DrawDibDrawIsStretchDIBitsFromTheTopLeft) {
  const TDib dib = MakeDib(24);
  const HDRAWDIB dd = DrawDibOpen();
  ASSERT_NE(dd, 0u);
  auto viaDrawDib = Filled(16, 6, clGray);
  auto viaStretch = Filled(16, 6, clGray);
  ASSERT_TRUE(DrawDibDraw(dd, viaDrawDib->Canvas().Handle(), 0, 0, 16, 6, &dib.Info, dib.Bits, 0, 0, 8, 3, 0));
  ASSERT_EQ(StretchDIBits(viaStretch->Canvas().Handle(), 0, 0, 16, 6, 0, 0, 8, 3, dib.Bits, &dib.Info,
                          DIB_RGB_COLORS, SRCCOPY), 3);
  EXPECT_EQ(AllPixels(*viaDrawDib), AllPixels(*viaStretch));
  // Source rows from the top: row 0 of the picture is blue.
  auto top = Filled(8, 1, clGray);
  ASSERT_TRUE(DrawDibDraw(dd, top->Canvas().Handle(), 0, 0, -1, -1, &dib.Info, dib.Bits, 0, 0, 8, 1, 0));
  EXPECT_EQ(top->GetPixelColor(0, 0), clBlue);
  EXPECT_EQ(DrawDibRealize(dd, top->Canvas().Handle(), false), 0u);
  EXPECT_TRUE(DrawDibClose(dd));
  EXPECT_FALSE(DrawDibClose(dd));
  EXPECT_FALSE(DrawDibDraw(dd, top->Canvas().Handle(), 0, 0, 8, 1, &dib.Info, dib.Bits, 0, 0, 8, 1, 0));
}
}  // namespace

}  // namespace blit_test
