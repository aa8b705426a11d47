// The PSD writer read back by the reader: formats, layers with masks,
// palette, PackBits, and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/psd/psdcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

using namespace codec_test;

namespace {

std::vector<uint8_t> Write(TIMBitmap& b, const TPsdLayerList* layers, bool* failed = nullptr) {
  TMemoryStream s;
  TIOParamsVals p;
  p.SetDpiX(300);
  p.SetDpiY(300);
  TProgress progress;
  WritePsdStream(s, p, progress.Record, b, layers);
  if (failed) *failed = progress.Failed();
  return Bytes(s);
}

struct Back {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  TPsdLayerList Layers;
  Back(const std::vector<uint8_t>& data, bool layers, bool native = false) {
    TMemoryStream s;
    LoadBytes(s, data);
    Params.IsNativePixelFormat = native;
    ReadPsdStream(s, Bitmap, Params, Progress.Record, layers, &Layers);
  }
};

}  // namespace

TEST(PsdWrite, PackBitsPackets) {
  std::vector<uint8_t> run(200, 7);
  EXPECT_EQ(PsdPackBits(run.data(), 200), (std::vector<uint8_t>{uint8_t(-127), 7, uint8_t(-71), 7}));
  std::vector<uint8_t> mixed = {1, 2, 3, 3, 3, 3, 3, 4};
  EXPECT_EQ(PsdPackBits(mixed.data(), 8), (std::vector<uint8_t>{1, 1, 2, uint8_t(-4), 3, 0, 4}));
  std::vector<uint8_t> ramp(300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
  const auto packed = PsdPackBits(ramp.data(), 300);
  EXPECT_EQ(packed.size(), 300u + 3);
  EXPECT_EQ(packed[0], 127);
}

TEST(PsdWrite, MergedImageOfEveryFormatReadsBack) {
  auto rgb = MakeRgb(29, 13, Pattern);
  bool failed = true;
  Back r(Write(*rgb, nullptr, &failed), false);
  ASSERT_FALSE(failed);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_TRUE(SameRgb(r.Bitmap, *rgb));
  EXPECT_EQ(r.Params.DpiX, 300);
  // The stand-in layer is the image itself.
  Back l(Write(*rgb, nullptr), true);
  ASSERT_EQ(l.Layers.size(), 1u);
  EXPECT_TRUE(SameRgb(*l.Layers[0].Bitmap, *rgb));

  for (TIMPixelFormatKind f : {im1g, im8g, im16gray, im8p, imRGB48, imCMYK}) {
    SCOPED_TRACE(int(f));
    TIMBitmap b;
    b.AssignFrom(*rgb);
    b.ChangePixelFormat(f);
    Back n(Write(b, nullptr), false, true);
    ASSERT_FALSE(n.Progress.Failed()) << LastIOErrorTag();
    ASSERT_EQ(n.Bitmap.CurrentPixelFormat(), f);
    const size_t bytes = size_t(b.Width()) * size_t(PixelFormatBits[f]) / 8;
    for (int32_t y = 0; y < b.Height(); ++y)
      ASSERT_EQ(std::memcmp(n.Bitmap.RowPointer(y), b.RowPointer(y), bytes), 0) << "row " << y;
    if (f == im8p) {
      TIMRGB c1, c2;
      n.Bitmap.GetPaletteEntry(3, c1);
      b.GetPaletteEntry(3, c2);
      EXPECT_TRUE(c1 == c2);
    }
  }
}

TEST(PsdWrite, LayersWithPropertiesAndMask) {
  auto merged = MakeRgb(20, 10, Pattern);
  TPsdLayerList layers(3);
  layers[0].Bitmap = MakeRgb(6, 4, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x), uint8_t(y), 200}; });
  layers[0].Bitmap->GetAlphaBitmap()->RowPointer(1)[2] = 40;
  layers[0].Name = "abc";
  layers[0].Opacity = 128;
  layers[0].OffsetX = 3;
  layers[0].OffsetY = 2;
  layers[1].MaskLayer = true;
  layers[1].Bitmap->AllocateImage(5, 3, im8g);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) layers[1].Bitmap->RowPointer(y)[x] = uint8_t(x * 50);
  layers[1].OffsetX = 1;
  layers[2].Bitmap = MakeRgb(4, 4, Pattern);
  layers[2].Visible = false;
  Back r(Write(*merged, &layers), true);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  ASSERT_EQ(r.Layers.size(), 3u);
  EXPECT_EQ(r.Layers[0].Name, "abc");
  EXPECT_EQ(r.Layers[0].Opacity, 128);
  EXPECT_EQ(r.Layers[0].OffsetX, 3);
  EXPECT_EQ(r.Layers[0].OffsetY, 2);
  EXPECT_TRUE(SameRgb(*r.Layers[0].Bitmap, *layers[0].Bitmap));
  EXPECT_EQ(r.Layers[0].Bitmap->GetAlphaAt(2, 1), 40);
  ASSERT_TRUE(r.Layers[1].MaskLayer);
  EXPECT_EQ(r.Layers[1].OffsetX, 1);
  EXPECT_EQ(r.Layers[1].Bitmap->RowPointer(2)[4], 200);
  EXPECT_FALSE(r.Layers[2].Visible);
  Back m(Write(*merged, &layers), false);
  EXPECT_TRUE(SameRgb(m.Bitmap, *merged));
}

TEST(PsdWrite, Refusals) {
  TIMBitmap empty;
  bool failed = false;
  EXPECT_TRUE(Write(empty, nullptr, &failed).empty());
  EXPECT_TRUE(failed);
  TIMBitmap wide;
  wide.AllocateImage(30001, 1, im8g);
  Write(wide, nullptr, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(LastIOErrorTag(), "format-limit");
}
