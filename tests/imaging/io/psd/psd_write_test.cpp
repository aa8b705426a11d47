// The PSD writer read back by the reader: formats, layers with masks,
// palette, PackBits, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/psd/psdcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace psd_write_test {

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
  return BytesOf(s);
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

namespace {

// The data of the first resource block with `id`, or empty.
std::vector<uint8_t> ResourceData(const std::vector<uint8_t>& file, int id) {
  const uint8_t tag[6] = {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id)};
  for (size_t i = 0; i + 12 <= file.size(); ++i)
    if (std::memcmp(file.data() + i, tag, 6) == 0) {
      const size_t size = size_t(file[i + 8]) << 24 | size_t(file[i + 9]) << 16 | size_t(file[i + 10]) << 8 | file[i + 11];
      return std::vector<uint8_t>(file.begin() + ptrdiff_t(i + 12), file.begin() + ptrdiff_t(i + 12 + size));
    }
  return {};
}

uint32_t Be32At(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

}  // namespace

TEST(PsdWrite, ThumbnailResourceAsJpeg) {
  auto merged = MakeRgb(40, 30, Pattern);
  TMemoryStream s;
  TIOParamsVals p;
  // Flat halves, so that the JPEG coding keeps the colours close.
  p.GetExifThumbnailBitmap().AssignFrom(
      *MakeRgb(16, 8, [](int32_t x, int32_t) { return x < 8 ? TIMRGB{200, 30, 20} : TIMRGB{20, 220, 60}; }));
  TProgress progress;
  WritePsdStream(s, p, progress.Record, *merged, nullptr);
  ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
  const std::vector<uint8_t> file = BytesOf(s);
  const std::vector<uint8_t> res = ResourceData(file, 1036);
  ASSERT_GT(res.size(), 28u);
  // format 1, width, height, row bytes, decoded size, JPEG size, 24 bits, 1 plane
  EXPECT_EQ(Be32At(res, 0), 1u);
  EXPECT_EQ(Be32At(res, 4), 16u);
  EXPECT_EQ(Be32At(res, 8), 8u);
  EXPECT_EQ(Be32At(res, 12), 48u);
  EXPECT_EQ(Be32At(res, 16), 16u * 8 * 3);
  EXPECT_EQ(Be32At(res, 20), res.size() - 28);
  EXPECT_EQ(res[24] << 8 | res[25], 24);
  EXPECT_EQ(res[26] << 8 | res[27], 1);
  EXPECT_EQ(res[28], 0xFF);
  EXPECT_EQ(res[29], 0xD8);

  Back r(file, false);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_TRUE(SameRgb(r.Bitmap, *merged));
  ASSERT_TRUE(r.Params.ExifThumbnail);
  TIMBitmap& t = *r.Params.ExifThumbnail;
  ASSERT_EQ(t.Width(), 16);
  ASSERT_EQ(t.Height(), 8);
  for (const auto& [x, y, c] : {std::tuple{2, 3, TIMRGB{200, 30, 20}}, std::tuple{13, 4, TIMRGB{20, 220, 60}}}) {
    const TIMRGB got = t.GetPixelAsRGB(x, y);
    EXPECT_NEAR(got.Red, c.Red, 8);
    EXPECT_NEAR(got.Green, c.Green, 8);
    EXPECT_NEAR(got.Blue, c.Blue, 8);
  }
  // No thumbnail, no resource.
  TIOParamsVals none;
  TMemoryStream s2;
  WritePsdStream(s2, none, progress.Record, *merged, nullptr);
  EXPECT_TRUE(ResourceData(BytesOf(s2), 1036).empty());
}

TEST(PsdWrite, LayersWrittenAtTheirShownSize) {
  auto merged = MakeRgb(20, 10, Pattern);
  const auto source = MakeRgb(4, 3, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(60 * x), uint8_t(80 * y), 7}; });
  struct Case {
    const char* name;
    bool useFilter;
  };
  for (const Case c : {Case{"nearest", false}, Case{"triangle", true}}) {
    SCOPED_TRACE(c.name);
    TPsdLayerList layers(2);
    layers[0].Bitmap->AssignFrom(*source);
    layers[0].Bitmap->GetAlphaBitmap()->RowPointer(1)[1] = 0;
    layers[0].Width = 8;
    layers[0].Height = 6;
    layers[0].ScaleFilter = rfTriangle;
    layers[0].UseScaleFilter = c.useFilter;
    layers[1].MaskLayer = true;
    layers[1].Bitmap->AllocateImage(2, 2, im8g);
    for (int y = 0; y < 2; ++y) layers[1].Bitmap->RowPointer(y)[0] = layers[1].Bitmap->RowPointer(y)[1] = 90;
    layers[1].Width = 5;
    layers[1].Height = 4;
    Back r(Write(*merged, &layers), true);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    ASSERT_EQ(r.Layers.size(), 2u);
    TIMBitmap& b = *r.Layers[0].Bitmap;
    ASSERT_EQ(b.Width(), 8);
    ASSERT_EQ(b.Height(), 6);
    EXPECT_EQ(r.Layers[1].Bitmap->Width(), 5);
    EXPECT_EQ(r.Layers[1].Bitmap->Height(), 4);
    EXPECT_EQ(r.Layers[1].Bitmap->RowPointer(3)[4], 90);
    // The caller's bitmaps keep their size and pixels.
    EXPECT_EQ(layers[0].Bitmap->Width(), 4);
    EXPECT_EQ(layers[0].Bitmap->GetPixelAsRGB(1, 1), source->GetPixelAsRGB(1, 1));
    int between = 0;
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const TIMRGB got = b.GetPixelAsRGB(x, y), near = source->GetPixelAsRGB(x / 2, y / 2);
        const bool transparent = x / 2 == 1 && y / 2 == 1;  // resampling greys its colour
        if (!c.useFilter) {
          ASSERT_EQ(b.GetAlphaAt(x, y), transparent ? 0 : 255);
          if (!transparent) {
            ASSERT_EQ(got, near) << x << "," << y;
          }
        } else if (!(got == near)) {
          ++between;
        }
      }
    if (c.useFilter) {
      EXPECT_GT(between, 0) << "the filter blends neighbours";
    }
  }
}

TEST(PsdWrite, BadShownSizesRefused) {
  auto merged = MakeRgb(8, 8, Pattern);
  for (const auto& [w, h, tag] : {std::tuple{-3, 0, "bad-layer-size"}, std::tuple{0, -1, "bad-layer-size"},
                                  std::tuple{30001, 0, "format-limit"}, std::tuple{30000, 30000, "budget"}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TPsdLayerList layers(1);
    layers[0].Bitmap = MakeRgb(3, 3, Pattern);
    layers[0].Width = w;
    layers[0].Height = h;
    bool failed = false;
    EXPECT_TRUE(Write(*merged, &layers, &failed).empty());
    EXPECT_TRUE(failed);
    EXPECT_EQ(LastIOErrorTag(), tag);
  }
}

TEST(PsdWrite, MergedImageReportsItsChannelsOnlyBesideLayers) {
  auto merged = MakeRgb(6, 4, Pattern);
  TPsdLayerList layers(2);
  layers[0].Bitmap = MakeRgb(6, 4, Pattern);
  layers[1].Bitmap = MakeRgb(3, 2, Pattern);
  const TPsdLayerList* none = nullptr;
  for (const TPsdLayerList* list : {none, static_cast<const TPsdLayerList*>(&layers)}) {
    TMemoryStream s;
    TIOParamsVals p;
    TProgress progress;
    std::vector<int32_t> reports;
    progress.Record.OnProgress = [&](TObject*, int32_t percent) { reports.push_back(percent); };
    WritePsdStream(s, p, progress.Record, *merged, list);
    ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
    // With layers: one report per layer (0 and 50), then one per channel
    // of the merged image (0, 33, 66). Without: the one layer the writer
    // makes of the picture.
    const std::vector<int32_t> want = list != nullptr ? std::vector<int32_t>{0, 50, 0, 33, 66} : std::vector<int32_t>{0};
    EXPECT_EQ(reports, want) << (list != nullptr);
  }
}

}  // namespace psd_write_test
