// Pictures the reader still makes from damaged data, and says so: fax data
// with bad code words or cut short, strips that have no data, old-style JPEG
// strips that give fewer rows than they hold; and the layouts read since
// (every depth from 1 to 16 bits, planes in tiles) against the same
// samples laid out plainly. BigTIFF is refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/tiff/faxcodec.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/imaging/io/tiff/tiff_test_support.h"

namespace tiffread_damage_test {

namespace {

TestEntry S(uint16_t tag, uint32_t v) { return {tag, 3, 1, v, true}; }
TestEntry L(uint16_t tag, uint32_t v) { return {tag, 4, 1, v}; }

// A little-endian file: every block's bytes from offset 8 on (each at an
// even position), then the LONG arrays of their offsets and byte counts
// (tags `offsetsTag` and `offsetsTag`'s byte-count partner), then one
// directory with `entries` and those two.
std::vector<uint8_t> WithBlocks(std::vector<TestEntry> entries, const std::vector<std::vector<uint8_t>>& blocks,
                                uint16_t offsetsTag = 273, uint16_t countsTag = 279) {
  TiffBytes t(true);
  std::vector<uint32_t> offsets, counts;
  for (const auto& b : blocks) {
    offsets.push_back(t.Here());
    counts.push_back(static_cast<uint32_t>(b.size()));
    for (uint8_t v : b) t.Put8(v);
    if (t.bytes.size() % 2) t.Put8(0);
  }
  auto array = [&](uint16_t tag, const std::vector<uint32_t>& values) {
    if (values.size() == 1) return L(tag, values[0]);
    const uint32_t at = t.Here();
    for (uint32_t v : values) t.Put32(v);
    return TestEntry{tag, 4, static_cast<uint32_t>(values.size()), at};
  };
  entries.push_back(array(offsetsTag, offsets));
  entries.push_back(array(countsTag, counts));
  std::sort(entries.begin(), entries.end(), [](const TestEntry& a, const TestEntry& b) { return a.tag < b.tag; });
  const uint32_t ifd = t.Here();
  t.Set32(4, ifd);
  t.Ifd(entries);
  return t.bytes;
}

// Sets the LONG value of the entry `tag` of the file's only directory (a
// one-value entry: the value itself; more: value `index` of its array).
void SetLong(std::vector<uint8_t>& file, uint16_t tag, uint32_t value, uint32_t index = 0) {
  const uint32_t ifd = file[4] | (file[5] << 8) | (file[6] << 16) | (uint32_t{file[7]} << 24);
  const uint16_t n = static_cast<uint16_t>(file[ifd] | (file[ifd + 1] << 8));
  for (uint32_t e = 0; e < n; ++e) {
    uint8_t* p = &file[ifd + 2 + 12 * e];
    if ((p[0] | (p[1] << 8)) != tag) continue;
    const uint32_t count = p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t{p[7]} << 24);
    uint8_t* v = p + 8;
    if (count > 1) v = &file[(p[8] | (p[9] << 8) | (p[10] << 16) | (uint32_t{p[11]} << 24)) + 4 * index];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<uint8_t>(value >> (8 * i));
    return;
  }
  ADD_FAILURE() << "no tag " << tag;
}

struct Read {
  bool ok = false;
  std::string tag;
  std::string damage;
  std::string damageTag;
  std::vector<int64_t> damageNumbers;
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> mask;
};

// Reads into `r`, whose bitmap may hold a picture already.
void ReadInto(const std::vector<uint8_t>& bytes, Read& r, bool native = true) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TIOParamsVals params;
  params.IsNativePixelFormat = native ? 1 : 0;
  TiffReadBack back = ReadTiffBack(s, params, &r.bitmap);
  r.ok = back.ok;
  r.tag = back.tag;
  r.mask = std::move(back.mask);
  r.damage = LastIODamage();
  r.damageTag = LastIODamageTag();
  r.damageNumbers = LastIODamageNumbers();
}

std::unique_ptr<Read> ReadBytes(const std::vector<uint8_t>& bytes, bool native = true) {
  auto r = std::make_unique<Read>();
  ReadInto(bytes, *r, native);
  return r;
}

// ---- Fax data ----

constexpr int32_t kFaxWidth = 400;
constexpr int32_t kFaxHeight = 200;

// A page of bars and blocks like lines of print; 1 = black, as the
// encoders take them.
std::vector<std::vector<uint8_t>> FaxPage() {
  std::vector<std::vector<uint8_t>> rows;
  for (int32_t y = 0; y < kFaxHeight; ++y) {
    std::vector<uint8_t> row((kFaxWidth + 7) / 8, 0);
    for (int32_t x = 0; x < kFaxWidth; ++x) {
      const bool line = (y / 12) % 2 == 0 && (x / (3 + (y + x / 40) % 7)) % 3 != 0 && x > 10 && x < 390;
      const bool block = (x - 200) * (x - 200) + (y - 140) * (y - 140) < 900;
      if (line || block) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    rows.push_back(row);
  }
  return rows;
}

struct FaxScheme {
  const char* name;
  uint16_t compression;
  uint32_t t4Options;
};

std::vector<uint8_t> FaxStrip(const FaxScheme& f, const std::vector<std::vector<uint8_t>>& page) {
  TMemoryStream s;
  uint8_t aborting = 0;
  TFaxEncoderState state;
  const bool twoD = (f.t4Options & 1) != 0;
  for (const auto& row : page) {
    if (f.compression == 2) EncodeRowMH(row.data(), kFaxWidth, s, 1, aborting);
    if (f.compression == 3 && !twoD) EncodeRowG3(row.data(), kFaxWidth, s, 1, aborting, state);
    if (f.compression == 3 && twoD) EncodeRowG3_2D(row.data(), kFaxWidth, s, 1, aborting, state);
    if (f.compression == 4) EncodeRowG4(row.data(), kFaxWidth, s, 1, aborting, state);
  }
  if (f.compression == 3 && !twoD) EncodeRowG3(nullptr, kFaxWidth, s, 1, aborting, state);
  if (f.compression == 3 && twoD) EncodeRowG3_2D(nullptr, kFaxWidth, s, 1, aborting, state);
  if (f.compression == 4) EncodeRowG4(nullptr, kFaxWidth, s, 1, aborting, state);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

std::vector<uint8_t> FaxFile(const FaxScheme& f, const std::vector<uint8_t>& strip) {
  std::vector<TestEntry> tags = {L(256, kFaxWidth), L(257, kFaxHeight), S(258, 1), S(259, f.compression), S(262, 0),
                                 L(278, kFaxHeight)};
  if (f.compression == 3) tags.push_back(L(292, f.t4Options));
  return WithBlocks(tags, {strip});
}

// Rows of the page the bitmap shows as they are, counted from the top.
int32_t RowsAsPage(TIMBitmap& b, const std::vector<std::vector<uint8_t>>& page) {
  for (int32_t y = 0; y < kFaxHeight; ++y)
    for (int32_t x = 0; x < kFaxWidth; ++x) {
      const bool black = (page[static_cast<size_t>(y)][static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
      if ((b.GetPixelAsRGB(x, y).Red == 0) != black) return y;
    }
  return kFaxHeight;
}

class TiffFaxDamage : public ::testing::TestWithParam<FaxScheme> {};

TEST_P(TiffFaxDamage, SoundDataHaveNoNoteAndDamagedDataNoteTheirRow) {
  const FaxScheme& f = GetParam();
  const auto page = FaxPage();
  const std::vector<uint8_t> strip = FaxStrip(f, page);

  const auto sound = ReadBytes(FaxFile(f, strip));
  ASSERT_TRUE(sound->ok) << sound->tag;
  EXPECT_EQ(sound->damage, "");
  EXPECT_EQ(RowsAsPage(sound->bitmap, page), kFaxHeight);

  // Twelve bytes of zeros in the middle: a bad code word, found in the row
  // whose codes they overwrote; the rows before it are the page's, the
  // picture is still made.
  std::vector<uint8_t> bad = strip;
  std::fill(bad.begin() + static_cast<std::ptrdiff_t>(bad.size() / 2),
            bad.begin() + static_cast<std::ptrdiff_t>(bad.size() / 2 + 12), 0);
  const auto damaged = ReadBytes(FaxFile(f, bad));
  ASSERT_TRUE(damaged->ok) << damaged->tag;
  EXPECT_EQ(damaged->damageTag, "bad-fax-data");
  ASSERT_EQ(damaged->damageNumbers.size(), 2u);
  const int64_t row = damaged->damageNumbers[0];
  EXPECT_EQ(damaged->damageNumbers[1], kFaxHeight);
  EXPECT_EQ(damaged->damage.rfind("a bad fax code word after row " + std::to_string(row) + " of 200", 0), 0u)
      << damaged->damage;
  // The bytes lie about half way through the data: the row is near the
  // middle of the page, and every row before it is sound.
  EXPECT_GT(row, kFaxHeight / 4);
  EXPECT_LT(row, kFaxHeight * 3 / 4);
  EXPECT_GE(RowsAsPage(damaged->bitmap, page), row);

  // Data cut at a third: the rest of the strip is white, and noted.
  std::vector<uint8_t> cut(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(strip.size() / 3));
  const auto shortened = ReadBytes(FaxFile(f, cut));
  ASSERT_TRUE(shortened->ok) << shortened->tag;
  EXPECT_EQ(shortened->damageTag, "bad-fax-data");
  ASSERT_EQ(shortened->damageNumbers.size(), 2u);
  EXPECT_LT(shortened->damageNumbers[0], kFaxHeight / 2);
  EXPECT_GE(RowsAsPage(shortened->bitmap, page), shortened->damageNumbers[0]);
  for (int32_t x = 0; x < kFaxWidth; ++x) ASSERT_EQ(shortened->bitmap.GetPixelAsRGB(x, kFaxHeight - 1).Red, 255);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TiffFaxDamage,
                         ::testing::Values(FaxScheme{"modified_huffman", 2, 0}, FaxScheme{"g3_1d", 3, 0},
                                           FaxScheme{"g3_2d", 3, 1}, FaxScheme{"g4", 4, 0}),
                         [](const ::testing::TestParamInfo<FaxScheme>& i) { return std::string(i.param.name); });

// ---- Strips without data ----

std::vector<uint8_t> Gray(int n, int start) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(start + 7 * i);
  return v;
}

// A strip at offset 0 (with a byte count of 0 or more) is missing: its rows
// stay blank and the picture is noted as damaged; the header is never read
// as pixels.
TEST(TiffMissingStrips, AStripAtOffsetZeroIsMissingDataNotTheHeader) {
  for (uint32_t count : {0u, 8u, 24u}) {
    SCOPED_TRACE(testing::Message() << "byte count " << count);
    std::vector<uint8_t> file =
        WithBlocks({L(256, 6), L(257, 4), S(258, 8), S(262, 1), L(278, 2)}, {Gray(12, 100), Gray(12, 10)});
    SetLong(file, 273, 0, 1);
    SetLong(file, 279, count, 1);
    const auto r = ReadBytes(file);
    ASSERT_TRUE(r->ok) << r->tag;
    EXPECT_EQ(r->damageTag, "data-missing");
    ASSERT_EQ(r->bitmap.CurrentPixelFormat(), im8g);
    for (int32_t x = 0; x < 6; ++x) {
      EXPECT_EQ(r->bitmap.GetPixel8(x, 0), 100 + 7 * x);
      EXPECT_EQ(r->bitmap.GetPixel8(x, 2), 0);
      EXPECT_EQ(r->bitmap.GetPixel8(x, 3), 0);
    }
  }
  // The plane of a planar picture: gray and alpha, the alpha plane missing.
  std::vector<uint8_t> planar =
      WithBlocks({L(256, 4), L(257, 2), S(258, 8), S(262, 1), S(277, 2), S(284, 2), S(338, 2)}, {Gray(8, 60), Gray(8, 1)});
  SetLong(planar, 273, 0, 1);
  SetLong(planar, 279, 0, 1);
  const auto r = ReadBytes(planar);
  ASSERT_TRUE(r->ok) << r->tag;
  EXPECT_EQ(r->damageTag, "data-missing");
  ASSERT_NE(r->mask, nullptr);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(r->mask->GetPixel(x, y), 255) << x << "," << y;
  // The same file with its plane present is sound.
  std::vector<uint8_t> whole =
      WithBlocks({L(256, 4), L(257, 2), S(258, 8), S(262, 1), S(277, 2), S(284, 2), S(338, 2)}, {Gray(8, 60), Gray(8, 1)});
  const auto w = ReadBytes(whole);
  ASSERT_TRUE(w->ok) << w->tag;
  EXPECT_EQ(w->damage, "");
  EXPECT_EQ(w->mask->GetPixel(3, 1), 1 + 7 * 7);
}

// ---- BigTIFF ----

TEST(TiffBigTiff, IsTakenForTiffAndRefusedByName) {
  for (bool little : {true, false}) {
    std::vector<uint8_t> file = little ? std::vector<uint8_t>{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}
                                       : std::vector<uint8_t>{'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
    file.resize(64, 0);
    TMemoryStream s;
    s.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    s.SetPosition(0);
    EXPECT_TRUE(IsTiff(s));
    EXPECT_FALSE(IsRawInTiff(s));
    const auto r = ReadBytes(file);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->tag, "bigtiff");
  }
  // Version 42 with the same bytes after it is classic TIFF, read as such.
  std::vector<uint8_t> classic = {'I', 'I', 42, 0, 8, 0, 0, 0};
  classic.resize(64, 0);
  EXPECT_NE(ReadBytes(classic)->tag, "bigtiff");
}

// ---- Old-style JPEG strips ----

// A complete JPEG datastream of a flat gray picture.
std::vector<uint8_t> FlatJpeg(int32_t width, int32_t height, uint8_t gray) {
  auto b = TIMBitmap::CreateSized(width, height, im24RGB);
  b->FillWithValue(gray * 0x010101);  // a colour number: the same value in each channel
  TMemoryStream s;
  TIOParamsVals p;
  p.JpegQuality = 95;
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  WriteJpegStream(s, *b, p, progress);
  EXPECT_EQ(abortFlag.load(), 0);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

std::vector<uint8_t> OldJpegFile(int32_t width, int32_t height, int32_t rowsPerStrip,
                                 const std::vector<std::vector<uint8_t>>& strips) {
  return WithBlocks({L(256, static_cast<uint32_t>(width)), L(257, static_cast<uint32_t>(height)), S(258, 8), S(259, 6),
                     S(262, 6), S(277, 3), L(278, static_cast<uint32_t>(rowsPerStrip)), S(512, 1)},
                    strips);
}

uint8_t GrayAt(TIMBitmap& b, int32_t y) { return b.GetPixelAsRGB(3, y).Green; }

// The last strip holds only the rows left of the picture: its JPEG data
// have that many rows, and the picture reads whole.
TEST(TiffOldJpeg, ALastStripShorterThanRowsPerStripReads) {
  const auto r = ReadBytes(OldJpegFile(24, 40, 16, {FlatJpeg(24, 16, 40), FlatJpeg(24, 16, 120), FlatJpeg(24, 8, 220)}));
  ASSERT_TRUE(r->ok) << r->tag;
  EXPECT_EQ(r->damage, "");
  ASSERT_EQ(r->bitmap.Height(), 40);
  for (int32_t y : {0, 15, 16, 31, 32, 39}) EXPECT_NEAR(GrayAt(r->bitmap, y), y < 16 ? 40 : y < 32 ? 120 : 220, 3) << y;
  // Strips whose data hold all of RowsPerStrip give only the picture's rows.
  const auto padded =
      ReadBytes(OldJpegFile(24, 40, 16, {FlatJpeg(24, 16, 40), FlatJpeg(24, 16, 120), FlatJpeg(24, 16, 220)}));
  ASSERT_TRUE(padded->ok) << padded->tag;
  EXPECT_NEAR(GrayAt(padded->bitmap, 39), 220, 3);
}

// A strip that gives half its rows or fewer fails the read.
TEST(TiffOldJpeg, AStripThatGivesHalfItsRowsOrFewerFails) {
  const auto r = ReadBytes(OldJpegFile(24, 32, 16, {FlatJpeg(24, 16, 40), FlatJpeg(24, 8, 120)}));
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->tag, "too-few-rows");
}

// A strip that gives more than half its rows is kept, the rest of it
// blank, and the picture is noted as damaged where the strip's data end.
// This needs the JPEG reader to take MaxRows as the most rows to decode
// (a JPEG picture of fewer rows is read whole, not failed).
TEST(TiffOldJpeg, AStripThatGivesMoreThanHalfItsRowsIsKept) {
  const auto r = ReadBytes(OldJpegFile(24, 32, 16, {FlatJpeg(24, 16, 40), FlatJpeg(24, 12, 120)}));
  ASSERT_TRUE(r->ok) << r->tag;
  EXPECT_EQ(r->damageTag, "data-end-row");
  EXPECT_EQ(r->damageNumbers, (std::vector<int64_t>{28, 32}));
  EXPECT_NEAR(GrayAt(r->bitmap, 27), 120, 3);
  // The rest of the strip is blank, whatever the memory held: read again
  // into the same picture (its storage is kept) filled with other bytes.
  FillStale(r->bitmap);
  ReadInto(OldJpegFile(24, 32, 16, {FlatJpeg(24, 16, 40), FlatJpeg(24, 12, 120)}), *r);
  ASSERT_TRUE(r->ok) << r->tag;
  EXPECT_NEAR(GrayAt(r->bitmap, 27), 120, 3);
  EXPECT_EQ(FirstRowNotBlank(r->bitmap, 28), -1);
}

// ---- Every depth from 1 to 16 bits ----

// Samples packed most significant bit first, rows starting on a byte.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& samples, int32_t bits, int32_t perRow) {
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int held = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    acc = (acc << bits) | samples[i];
    held += bits;
    while (held >= 8) {
      held -= 8;
      out.push_back(static_cast<uint8_t>(acc >> held));
    }
    if ((i + 1) % static_cast<size_t>(perRow) == 0 && held > 0) {
      out.push_back(static_cast<uint8_t>(acc << (8 - held)));
      held = 0;
    }
  }
  return out;
}

// Samples of 9 to 15 bits become 16-bit ones over the full range, to the
// nearest value; fewer than 8 bits of colour become bytes the same way.
TEST(TiffDepths, SamplesAreScaledToTheFullRange) {
  const auto gray12 = ReadBytes(WithBlocks({L(256, 4), L(257, 1), S(258, 12), S(262, 1)},
                                           {Pack({0, 1, 2048, 4095}, 12, 4)}));
  ASSERT_TRUE(gray12->ok) << gray12->tag;
  ASSERT_EQ(gray12->bitmap.CurrentPixelFormat(), im16gray);
  const uint16_t want12[] = {0, 16, 32776, 65535};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(gray12->bitmap.GetPixel16(x, 0), want12[x]) << x;

  const auto rgb10 = ReadBytes(WithBlocks({L(256, 2), L(257, 1), S(258, 10), S(262, 2), S(277, 3)},
                                          {Pack({1023, 0, 512, 1, 1022, 100}, 10, 6)}));
  ASSERT_TRUE(rgb10->ok) << rgb10->tag;
  ASSERT_EQ(rgb10->bitmap.CurrentPixelFormat(), imRGB48);
  const auto* p = reinterpret_cast<const uint16_t*>(rgb10->bitmap.RowPointer(0));
  const uint16_t want10[] = {65535, 0, 32800, 64, 65471, 6406};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i], want10[i]) << i;

  const auto rgb4 = ReadBytes(WithBlocks({L(256, 2), L(257, 1), S(258, 4), S(262, 2), S(277, 3)},
                                         {Pack({15, 0, 8, 1, 7, 3}, 4, 6)}));
  ASSERT_TRUE(rgb4->ok) << rgb4->tag;
  EXPECT_EQ(rgb4->bitmap.GetPixelAsRGB(0, 0).Red, 255);
  EXPECT_EQ(rgb4->bitmap.GetPixelAsRGB(0, 0).Blue, 136);
  EXPECT_EQ(rgb4->bitmap.GetPixelAsRGB(1, 0).Green, 119);

  const auto rgb1 = ReadBytes(WithBlocks({L(256, 3), L(257, 1), S(258, 1), S(262, 2), S(277, 3)},
                                         {Pack({1, 0, 1, 0, 1, 1, 0, 0, 0}, 1, 9)}));
  ASSERT_TRUE(rgb1->ok) << rgb1->tag;
  EXPECT_EQ(rgb1->bitmap.GetPixelAsRGB(0, 0).Red, 255);
  EXPECT_EQ(rgb1->bitmap.GetPixelAsRGB(0, 0).Green, 0);
  EXPECT_EQ(rgb1->bitmap.GetPixelAsRGB(1, 0).Blue, 255);
  EXPECT_EQ(rgb1->bitmap.GetPixelAsRGB(2, 0).Red, 0);
}

// The same samples in separate planes, in strips or in tiles, read as they
// do laid out plainly, whatever their depth.
TEST(TiffDepths, PlanesInStripsAndTilesReadAsChunkyData) {
  const int32_t w = 20, h = 18, tile = 16;
  for (int32_t bits : {4, 8, 12, 16}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    const uint32_t max = (1u << bits) - 1;
    auto sample = [&](int32_t x, int32_t y, int32_t c) { return (static_cast<uint32_t>(x * 37 + y * 11 + c * 91) * 2654435761u >> 7) % (max + 1); };
    std::vector<uint32_t> chunky;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t c = 0; c < 3; ++c) chunky.push_back(sample(x, y, c));
    const std::vector<TestEntry> rgb = {L(256, w), L(257, h), S(258, static_cast<uint32_t>(bits)), S(262, 2), S(277, 3)};
    // 16-bit samples are words in the file's byte order (little-endian).
    auto pack = [&](const std::vector<uint32_t>& v, int32_t perRow) {
      if (bits != 16) return Pack(v, bits, perRow);
      std::vector<uint8_t> out;
      for (uint32_t s : v) out.push_back(static_cast<uint8_t>(s)), out.push_back(static_cast<uint8_t>(s >> 8));
      return out;
    };
    const auto plain = ReadBytes(WithBlocks(rgb, {pack(chunky, w * 3)}));
    ASSERT_TRUE(plain->ok) << plain->tag;

    std::vector<std::vector<uint8_t>> stripPlanes;
    for (int32_t c = 0; c < 3; ++c) {
      std::vector<uint32_t> plane;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) plane.push_back(sample(x, y, c));
      stripPlanes.push_back(pack(plane, w));
    }
    auto planarTags = rgb;
    planarTags.push_back(S(284, 2));
    const auto strips = ReadBytes(WithBlocks(planarTags, stripPlanes));

    // Tiles of 16 x 16, edge tiles padded; all tiles of a plane in turn.
    std::vector<std::vector<uint8_t>> tiles;
    for (int32_t c = 0; c < 3; ++c)
      for (int32_t ty = 0; ty < h; ty += tile)
        for (int32_t tx = 0; tx < w; tx += tile) {
          std::vector<uint32_t> t;
          for (int32_t y = ty; y < ty + tile; ++y)
            for (int32_t x = tx; x < tx + tile; ++x) t.push_back(x < w && y < h ? sample(x, y, c) : 0);
          tiles.push_back(pack(t, tile));
        }
    auto tileTags = planarTags;
    tileTags.push_back(L(322, tile));
    tileTags.push_back(L(323, tile));
    const auto tiled = ReadBytes(WithBlocks(tileTags, tiles, 324, 325));
    for (Read* r : {strips.get(), tiled.get()}) {
      ASSERT_TRUE(r->ok) << r->tag;
      EXPECT_EQ(r->damage, "");
      ASSERT_EQ(r->bitmap.CurrentPixelFormat(), plain->bitmap.CurrentPixelFormat());
      ASSERT_EQ(r->bitmap.Width(), w);
      ASSERT_EQ(r->bitmap.Height(), h);
      const int64_t rowBytes = plain->bitmap.CurrentPixelFormat() == imRGB48 ? 6 * w : 3 * w;
      for (int32_t y = 0; y < h; ++y)
        ASSERT_TRUE(std::equal(r->bitmap.RowPointer(y), r->bitmap.RowPointer(y) + rowBytes, plain->bitmap.RowPointer(y)))
            << "row " << y;
    }
  }
}

}  // namespace

}  // namespace tiffread_damage_test
