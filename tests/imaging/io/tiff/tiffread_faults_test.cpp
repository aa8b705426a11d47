// Damaged and hostile TIFF structures, one row each: what the reader makes
// of them (pixel format and size, or the error tag), and that it never
// reads outside the data.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/imaging/io/tiff/tiff_test_support.h"

namespace tiffread_faults_test {

namespace {

// A little-endian file: the pixel bytes at offset 8, then one directory
// with the given entries plus StripOffsets (8) and StripByteCounts.
std::vector<uint8_t> OneStrip(std::vector<TestEntry> entries, const std::vector<uint8_t>& pixels,
                              uint32_t byteCount = 0xFFFFFFFF) {
  TiffBytes t(true);
  for (uint8_t b : pixels) t.Put8(b);
  if (t.bytes.size() % 2) t.Put8(0);
  const uint32_t ifd = t.Here();
  t.Set32(4, ifd);
  entries.push_back({273, 4, 1, 8});
  entries.push_back({279, 4, 1, byteCount == 0xFFFFFFFF ? static_cast<uint32_t>(pixels.size()) : byteCount});
  std::sort(entries.begin(), entries.end(), [](const TestEntry& a, const TestEntry& b) { return a.tag < b.tag; });
  t.Ifd(entries);
  return t.bytes;
}

TestEntry S(uint16_t tag, uint32_t v) { return {tag, 3, 1, v, true}; }
TestEntry L(uint16_t tag, uint32_t v) { return {tag, 4, 1, v}; }

struct Outcome {
  bool ok = false;
  std::string tag;
  int32_t width = 0;
  int32_t height = 0;
  TIMPixelFormatKind format = imNoFormat;
  int32_t count = 0;
  std::unique_ptr<TIMBitmap> bitmap;
  std::unique_ptr<TIMMask> mask;
};

Outcome Read(const std::vector<uint8_t>& bytes, const std::function<void(TIOParamsVals&)>& setup = {},
             bool thumbnail = false, int64_t startAt = 0) {
  TMemoryStream s;
  for (int64_t i = 0; i < startAt; ++i) s.WriteBuffer("x", 1);
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(startAt);
  TIOParamsVals params;
  params.IsNativePixelFormat = 1;
  if (setup) setup(params);
  Outcome o;
  o.bitmap = std::make_unique<TIMBitmap>();
  TiffReadBack r = ReadTiffBack(s, params, o.bitmap.get(), {.Thumbnail = thumbnail, .Relative = startAt > 0});
  o.count = r.count;
  o.mask = std::move(r.mask);
  o.ok = r.ok;
  o.tag = r.tag;
  o.width = o.bitmap->Width();
  o.height = o.bitmap->Height();
  o.format = o.bitmap->CurrentPixelFormat();
  return o;
}

std::vector<uint8_t> Gray8(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w * h));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 13);
  return p;
}

std::vector<TestEntry> GrayTags(uint32_t w, uint32_t h) { return {L(256, w), L(257, h), S(258, 8), S(262, 1)}; }

struct FaultRow {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  bool ok;
  const char* tag;
  int32_t width;
  int32_t height;
  TIMPixelFormatKind format;
};

class TiffReadFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(TiffReadFaults, Row) {
  const FaultRow& r = GetParam();
  const Outcome o = Read(r.make());
  EXPECT_EQ(o.ok, r.ok) << r.name << " tag " << o.tag;
  EXPECT_EQ(o.tag, r.tag) << r.name;
  if (r.ok) {
    EXPECT_EQ(o.width, r.width) << r.name;
    EXPECT_EQ(o.height, r.height) << r.name;
    EXPECT_EQ(o.format, r.format) << r.name;
  }
}

const FaultRow kRows[] = {
    {"plain_gray", [] { return OneStrip(GrayTags(5, 3), Gray8(5, 3)); }, true, "", 5, 3, im8g},
    {"bad_header", [] { return std::vector<uint8_t>{'X', 'X', 42, 0, 8, 0, 0, 0}; }, false, "header", 0, 0, imNoFormat},
    {"first_offset_zero", [] { return std::vector<uint8_t>{'I', 'I', 42, 0, 0, 0, 0, 0}; }, true, "", 0, 0, imNoFormat},
    {"width_zero", [] { return OneStrip(GrayTags(0, 3), Gray8(5, 3)); }, false, "no-size", 0, 0, imNoFormat},
    {"width_past_budget", [] { return OneStrip(GrayTags(70000, 70000), Gray8(5, 3)); }, false, "budget", 0, 0, imNoFormat},
    {"width_negative_as_int", [] { return OneStrip(GrayTags(0x80000001u, 3), Gray8(5, 3)); }, false, "no-size", 0, 0,
     imNoFormat},
    {"samples_40", [] {
       auto t = GrayTags(5, 3);
       t.push_back(S(277, 40));
       return OneStrip(t, Gray8(5, 3));
     }, false, "sample-layout", 0, 0, imNoFormat},
    // Every depth from 1 to 16 bits is read; 9 to 15 bits as 16-bit samples.
    {"bits_12", [] {
       auto t = GrayTags(5, 3);
       t[2] = S(258, 12);
       return OneStrip(t, Gray8(8, 3));
     }, true, "", 5, 3, im16gray},
    {"bits_17", [] {
       auto t = GrayTags(5, 3);
       t[2] = S(258, 17);
       return OneStrip(t, Gray8(11, 3));
     }, false, "sample-layout", 0, 0, imNoFormat},
    // The header check weighs the claimed size against the bytes there
    // before anything else about the image is looked at.
    {"tiny_file_huge_claim", [] { return OneStrip(GrayTags(10000, 10000), Gray8(5, 3)); }, false, "ratio", 0, 0,
     imNoFormat},
    {"tiny_file_huge_claim_bad_layout", [] {
       auto t = GrayTags(10000, 10000);
       t[2] = S(258, 12);
       return OneStrip(t, Gray8(5, 3));
     }, false, "ratio", 0, 0, imNoFormat},
    // A small picture shows what its short data hold.
    {"small_picture_short_data", [] { return OneStrip(GrayTags(1000, 1000), Gray8(5, 3)); }, true, "", 1000, 1000,
     im8g},
    {"bits_differ", [] {
       TiffBytes t(true);
       t.Put16(8);
       t.Put16(16);
       t.Put16(8);
       t.Put16(0);
       const uint32_t ifd = t.Here();
       t.Set32(4, ifd);
       t.Ifd({L(256, 1), L(257, 1), {258, 3, 3, 8}, S(262, 2), L(273, 8), L(279, 3)});
       return t.bytes;
     }, false, "bits-per-sample", 0, 0, imNoFormat},
    {"strip_short_zero_filled", [] { return OneStrip(GrayTags(50, 40), Gray8(5, 3)); }, true, "", 50, 40, im8g},
    {"strip_offset_outside", [] {
       auto b = OneStrip(GrayTags(5, 3), Gray8(5, 3));
       // StripOffsets value -> far outside the file
       for (size_t i = 8; i + 12 <= b.size(); ++i)
         if (b[i] == 0x11 && b[i + 1] == 0x01 && b[i + 2] == 4) b[i + 8] = 0xF0, b[i + 9] = 0xFF;
       return b;
     }, true, "", 5, 3, im8g},
    {"strip_count_huge", [] {
       auto t = GrayTags(5, 3);
       return OneStrip(t, Gray8(5, 3), 0x7FFFFFFF);
     }, true, "", 5, 3, im8g},
    {"rows_per_strip_huge", [] {
       auto t = GrayTags(5, 3);
       t.push_back(L(278, 0x7FFFFFFF));
       return OneStrip(t, Gray8(5, 3));
     }, true, "", 5, 3, im8g},
    {"rows_per_strip_zero", [] {
       auto t = GrayTags(5, 3);
       t.push_back(L(278, 0));
       return OneStrip(t, Gray8(5, 3));
     }, true, "", 5, 3, im8g},
    {"tile_side_zero", [] {
       auto t = GrayTags(5, 3);
       t.push_back(L(322, 0));
       t.push_back(L(323, 16));
       return OneStrip(t, Gray8(5, 3));
     }, false, "tile-size", 0, 0, imNoFormat},
    {"tile_side_huge", [] {
       auto t = GrayTags(5, 3);
       t.push_back(L(322, 60000));
       t.push_back(L(323, 60000));
       return OneStrip(t, Gray8(5, 3));
     }, false, "tile-size", 0, 0, imNoFormat},
    {"tiles_through_strip_tags", [] {
       auto t = GrayTags(5, 3);
       t.push_back(L(322, 16));
       t.push_back(L(323, 16));
       return OneStrip(t, Gray8(16, 16));
     }, true, "", 5, 3, im8g},
    {"packbits_truncated", [] {
       auto t = GrayTags(20, 4);
       t.push_back(S(259, 32773));
       return OneStrip(t, {0x7F, 1, 2, 3, 0x81});
     }, true, "", 20, 4, im8g},
    {"deflate_bomb_capped", [] {
       // 4 MiB of zeros in a tiny zlib stream; the strip needs 16 bytes.
       std::vector<uint8_t> z = {0x78, 0x9C};
       std::vector<uint8_t> body(4096, 0);
       // stored block of zeros is not a bomb; use a fixed-Huffman run instead
       z = {0x78, 0xDA, 0xED, 0xC1, 0x01, 0x0D, 0x00, 0x00, 0x00, 0xC2, 0xA0, 0xF7, 0x4F, 0x6D, 0x0E, 0x37,
            0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x77, 0x03};
       auto t = GrayTags(4, 4);
       t.push_back(S(259, 8));
       return OneStrip(t, z);
     }, true, "", 4, 4, im8g},
    {"lzw_code_names_nothing", [] {
       auto t = GrayTags(4, 1);
       t.push_back(S(259, 5));
       return OneStrip(t, {0x80, 0x4B, 0x00, 0x00});
     }, false, "lzw-data", 0, 0, imNoFormat},
    {"jpeg_strip_damaged", [] {
       auto t = GrayTags(4, 1);
       t.push_back(S(259, 7));
       return OneStrip(t, {0xFF, 0xD8, 0xFF, 0xD9});
     }, false, "jpeg-error", 0, 0, imNoFormat},
    {"palette_1bit_widened", [] {
       TiffBytes t(true);
       t.Put8(0xA0);
       t.Put8(0);
       const uint32_t map = t.Here();
       for (uint16_t v : {0, 65535, 0, 32768, 0, 0}) t.Put16(v);
       const uint32_t ifd = t.Here();
       t.Set32(4, ifd);
       t.Ifd({L(256, 3), L(257, 1), S(258, 1), S(262, 3), L(273, 8), L(279, 1), {320, 3, 6, map}});
       return t.bytes;
     }, true, "", 3, 1, im24RGB},
    {"colormap_short", [] {
       TiffBytes t(true);
       t.Put8(200);
       t.Put8(0);
       const uint32_t map = t.Here();
       for (int i = 0; i < 6; ++i) t.Put16(static_cast<uint16_t>(i * 1000));
       const uint32_t ifd = t.Here();
       t.Set32(4, ifd);
       t.Ifd({L(256, 1), L(257, 1), S(258, 8), S(262, 3), L(273, 8), L(279, 1), {320, 3, 6, map}});
       return t.bytes;
     }, true, "", 1, 1, im8p},
    // A scheme without a decoder, or samples without a conversion, would
    // give a blank picture: refused.
    {"compression_lzma", [] {
       auto t = GrayTags(5, 3);
       t.push_back(S(259, 34925));
       return OneStrip(t, Gray8(5, 3));
     }, false, "bad-compression", 0, 0, imNoFormat},
    {"old_jpeg_lossless_process", [] {
       auto t = GrayTags(5, 3);
       t.push_back(S(259, 6));
       t.push_back(S(512, 14));
       return OneStrip(t, Gray8(5, 3));
     }, false, "bad-compression", 0, 0, imNoFormat},
    {"rgb_5_bits", [] {
       auto t = std::vector<TestEntry>{L(256, 5), L(257, 3), S(258, 5), S(262, 2), S(277, 3)};
       return OneStrip(t, Gray8(10, 3));
     }, true, "", 5, 3, im24RGB},
    {"rgb_12_bits", [] {
       auto t = std::vector<TestEntry>{L(256, 5), L(257, 3), S(258, 12), S(262, 2), S(277, 3)};
       return OneStrip(t, Gray8(23, 3));
     }, true, "", 5, 3, imRGB48},
    {"lab_16_bits", [] {
       auto t = std::vector<TestEntry>{L(256, 5), L(257, 3), S(258, 16), S(262, 8), S(277, 3)};
       return OneStrip(t, Gray8(30, 3));
     }, false, "sample-layout", 0, 0, imNoFormat},
    {"ycbcr_subsampled_2x2", [] {
       auto t = std::vector<TestEntry>{L(256, 2), L(257, 2), S(258, 8), S(262, 6), S(277, 3),
                                       {530, 3, 2, (2u << 16) | 2u, true}};
       return OneStrip(t, {16, 16, 16, 16, 128, 128});
     }, false, "sample-layout", 0, 0, imNoFormat},
    {"planar_4_bits", [] {
       auto t = std::vector<TestEntry>{L(256, 4), L(257, 1), S(258, 4), S(262, 2), S(277, 3), S(284, 2)};
       return OneStrip(t, Gray8(6, 1));
     }, true, "", 4, 1, im24RGB},
    // One-bit palette indexes are widened at the look-up, which planes
    // side by side never reach.
    {"planar_palette_alpha_1_bit", [] {
       auto t = std::vector<TestEntry>{L(256, 8), L(257, 1), S(258, 1), S(262, 3), S(277, 2), S(284, 2)};
       return OneStrip(t, Gray8(2, 1));
     }, false, "sample-layout", 0, 0, imNoFormat},
    {"ycbcr_unsubsampled", [] {
       auto t = std::vector<TestEntry>{L(256, 2), L(257, 1), S(258, 8), S(262, 6), S(277, 3),
                                       {530, 3, 2, (1u << 16) | 1u, true}};
       return OneStrip(t, {16, 128, 128, 235, 128, 128});
     }, true, "", 2, 1, im24RGB},
    // One sample in a plane of its own is laid out as chunky data.
    {"gray_planar", [] {
       auto t = GrayTags(5, 3);
       t.push_back(S(284, 2));
       return OneStrip(t, Gray8(5, 3));
     }, true, "", 5, 3, im8g},
    {"ycbcr_odd_width", [] {
       auto t = std::vector<TestEntry>{L(256, 3), L(257, 2), S(258, 8), S(262, 6), S(277, 3),
                                       {530, 3, 2, (1u << 16) | 2u, true}};
       // Two rows of two units each (the second unit holds one pixel).
       return OneStrip(t, {16, 200, 128, 128, 235, 60, 128, 128, 235, 235, 128, 128, 16, 16, 128, 128});
     }, true, "", 3, 2, im24RGB},
};

INSTANTIATE_TEST_SUITE_P(Rows, TiffReadFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& i) { return std::string(i.param.name); });

const FaultRow& RowNamed(const std::string& name) {
  for (const FaultRow& r : kRows)
    if (name == r.name) return r;
  return kRows[0];
}

TEST(TiffReadFaultsMore, PaletteLookupsAndYCbCrGiveTheExpectedColours) {
  const Outcome pal = Read(RowNamed("palette_1bit_widened").make());
  ASSERT_TRUE(pal.ok);
  // Bits 1, 0, 1: entries 1, 0, 1 (entry 1 is red 255, green 128).
  EXPECT_EQ(pal.bitmap->GetPixelAsRGB(0, 0), (TIMRGB{0, 128, 255}));
  EXPECT_EQ(pal.bitmap->GetPixelAsRGB(1, 0), (TIMRGB{0, 0, 0}));
  EXPECT_EQ(pal.bitmap->GetPixelAsRGB(2, 0), (TIMRGB{0, 128, 255}));
  const Outcome map = Read(RowNamed("colormap_short").make());
  ASSERT_TRUE(map.ok);
  EXPECT_EQ(map.bitmap->GetPixel8(0, 0), 200);  // index kept; the palette has zeros past entry 1
  EXPECT_EQ(map.bitmap->GetPixelAsRGB(0, 0), (TIMRGB{0, 0, 0}));
  const Outcome ycc = Read(RowNamed("ycbcr_odd_width").make());
  ASSERT_TRUE(ycc.ok);
  EXPECT_LT(ycc.bitmap->GetPixelAsRGB(0, 0).Red, 30);
  EXPECT_GT(ycc.bitmap->GetPixelAsRGB(1, 0).Red, 170);
  EXPECT_GT(ycc.bitmap->GetPixelAsRGB(2, 0).Red, 200);
  EXPECT_GT(ycc.bitmap->GetPixelAsRGB(0, 1).Red, 200);  // the second row starts at its own unit
  EXPECT_LT(ycc.bitmap->GetPixelAsRGB(2, 1).Red, 30);
}

TEST(TiffReadFaultsMore, DirectoryChainsAndIndexes) {
  // Three images; the last links back to the second.
  TiffBytes t(true);
  t.Put8(10);
  t.Put8(20);
  t.Put8(30);
  t.Put8(0);
  std::vector<size_t> links;
  std::vector<uint32_t> at;
  for (int i = 0; i < 3; ++i) {
    at.push_back(t.Here());
    links.push_back(t.Ifd({L(256, 1), L(257, 1), S(258, 8), S(262, 1), L(273, 8u + static_cast<uint32_t>(i)), L(279, 1)}));
  }
  t.Set32(4, at[0]);
  t.Set32(links[0], at[1]);
  t.Set32(links[1], at[2]);
  t.Set32(links[2], at[1]);
  Outcome o = Read(t.bytes, [](TIOParamsVals& p) { p.SetAllImageIndexes(1); });
  ASSERT_TRUE(o.ok) << o.tag;
  EXPECT_EQ(o.count, 3);
  EXPECT_EQ(o.bitmap->GetPixel8(0, 0), 20);
  o = Read(t.bytes, [](TIOParamsVals& p) { p.SetAllImageIndexes(3); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.tag, "no-image");
  // The same structure read as an EXIF block 6 bytes into a buffer.
  o = Read(t.bytes, [](TIOParamsVals& p) { p.SetAllImageIndexes(2); }, false, 6);
  ASSERT_TRUE(o.ok) << o.tag;
  EXPECT_EQ(o.bitmap->GetPixel8(0, 0), 30);
}

TEST(TiffReadFaultsMore, RefusalsNameWhatIsNotRead) {
  const struct {
    const char* row;
    const char* message;
  } cases[] = {
      {"compression_lzma", "compression 34925"},
      {"lab_16_bits", "photometric 8 with 3 samples of 16 bits"},
      {"ycbcr_subsampled_2x2", "photometric 6 with 3 samples of 8 bits subsampled 2 x 2"},
      {"planar_palette_alpha_1_bit", "photometric 3 with 2 samples of 1 bit in separate planes"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(RowNamed(c.row).make()).ok) << c.row;
    EXPECT_EQ(LastIOErrorMessage(), c.message) << c.row;
  }
  const Outcome ycc = Read(RowNamed("ycbcr_unsubsampled").make());
  ASSERT_TRUE(ycc.ok);
  EXPECT_LT(ycc.bitmap->GetPixelAsRGB(0, 0).Red, 30);
  EXPECT_GT(ycc.bitmap->GetPixelAsRGB(1, 0).Red, 220);
  const Outcome planar = Read(RowNamed("gray_planar").make());
  const Outcome chunky = Read(RowNamed("plain_gray").make());
  ASSERT_TRUE(planar.ok && chunky.ok);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(planar.bitmap->GetPixel8(x, 2), chunky.bitmap->GetPixel8(x, 2));
}

TEST(TiffReadFaultsMore, ThumbnailsAbove400PixelsAreRefused) {
  const Outcome o = Read(OneStrip(GrayTags(401, 2), Gray8(401, 2)), {}, true);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.tag, "thumbnail-size");
  const Outcome small = Read(OneStrip(GrayTags(40, 2), Gray8(40, 2)), {}, true);
  EXPECT_TRUE(small.ok);
}

TEST(TiffReadFaultsMore, AlphaFromTheFourthSampleUnlessNoAlpha) {
  auto tags = std::vector<TestEntry>{L(256, 2), L(257, 1), {258, 3, 4, 0}, S(262, 2), S(277, 4), S(338, 2)};
  // BitsPerSample 8,8,8,8 inline would need 8 bytes: put them in the data.
  TiffBytes t(true);
  for (uint8_t b : {10, 20, 30, 40, 50, 60, 70, 80}) t.Put8(b);
  const uint32_t bits = t.Here();
  for (int i = 0; i < 4; ++i) t.Put16(8);
  t.Set32(4, t.Here());
  tags[2].value = bits;
  tags.push_back(L(273, 8));
  tags.push_back(L(279, 8));
  std::sort(tags.begin(), tags.end(), [](const TestEntry& a, const TestEntry& b) { return a.tag < b.tag; });
  t.Ifd(tags);
  const Outcome o = Read(t.bytes);
  ASSERT_TRUE(o.ok) << o.tag;
  ASSERT_NE(o.mask, nullptr);
  EXPECT_EQ(o.mask->GetPixel(0, 0), 40);
  EXPECT_EQ(o.mask->GetPixel(1, 0), 80);
  EXPECT_EQ(o.bitmap->GetPixelAsRGB(1, 0), (TIMRGB{70, 60, 50}));
}

// Two pixels of `samples.size() / 2` samples of `bits` bits each, with
// the given photometric and ExtraSamples, in either byte order.
std::vector<uint8_t> TwoPixels(bool little, int bits, uint16_t photometric, uint16_t extra,
                               const std::vector<uint32_t>& samples) {
  const uint32_t spp = static_cast<uint32_t>(samples.size() / 2);
  TiffBytes t(little);
  for (uint32_t v : samples) {
    if (bits == 8) t.Put8(static_cast<uint8_t>(v));
    else t.Put16(static_cast<uint16_t>(v));
  }
  const uint32_t dataBytes = t.Here() - 8;
  const uint32_t bitsAt = t.Here();
  for (uint32_t i = 0; i < spp; ++i) t.Put16(static_cast<uint16_t>(bits));
  const uint32_t ifd = t.Here();
  t.Set32(4, ifd);
  // Two SHORTs fit in the entry itself.
  const TestEntry bitsEntry = spp <= 2 ? TestEntry{258, 3, spp, static_cast<uint32_t>(bits * 0x10001), true}
                                       : TestEntry{258, 3, spp, bitsAt};
  t.Ifd({L(256, 2), L(257, 1), bitsEntry, S(262, photometric), L(273, 8), S(277, spp), L(279, dataBytes),
         S(338, extra)});
  return t.bytes;
}

TEST(TiffReadFaultsMore, AlphaInEveryLayoutAndAssociatedAlphaDividedOut) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    TIMRGB first, second;  // blue, green, red
    uint8_t alphaFirst, alphaSecond;
  };
  const Case cases[] = {
      {"rgba8", TwoPixels(true, 8, 2, 2, {64, 32, 0, 128, 200, 100, 50, 255}), {0, 32, 64}, {50, 100, 200}, 128, 255},
      // Stored times alpha: 64 at alpha 128 is 128 (to the nearest value);
      // where alpha is 0 the stored colour stays.
      {"rgba8_associated", TwoPixels(true, 8, 2, 1, {64, 32, 0, 128, 0, 0, 0, 0}), {0, 64, 128}, {0, 0, 0}, 128, 0},
      // A colour above its alpha was never multiplied by it: the mark is
      // wrong and the colours stand as stored.
      {"rgba8_associated_mark_wrong", TwoPixels(true, 8, 2, 1, {64, 32, 0, 128, 200, 100, 50, 64}), {0, 32, 64},
       {50, 100, 200}, 128, 64},
      {"rgba16_associated", TwoPixels(true, 16, 2, 1, {0x4040, 0x2020, 0, 0x8080, 0xC8C8, 0x6464, 0x3232, 0xFFFF}),
       {0, 64, 128}, {50, 100, 200}, 128, 255},
      {"rgba16_big_endian", TwoPixels(false, 16, 2, 2, {0x4000, 0x2000, 0, 0x8000, 0xC800, 0x6400, 0x3200, 0x4000}),
       {0, 32, 64}, {50, 100, 200}, 128, 64},
      {"gray_alpha16", TwoPixels(true, 16, 1, 2, {0x8000, 0x4000, 0xFFFF, 0xFFFF}), {128, 128, 128},
       {255, 255, 255}, 64, 255},
      {"gray_alpha8_associated", TwoPixels(true, 8, 1, 1, {50, 100, 7, 255}), {128, 128, 128}, {7, 7, 7}, 100, 255},
  };
  for (const Case& c : cases) {
    const Outcome o = Read(c.file);
    ASSERT_TRUE(o.ok) << c.name << " " << o.tag;
    ASSERT_NE(o.mask, nullptr) << c.name;
    EXPECT_EQ(o.bitmap->GetPixelAsRGB(0, 0), c.first) << c.name;
    EXPECT_EQ(o.bitmap->GetPixelAsRGB(1, 0), c.second) << c.name;
    EXPECT_EQ(o.mask->GetPixel(0, 0), c.alphaFirst) << c.name;
    EXPECT_EQ(o.mask->GetPixel(1, 0), c.alphaSecond) << c.name;
  }
}

TEST(TiffReadFaultsMore, MakerNoteCopiesOnlyItsOwnBytes) {
  // EXIF directory with a maker note of 2 entries, one of which points at
  // 200 bytes (more than the note's own 40-byte count).
  TiffBytes t(true);
  const uint32_t noteAt = t.Here();
  t.Put16(2);
  t.Put16(1);
  t.Put16(2);
  t.Put32(8);
  t.Put32(noteAt + 30);  // 8 ASCII bytes inside the note
  t.Put16(2);
  t.Put16(7);
  t.Put32(200);
  t.Put32(noteAt);  // 200 bytes: more than the note holds
  t.Put32(0);
  for (char c : std::string("MAKERNOTE")) t.Put8(static_cast<uint8_t>(c));
  while (t.bytes.size() < noteAt + 60) t.Put8(0);
  const uint32_t exifAt = t.Here();
  t.Ifd({{37500, 7, 40, noteAt}});
  const uint32_t ifd = t.Here();
  t.Set32(4, ifd);
  t.Ifd({L(256, 1), L(257, 1), S(258, 8), S(262, 1), L(273, 8), L(279, 1), L(34665, exifAt)});
  TMemoryStream s;
  t.Stream(s);
  TIOParamsVals params;
  const TiffReadBack r = ReadTiffBack(s, params, nullptr, {.NoAlpha = true, .ParamsOnly = true});
  ASSERT_TRUE(r.ok) << r.tag;
  EXPECT_EQ(params.ExifHasExifData, 1);
  ASSERT_EQ(params.ExifMakerNote.TagCount(), 1);
  EXPECT_EQ(params.ExifMakerNote.Tag(0).Tag, 1);
}

}  // namespace

}  // namespace tiffread_faults_test
