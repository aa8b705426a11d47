#include <gtest/gtest.h>

#include "../codec_test_support.h"
#include "imaging/io/metafile/metatest.h"
#include "imaging/io/raw/rawpixels.h"

namespace rawpixels_test {

namespace {

class RawPixelsTest : public ::testing::Test {};

struct RawCase {
  const char* Name;
  int32_t Width;
  int32_t Height;
  TIMPixelFormatKind Format;
  int32_t Align;
  uint8_t Planar;
  uint8_t Bgr;
  int32_t HeaderSize;
  Bytes Data;
  std::vector<TIMRGB> Pixels;
};

class RawPixels : public RawPixelsTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawPixels, Layouts) {
  const RawCase& c = GetParam();
  TIMBitmap b;
  b.AllocateImage(c.Width, c.Height, c.Format);
  TIOParamsVals params;
  params.RawRowAlign = c.Align;
  params.RawDataPlanar = c.Planar;
  params.RawDataBgr = c.Bgr;
  params.RawHeaderSize = c.HeaderSize;
  TestProgress p;
  auto s = StreamOf(c.Data);
  ReadRawPixelStream(*s, b, params, p.Record);
  EXPECT_EQ(p.Flag(), 0);
  EXPECT_EQ(PixelsOf(b), c.Pixels);
}

const TIMRGB G1 = Rgb(1, 1, 1), G2 = Rgb(2, 2, 2), G6 = Rgb(6, 6, 6), G7 = Rgb(7, 7, 7);

INSTANTIATE_TEST_SUITE_P(
    Rows, RawPixels,
    ::testing::Values(
        RawCase{"planarRgb", 2, 1, im24RGB, 8, 1, 0, 0, {10, 11, 20, 21, 30, 31}, {Rgb(10, 20, 30), Rgb(11, 21, 31)}},
        RawCase{"interleavedRgbSwapped", 1, 1, im24RGB, 8, 0, 0, 0, {1, 2, 3}, {Rgb(1, 2, 3)}},
        RawCase{"interleavedBgrKept", 1, 1, im24RGB, 8, 0, 1, 0, {1, 2, 3}, {Rgb(3, 2, 1)}},
        RawCase{"grayAlignedTo32Bits", 5, 2, im8g, 32, 0, 0, 0, {1, 1, 1, 1, 1, 9, 9, 9, 2, 2, 2, 2, 2, 9, 9, 9},
                {G1, G1, G1, G1, G1, G2, G2, G2, G2, G2}},
        RawCase{"headerSkipped", 2, 1, im8g, 8, 0, 0, 3, {9, 9, 9, 6, 7}, {G6, G7}},
        RawCase{"shortDataIsBlack", 2, 1, im8g, 8, 0, 0, 0, {6}, {G6, Rgb(0, 0, 0)}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RawPixelsTest, BadLayoutSetsTheAbortFlag) {
  for (const auto& [align, header] : {std::pair{0, 0}, std::pair{-8, 0}, std::pair{8, -1}}) {
    TIMBitmap b;
    b.AllocateImage(1, 1, im8g);
    TIOParamsVals params;
    params.RawRowAlign = align;
    params.RawHeaderSize = header;
    TestProgress p;
    auto s = StreamOf({1, 2, 3});
    ReadRawPixelStream(*s, b, params, p.Record);
    EXPECT_EQ(p.Flag(), 1);
  }
}

TEST_F(RawPixelsTest, PlanarProgress) {
  TIMBitmap b;
  b.AllocateImage(1, 1, imCMYK);
  TIOParamsVals params;
  params.RawDataPlanar = 1;
  TestProgress p;
  p.Listen();
  auto s = StreamOf({1, 2, 3, 4});
  ReadRawPixelStream(*s, b, params, p.Record);
  EXPECT_EQ(p.Reported, (std::vector<int32_t>{0, 25, 50, 75, 100}));
  EXPECT_EQ(b.GetPixel32(0, 0), 0x04030201u);
}

// ---- Metafile tests --------------------------------------------------------------------

Bytes WmfHeader(uint16_t type) {
  Bytes b;
  Put16(b, type);
  Put16(b, 9);
  Put16(b, 0x300);
  for (int i = 0; i < 5; ++i) Put16(b, 0);
  Put16(b, 0);  // parameter count
  b.resize(40, 0);
  return b;
}

TEST(MetafileTest, Wmf) {
  Bytes placeable;
  Put32(placeable, 0x9AC6CDD7);
  placeable.resize(22, 0);
  const Bytes plain = WmfHeader(1);
  Bytes withKey = placeable;
  withKey.insert(withKey.end(), plain.begin(), plain.end());
  EXPECT_TRUE(IsWmfStream(*StreamOf(plain)));
  EXPECT_TRUE(IsWmfStream(*StreamOf(withKey)));
  EXPECT_FALSE(IsWmfStream(*StreamOf(WmfHeader(2))));
  EXPECT_FALSE(IsWmfStream(*StreamOf(Bytes(plain.begin(), plain.begin() + 19))));
  auto s = StreamOf(withKey);
  IsWmfStream(*s);
  EXPECT_EQ(s->GetPosition(), 0);
}

TEST(MetafileTest, Emf) {
  Bytes emf;
  Put32(emf, 1);
  emf.resize(40, 0);
  Put32(emf, 0x464D4520);
  emf.resize(100, 0);
  EXPECT_TRUE(IsEmfStream(*StreamOf(emf)));
  Bytes shortEmf(emf.begin(), emf.begin() + 99);
  EXPECT_FALSE(IsEmfStream(*StreamOf(shortEmf)));
  emf[0] = 2;
  EXPECT_FALSE(IsEmfStream(*StreamOf(emf)));
}

}  // namespace

}  // namespace rawpixels_test
