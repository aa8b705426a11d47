#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/tga/tgacodec.h"
#include "platform/datetime.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace tga_test {

using namespace codec_test;

namespace {

using TRead = TCodecRead;

void ReadTarga(const std::vector<uint8_t>& data, TRead& r, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  ReadTga(s, r.Bitmap, r.Params, r.Progress.Record, paramsOnly, r.Mask, false);
}

std::vector<uint8_t> WriteTarga(TIMBitmap& b, TIOParamsVals& p, TIMMask* mask = nullptr) {
  TMemoryStream s;
  TProgress progress;
  WriteTga(s, b, p, progress.Record, mask);
  EXPECT_FALSE(progress.Failed());
  return BytesOf(s);
}

// An 18-byte header made here.
std::vector<uint8_t> Header(uint8_t type, uint8_t depth, int32_t w, int32_t h, uint8_t descriptor = 0x20,
                            uint8_t mapType = 0, int32_t mapFirst = 0, int32_t mapLength = 0, uint8_t entryBits = 0) {
  return {0,
          mapType,
          type,
          static_cast<uint8_t>(mapFirst),
          static_cast<uint8_t>(mapFirst >> 8),
          static_cast<uint8_t>(mapLength),
          static_cast<uint8_t>(mapLength >> 8),
          entryBits,
          0,
          0,
          0,
          0,
          static_cast<uint8_t>(w),
          static_cast<uint8_t>(w >> 8),
          static_cast<uint8_t>(h),
          static_cast<uint8_t>(h >> 8),
          depth,
          descriptor};
}

}  // namespace

TEST(Tga, LayoutsRoundTrip) {
  struct Case {
    const char* name;
    int32_t spp, bps;
    bool rle, gray, mask;
    uint8_t type;
  };
  const Case cases[] = {
      {"24 run-length", 3, 8, true, false, false, 10},  {"24 raw", 3, 8, false, false, false, 2},
      {"32 with mask", 3, 8, true, false, true, 2},     {"8 mapped run-length", 1, 8, true, false, false, 9},
      {"8 gray", 1, 8, true, true, false, 11},          {"4 mapped", 1, 4, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = c.gray ? MakeRgb(131, 5, [](int32_t x, int32_t) {
      const auto g = static_cast<uint8_t>(x < 70 ? 40 : x);
      return TIMRGB{g, g, g};
    })
                        : MakeRgb(131, 5, [](int32_t x, int32_t y) { return x < 70 ? TIMRGB{1, 2, 3} : Pattern(x, y); });
    TIMMask mask;
    if (c.mask) {
      mask.AllocateMask(131, 5, 8);
      mask.FillWithValue(255);
      mask.SetPixel(7, 3, 17);
      mask.AllSet = false;
    }
    TIOParamsVals wp;
    wp.SamplesPerPixel = c.spp;
    wp.BitsPerSample = c.bps;
    wp.TgaCompressed = c.rle;
    wp.TgaGrayLevel = c.gray;
    const std::vector<uint8_t> data = WriteTarga(*image, wp, c.mask ? &mask : nullptr);
    EXPECT_EQ(data[2], c.type);
    TRead r;
    ReadTarga(data, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(r.Bitmap, *image));
    EXPECT_EQ(r.Mask != nullptr, c.mask);
    if (c.mask) {
      EXPECT_EQ(r.Mask->GetPixel(7, 3), 17);
      EXPECT_EQ(r.Mask->GetPixel(8, 3), 255);
    }
    EXPECT_EQ(r.Params.TgaGrayLevel, c.gray);
  }
}

TEST(Tga, ExtensionAreaRoundTrip) {
  auto image = MakeRgb(2, 2, Pattern);
  TIOParamsVals wp;
  wp.TgaAuthor = "Author Name";
  wp.TgaJobName = std::string(60, 'j');
  wp.TgaImageId = std::string(300, 'i');
  wp.TgaDate = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0);
  wp.TgaKeyColor = TIMRGB{1, 2, 3};
  wp.TgaGamma = 2.2;
  wp.TgaAspectRatio = 10.0;  // past what four decimals in 16 bits hold
  TRead r;
  const std::vector<uint8_t> data = WriteTarga(*image, wp);
  EXPECT_EQ(data[0], 255);  // 254 characters of the id and a NUL
  ReadTarga(data, r, true);
  ASSERT_FALSE(r.Progress.Failed());
  EXPECT_EQ(r.Params.TgaAuthor, "Author Name");
  EXPECT_EQ(r.Params.TgaJobName, std::string(40, 'j'));
  EXPECT_EQ(r.Params.TgaImageId.size(), 254u);
  EXPECT_NEAR(r.Params.TgaDate, wp.TgaDate, 1e-6);
  EXPECT_EQ(r.Params.TgaKeyColor, (TIMRGB{1, 2, 3}));
  EXPECT_DOUBLE_EQ(r.Params.TgaGamma, 2.2);
  EXPECT_NEAR(r.Params.TgaAspectRatio, 10.0, 1e-3);
  // NaN and infinity are not stored: the reader keeps its defaults.
  wp.TgaGamma = std::numeric_limits<double>::quiet_NaN();
  wp.TgaAspectRatio = std::numeric_limits<double>::infinity();
  TRead d;
  ReadTarga(WriteTarga(*image, wp), d, true);
  EXPECT_DOUBLE_EQ(d.Params.TgaGamma, 2.2);
  EXPECT_DOUBLE_EQ(d.Params.TgaAspectRatio, 1.0);
}

TEST(Tga, RowOrderAlphaAndRuns) {
  // 32-bit, bottom-left origin (descriptor 8): the first stored row is the
  // bottom one; alpha 0 everywhere reads as opaque.
  std::vector<uint8_t> data = Header(2, 32, 1, 2, 8);
  data.insert(data.end(), {1, 2, 3, 0, 4, 5, 6, 0});
  TRead r;
  ReadTarga(data, r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 1), (TIMRGB{1, 2, 3}));
  EXPECT_EQ(r.Mask, nullptr);
  // A run that crosses the end of a row goes on in the next row.
  std::vector<uint8_t> rle = Header(10, 24, 2, 2, 0x20);
  rle.insert(rle.end(), {0x82, 7, 8, 9, 0x00, 1, 1, 1});
  TRead run;
  ReadTarga(rle, run);
  ASSERT_FALSE(run.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(PixelOf(run.Bitmap, 0, 1), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(PixelOf(run.Bitmap, 1, 1), (TIMRGB{1, 1, 1}));
  // An 8-bit image without a colour map is gray.
  std::vector<uint8_t> gray = Header(3, 8, 2, 1);
  gray.insert(gray.end(), {0, 200});
  TRead g;
  ReadTarga(gray, g);
  EXPECT_EQ(PixelOf(g.Bitmap, 1, 0), (TIMRGB{200, 200, 200}));
  EXPECT_EQ(g.Params.TgaGrayLevel, 1);
}

TEST(Tga, SixteenBitPixelsByImageType) {
  // Colour types hold 5-5-5 words; gray types a gray byte and, with 8 alpha
  // bits in the descriptor, an alpha byte.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    TIMRGB first, second;  // blue, green, red
    int alphaFirst, alphaSecond;  // -1: no mask
  };
  auto file = [](uint8_t type, uint8_t descriptor, std::vector<uint8_t> pixels) {
    std::vector<uint8_t> d = Header(type, 16, 2, 1, descriptor);
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
  };
  const Case cases[] = {
      {"colour", file(2, 0x20, {0x1F, 0x00, 0x00, 0x7C}), {248, 0, 0}, {0, 0, 248}, -1, -1},
      {"gray_alpha", file(3, 0x28, {200, 128, 40, 255}), {200, 200, 200}, {40, 40, 40}, 128, 255},
      {"gray_alpha_runs", file(11, 0x28, {0x81, 90, 7}), {90, 90, 90}, {90, 90, 90}, 7, 7},
      {"gray_without_alpha_bits", file(3, 0x20, {200, 128, 40, 255}), {200, 200, 200}, {40, 40, 40}, -1, -1},
  };
  for (const Case& c : cases) {
    TRead r;
    ReadTarga(c.file, r);
    ASSERT_FALSE(r.Progress.Failed()) << c.name << " " << LastIOErrorTag();
    EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), c.first) << c.name;
    EXPECT_EQ(PixelOf(r.Bitmap, 1, 0), c.second) << c.name;
    if (c.alphaFirst < 0) {
      EXPECT_EQ(r.Mask, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(r.Mask, nullptr) << c.name;
    EXPECT_EQ(r.Mask->GetPixel(0, 0), c.alphaFirst) << c.name;
    EXPECT_EQ(r.Mask->GetPixel(1, 0), c.alphaSecond) << c.name;
  }
}

TEST(Tga, RawRowsCutShortLoadWithANote) {
  // Top-down 4 x 4 at 24 bits with ten of its 48 bytes: the first three
  // pixels and a third of the fourth, the rest blank.
  std::vector<uint8_t> shortData = Header(2, 24, 4, 4, 0x20);
  for (uint8_t i = 1; i <= 10; ++i) shortData.push_back(i);
  TRead r;
  ReadTarga(shortData, r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorMessage();
  EXPECT_NE(LastIODamage().find("38 of the 48 bytes of pixel data are missing"), std::string::npos) << LastIODamage();
  EXPECT_EQ(PixelOf(r.Bitmap, 2, 0), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(PixelOf(r.Bitmap, 3, 0), (TIMRGB{10, 0, 0}));
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 3), (TIMRGB{0, 0, 0}));
}

TEST(Tga, BadInputTable) {
  // A colour map of 300 entries from index 200: entries past 255 are read
  // over; an 8-bit entry size is skipped a byte at a time.
  std::vector<uint8_t> longMap = Header(1, 8, 1, 1, 0x20, 1, 200, 300, 24);
  longMap.insert(longMap.end(), 900, 50);
  longMap.push_back(210);
  std::vector<uint8_t> oddEntries = Header(1, 8, 1, 1, 0x20, 1, 0, 4, 8);
  oddEntries.insert(oddEntries.end(), {1, 2, 3, 4, 0});
  // Run-length data that end early are refused; raw rows are checked
  // against the file first (RawRowsCutShortLoadWithANote).
  std::vector<uint8_t> shortData = Header(10, 24, 4, 4);
  shortData.insert(shortData.end(), {0x83, 1, 2, 3, 0x83, 4, 5, 6});
  const std::vector<TBadInput> cases = {
      {"image type 4", Header(4, 24, 1, 1), true, "bad-header"},
      {"depth 15", Header(2, 15, 1, 1), true, "bad-header"},
      {"shorter than a footer", {0, 0, 2, 0, 0}, true, "truncated"},
      {"data ends early", shortData, true, "truncated"},
      {"colour map past 256 entries", longMap, false, ""},
      {"colour map of 8-bit entries", oddEntries, false, ""},
      {"tiny file claims a huge image", Header(10, 24, 60000, 4000), true, "ratio"},
  };
  ExpectOutcomes(cases, [](const std::vector<uint8_t>& data) {
    TRead r;
    ReadTarga(data, r);
    return r.Progress.Failed();
  });
  TRead map;
  ReadTarga(longMap, map);
  EXPECT_EQ(map.Params.ColorMapCount, 256);
  EXPECT_EQ(PixelOf(map.Bitmap, 0, 0), (TIMRGB{50, 50, 50}));
}

TEST(Tga, ContentTest) {
  TMemoryStream s;
  LoadBytes(s, Header(2, 24, 1, 1));
  EXPECT_TRUE(IsTargaStream(s));
  LoadBytes(s, Header(4, 24, 1, 1));
  EXPECT_FALSE(IsTargaStream(s));
  LoadBytes(s, Header(2, 15, 1, 1));
  EXPECT_FALSE(IsTargaStream(s));
  LoadBytes(s, Header(2, 24, 0, 1));
  EXPECT_FALSE(IsTargaStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
}

}  // namespace tga_test
