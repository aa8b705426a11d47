// Paint Shop Pro reading: files of every version, compression, depth and
// transparency written by the test writer from the published layout read
// back with the same pixels; layers laid over each other as a viewer shows
// them; the stored composite preferred; damaged files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/psp/pspchannel.h"
#include "imaging/io/psp/pspcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/support/psp_writer.h"

namespace psp_test {

using namespace codec_test;

namespace {

using TRead = TCodecRead;

void Read(const std::vector<uint8_t>& data, TRead& r, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  ReadPsp(s, r.Bitmap, r.Params, r.Progress.Record, paramsOnly, r.Mask);
}

// Red, green, blue per pixel: a few colours in runs and changes (at most 6
// distinct, so 8-bit files can hold them), or gray levels in red.
std::vector<uint8_t> Pixels(int32_t w, int32_t h, bool gray = false) {
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TIMRGB c = Pattern(x, y);
      const uint8_t g = static_cast<uint8_t>((x * 37 + y * 11) & 255);
      rgb.push_back(gray ? g : c.Red);
      rgb.push_back(gray ? g : c.Green);
      rgb.push_back(gray ? g : c.Blue);
    }
  return rgb;
}

std::vector<uint8_t> Solid(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int32_t i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

::testing::AssertionResult SamePixels(TIMBitmap& b, int32_t w, int32_t h, const std::vector<uint8_t>& rgb,
                                      bool gray = false) {
  if (b.Width() != w || b.Height() != h || b.GetPixelFormat() != im24RGB)
    return ::testing::AssertionFailure() << "got " << b.Width() << "x" << b.Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = 3 * static_cast<size_t>(y * w + x);
      const std::array<uint8_t, 3> want = {rgb[i], gray ? rgb[i] : rgb[i + 1], gray ? rgb[i] : rgb[i + 2]};
      if (RgbAt(b, x, y) != want) return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PspRead, EveryVersionCompressionAndDepthReadsBackTheWrittenPixels) {
  const int32_t w = 13, h = 7;  // odd width: padded and packed rows differ
  std::vector<uint8_t> alpha(static_cast<size_t>(w * h));
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 29);
  // Compression 3 here: none, rows padded to four bytes.
  for (int32_t major : {3, 4, 5, 6, 7, 10})
    for (int32_t compression : {0, 1, 2, 3})
      for (int32_t depth : {24, 48, 8, 0, 16})  // 0: 8-bit gray
        for (bool withAlpha : {false, true})
          for (bool bank : {false, true}) {
            if (bank && (major == 3 || depth < 24)) continue;
            SCOPED_TRACE(testing::Message() << "v" << major << " comp " << compression << " depth " << depth
                                            << " alpha " << withAlpha << " bank " << bank);
            TPspWriterOptions o;
            o.MajorVersion = major;
            o.Compression = compression % 3;
            o.PadUncompressedRows = compression == 3;
            o.BitDepth = depth == 0 ? 8 : depth;
            o.Greyscale = depth == 0 || depth == 16;
            o.CompositeBank = bank;
            if (withAlpha) o.Alpha = alpha;
            const std::vector<uint8_t> rgb = Pixels(w, h, o.Greyscale);
            TRead r;
            Read(WritePspFile(o, w, h, rgb), r);
            ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
            EXPECT_TRUE(SamePixels(r.Bitmap, w, h, rgb, o.Greyscale));
            ASSERT_EQ(r.Mask != nullptr, withAlpha);
            if (withAlpha) {
              for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) ASSERT_EQ(r.Mask->RowPointer(y)[x], alpha[size_t(y * w + x)]);
            }
            EXPECT_EQ(r.Params.BitsPerSample, o.BitDepth == 16 || o.BitDepth == 48 ? 16 : 8);
            EXPECT_EQ(r.Params.SamplesPerPixel, o.BitDepth >= 24 ? 3 : 1);
          }
}

TEST(PspRead, ParamsOnlyGivesSizeDepthPaletteAndResolution) {
  TPspWriterOptions o;
  o.BitDepth = 8;
  o.Resolution = 300;
  TRead r;
  Read(WritePspFile(o, 9, 4, Pixels(9, 4)), r, true);
  ASSERT_FALSE(r.Progress.Failed());
  EXPECT_TRUE(r.Bitmap.IsEmpty());
  EXPECT_EQ(r.Params.Width, 9);
  EXPECT_EQ(r.Params.Height, 4);
  EXPECT_EQ(r.Params.BitsPerSample, 8);
  EXPECT_EQ(r.Params.SamplesPerPixel, 1);
  EXPECT_EQ(r.Params.DpiX, 300);
  EXPECT_EQ(r.Params.DpiY, 300);
  EXPECT_GE(r.Params.ColorMapCount, 2);
}

TEST(PspRead, LayersAreLaidOverEachOtherWithAlphaOpacityAndVisibility) {
  TPspWriterOptions o;
  o.Compression = 2;
  std::vector<TPspLayer> layers(4);
  // Bottom: opaque red over the whole canvas.
  layers[0].Width = 8;
  layers[0].Height = 6;
  layers[0].Rgb = Solid(8, 6, 200, 0, 0);
  // Half-opaque blue square at (2, 1), reaching past the right edge.
  layers[1].Left = 5;
  layers[1].Top = 1;
  layers[1].Width = 4;
  layers[1].Height = 2;
  layers[1].Rgb = Solid(4, 2, 0, 0, 100);
  layers[1].Opacity = 128;
  // Green with per-pixel alpha 0 and 255 in a column pattern.
  layers[2].Left = 0;
  layers[2].Top = 4;
  layers[2].Width = 2;
  layers[2].Height = 2;
  layers[2].Rgb = Solid(2, 2, 0, 255, 0);
  layers[2].Alpha = {0, 255, 0, 255};
  // Hidden white everywhere.
  layers[3].Width = 8;
  layers[3].Height = 6;
  layers[3].Rgb = Solid(8, 6, 255, 255, 255);
  layers[3].Visible = false;
  for (int32_t major : {3, 5}) {
    SCOPED_TRACE(major);
    o.MajorVersion = major;
    TRead r;
    Read(WritePspLayers(o, 8, 6, layers), r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.Width(), 8);
    EXPECT_EQ(r.Mask, nullptr);  // the bottom layer covers the canvas
    using P = std::array<uint8_t, 3>;
    EXPECT_EQ(RgbAt(r.Bitmap, 0, 0), (P{200, 0, 0}));
    // 128/255 of blue over red.
    const auto mixed = [](int src, int dst) {
      return static_cast<uint8_t>(std::lround((src * 128.0 + dst * 127.0) / 255));
    };
    EXPECT_EQ(RgbAt(r.Bitmap, 5, 1), (P{mixed(0, 200), 0, mixed(100, 0)}));
    EXPECT_EQ(RgbAt(r.Bitmap, 7, 2), (P{mixed(0, 200), 0, mixed(100, 0)}));
    EXPECT_EQ(RgbAt(r.Bitmap, 4, 1), (P{200, 0, 0}));
    EXPECT_EQ(RgbAt(r.Bitmap, 0, 4), (P{200, 0, 0}));
    EXPECT_EQ(RgbAt(r.Bitmap, 1, 4), (P{0, 255, 0}));
    EXPECT_EQ(RgbAt(r.Bitmap, 1, 5), (P{0, 255, 0}));
  }
}

TEST(PspRead, UncoveredCanvasIsClearWhite) {
  TPspLayer l;
  l.Left = 2;
  l.Top = 1;
  l.Width = 2;
  l.Height = 2;
  l.Rgb = Solid(2, 2, 10, 20, 30);
  TRead r;
  Read(WritePspLayers(TPspWriterOptions{}, 5, 4, {l}), r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  ASSERT_NE(r.Mask, nullptr);
  EXPECT_EQ(r.Mask->RowPointer(0)[0], 0);
  EXPECT_EQ(r.Mask->RowPointer(1)[2], 255);
  EXPECT_EQ(RgbAt(r.Bitmap, 0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(RgbAt(r.Bitmap, 3, 2), (std::array<uint8_t, 3>{10, 20, 30}));
}

TEST(PspRead, StoredCompositeIsPreferredToTheLayers) {
  TPspLayer l;
  l.Width = 3;
  l.Height = 2;
  l.Rgb = Solid(3, 2, 1, 2, 3);
  TPspComposite c{3, 2, Solid(3, 2, 90, 80, 70), {}};
  TPspWriterOptions o;
  o.MajorVersion = 5;
  TRead r;
  Read(WritePspLayers(o, 3, 2, {l}, &c), r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(RgbAt(r.Bitmap, 2, 1), (std::array<uint8_t, 3>{90, 80, 70}));
  // A composite of another size is no view of the canvas: the layers serve.
  TPspComposite small{2, 2, Solid(2, 2, 90, 80, 70), {}};
  TRead r2;
  Read(WritePspLayers(o, 3, 2, {l}, &small), r2);
  ASSERT_FALSE(r2.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(RgbAt(r2.Bitmap, 0, 0), (std::array<uint8_t, 3>{1, 2, 3}));
}

TEST(PspRead, ContentTestKeepsThePosition) {
  TMemoryStream s;
  LoadBytes(s, WritePspFile(TPspWriterOptions{}, 2, 2, Pixels(2, 2)));
  EXPECT_TRUE(IsPspStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
  LoadBytes(s, {'P', 'a', 'i', 'n', 't'});
  EXPECT_FALSE(IsPspStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(PspRead, DamagedFilesAbortWithATag) {
  TPspWriterOptions o;
  o.Compression = 1;
  o.Alpha.assign(16 * 5, 200);
  const std::vector<uint8_t> good = WritePspFile(o, 16, 5, Pixels(16, 5));
  // Every cut short of the whole file is refused, never read past.
  for (size_t n = 0; n < good.size(); n += 7) {
    TRead r;
    Read(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), r);
    EXPECT_TRUE(r.Progress.Failed()) << n;
  }
  struct Case {
    const char* Name;
    size_t Offset;
    std::vector<uint8_t> Bytes;
    const char* Tag;
  };
  // Offsets in the version 5 file: header 36, image block header 10, chunk
  // length 4, then width at 50, height at 54; compression at 67, depth 69.
  const std::vector<Case> cases = {
      {"signature", 0, {'X'}, "bad-magic"},
      {"version", 32, {2, 0}, "bad-version"},
      {"block magic", 36, {'X'}, "bad-block"},
      {"huge width", 50, {0xff, 0xff, 0xff, 0x7f}, "budget"},
      {"zero height", 54, {0, 0, 0, 0}, "bad-size"},
      {"wide and tall", 50, {0, 0x40, 0, 0, 0, 0x40, 0, 0}, "ratio"},
      {"depth", 69, {16, 0}, "bad-depth"},
      {"jpeg compression", 67, {3, 0}, "bad-compression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bad = good;
    std::copy(c.Bytes.begin(), c.Bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.Offset));
    TRead r;
    Read(bad, r);
    EXPECT_TRUE(r.Progress.Failed());
    EXPECT_EQ(LastIOErrorTag(), c.Tag);
  }
}

TEST(PspRead, BrokenZlibChannelAborts) {
  TPspWriterOptions o;
  o.Compression = 2;
  std::vector<uint8_t> file = WritePspFile(o, 30, 20, Pixels(30, 20));
  // The last channel's deflate data end the file; spoil their middle.
  for (size_t i = file.size() - 20; i < file.size() - 10; ++i) file[i] ^= 0x5a;
  TRead r;
  Read(file, r);
  EXPECT_TRUE(r.Progress.Failed());
}

TEST(PspChannel, RunLengthCodes) {
  struct Case {
    std::vector<uint8_t> In;
    size_t Room;
    std::vector<uint8_t> Out;
  };
  const std::vector<Case> cases = {
      {{131, 7, 2, 1, 2}, 10, {7, 7, 7, 1, 2}},
      {{129, 9}, 10, {9}},                       // a run of one
      {{128}, 200, {}},                          // 128 literal bytes, none there
      {{3, 1, 2}, 10, {1, 2}},                   // literals cut by the data's end
      {{255, 4}, 5, {4, 4, 4, 4, 4}},            // a run cut by the room
      {{0, 0, 130, 6}, 10, {6, 6}},              // empty literal packets
      {{130}, 10, {}},                           // a run without its byte
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.Room, 0xEE);
    const int64_t n = pspchannel::UnpackRunLength(c.In.data(), static_cast<int64_t>(c.In.size()), out.data(),
                                                  static_cast<int64_t>(c.Room));
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.Out);
  }
}

TEST(PspChannel, PackedSamplesUnpackHighBitsFirst) {
  // Two rows of 5 one-bit pixels, each row padded to four bytes.
  const uint8_t bits[] = {0b10110000, 0, 0, 0, 0b01001000, 0, 0, 0};
  pspchannel::TChannelData c{bits, 8};
  TProgress progress;
  const std::vector<uint8_t> plane = pspchannel::DecodeChannel(c, 0, 5, 2, 1, progress.Record);
  EXPECT_EQ(plane, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 1, 0, 0, 1}));
  const uint8_t nibbles[] = {0x1F, 0xA0};  // one packed row of three 4-bit pixels
  pspchannel::TChannelData n{nibbles, 2};
  EXPECT_EQ(pspchannel::DecodeChannel(n, 0, 3, 1, 4, progress.Record), (std::vector<uint8_t>{1, 15, 10}));
}

TEST(PspChannel, UncompressedPlaneTheDataCannotHoldIsRefused) {
  // 2000 x 2000 8-bit samples: 100 bytes are refused, with both counts;
  // all but the last 100,000 load, those blank, with a damage note.
  const std::vector<uint8_t> bytes(3900000, 7);
  TProgress progress;
  try {
    pspchannel::DecodeChannel({bytes.data(), 100}, 0, 2000, 2000, 8, progress.Record);
    ADD_FAILURE() << "a plane of 100 bytes was accepted";
  } catch (const EIOReadFailure& e) {
    EXPECT_EQ(e.Tag(), "truncated");
    EXPECT_NE(std::string(e.what()).find("holds 100 of the 4000000 bytes"), std::string::npos) << e.what();
  }
  GuardReader(progress.Record, [] {});  // a fresh read: no note yet
  const std::vector<uint8_t> plane =
      pspchannel::DecodeChannel({bytes.data(), int64_t(bytes.size())}, 0, 2000, 2000, 8, progress.Record);
  ASSERT_EQ(plane.size(), 4000000u);
  EXPECT_EQ(plane[3899999], 7);
  EXPECT_EQ(plane[3900000], 0);
  EXPECT_NE(LastIODamage().find("100000 of the 4000000 bytes"), std::string::npos) << LastIODamage();
}

TEST(PspWriter, RunLengthPacketsHoldWholeSamplesAndDecodeBack) {
  std::vector<uint8_t> data;
  for (int32_t i = 0; i < 700; ++i) {
    const uint8_t v = static_cast<uint8_t>(i < 300 ? 9 : (i * 37) % 11);  // a long run, then short ones
    data.insert(data.end(), {v, v});
  }
  data.insert(data.end(), {1, 2, 1, 2, 1, 2, 1, 2});  // equal samples of unlike bytes: literals
  for (size_t unit : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(unit);
    const std::vector<uint8_t> packed = psp_writer_detail::RunLength(data, unit);
    for (size_t i = 0; i < packed.size();) {
      const size_t count = packed[i] > 128 ? packed[i] - 128u : packed[i];
      EXPECT_EQ(count % unit, 0u);
      i += packed[i] > 128 ? 2 : 1 + count;
    }
    std::vector<uint8_t> back(data.size());
    EXPECT_EQ(pspchannel::UnpackRunLength(packed.data(), static_cast<int64_t>(packed.size()), back.data(),
                                          static_cast<int64_t>(back.size())),
              static_cast<int64_t>(data.size()));
    EXPECT_EQ(back, data);
  }
}

}  // namespace psp_test
