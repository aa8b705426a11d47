#include <gtest/gtest.h>

#include <cstring>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace pcx_test {

using namespace codec_test;

namespace {

using TRead = TCodecRead;

void ReadPcx(const std::vector<uint8_t>& data, TRead& r, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  PcxReadStream(s, r.Bitmap, r.Params, s.GetSize(), r.Progress.Record, paramsOnly);
}

std::vector<uint8_t> WritePcx(TIMBitmap& b, int32_t bps, int32_t spp, bool rle) {
  TIOParamsVals wp;
  wp.BitsPerSample = bps;
  wp.SamplesPerPixel = spp;
  wp.PcxCompression = rle;
  wp.SetDpiX(150);
  wp.SetDpiY(75);
  TMemoryStream s;
  TProgress p;
  PcxWriteStream(s, b, wp, p.Record);
  EXPECT_FALSE(p.Failed());
  return BytesOf(s);
}

// A 128-byte header made here.
std::vector<uint8_t> Header(int32_t xmax, int32_t ymax, uint8_t bits, uint8_t planes, int32_t bytesPerLine,
                            uint8_t encoding = 1) {
  std::vector<uint8_t> h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = encoding;
  h[3] = bits;
  h[8] = static_cast<uint8_t>(xmax);
  h[9] = static_cast<uint8_t>(xmax >> 8);
  h[10] = static_cast<uint8_t>(ymax);
  h[11] = static_cast<uint8_t>(ymax >> 8);
  h[65] = planes;
  h[66] = static_cast<uint8_t>(bytesPerLine);
  h[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  return h;
}

}  // namespace

TEST(Pcx, RunLengthLines) {
  std::vector<uint8_t> src(64, 7);
  std::vector<uint8_t> dst(200);
  EXPECT_EQ(PcxEncodeLine(dst.data(), src.data(), 64, 1, 0), 3);
  EXPECT_EQ(dst[0], 192 + 63);
  EXPECT_EQ(dst[1], 7);
  EXPECT_EQ(dst[2], 7);
  const uint8_t high[1] = {200};
  EXPECT_EQ(PcxEncodeLine(dst.data(), high, 1, 1, 0), 3);  // odd count: a 0 follows
  EXPECT_EQ(dst[0], 193);
  EXPECT_EQ(dst[1], 200);
  EXPECT_EQ(dst[2], 0);
}

TEST(Pcx, DepthsRoundTrip) {
  struct Case {
    int32_t bps, spp;
    bool rle;
    int32_t width;
  };
  for (const Case& c : {Case{8, 3, true, 13}, Case{8, 3, false, 12}, Case{8, 1, true, 13}, Case{8, 1, false, 9},
                        Case{4, 1, true, 7}, Case{4, 1, false, 8}, Case{1, 1, true, 11}, Case{1, 1, false, 17}}) {
    SCOPED_TRACE(testing::Message() << c.bps << "x" << c.spp << " rle " << c.rle << " width " << c.width);
    // At most 6 colours (2 for one bit) so that the palette keeps them all.
    auto image = c.bps == 1 ? MakeRgb(c.width, 5, [](int32_t x, int32_t y) {
      return (x + y) % 3 ? TIMRGB{255, 255, 255} : TIMRGB{0, 0, 0};
    })
                            : MakeRgb(c.width, 5, Pattern);
    const std::vector<uint8_t> data = WritePcx(*image, c.bps, c.spp, c.rle);
    EXPECT_EQ((data[66] | (data[67] << 8)) % 2, 0);
    TRead r;
    ReadPcx(data, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_EQ(r.Params.DpiX, 150);
    EXPECT_EQ(r.Params.DpiY, 75);
    EXPECT_EQ(r.Params.Width, c.width);
    if (c.bps == 1) {
      ASSERT_EQ(r.Bitmap.GetPixelFormat(), im1g);
      for (int32_t x = 0; x < c.width; ++x) {
        const bool set = (r.Bitmap.RowPointer(2)[x >> 3] >> (7 - (x & 7))) & 1;
        EXPECT_EQ(set, ((x + 2) % 3) != 0) << x;
      }
    } else {
      EXPECT_TRUE(SameRgb(r.Bitmap, *image));
    }
  }
}

// A run that does not fit into a line continues in the next line (and
// plane); a resolution of 0 in either direction gives the default in both.
TEST(Pcx, RunCrossesLinesAndPlanes) {
  std::vector<uint8_t> data = Header(1, 1, 8, 3, 2);
  data[12] = 50;  // horizontal 50, vertical 0
  data.insert(data.end(), {192 + 7, 9, 192 + 5, 4});
  TRead r;
  ReadPcx(data, r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), (TIMRGB{9, 9, 9}));
  EXPECT_EQ(PixelOf(r.Bitmap, 1, 1), (TIMRGB{4, 4, 4}));
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 1), (TIMRGB{4, 4, 9}));
  EXPECT_EQ(r.Params.DpiX, 300);
  EXPECT_EQ(r.Params.DpiY, 300);
}

TEST(Pcx, SixteenColourPlanes) {
  std::vector<uint8_t> data = Header(7, 0, 1, 4, 2, 0);
  for (int32_t i = 0; i < 16; ++i) data[16 + 3 * i] = static_cast<uint8_t>(i * 10);  // red of entry i
  // Pixel x gets index x + 8 (planes 0..3 give bits 1, 2, 4, 8).
  data.insert(data.end(), {0x55, 0, 0x33, 0, 0x0F, 0, 0xFF, 0});
  TRead r;
  ReadPcx(data, r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(r.Params.BitsPerSample, 4);
  EXPECT_EQ(r.Params.SamplesPerPixel, 1);
  EXPECT_EQ(r.Params.ColorMapCount, 16);
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(PixelOf(r.Bitmap, x, 0).Red, (x + 8) * 10) << x;
}

namespace {
std::vector<uint8_t> Padded(std::vector<uint8_t> data, size_t size) {
  data.resize(size, 0);
  return data;
}
}  // namespace

TEST(Pcx, BadInputTable) {
  std::vector<uint8_t> inverted = Header(0, 0, 8, 3, 2);
  inverted[4] = 5;  // xmin 5 past xmax 0
  std::vector<uint8_t> endRun = Header(3, 0, 8, 3, 4);
  endRun.push_back(192 + 60);  // a run whose value byte is missing
  std::vector<uint8_t> shortPalette = Header(3, 0, 8, 1, 4);
  shortPalette.resize(600, 0);
  const std::vector<TBadInput> cases = {
      {"no manufacturer byte", std::vector<uint8_t>(128, 0), true, "bad-header"},
      {"below 128 bytes", std::vector<uint8_t>(100, 10), true, "truncated"},
      {"xmin past xmax", inverted, true, "bad-size"},
      {"bytes per line too small", Header(99, 0, 8, 1, 10), true, "bad-layout"},
      {"three planes of 2 bits", Header(7, 0, 2, 3, 2), true, "bad-layout"},
      // Layouts nothing here decodes are refused, not given as rows that
      // nothing wrote.
      {"thirteen planes of 1 bit", Padded(Header(7, 0, 1, 13, 1), 400), true, "bad-layout"},
      {"one plane of 2 bits", Padded(Header(7, 0, 2, 1, 2), 400), true, "bad-layout"},
      {"two planes of 8 bits", Padded(Header(7, 0, 8, 2, 8), 400), true, "bad-layout"},
      {"four planes of 8 bits", Padded(Header(7, 0, 8, 4, 8), 400), true, "bad-layout"},
      {"two planes of 4 bits", Padded(Header(7, 0, 4, 2, 4), 400), true, "bad-layout"},
      {"end palette missing", shortPalette, true, "truncated"},
      {"tiny file claims a huge image", Header(60000, 4000, 8, 3, 60002), true, "ratio"},
      {"run at the end of the data", endRun, false, ""},
  };
  ExpectOutcomes(cases, [](const std::vector<uint8_t>& data) {
    TRead r;
    ReadPcx(data, r);
    return r.Progress.Failed();
  });
}

TEST(Dcx, InsertAndReadPages) {
  auto page = [](uint8_t v) { return MakeRgb(3, 2, [v](int32_t, int32_t) { return TIMRGB{v, v, v}; }); };
  TMemoryStream dcx;
  TIOParamsVals p;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  TProgress progress;
  for (uint8_t v : {10, 20}) {
    p.DcxImageIndex = 5;  // past the end: nothing is inserted
    DcxInsertPage(dcx, *page(v), p, progress.Record);
    p.DcxImageIndex = v == 10 ? 0 : 1;
    DcxInsertPage(dcx, *page(v), p, progress.Record);
  }
  p.DcxImageIndex = 0;
  DcxInsertPage(dcx, *page(30), p, progress.Record);
  ASSERT_FALSE(progress.Failed());
  dcx.SetPosition(0);
  ASSERT_TRUE(IsDcxStream(dcx));
  const uint8_t expected[3] = {30, 10, 20};
  for (int32_t i = 0; i < 4; ++i) {
    TIMBitmap b;
    TIOParamsVals rp;
    rp.DcxImageIndex = i;
    TProgress rprog;
    dcx.SetPosition(0);
    DcxReadStream(dcx, b, rp, rprog.Record, false);
    ASSERT_FALSE(rprog.Failed()) << LastIOErrorTag();
    EXPECT_EQ(rp.DcxImageIndex, i < 3 ? i : 2);  // held to the last page
    EXPECT_EQ(PixelOf(b, 2, 1).Red, expected[i < 3 ? i : 2]);
  }
  // A stream that is not a DCX is left alone.
  TMemoryStream other;
  LoadBytes(other, {1, 2, 3, 4, 5});
  TProgress p2;
  DcxInsertPage(other, *page(1), p, p2.Record);
  EXPECT_TRUE(p2.Failed());
  EXPECT_EQ(other.GetSize(), 5);
}

// A table of 1,023 pages cannot take one more.
TEST(Dcx, FullTableRefusesInsert) {
  auto image = MakeRgb(1, 1, Pattern);
  TMemoryStream pcx;
  TIOParamsVals p;
  TProgress progress;
  PcxWriteStream(pcx, *image, p, progress.Record);
  std::vector<uint8_t> data(4 + 4 * 1024, 0);
  const uint32_t magic = kDcxMagic;
  std::memcpy(data.data(), &magic, 4);
  const std::vector<uint8_t> page = BytesOf(pcx);
  for (uint32_t i = 0; i < 1023; ++i) {
    const auto offset = static_cast<uint32_t>(data.size());
    std::memcpy(data.data() + 4 + 4 * i, &offset, 4);
    data.insert(data.end(), page.begin(), page.end());
  }
  TMemoryStream dcx;
  LoadBytes(dcx, data);
  ASSERT_TRUE(IsDcxStream(dcx));
  DcxInsertPage(dcx, *image, p, progress.Record);
  EXPECT_TRUE(progress.Failed());
  EXPECT_EQ(dcx.GetSize(), static_cast<int64_t>(data.size()));
}

}  // namespace pcx_test
