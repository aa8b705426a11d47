#include "imaging/model/core/imutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imdefs.h"

namespace imutils_test {

TEST(PixelFormats, TablesAndWeights) {
  EXPECT_EQ(PixelFormatBits[im24RGB], 24);
  EXPECT_EQ(PixelFormatBits[imCIELab], 24);
  EXPECT_EQ(PixelFormatChannels[im24RGB], 3);
  EXPECT_EQ(PixelFormatChannels[imCIELab], 3);
  EXPECT_EQ(PixelFormatBits[imCMYK], 32);
  EXPECT_EQ(PixelFormatBits[im32RGBX], 32);
  EXPECT_EQ(PixelFormatChannels[imCMYK], 4);
  EXPECT_EQ(PixelFormatChannels[im32RGBX], 4);
  EXPECT_EQ(PixelFormatBits[im32f], 32);
  EXPECT_EQ(PixelFormatChannels[im32f], 1);
  EXPECT_EQ(PixelFormatBits[imRGB48], 48);
  EXPECT_STREQ(PixelFormatName(imCIELab), "imCIELab");
  EXPECT_EQ(RGBToGray(MakeRGB(255, 255, 255)), 255);
  EXPECT_EQ(RGBToGray(MakeRGB(255, 0, 0)), 53);
  EXPECT_EQ(RGBToGray(MakeRGB(0, 255, 0)), 181);
  EXPECT_EQ(RGBToGray(MakeRGB(0, 0, 255)), 20);
  EXPECT_EQ(PackRGB(MakeRGB(1, 2, 3)), 0x010203);
  EXPECT_EQ(UnpackRGB(0x010203), MakeRGB(1, 2, 3));
  EXPECT_EQ(GlobalStorageThreshold, -1);
}

TEST(BitHelpers, MasksRowSizesAndByteOrder) {
  EXPECT_EQ(MaskRunLength(0x00F0), 4);
  EXPECT_EQ(MaskRunLength(0xF800), 5);
  EXPECT_EQ(MaskRunLength(0), 0);
  EXPECT_EQ(MaskRunLength(0xFFFFFFFF), 32);
  EXPECT_EQ(MaskRunLength(0x80000000), 1);
  EXPECT_EQ(MaskUpperBound(0x0100), 8);
  EXPECT_EQ(MaskUpperBound(0x0180), 9);
  EXPECT_EQ(MaskUpperBound(0), -1);
  EXPECT_EQ(MaskUpperBound(255), 8);
  EXPECT_EQ(MaskUpperBound(16), 4);
  EXPECT_EQ(AlignedRowSize(3, 24, 32), 12);
  EXPECT_EQ(AlignedRowSize(3, 1, 8), 1);
  EXPECT_EQ(AlignedRowSize(10, 4, 16), 6);
  // Sizes past 32 bits come out whole instead of wrapping.
  EXPECT_EQ(AlignedRowSize(0x7FFFFFFF, 48, 32), ((int64_t{0x7FFFFFFF} * 48 + 31) / 32) * 4);
  EXPECT_EQ(AlignedRowSize(5, 24, 0), 0);
  EXPECT_EQ(VclRowSize(3, pf24bit), 12);
  EXPECT_EQ(VclPixelFormatBits(pfDevice), 0);
  EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
  EXPECT_EQ(ByteSwap32(0x12345678), 0x78563412u);
  EXPECT_EQ(ByteSwap32If(0x12345678, false), 0x12345678u);
  uint8_t b = 1;
  ReverseBits8(b);
  EXPECT_EQ(b, 128);
  uint32_t w = 1;
  ReverseBits32(w);
  EXPECT_EQ(w, 0x80000000u);
  w = 0x12345678;
  ReverseBits32(w);
  EXPECT_EQ(w, 0x1E6A2C48u);
  EXPECT_EQ(ColorCountForDepth(8, 3), 16777216);
  EXPECT_EQ(ColorCountForDepth(8, 4), 0);
  EXPECT_EQ(ColorCountForDepth(1, 1), 2);
}

TEST(Powers, SpecialCasesAndRepeatedSquaring) {
  EXPECT_NEAR(static_cast<double>(FloatPower(2, 0.5L)), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(FloatPower(0, 3), 0);
  EXPECT_EQ(FloatPower(-2, 3), -8);
  EXPECT_EQ(FloatPower(5, 0), 1);
  EXPECT_EQ(FloatIntPower(-2, 4), 0.0625L);
  EXPECT_THROW(FloatPower(-2, 0.5L), EInvalidOp);
  EXPECT_THROW(FloatPower(0, -2), EZeroDivide);
  EXPECT_EQ(DoublePower(0, -2), 0);
  EXPECT_EQ(DoublePower(-3, 3), -27);
  EXPECT_EQ(DoublePower(2, -1), 0.5);
  EXPECT_EQ(DoublePower(0, 3e9), 0);
  EXPECT_NEAR(DoublePower(8, 1.0 / 3.0), 2.0, 1e-12);
}

TEST(CosineRampTable, BuiltAtStartUp) {
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(CosineRamp[i], 0) << i;
  EXPECT_EQ(CosineRamp[125], 62);
  EXPECT_EQ(CosineRamp[127], 64);
  EXPECT_EQ(CosineRamp[128], 64);
  EXPECT_EQ(CosineRamp[130], 66);
  for (int i = 245; i <= 255; ++i) EXPECT_EQ(CosineRamp[i], 128) << i;
}

TEST(Base64, GroupsAndLines) {
  auto lines = [](const std::string& data, int lineLength) {
    TMemoryStream in, out;
    in.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    in.SetPosition(0);
    WriteBase64Lines(in, out, lineLength);
    return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.GetSize()));
  };
  EXPECT_EQ(lines("abc", 76), "YWJj\r\n");
  EXPECT_EQ(lines("ab", 76), "YWI=\r\n");
  EXPECT_EQ(lines("", 76), "");
  // 70 / 4 = 17.5 groups per line: the line ends after the 18th.
  std::string data(3 * 20, 'x');
  std::string out = lines(data, 70);
  EXPECT_EQ(out.find("\r\n"), 18u * 4);
  EXPECT_EQ(out.size(), 20u * 4 + 2 * 2);
  // Only what follows the stream's position is written.
  TMemoryStream in, text;
  in.WriteBuffer("xyzabc", 6);
  in.SetPosition(3);
  WriteBase64Lines(in, text, 76);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Memory()), 6), "YWJj\r\n");
}

TEST(SmallHelpers, UrlsSortingAndSelection) {
  EXPECT_EQ(UrlProtocolKind("HTTP://x"), 1);
  EXPECT_EQ(UrlProtocolKind("https://x"), 2);
  EXPECT_EQ(UrlProtocolKind("Ftp://x"), 3);
  EXPECT_EQ(UrlProtocolKind("file://x"), 0);
  EXPECT_EQ(UrlProtocolKind("http:/"), 0);
  EXPECT_EQ(ChooseInt(true, 1, 2), 1);
  EXPECT_EQ(SelectFloat(false, 1.5, 2.5), 2.5);

  int calls = 0;
  SortWithCallbacks(
      0, [&](int32_t, int32_t) { return ++calls, 0; }, [&](int32_t, int32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  std::vector<int> v = {5, 3, 9, 1, 5, 7, 2, 8, 0, 6};
  SortWithCallbacks(
      static_cast<int32_t>(v.size()), [&](int32_t i, int32_t j) { return v[i] - v[j]; },
      [&](int32_t i, int32_t j) { std::swap(v[i], v[j]); });
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(SmallHelpers, NumbersAsTextWhateverTheLocale) {
  EXPECT_EQ(FloatToStrDot(2.5), "2.5");
  EXPECT_EQ(FloatToStrDot(-0.125), "-0.125");
  EXPECT_EQ(FloatToStrDot(100), "100");
  EXPECT_EQ(FloatToStrDot(0.0001), "0.0001");
  EXPECT_EQ(FloatToStrDot(0.00001), "1E-5");
  EXPECT_EQ(FloatToStrDot(1e15), "1E15");
  EXPECT_EQ(FloatToStrDot(123456789012345.0), "123456789012345");
  EXPECT_EQ(FloatToStrDot(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FloatToStrDot(1.5e-7), "1.5E-7");
  EXPECT_EQ(ParseFloatEitherSeparator("1,5", 0), 1.5);
  EXPECT_EQ(ParseFloatEitherSeparator(" 2.25 ", 0), 2.25);
  EXPECT_EQ(ParseFloatEitherSeparator("-3e2", 0), -300);
  EXPECT_EQ(ParseFloatEitherSeparator("abc", 7), 7);
  EXPECT_EQ(ParseFloatEitherSeparator("1,5,5", 7), 7);
  EXPECT_EQ(ParseFloatEitherSeparator("", 7), 7);
  EXPECT_EQ(ParseFloatEitherSeparator("inf", 7), 7);
}

TEST(SmallHelpers, YCbCr) {
  EXPECT_EQ(YCbCrToRGB(128, 128, 128), MakeRGB(128, 128, 128));
  TIMRGB c = YCbCrToRGB(255, 0, 255);
  EXPECT_EQ(c.Red, 255);
  EXPECT_EQ(c.Blue, 28);
}

TEST(Geometry, RotationAndEvenOddTests) {
  TPoint p[1] = {{10, 0}};
  RotatePoints(p, 0, 0, 0, 90);
  EXPECT_EQ(p[0].X, 0);
  EXPECT_EQ(p[0].Y, -10);
  const TPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(PointInPolygon(5, 5, square, 3));
  EXPECT_FALSE(PointInPolygon(10, 5, square, 3));
  EXPECT_TRUE(PointInPolygon(0, 5, square, 3));
  EXPECT_TRUE(PointInPolygon(5, 0, square, 3));
  EXPECT_FALSE(PointInPolygon(5, 10, square, 3));
  EXPECT_FALSE(PointInPolygon(5, 5, square, -1));
  // Doubled and moved by (100, 0): (115, 5) lies in the mapped square.
  EXPECT_TRUE(PointInScaledPolygon(115, 5, square, 4, 0, 0, 100, 0, 2.0, 2.0));
  EXPECT_FALSE(PointInScaledPolygon(5, 5, square, 4, 0, 0, 100, 0, 2.0, 2.0));
}

TEST(Folders, CreateDirectoryPathMakesParents) {
  auto root = std::filesystem::temp_directory_path() / ("qrcl_dirs_" + std::to_string(getpid()));
  std::string deep = (root / "a" / "b" / "c").string() + "/";
  CreateDirectoryPath(deep);
  EXPECT_TRUE(IsDirectory((root / "a" / "b" / "c").string()));
  EXPECT_FALSE(IsDirectory((root / "a" / "x").string()));
  EXPECT_THROW(CreateDirectoryPath(""), Exception);
  EXPECT_THROW(CreateDirectoryPath("relative-name"), Exception);
  std::filesystem::remove_all(root);
}

TEST(VclColorTables, GrayRampDetection) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetSize(2, 2);
  EXPECT_FALSE(HasGrayColorTable(b));
  SetGrayColorTable(b);
  EXPECT_TRUE(HasGrayColorTable(b));
  TRGBQuad q{8, 7, 7, 0};
  b.SetDIBColorTable(7, 1, &q);
  EXPECT_FALSE(HasGrayColorTable(b));
  TBitmap rgb;
  rgb.SetPixelFormat(pf24bit);
  EXPECT_TRUE(HasGrayColorTable(rgb));  // no entries at all
}

TEST(VclColorTables, DrawFrame3D) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(5, 5);
  DrawFrame3D(b.Canvas(), 0, 0, 4, 4, clWhite, clGray);
  EXPECT_EQ(b.Canvas().Pixels(0, 3), clWhite);
  EXPECT_EQ(b.Canvas().Pixels(3, 0), clWhite);
  EXPECT_EQ(b.Canvas().Pixels(0, 4), clGray);
  EXPECT_EQ(b.Canvas().Pixels(4, 4), clGray);
  EXPECT_EQ(b.Canvas().Pixels(4, 1), clGray);
  EXPECT_EQ(b.Canvas().Pixels(4, 0), clBlack);  // end point of both last lines
}

}  // namespace imutils_test
