// The PSD reader on files built here: modes and depths, resources, layers
// with masks, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/psd/psdcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/io/psd/psd_builder.h"

namespace psd_read_test {

using namespace codec_test;
using namespace psd_test;

namespace {

uint8_t Red(int x, int y) { return uint8_t(x * 10 + y); }
uint8_t Green(int x, int y) { return uint8_t(100 + x + y * 3); }
uint8_t Blue(int x, int y) { return uint8_t(200 - x - y); }
uint8_t Index(int x, int y) { return uint8_t((x + y) % 8); }
uint8_t Half(int x, int) { return x < 2 ? 0 : 255; }

struct Read {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  TPsdLayerList Layers;
  bool Failed = false;
  Read(const Buf& file, bool native = false, bool loadLayers = false, bool withList = false) {
    TMemoryStream s;
    LoadBytes(s, file);
    Params.IsNativePixelFormat = native;
    ReadPsdStream(s, Bitmap, Params, Progress.Record, loadLayers, withList ? &Layers : nullptr);
    Failed = Progress.Failed();
  }
};

Buf RgbFile(bool packed, const Buf& resources = {}) {
  const std::vector<Buf> planes = {Plane(5, 3, Red), Plane(5, 3, Green), Plane(5, 3, Blue)};
  return File(Header(3, 3, 5, 8, 3), {}, resources, {}, packed ? PackedMerged(planes, 5) : RawMerged(planes));
}

Buf ResolutionData(uint32_t dpi) {
  Buf d;
  Be(d, uint64_t(dpi) << 16, 4);
  Be(d, 1, 2);
  Be(d, 1, 2);
  Be(d, uint64_t(dpi) << 16, 4);
  Be(d, 1, 2);
  Be(d, 1, 2);
  return d;
}

}  // namespace

TEST(PsdRead, RgbRawAndPackBitsGiveThePlanes) {
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed);
    Read r(RgbFile(packed));
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.Width(), 5);
    ASSERT_EQ(r.Bitmap.Height(), 3);
    ASSERT_EQ(r.Bitmap.CurrentPixelFormat(), im24RGB);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const TIMRGB c = PixelOf(r.Bitmap, x, y);
        EXPECT_EQ(c.Red, Red(x, y));
        EXPECT_EQ(c.Green, Green(x, y));
        EXPECT_EQ(c.Blue, Blue(x, y));
      }
    EXPECT_EQ(r.Params.DpiX, 96);
    EXPECT_EQ(r.Params.SamplesPerPixel, 3);
  }
}

TEST(PsdRead, ResourcesResolutionNamedBlockAndShortBlocks) {
  Buf res = Resource(1000, Buf{1, 2, 3}, "named");
  Append(res, Resource(1005, ResolutionData(300)));
  Read r(RgbFile(false, res));
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(r.Params.DpiX, 300);
  EXPECT_EQ(r.Params.DpiY, 300);
  // Blocks too short for their content are passed over.
  Buf shortRes = Resource(1005, Buf(8, 0xFF));
  Append(shortRes, Resource(1047, Buf{5}));
  Append(shortRes, Resource(1036, Buf(20, 0)));
  Read s(RgbFile(false, shortRes));
  ASSERT_FALSE(s.Failed) << LastIOErrorTag();
  EXPECT_EQ(s.Params.DpiX, 96);
  EXPECT_EQ(s.Params.ExifThumbnail, nullptr);
  // XMP is kept.
  Read x(RgbFile(false, Resource(1060, Buf{'<', 'x', '/', '>'})));
  EXPECT_EQ(x.Params.XmpPacket, "<x/>");
}

TEST(PsdRead, IndexedTransparencyAndMissingPalette) {
  Buf palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[size_t(i)] = uint8_t(i);
    palette[size_t(256 + i)] = uint8_t(255 - i);
    palette[size_t(512 + i)] = 7;
  }
  Buf index;
  Be(index, 5, 2);
  const Buf merged = RawMerged({Plane(6, 4, Index)});
  Read r(File(Header(1, 4, 6, 8, 2), palette, Resource(1047, index), {}, merged), true);
  ASSERT_FALSE(r.Failed);
  ASSERT_EQ(r.Bitmap.CurrentPixelFormat(), im8p);
  TIMRGB c;
  r.Bitmap.GetPaletteEntry(3, c);
  EXPECT_EQ(c.Red, 3);
  EXPECT_EQ(c.Green, 252);
  EXPECT_EQ(c.Blue, 7);
  ASSERT_TRUE(r.Bitmap.HasAlphaBitmap());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(r.Bitmap.GetAlphaAt(x, y), Index(x, y) == 5 ? 0 : 255);
  // No 768-byte palette: a gray ramp.
  Read g(File(Header(1, 4, 6, 8, 2), {}, {}, {}, merged), true);
  ASSERT_FALSE(g.Failed);
  g.Bitmap.GetPaletteEntry(200, c);
  EXPECT_EQ(c.Red, 200);
  EXPECT_EQ(c.Blue, 200);
}

TEST(PsdRead, GrayWithAlphaAndSixteenBitRgb) {
  Read g(File(Header(2, 3, 4, 8, 1), {}, {}, {}, RawMerged({Plane(4, 3, Red), Plane(4, 3, Half)})), true);
  ASSERT_FALSE(g.Failed);
  ASSERT_EQ(g.Bitmap.CurrentPixelFormat(), im8g);
  EXPECT_EQ(g.Bitmap.RowPointer(2)[3], Red(3, 2));
  EXPECT_EQ(g.Bitmap.GetAlphaAt(1, 0), 0);
  EXPECT_EQ(g.Bitmap.GetAlphaAt(2, 0), 255);

  auto wide = [](uint8_t (*fn)(int, int)) {
    Buf b;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        b.push_back(fn(x, y));
        b.push_back(0x34);
      }
    return b;
  };
  const Buf file = File(Header(3, 2, 3, 16, 3), {}, {}, {}, RawMerged({wide(Red), wide(Green), wide(Blue)}));
  Read n(file, true);
  ASSERT_FALSE(n.Failed);
  ASSERT_EQ(n.Bitmap.CurrentPixelFormat(), imRGB48);
  const uint16_t* p = reinterpret_cast<const uint16_t*>(n.Bitmap.RowPointer(1));
  EXPECT_EQ(p[3 * 2 + 0], (Red(2, 1) << 8) | 0x34);
  EXPECT_EQ(p[3 * 2 + 2], (Blue(2, 1) << 8) | 0x34);
  Read c(file, false);
  ASSERT_FALSE(c.Failed);
  ASSERT_EQ(c.Bitmap.CurrentPixelFormat(), im24RGB);
  EXPECT_EQ(PixelOf(c.Bitmap, 2, 1).Green, Green(2, 1));
}

namespace {

Buf TwoLayerFile(bool secondLayer, bool mask) {
  Layer a{1, 2, 3, 5};  // 3 x 2 at (2, 1)
  a.Name = "first";
  a.Opacity = 128;
  a.Channels = {{0, Plane(3, 2, Red)}, {1, Plane(3, 2, Green)}, {2, Plane(3, 2, Blue)}, {-1, Plane(3, 2, Half)}};
  if (mask) {
    a.HasMask = true;
    a.MTop = 0, a.MLeft = 0, a.MBottom = 2, a.MRight = 2;
    a.Channels.push_back({-2, Plane(2, 2, Index)});
  }
  Layer b{0, 0, 4, 6};
  b.Name = "second";
  b.Flags = 2;  // hidden
  b.Clipping = 1;
  b.Channels = {{0, Plane(6, 4, Blue)}, {1, Plane(6, 4, Blue)}, {2, Plane(6, 4, Blue)}};
  std::vector<Layer> layers{a};
  if (secondLayer) layers.push_back(b);
  return File(Header(3, 4, 6, 8, 3), {}, {}, LayerSection(layers),
              RawMerged({Plane(6, 4, Red), Plane(6, 4, Green), Plane(6, 4, Blue)}));
}

}  // namespace

TEST(PsdRead, LayersWithTheirProperties) {
  Read r(TwoLayerFile(true, false), false, true, true);
  ASSERT_FALSE(r.Failed) << LastIOErrorTag();
  ASSERT_EQ(r.Layers.size(), 2u);
  const TPsdLayer& a = r.Layers[0];
  EXPECT_EQ(a.Name, "first");
  EXPECT_EQ(a.OffsetX, 2);
  EXPECT_EQ(a.OffsetY, 1);
  EXPECT_EQ(a.Opacity, 128);
  EXPECT_TRUE(a.Visible);
  EXPECT_TRUE(a.ClipToImage);
  ASSERT_EQ(a.Bitmap->Width(), 3);
  EXPECT_EQ(PixelOf(*a.Bitmap, 2, 1).Red, Red(2, 1));
  EXPECT_EQ(PixelOf(*a.Bitmap, 2, 1).Blue, Blue(2, 1));
  EXPECT_EQ(a.Bitmap->GetAlphaAt(0, 0), 0);
  EXPECT_EQ(a.Bitmap->GetAlphaAt(2, 0), 255);
  EXPECT_FALSE(r.Layers[1].Visible);
  EXPECT_FALSE(r.Layers[1].ClipToImage);
  EXPECT_EQ(r.Layers[1].Bitmap->Width(), 6);
  EXPECT_TRUE(r.Bitmap.IsEmpty()) << "the merged image is not read when layers are";

  Read off(TwoLayerFile(true, false), false, false, true);
  ASSERT_FALSE(off.Failed);
  EXPECT_TRUE(off.Layers.empty());
  EXPECT_EQ(off.Bitmap.Width(), 6);
  EXPECT_EQ(PixelOf(off.Bitmap, 5, 3).Red, Red(5, 3));

  Read one(TwoLayerFile(false, false), false, false, true);
  ASSERT_FALSE(one.Failed);
  EXPECT_EQ(one.Layers.size(), 1u);
  EXPECT_EQ(one.Bitmap.Width(), 6);
}

TEST(PsdRead, UserMaskBecomesTheNextLayer) {
  Read r(TwoLayerFile(true, true), false, true, true);
  ASSERT_FALSE(r.Failed) << LastIOErrorTag();
  ASSERT_EQ(r.Layers.size(), 3u);
  const TPsdLayer& m = r.Layers[1];
  EXPECT_TRUE(m.MaskLayer);
  EXPECT_FALSE(m.Visible);
  ASSERT_EQ(m.Bitmap->CurrentPixelFormat(), im8g);
  ASSERT_EQ(m.Bitmap->Width(), 2);
  EXPECT_EQ(m.Bitmap->RowPointer(1)[1], Index(1, 1));
  EXPECT_EQ(r.Layers[2].Name, "second");
}

TEST(PsdRead, DamagedFiles) {
  Buf badMagic = RgbFile(false);
  badMagic[0] = 'X';
  Buf huge = File(Header(3, 30000, 30000, 8, 3), {}, {}, {}, RawMerged({}));
  Buf wide = File(Header(3, 1, 30001, 8, 3), {}, {}, {}, RawMerged({}));
  // PackBits rows cut short are refused; raw rows are checked against the
  // file before anything is allocated (below).
  Buf truncated = RgbFile(true);
  truncated.resize(truncated.size() - 4);
  Layer neg{5, 5, 1, 1};
  Buf negative = File(Header(3, 4, 6, 8, 3), {}, {}, LayerSection({neg}), {});
  Layer big{0, 0, 20000, 20000};
  Buf bigLayer = File(Header(3, 4, 6, 8, 3), {}, {}, LayerSection({big}), {});
  Buf badChannelLength = TwoLayerFile(true, false);
  // The first layer's first channel claims more bytes than the file has.
  badChannelLength[26 + 4 + 4 + 4 + 4 + 2 + 16 + 2 + 2] = 0x7F;
  Buf tinyResource = RgbFile(false, Resource(1005, Buf(2, 0)));
  ExpectOutcomes(
      {
          {"bad magic", badMagic, true, "bad-header"},
          {"past the budget", huge, true, "budget"},
          {"past the format", wide, true, "format-limit"},
          {"truncated", truncated, true, "truncated"},
          {"negative layer", negative, true, "bad-layer-rect"},
          {"layer past the budget", bigLayer, true, "budget"},
          {"channel past the end", badChannelLength, true, "truncated"},
          {"short resolution block", tinyResource, false, ""},
      },
      [](const Buf& data) { return Read(data, false, true, true).Failed; });
}

// A merged image that no decoder reads is refused, naming what it is,
// instead of being given as an empty picture with no failure.
TEST(PsdRead, MergedImagesWithoutADecoderAreRefused) {
  const std::vector<Buf> planes = {Plane(5, 3, Red), Plane(5, 3, Green), Plane(5, 3, Blue)};
  Buf zip = RawMerged(planes);
  zip[1] = 2;  // compression 2 (zip)
  struct Case {
    const char* name;
    Buf file;
    const char* tag;
    const char* message;
  } cases[] = {
      {"zip", File(Header(3, 3, 5, 8, 3), {}, {}, {}, zip), "bad-compression", "compression 2"},
      {"multichannel", File(Header(3, 3, 5, 8, 7), {}, {}, {}, RawMerged(planes)), "colour-space",
       "colour mode 7 with 8 bits"},
      {"4-bit rgb", File(Header(3, 3, 5, 4, 3), {}, {}, {}, RawMerged(planes)), "colour-space",
       "colour mode 3 with 4 bits"},
      {"8-bit bitmap mode", File(Header(1, 3, 5, 8, 0), {}, {}, {}, RawMerged({Plane(5, 3, Red)})), "colour-space",
       "colour mode 0 with 8 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool withList : {false, true}) {
      Read r(c.file, false, false, withList);
      EXPECT_TRUE(r.Failed);
      EXPECT_EQ(LastIOErrorTag(), c.tag);
      EXPECT_EQ(LastIOErrorMessage(), c.message);
    }
  }
}

TEST(PsdRead, RawMergedImageCutShortLoadsItsRowsWithANote) {
  Buf file = RgbFile(false);
  file.resize(file.size() - 4);
  Read r(file);
  ASSERT_FALSE(r.Failed) << LastIOErrorMessage();
  EXPECT_NE(LastIODamage().find("4 of the 45 bytes of pixel data are missing"), std::string::npos) << LastIODamage();
  // The blue plane's last four samples are blank, the rest as stored.
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 2).Blue, Blue(0, 2));
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 2).Red, Red(0, 2));
  for (int x = 1; x < 5; ++x) EXPECT_EQ(PixelOf(r.Bitmap, x, 2).Blue, 0) << x;
}

TEST(PsdRead, ContentTestKeepsThePosition) {
  TMemoryStream s;
  LoadBytes(s, RgbFile(false));
  EXPECT_TRUE(IsPsdStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
  Buf v2 = RgbFile(false);
  v2[5] = 2;
  LoadBytes(s, v2);
  EXPECT_FALSE(IsPsdStream(s));
}

namespace {

// A file of four 6 x 5 layers written by the writer, the third with a mask.
Buf FourLayerFile() {
  auto merged = MakeRgb(12, 9, Pattern);
  TPsdLayerList layers(5);
  for (size_t i = 0; i < layers.size(); ++i) {
    layers[i].Bitmap = MakeRgb(6, 5, [i](int32_t x, int32_t y) { return TIMRGB{uint8_t(i * 40), uint8_t(x), uint8_t(y)}; });
    layers[i].Name = "L" + std::to_string(i);
  }
  layers[3].MaskLayer = true;
  layers[3].Bitmap->ChangePixelFormat(im8g);
  TMemoryStream s;
  TIOParamsVals p;
  TProgress progress;
  WritePsdStream(s, p, progress.Record, *merged, &layers);
  return BytesOf(s);
}

struct Reports {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  TPsdLayerList Layers;
  std::vector<int32_t> Seen;
  // Reads with the list; stopAt >= 0 sets the abort byte when that
  // percentage is reported.
  Reports(const Buf& file, bool loadLayers, int32_t stopAt = -1) {
    Progress.Record.OnProgress = [this, stopAt](TObject*, int32_t per) {
      Seen.push_back(per);
      if (per == stopAt) Progress.Abort = 1;
    };
    TMemoryStream s;
    LoadBytes(s, file);
    ReadPsdStream(s, Bitmap, Params, Progress.Record, loadLayers, &Layers);
  }
};

}  // namespace

TEST(PsdRead, ProgressOverLayersAndMergedImage) {
  const Buf file = FourLayerFile();
  // 0 at the start, then layer i of 4 reports i x 25.
  Reports layers(file, true);
  ASSERT_FALSE(layers.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(layers.Seen, (std::vector<int32_t>{0, 0, 25, 50, 75}));
  EXPECT_EQ(layers.Layers.size(), 5u);
  EXPECT_TRUE(layers.Bitmap.IsEmpty());
  // Without layers the merged image is read channel by channel up to 100.
  Reports merged(file, false);
  ASSERT_FALSE(merged.Progress.Failed()) << LastIOErrorTag();
  EXPECT_TRUE(merged.Layers.empty());
  ASSERT_GE(merged.Seen.size(), 2u);
  EXPECT_EQ(merged.Seen.front(), 0);
  EXPECT_EQ(merged.Seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(merged.Seen.begin(), merged.Seen.end()));
}

TEST(PsdRead, AbortStopsTheReading) {
  const Buf file = FourLayerFile();
  // Stopped after the second layer: nothing more is reported or decoded,
  // and the layers that got no image are not left in the list.
  Reports layers(file, true, 25);
  EXPECT_TRUE(layers.Progress.Failed());
  EXPECT_EQ(LastIOErrorTag(), "aborted");
  EXPECT_EQ(layers.Seen, (std::vector<int32_t>{0, 0, 25}));
  ASSERT_EQ(layers.Layers.size(), 2u);
  EXPECT_EQ(layers.Layers[1].Name, "L1");
  for (const TPsdLayer& l : layers.Layers) EXPECT_FALSE(l.Bitmap->IsEmpty());
  // Stopped at the start: the merged image is not read.
  Reports merged(file, false, 0);
  EXPECT_TRUE(merged.Progress.Failed());
  EXPECT_EQ(merged.Seen, (std::vector<int32_t>{0}));
  EXPECT_TRUE(merged.Bitmap.IsEmpty());
}

}  // namespace psd_read_test
