#include "imaging/model/core/imarith.h"

#include <gtest/gtest.h>

#include "imaging/model/bitmap/imbitrun.h"
#include "imaging/model/colour/imcolorspace.h"
#include "tests/support/cmyk_formula.h"

namespace imarith_test {

TEST(Arithmetic, RoundingAndClamping) {
  EXPECT_EQ(CeilToInt(2.0L), 2);
  EXPECT_EQ(CeilToInt(2.000001L), 3);
  EXPECT_EQ(CeilToInt(-1.5L), -1);
  EXPECT_EQ(FloorToInt(-0.25L), -1);
  EXPECT_EQ(FloorToInt(1.5L), 1);
  EXPECT_THROW(CeilToInt(1e30L), EInvalidOp);
  EXPECT_EQ(ClampInt(5, 10, 20), 10);
  EXPECT_EQ(ClampInt(25, 10, 20), 20);
  EXPECT_EQ(ClampByte(-3), 0);
  EXPECT_EQ(ClampByte(300), 255);
  EXPECT_EQ(IMax(2, 3), 3);
  EXPECT_EQ(IMin(2, 3), 2);
  EXPECT_EQ(MinDouble(1, 2), 1);
  EXPECT_EQ(MaxDouble(1, 2), 2);
  int32_t x1 = 5, y1 = 1, x2 = 2, y2 = 4;
  OrderRect(x1, y1, x2, y2);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y1, 1);
}

TEST(Arithmetic, ColourPacking) {
  EXPECT_EQ(SwapRedBlue32(0x00112233), 0x00332211);
  EXPECT_EQ(SwapRedBlue32(static_cast<int32_t>(0xFF112233u)), 0x00332211);
  TIMRGB p = ColorToRGBPixel(RGB(1, 2, 3));
  EXPECT_EQ(p.Red, 1);
  EXPECT_EQ(p.Blue, 3);
  EXPECT_EQ(ColorToRGBPixel(clWindow), MakeRGB(255, 255, 255));
  EXPECT_EQ(ColorToARGB(RGB(1, 2, 3), 0x80), 0x80010203u);
  EXPECT_TRUE(SameRGB(MakeRGB(1, 2, 3), MakeRGB(1, 2, 3)));
  EXPECT_EQ(MakeCMYK(1, 2, 3, 4).Black, 4);
}

TEST(Arithmetic, BitsOfOneBitRows) {
  uint8_t row[2] = {0x80, 0};
  EXPECT_NE(TestBit(row, 0), 0);
  EXPECT_EQ(TestBit(row, 7), 0);
  SetBitValue(row, 9, true);
  EXPECT_EQ(row[1], 0x40);
  SetBitValue(row, 0, false);
  EXPECT_EQ(row[0], 0);
}

TEST(Arithmetic, HueSaturationLightness) {
  double h, s, l;
  RGBToHSL(MakeRGB(128, 128, 128), h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(l, 128.0 / 255.0);
  RGBToHSL(MakeRGB(255, 0, 0), h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 0.5);
  RGBToHSL(MakeRGB(0, 0, 255), h, s, l);
  EXPECT_DOUBLE_EQ(h, 2.0 / 3.0);
  TIMRGB c;
  HSLToRGB(2.0 / 3.0, 1, 0.5, c);
  EXPECT_EQ(c, MakeRGB(0, 0, 255));
  // Round trip through HSL for a spread of colours.
  for (int r = 0; r < 256; r += 51)
    for (int g = 0; g < 256; g += 85)
      for (int b = 0; b < 256; b += 17) {
        TIMRGB in = MakeRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        RGBToHSL(in, h, s, l);
        HSLToRGB(h, s, l, c);
        ASSERT_EQ(c, in) << r << " " << g << " " << b;
      }
}

TEST(Arithmetic, ExpandMonoBitmap) {
  TBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetSize(10, 2);
  mono.ScanLine(0)[0] = 0xFF;
  mono.ScanLine(0)[1] = 0xC0;
  mono.ScanLine(1)[0] = 0x80;
  TBitmap rgb;
  std::vector<int> progress;
  ProgressRecord record;
  record.OnProgress = [&](TObject*, int32_t per) { progress.push_back(per); };
  ExpandMonoVclBitmap(mono, rgb, record);
  ASSERT_EQ(rgb.PixelFormat(), pf24bit);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(rgb.GetPixelColor(x, 0), clWhite) << x;
  EXPECT_EQ(rgb.GetPixelColor(0, 1), clWhite);
  EXPECT_EQ(rgb.GetPixelColor(1, 1), clBlack);
  // Step = 100 / (height + 0.5), left in the record.
  EXPECT_EQ(record.Step, 40.0);
  EXPECT_EQ(progress, (std::vector<int>{40, 80}));
}

TEST(Arithmetic, ConvertRowBitsTable) {
  const TIMRGB palette[4] = {MakeRGB(0, 0, 0), MakeRGB(255, 255, 255), MakeRGB(1, 2, 3), MakeRGB(4, 5, 6)};
  uint8_t out[32] = {};
  const uint8_t bits[1] = {0xA0};  // 1, 0, 1, 0
  EXPECT_EQ(ConvertRowBits(bits, out, 1, 8, 4, palette, {}), 4);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  std::fill(std::begin(out), std::end(out), 0);
  EXPECT_EQ(ConvertRowBits(bits, out, 1, 4, 3, palette, {}), 2);
  EXPECT_EQ(out[0], 0x10);
  EXPECT_EQ(out[1], 0x10);
  const uint8_t bytes[3] = {1, 0, 1};
  EXPECT_EQ(ConvertRowBits(bytes, out, 8, 1, 3, palette, {}), 1);
  EXPECT_EQ(out[0], 0xA0);
  const uint8_t nibbles[1] = {0x23};
  EXPECT_EQ(ConvertRowBits(nibbles, out, 4, 24, 2, palette, {}), 6);
  EXPECT_EQ(out[0], 3);  // blue of entry 2
  EXPECT_EQ(out[3], 6);
  const uint8_t rgb[6] = {9, 9, 9, 7, 7, 7};
  EXPECT_EQ(ConvertRowBits(rgb, out, 24, 8, 2, palette, [](const TIMRGB& c) { return c.Blue == 9 ? 2 : 3; }), 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  const uint8_t rgbx[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ConvertRowBits(rgbx, out, 32, 24, 2, palette, {}), 6);
  EXPECT_EQ(out[3], 5);
  EXPECT_EQ(ConvertRowBits(rgbx, out, 16, 24, 2, palette, {}), 6);  // unknown pair: nothing written
  EXPECT_EQ(ConvertRowBits(rgbx, out, 24, 16, 2, palette, {}), 0);
}

TEST(ColourSpaces, CmykFormulas) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  EXPECT_EQ(CmykToRgb(MakeCMYK(255, 255, 255, 255)), MakeRGB(255, 255, 255));
  EXPECT_EQ(CmykToRgb(MakeCMYK(255, 255, 255, 0)), MakeRGB(0, 0, 0));
  EXPECT_EQ(RgbToCmyk(MakeRGB(0, 0, 0)), MakeCMYK(0, 0, 0, 1));
  EXPECT_EQ(RgbToCmyk(MakeRGB(255, 0, 0)), MakeCMYK(255, 0, 0, 255));
  // Integer division loses a little on the way there and back.
  EXPECT_EQ(RgbToCmyk(MakeRGB(100, 50, 25)), MakeCMYK(255, 127, 63, 100));
  EXPECT_EQ(CmykToRgb(MakeCMYK(255, 127, 63, 100)), MakeRGB(100, 49, 24));
}

TEST(ColourSpaces, CieLabEncoding) {
  EXPECT_EQ(RGBToCIELab(MakeRGB(255, 255, 255)), (TIMCIELab{250, 0, 0}));
  EXPECT_EQ(RGBToCIELab(MakeRGB(0, 0, 0)), (TIMCIELab{0, 0, 0}));
  EXPECT_EQ(RGBToCIELab(MakeRGB(255, 0, 0)), (TIMCIELab{133, 80, 67}));
  // The read-back factor 100/255 makes white come back as 249.
  EXPECT_EQ(CIELabToRGB(TIMCIELab{250, 0, 0}), MakeRGB(249, 249, 249));
  EXPECT_EQ(CIELabToRGB(TIMCIELab{0, 0, 0}), MakeRGB(0, 0, 0));
}

TEST(BitRuns, CopyKeepsNeighbouringBits) {
  uint8_t src[2] = {0xAB, 0xCD};
  uint8_t dst[3] = {0, 0, 0};
  CopyBitRun(dst, src, 0, 0, 16, 2);
  EXPECT_EQ(dst[0], 0xAB);
  EXPECT_EQ(dst[1], 0xCD);
  uint8_t d2[1] = {0xFF};
  uint8_t s2[1] = {0x00};
  CopyBitRun(d2, s2, 4, 0, 4, 1);
  EXPECT_EQ(d2[0], 0xF0);  // only the low nibble changed
  // An unaligned run: source bits 3..12 into destination bits 6..15.
  uint8_t s3[2] = {0b00011111, 0b11111000};
  uint8_t d3[2] = {0, 0xFF};
  CopyBitRun(d3, s3, 6, 3, 10, 2);
  EXPECT_EQ(d3[0], 0b00000011);
  EXPECT_EQ(d3[1], 0xFF);
  // Source bytes past the given size read as zero.
  uint8_t d4[2] = {0xFF, 0xFF};
  CopyBitRun(d4, s3, 0, 0, 16, 1);
  EXPECT_EQ(d4[0], 0b00011111);
  EXPECT_EQ(d4[1], 0);
  uint8_t untouched[1] = {0x5A};
  CopyBitRun(untouched, s3, -1, 0, 4, 2);
  CopyBitRun(untouched, s3, 0, 0, 0, 2);
  EXPECT_EQ(untouched[0], 0x5A);
}

}  // namespace imarith_test
