// Packed DIBs: writing images as DIB blocks, decoding every depth, bit-field
// layout, run-length coding and YUV layout, the checks against damaged
// blocks, the drawing into DIB bitmaps and the red/blue exchanges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitrun.h"
#include "imaging/io/common/imdebuglog.h"
#include "imaging/model/bitmap/imdib.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "tests/imaging/io/bmp/dib_test_support.h"
#include "tests/support/memory_cap.h"
#include "tests/support/temp_folder.h"

namespace dib_test {

namespace {

using namespace dib_test;

uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
TIMRGB Px(TIMBitmap& b, int x, int y) {
  if (b.GetPixelFormat() != im24RGB || x >= b.GetWidth() || y >= b.GetHeight()) {
    ADD_FAILURE() << "no 24-bit pixel (" << x << ", " << y << ")";
    return TIMRGB{};
  }
  return b.GetPixel24(x, y);
}
void ExpectRGB(const TIMRGB& c, int r, int g, int b) {
  EXPECT_EQ(c.Red, r);
  EXPECT_EQ(c.Green, g);
  EXPECT_EQ(c.Blue, b);
}

uint16_t Decode(const std::vector<uint8_t>& dib, TIMBitmap& target) {
  return DecodeDIBToBitmap(dib.data(), dib.size(), target);
}

// ---- Writing -----------------------------------------------------------------------

TEST(Dib, TwentyFourBitBlockLayout) {
  auto bmp = TIMBitmap::CreateSized(3, 2, im24RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      bmp->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(9)});
  TGlobalHandle h = CopyBitmaptoDIBEx(*bmp, 0, 0, 0, 0, 300, 150);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.Size(), 44u + 12u * 2u);
  EXPECT_EQ(h.LockCount(), 0);
  const uint8_t* p = h.Lock();
  EXPECT_EQ(LE32(p), 40u);
  EXPECT_EQ(LE32(p + 4), 3u);
  EXPECT_EQ(LE32(p + 8), 2u);
  EXPECT_EQ(p[12], 1);
  EXPECT_EQ(p[14], 24);
  EXPECT_EQ(LE32(p + 16), 0u);
  EXPECT_EQ(LE32(p + 24), 11811u);
  EXPECT_EQ(LE32(p + 28), 5905u);
  EXPECT_EQ(LE32(p + 32), 0u);
  // The first stored row is the bottom image row.
  EXPECT_EQ(p[40], 0);
  EXPECT_EQ(p[41], 1);
  EXPECT_EQ(p[40 + 12 + 1], 0);
  EXPECT_EQ(p[40 + 3], 1);
  h.Unlock();
}

TEST(Dib, OneBitRectangleStartsAtItsFirstColumn) {
  auto bmp = TIMBitmap::CreateSized(20, 3, im1g);
  bmp->FillWithValue(0);
  SetBitValue(bmp->RowPointer(2), 3, true);   // bottom row, x = 3
  SetBitValue(bmp->RowPointer(2), 12, true);  // bottom row, x = 12
  SetBitValue(bmp->RowPointer(1), 4, true);
  TGlobalHandle h = CopyBitmaptoDIBEx(*bmp, 3, 1, 13, 3, 0, 0);
  ASSERT_TRUE(h);
  const uint8_t* p = h.Lock();
  EXPECT_EQ(LE32(p + 4), 10u);
  EXPECT_EQ(LE32(p + 8), 2u);
  EXPECT_EQ(p[14], 1);
  // Colour table black, white.
  EXPECT_EQ(std::vector<uint8_t>(p + 40, p + 48), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
  EXPECT_EQ(h.Size(), 44u + 8u + 4u * 2u);
  EXPECT_EQ(p[48], 0x80);  // bottom row: pixel 3 is the first bit
  EXPECT_EQ(p[49] & 0xC0, 0x40);  // pixel 12 is the tenth bit
  EXPECT_EQ(p[52], 0x40);  // row above: pixel 4 is the second bit
  h.Unlock();

  // A rectangle reaching outside the image is clipped; an empty one gives
  // no block.
  TGlobalHandle clipped = CopyBitmaptoDIBEx(*bmp, -5, -5, 100, 100, 0, 0);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(LE32(clipped.Lock() + 4), 20u);
  EXPECT_FALSE(CopyBitmaptoDIBEx(*bmp, 5, 0, 5, 3, 0, 0));
  TIMBitmap empty;
  EXPECT_FALSE(CopyBitmaptoDIBEx(empty, 0, 0, 0, 0, 0, 0));
}

TEST(Dib, PaletteAndGrayTables) {
  auto pal = TIMBitmap::CreateSized(2, 1, im8p);
  pal->SetPaletteEntry(1, TIMRGB{10, 20, 30});
  pal->SetPixel8(0, 0, 1);
  pal->SetPixel8(1, 0, 0);
  TGlobalHandle h = CopyBitmaptoDIBEx(*pal, 0, 0, 0, 0, 72, 72);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.Size(), 44u + 1024u + 4u);
  const uint8_t* p = h.Lock();
  EXPECT_EQ(p[14], 8);
  EXPECT_EQ(std::vector<uint8_t>(p + 44, p + 48), (std::vector<uint8_t>{10, 20, 30, 0}));
  EXPECT_EQ(p[40 + 1024], 1);

  auto gray = TIMBitmap::CreateSized(1, 1, im8g);
  gray->SetPixel8(0, 0, 77);
  TGlobalHandle g = CopyBitmaptoDIBEx(*gray, 0, 0, 0, 0, 0, 0);
  const uint8_t* q = g.Lock();
  EXPECT_EQ(std::vector<uint8_t>(q + 40 + 4 * 200, q + 40 + 4 * 201), (std::vector<uint8_t>{200, 200, 200, 0}));
  TIMBitmap back;
  EXPECT_EQ(DecodeDIBToBitmap(g, back), 8);
  EXPECT_EQ(g.LockCount(), 1);  // our own Lock above; the decoder unlocked its own
  ExpectRGB(Px(back, 0, 0), 77, 77, 77);
}

TEST(Dib, OtherFormatsGoThroughTwentyFourBits) {
  auto g16 = TIMBitmap::CreateSized(2, 1, im16gray);
  g16->SetPixel16(0, 0, 0xFFFF);
  g16->SetPixel16(1, 0, 0);
  TGlobalHandle h = CopyBitmaptoDIBEx(*g16, 0, 0, 0, 0, 96, 96);
  ASSERT_TRUE(h);
  const uint8_t* p = h.Lock();
  EXPECT_EQ(p[14], 24);
  EXPECT_EQ(std::vector<uint8_t>(p + 40, p + 46), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(g16->GetPixelFormat(), im16gray);  // the given image is not converted
}

// Each path of the block writer names itself in the debug log, the text
// after the time stamp being fixed.
TEST(Dib, BlockWriterLogsEachStep) {
  TempFolder folder;
  const std::string log = folder / "debug.log";
  struct Case {
    TIMPixelFormatKind format;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {im1g,
       {"_CopyBitmaptoDIBEx: begin", "_CopyBitmaptoDIBEx: allocate 60 bytes", "_CopyBitmaptoDIBEx: im1g"}},
      {im8g,
       {"_CopyBitmaptoDIBEx: begin", "_CopyBitmaptoDIBEx: allocate 1076 bytes",
        "_CopyBitmaptoDIBEx: im8g or im8p"}},
      {im8p,
       {"_CopyBitmaptoDIBEx: begin", "_CopyBitmaptoDIBEx: allocate 1076 bytes",
        "_CopyBitmaptoDIBEx: im8g or im8p"}},
      {im24RGB,
       {"_CopyBitmaptoDIBEx: begin", "_CopyBitmaptoDIBEx: allocate 68 bytes", "_CopyBitmaptoDIBEx: im24RGB"}},
      // Another format is converted on a copy, and the copy goes the
      // 24-bit way from the start.
      {im16gray,
       {"_CopyBitmaptoDIBEx: begin",
        "_CopyBitmaptoDIBEx: not supported pixel format, converting to 24bit and recurse",
        "_CopyBitmaptoDIBEx: begin", "_CopyBitmaptoDIBEx: allocate 68 bytes", "_CopyBitmaptoDIBEx: im24RGB"}},
  };
  const std::string saved = DebugLogFileName;
  for (const Case& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    std::remove(log.c_str());
    DebugLogFileName = log;
    auto bmp = TIMBitmap::CreateSized(3, 2, c.format);
    TGlobalHandle h = CopyBitmaptoDIBEx(*bmp, 0, 0, 0, 0, 96, 96);
    DebugLogFileName = saved;
    ASSERT_TRUE(h);
    std::vector<std::string> lines;
    std::istringstream text(TempFolder::ReadText(log));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t stamp = line.find(" : ");
      ASSERT_NE(stamp, std::string::npos) << line;
      lines.push_back(line.substr(stamp + 3));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// ---- Round trips and decoding by depth -------------------------------------------------

TEST(Dib, RoundTripOneEightAndTwentyFourBits) {
  auto mono = TIMBitmap::CreateSized(13, 4, im1g);
  mono->FillWithValue(0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 13; ++x) SetBitValue(mono->RowPointer(y), x, (x * 7 + y * 3) % 5 < 2);
  TGlobalHandle h1 = CopyBitmaptoDIBEx(*mono, 0, 0, 0, 0, 0, 0);
  TIMBitmap back1;
  EXPECT_EQ(DecodeDIBToBitmap(h1, back1), 1);
  ASSERT_EQ(back1.GetPixelFormat(), im1g);
  ASSERT_EQ(back1.GetWidth(), 13);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(TestBit(back1.RowPointer(y), x) != 0, TestBit(mono->RowPointer(y), x) != 0) << x << "," << y;

  auto pal = TIMBitmap::CreateSized(5, 3, im8p);
  for (int i = 0; i < 256; ++i)
    pal->SetPaletteEntry(i, TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) pal->SetPixel8(x, y, static_cast<uint8_t>(x * 50 + y));
  TGlobalHandle h8 = CopyBitmaptoDIBEx(*pal, 0, 0, 0, 0, 0, 0);
  TIMBitmap back8;
  EXPECT_EQ(DecodeDIBToBitmap(h8, back8), 8);
  ASSERT_EQ(back8.GetPixelFormat(), im24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      TIMRGB c;
      pal->GetPaletteEntry(pal->GetPixel8(x, y), c);
      EXPECT_EQ(Px(back8, x, y), c);
    }

  auto rgb = TIMBitmap::CreateSized(7, 5, im24RGB);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      rgb->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 40), static_cast<uint8_t>(x + y)});
  TGlobalHandle h24 = CopyBitmaptoDIBEx(*rgb, 0, 0, 0, 0, 0, 0);
  TIMBitmap back24;
  EXPECT_EQ(DecodeDIBToBitmap(h24, back24), 24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Px(back24, x, y), Px(*rgb, x, y));
}

TEST(Dib, OneBitDecodingIgnoresTheColourTable) {
  // White-then-black table: the bits still read as set = white.
  auto dib = MakeDib(3, 1, 1, kDibRgb, Table({{255, 255, 255}, {0, 0, 0}}), {{0xA0}});
  TIMBitmap b;
  EXPECT_EQ(Decode(dib, b), 1);
  EXPECT_EQ(b.RowPointer(0)[0] & 0xE0, 0xA0);
}

TEST(Dib, FourBitsFillEveryPixel) {
  std::vector<uint8_t> table;
  for (int i = 0; i < 16; ++i) table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 16), static_cast<uint8_t>(200 + i), 0});
  auto dib = MakeDib(5, 2, 4, kDibRgb, table, {{0x12, 0x34, 0x5F}, {0xFE, 0xDC, 0xB0}});
  TIMBitmap b;
  EXPECT_EQ(Decode(dib, b), 4);
  ASSERT_EQ(b.GetWidth(), 5);
  const int top[5] = {1, 2, 3, 4, 5}, bottom[5] = {15, 14, 13, 12, 11};
  for (int x = 0; x < 5; ++x) {
    ExpectRGB(Px(b, x, 0), 200 + top[x], top[x] * 16, top[x]);
    ExpectRGB(Px(b, x, 1), 200 + bottom[x], (bottom[x] * 16) & 0xFF, bottom[x]);
  }
  // A short table: indexes past it read black.
  auto shortTable = MakeDib(2, 1, 4, kDibRgb, Table({MakeRGB(1, 2, 3)}), {{0x01}}, 1);
  EXPECT_EQ(Decode(shortTable, b), 4);
  ExpectRGB(Px(b, 0, 0), 1, 2, 3);
  ExpectRGB(Px(b, 1, 0), 0, 0, 0);
}

std::vector<uint8_t> Words(std::initializer_list<uint16_t> ws) {
  std::vector<uint8_t> v;
  for (auto w : ws) Put16(v, w);
  return v;
}

TEST(Dib, SixteenBits) {
  // Uncompressed is 5-5-5; the top bits of each channel are kept.
  auto dib = MakeDib(3, 1, 16, kDibRgb, {}, {Words({0x7FFF, 0x7C00, 0x001F})});
  TIMBitmap b;
  EXPECT_EQ(Decode(dib, b), 16);
  ExpectRGB(Px(b, 0, 0), 248, 248, 248);
  ExpectRGB(Px(b, 1, 0), 248, 0, 0);
  ExpectRGB(Px(b, 2, 0), 0, 0, 248);

  // Bit fields 5-6-5.
  auto f565 = MakeDib(2, 1, 16, kDibBitfields, Masks(0xF800, 0x07E0, 0x001F), {Words({0xFFFF, 0x07E0})});
  EXPECT_EQ(Decode(f565, b), 16);
  ExpectRGB(Px(b, 0, 0), 248, 252, 248);
  ExpectRGB(Px(b, 1, 0), 0, 252, 0);

  // Masks narrower than 8 bits in all: no shift goes negative, a 1-bit
  // channel becomes 0 or 128.
  auto tiny = MakeDib(2, 1, 16, kDibBitfields, Masks(0x4, 0x2, 0x1), {Words({0x5, 0x2})});
  EXPECT_EQ(Decode(tiny, b), 16);
  ExpectRGB(Px(b, 0, 0), 128, 0, 128);
  ExpectRGB(Px(b, 1, 0), 0, 128, 0);

  // Blue in the high bits, red low (the other order).
  auto swapped = MakeDib(1, 1, 16, kDibBitfields, Masks(0x001F, 0x03E0, 0x7C00), {Words({0x7C00})});
  EXPECT_EQ(Decode(swapped, b), 16);
  ExpectRGB(Px(b, 0, 0), 0, 0, 248);
}

std::vector<uint8_t> Quads(std::initializer_list<uint32_t> qs) {
  std::vector<uint8_t> v;
  for (auto q : qs) Put32(v, q);
  return v;
}

TEST(Dib, ThirtyTwoBits) {
  // Uncompressed: bytes blue, green, red, and a fourth that is dropped.
  auto dib = MakeDib(2, 1, 32, kDibRgb, {}, {{1, 2, 3, 99, 4, 5, 6, 0}});
  TIMBitmap b;
  EXPECT_EQ(Decode(dib, b), 32);
  ExpectRGB(Px(b, 0, 0), 3, 2, 1);
  ExpectRGB(Px(b, 1, 0), 6, 5, 4);
  // Bit fields with the usual masks read the same.
  auto usual = MakeDib(1, 1, 32, kDibBitfields, Masks(0xFF0000, 0xFF00, 0xFF), {Quads({0xAA112233})});
  EXPECT_EQ(Decode(usual, b), 32);
  ExpectRGB(Px(b, 0, 0), 0x11, 0x22, 0x33);
  // Other masks are honoured: red in the top byte.
  auto rgba = MakeDib(1, 1, 32, kDibBitfields, Masks(0xFF000000, 0xFF0000, 0xFF00), {Quads({0x11223344})});
  EXPECT_EQ(Decode(rgba, b), 32);
  ExpectRGB(Px(b, 0, 0), 0x11, 0x22, 0x33);
  // 10-bit channels keep their top 8 bits.
  auto deep = MakeDib(1, 1, 32, kDibBitfields, Masks(0x3FF00000, 0xFFC00, 0x3FF), {Quads({0x3FF00000 | (0x200 << 10) | 0x0FF})});
  EXPECT_EQ(Decode(deep, b), 32);
  ExpectRGB(Px(b, 0, 0), 255, 128, 63);
}

TEST(Dib, TopDownAndRunLengthBlocks) {
  auto down = MakeDib(1, -2, 24, kDibRgb, {}, {{1, 1, 1}, {2, 2, 2}});
  TIMBitmap b;
  EXPECT_EQ(Decode(down, b), 24);
  ASSERT_EQ(b.GetHeight(), 2);
  ExpectRGB(Px(b, 0, 0), 1, 1, 1);
  ExpectRGB(Px(b, 0, 1), 2, 2, 2);

  // RLE8, 4 x 2: bottom row "3 x index 1, index 2", top row "4 x index 2".
  std::vector<uint8_t> rle = {3, 1, 1, 2, 0, 0, 4, 2, 0, 1};
  std::vector<uint8_t> d = MakeDib(4, 2, 8, kDibRle8, Table({MakeRGB(0, 0, 0), MakeRGB(255, 0, 0), MakeRGB(0, 0, 255)}), {}, 3);
  d.insert(d.end(), rle.begin(), rle.end());
  EXPECT_EQ(Decode(d, b), 8);
  ASSERT_EQ(b.GetWidth(), 4);
  ExpectRGB(Px(b, 0, 1), 255, 0, 0);
  ExpectRGB(Px(b, 3, 1), 0, 0, 255);
  ExpectRGB(Px(b, 2, 0), 0, 0, 255);
}

// ---- Damaged blocks --------------------------------------------------------------------

TEST(Dib, DamagedHeadersLeaveTheTargetEmpty) {
  const auto good = MakeDib(4, 3, 24, kDibRgb, {}, {{1}, {2}, {3}});
  TIMBitmap b;
  ASSERT_EQ(Decode(good, b), 24);
  ASSERT_FALSE(b.IsEmpty());

  EXPECT_EQ(DecodeDIBToBitmap(good.data(), 39, b), 0);
  EXPECT_TRUE(b.IsEmpty());

  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"header size past the block", 0, 1000},  {"header size too small", 0, 12},
      {"zero width", 4, 0},                      {"negative width", 4, 0xFFFFFFFF},
      {"zero height", 8, 0},                     {"huge image", 4, 100000},
      {"colour table past the block", 32, 0x40000000}, {"unknown compression", 16, 7},
  };
  for (const auto& c : cases) {
    auto bad = good;
    std::memcpy(bad.data() + c.offset, &c.value, 4);
    ASSERT_EQ(Decode(good, b), 24);
    Decode(bad, b);
    EXPECT_TRUE(b.IsEmpty()) << c.what;
  }
  // A missing last row.
  auto cut = good;
  cut.resize(cut.size() - 4);
  EXPECT_EQ(Decode(cut, b), 24);
  EXPECT_TRUE(b.IsEmpty());
  // A height claiming more rows than there are.
  auto tall = good;
  Put32(tall, 0);
  tall[8] = 200;
  EXPECT_EQ(Decode(tall, b), 24);
  EXPECT_TRUE(b.IsEmpty());
  // Bit fields whose masks do not fit in the block.
  auto noMasks = MakeDib(1, 1, 16, kDibBitfields, {}, {});
  noMasks.resize(44);
  EXPECT_EQ(Decode(noMasks, b), 16);
  EXPECT_TRUE(b.IsEmpty());
  // Run-length data are bottom-up by definition: a top-down header is damage.
  std::vector<uint8_t> rle = MakeDib(2, -1, 8, kDibRle8, Table({MakeRGB(1, 1, 1)}), {}, 1);
  for (uint8_t x : {2, 0, 0, 1}) rle.push_back(x);
  EXPECT_EQ(Decode(rle, b), 8);
  EXPECT_TRUE(b.IsEmpty());
  // Runs past the row end are dropped.
  std::vector<uint8_t> longRun = MakeDib(2, 1, 8, kDibRle8, Table({MakeRGB(1, 1, 1)}), {}, 1);
  for (uint8_t x : {200, 0, 0, 1}) longRun.push_back(x);
  EXPECT_EQ(Decode(longRun, b), 8);
  ASSERT_EQ(b.GetWidth(), 2);
  ExpectRGB(Px(b, 1, 0), 1, 1, 1);
}

// Runs and position moves let a few bytes cover many pixels, but past 2^16
// pixels a run-length block may claim at most 4096 pixels per data byte: a
// tiny block claiming a large picture is refused before anything is
// allocated, by both entry points.
TEST(Dib, RunLengthBlocksClaimNoMorePixelsThanTheirBytesCover) {
  test_support::ScopedMemoryCap cap;
  struct Case {
    const char* what;
    int32_t width, height;
    uint16_t bitCount;
    size_t dataBytes;  // end-of-line codes, then the end-of-bitmap code
    bool decoded;
  };
  const Case cases[] = {
      {"2^16 pixels in two bytes", 256, 256, 8, 2, true},
      {"one row more", 256, 257, 8, 2, false},
      {"4096 pixels per byte", 320, 256, 8, 20, true},
      {"one column more", 321, 256, 8, 20, false},
      {"one column more, 4 bits", 321, 256, 4, 20, false},
      {"a megapixel in two bytes", 1024, 1024, 8, 2, false},
      {"a megapixel, 4 bits", 1024, 1024, 4, 2, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = MakeDib(c.width, c.height, c.bitCount, c.bitCount == 8 ? kDibRle8 : kDibRle4,
                                       Table({MakeRGB(1, 2, 3)}), {}, 1);
    for (size_t i = 0; i + 2 < c.dataBytes; i += 2) dib.insert(dib.end(), {0, 0});
    dib.insert(dib.end(), {0, 1});
    TIMBitmap b;
    EXPECT_EQ(Decode(dib, b), c.bitCount) << c.what;
    EXPECT_EQ(b.IsEmpty(), !c.decoded) << c.what;
    if (c.decoded) {
      EXPECT_EQ(b.GetWidth(), c.width) << c.what;
      EXPECT_EQ(b.GetHeight(), c.height) << c.what;
    }
    TIMDibbitmap drawn;
    ASSERT_TRUE(drawn.AllocateDib(1, 1, 24));
    EXPECT_EQ(DrawDIBToDibbitmap(dib.data(), dib.size(), drawn), c.bitCount) << c.what;
    EXPECT_EQ(drawn.Width, c.decoded ? c.width : 1) << c.what;
  }
}

TEST(Dib, SeparatePixelData) {
  auto header = MakeDib(2, 1, 8, kDibRgb, Table({MakeRGB(0, 0, 0), MakeRGB(9, 8, 7)}), {}, 2);
  const uint8_t pixels[4] = {1, 0, 0, 0};
  TIMBitmap b;
  EXPECT_EQ(DecodeDIBToBitmap(header.data(), header.size(), b, pixels, sizeof pixels), 8);
  ExpectRGB(Px(b, 0, 0), 9, 8, 7);
  ExpectRGB(Px(b, 1, 0), 0, 0, 0);
  EXPECT_EQ(DecodeDIBToBitmap(header.data(), header.size(), b, pixels, 1), 8);
  EXPECT_TRUE(b.IsEmpty());
}

// ---- YUV layouts ---------------------------------------------------------------------------

std::vector<uint8_t> YuvDib(int32_t w, int32_t h, uint16_t bpp, uint32_t fourcc, const std::vector<uint8_t>& data) {
  auto d = MakeDib(w, h, bpp, fourcc, {}, {});
  d.insert(d.end(), data.begin(), data.end());
  return d;
}

TEST(Dib, YuvToRgbCorners) {
  ExpectRGB(YUVToRGB(16, 128, 128), 0, 0, 0);
  ExpectRGB(YUVToRGB(235, 128, 128), 255, 255, 255);
  ExpectRGB(YUVToRGB(255, 128, 128), 255, 255, 255);
  ExpectRGB(YUVToRGB(0, 128, 128), 0, 0, 0);
  // (81 - 16) x 1.164 = 75.66; red + 1.596 x 112 = 254.4 -> 254.
  ExpectRGB(YUVToRGB(81, 90, 240), 254, 0, 0);
}

TEST(Dib, PackedYuvLayouts) {
  TIMBitmap b;
  // YUY2: Y0 U Y1 V; rows from the top.
  auto yuy2 = YuvDib(2, 2, 16, DibFourCC('Y', 'U', 'Y', '2'), {16, 128, 235, 128, 255, 128, 16, 128});
  EXPECT_EQ(Decode(yuy2, b), 16);
  ExpectRGB(Px(b, 0, 0), 0, 0, 0);
  ExpectRGB(Px(b, 1, 0), 255, 255, 255);
  ExpectRGB(Px(b, 0, 1), 255, 255, 255);
  ExpectRGB(Px(b, 1, 1), 0, 0, 0);

  // UYVY and YVYU place U and V differently: the same colour three ways.
  const TIMRGB red = YUVToRGB(81, 90, 240);
  auto uyvy = YuvDib(2, 1, 16, DibFourCC('U', 'Y', 'V', 'Y'), {90, 81, 240, 81});
  EXPECT_EQ(Decode(uyvy, b), 16);
  EXPECT_EQ(Px(b, 1, 0), red);
  auto yvyu = YuvDib(2, 1, 16, DibFourCC('Y', 'V', 'Y', 'U'), {81, 240, 81, 90});
  EXPECT_EQ(Decode(yvyu, b), 16);
  EXPECT_EQ(Px(b, 0, 0), red);
  auto iyu2 = YuvDib(1, 1, 24, DibFourCC('I', 'Y', 'U', '2'), {90, 81, 240});
  EXPECT_EQ(Decode(iyu2, b), 24);
  EXPECT_EQ(Px(b, 0, 0), red);

  // cyuv fills from the bottom row up.
  auto cyuv = YuvDib(2, 2, 16, DibFourCC('c', 'y', 'u', 'v'), {128, 235, 128, 235, 128, 16, 128, 16});
  EXPECT_EQ(Decode(cyuv, b), 16);
  ExpectRGB(Px(b, 0, 1), 255, 255, 255);
  ExpectRGB(Px(b, 0, 0), 0, 0, 0);

  // Y41P: eight pixels, the second four with their own chroma; bottom-up.
  auto y41p = YuvDib(8, 1, 12, DibFourCC('Y', '4', '1', 'P'),
                     {128, 16, 128, 16, 90, 16, 240, 16, 81, 81, 81, 81});
  EXPECT_EQ(Decode(y41p, b), 12);
  ExpectRGB(Px(b, 3, 0), 0, 0, 0);
  EXPECT_EQ(Px(b, 4, 0), red);
  EXPECT_EQ(Px(b, 7, 0), red);
  // Y211: each Y serves two pixels.
  auto y211 = YuvDib(4, 1, 8, DibFourCC('Y', '2', '1', '1'), {16, 128, 235, 128});
  EXPECT_EQ(Decode(y211, b), 8);
  ExpectRGB(Px(b, 1, 0), 0, 0, 0);
  ExpectRGB(Px(b, 2, 0), 255, 255, 255);
  // IYU1: U Y0 Y1 V Y2 Y3.
  auto iyu1 = YuvDib(4, 1, 12, DibFourCC('I', 'Y', 'U', '1'), {128, 16, 235, 128, 16, 235});
  EXPECT_EQ(Decode(iyu1, b), 12);
  ExpectRGB(Px(b, 1, 0), 255, 255, 255);
  ExpectRGB(Px(b, 2, 0), 0, 0, 0);
  // A width that is no multiple of the macropixel leaves the rest black.
  auto odd = YuvDib(3, 1, 16, DibFourCC('Y', 'U', 'Y', '2'), {235, 128, 235, 128});
  EXPECT_EQ(Decode(odd, b), 16);
  ExpectRGB(Px(b, 1, 0), 255, 255, 255);
  ExpectRGB(Px(b, 2, 0), 0, 0, 0);
  // Narrower than one macropixel: nothing to decode, no image.
  auto narrow = YuvDib(1, 1000, 8, DibFourCC('C', 'L', 'J', 'R'), {});
  EXPECT_EQ(Decode(narrow, b), 8);
  EXPECT_TRUE(b.IsEmpty());
  // Too few bytes for the rows: no image.
  auto shortData = YuvDib(2, 2, 16, DibFourCC('Y', 'U', 'Y', '2'), {16, 128, 16, 128});
  Decode(shortData, b);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Dib, CljrWordLayout) {
  // Y0 = 31 (bits 12..16), Y1 = 0, Y2 = 16, Y3 = 31; U = V = 32.
  const uint32_t w = (31u << 12) | (0u << 17) | (16u << 22) | (31u << 27) | (32u << 6) | 32u;
  auto cljr = YuvDib(4, 1, 8, DibFourCC('C', 'L', 'J', 'R'),
                     {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                      static_cast<uint8_t>(w >> 24)});
  TIMBitmap b;
  EXPECT_EQ(Decode(cljr, b), 8);
  EXPECT_EQ(Px(b, 0, 0), YUVToRGB(255, 128, 128));
  EXPECT_EQ(Px(b, 1, 0), YUVToRGB(0, 128, 128));
  EXPECT_EQ(Px(b, 2, 0), YUVToRGB(132, 128, 128));
  EXPECT_EQ(Px(b, 3, 0), YUVToRGB(255, 128, 128));
}

TEST(Dib, PlanarYuvLayouts) {
  // 2 x 2 image: Y plane, then one chroma sample per plane.
  const std::vector<uint8_t> planes = {81, 81, 16, 16, 90, 240};
  TIMBitmap b;
  auto i420 = YuvDib(2, 2, 12, DibFourCC('I', '4', '2', '0'), planes);  // U then V
  EXPECT_EQ(Decode(i420, b), 12);
  EXPECT_EQ(Px(b, 1, 0), YUVToRGB(81, 90, 240));
  EXPECT_EQ(Px(b, 0, 1), YUVToRGB(16, 90, 240));
  auto yv12 = YuvDib(2, 2, 12, DibFourCC('Y', 'V', '1', '2'), planes);  // V then U
  EXPECT_EQ(Decode(yv12, b), 12);
  EXPECT_EQ(Px(b, 1, 0), YUVToRGB(81, 240, 90));
  auto iyuv = YuvDib(2, 2, 12, DibFourCC('I', 'Y', 'U', 'V'), planes);
  EXPECT_EQ(Decode(iyuv, b), 12);
  EXPECT_EQ(Px(b, 0, 0), YUVToRGB(81, 90, 240));
  // YVU9: 4 x 4 luma, one chroma sample for all.
  std::vector<uint8_t> yvu9(16, 235);
  yvu9.insert(yvu9.end(), {240, 90});
  auto d9 = YuvDib(4, 4, 9, DibFourCC('Y', 'V', 'U', '9'), yvu9);
  EXPECT_EQ(Decode(d9, b), 9);
  EXPECT_EQ(Px(b, 3, 3), YUVToRGB(235, 90, 240));
  // Narrower than one chroma sample: neutral chroma.
  auto narrow = YuvDib(1, 1, 12, DibFourCC('I', '4', '2', '0'), {235});
  EXPECT_EQ(Decode(narrow, b), 12);
  ExpectRGB(Px(b, 0, 0), 255, 255, 255);
}

// ---- Drawing into DIB bitmaps ----------------------------------------------------------------

TEST(Dib, DrawIntoDibBitmap) {
  TIMDibbitmap target;
  // A 1-bit DIB whose table is white, black: drawn, its bits turn around.
  auto inverted = MakeDib(4, 1, 1, kDibRgb, Table({{255, 255, 255}, {0, 0, 0}}), {{0xA0}});
  EXPECT_EQ(DrawDIBToDibbitmap(inverted.data(), inverted.size(), target), 1);
  ASSERT_EQ(target.BitCount, 1);
  EXPECT_EQ(target.RowPointer(0)[0] & 0xF0, 0x50);
  // Both entries light: every bit set.
  auto light = MakeDib(4, 1, 1, kDibRgb, Table({{200, 200, 200}, {255, 255, 255}}), {{0x00}});
  EXPECT_EQ(DrawDIBToDibbitmap(light.data(), light.size(), target), 1);
  EXPECT_EQ(target.RowPointer(0)[0] & 0xF0, 0xF0);

  auto sixteen = MakeDib(1, 2, 16, kDibRgb, {}, {Words({0x7FFF}), Words({0x001F})});
  EXPECT_EQ(DrawDIBToDibbitmap(sixteen.data(), sixteen.size(), target), 16);
  ASSERT_EQ(target.BitCount, 24);
  ASSERT_EQ(target.Height, 2);
  EXPECT_EQ(target.RowPointer(0)[0], 248);
  EXPECT_EQ(target.RowPointer(1)[0], 248);
  EXPECT_EQ(target.RowPointer(1)[2], 0);

  std::vector<uint8_t> table;
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<uint8_t>(i), 0, 0, 0});
  auto eight = MakeDib(2, 1, 8, kDibRgb, table, {{7, 9}});
  EXPECT_EQ(DrawDIBToDibbitmap(eight.data(), eight.size(), target), 8);
  EXPECT_EQ(target.Width, 2);
  EXPECT_EQ(target.RowPointer(0)[3], 9);

  // A damaged block leaves the target as it was.
  auto bad = eight;
  bad.resize(bad.size() - 4);
  EXPECT_EQ(DrawDIBToDibbitmap(bad.data(), bad.size(), target), 8);
  EXPECT_EQ(target.Width, 2);
  EXPECT_EQ(target.RowPointer(0)[3], 9);
  EXPECT_EQ(DrawDIBToDibbitmap(bad.data(), 10, target), 0);

  TGlobalHandle h = TGlobalHandle::Alloc(GMEM_MOVEABLE, eight.size());
  std::memcpy(h.Lock(), eight.data(), eight.size());
  h.Unlock();
  EXPECT_EQ(DrawDIBToDibbitmap(h, target), 8);
  EXPECT_EQ(h.LockCount(), 0);
}

// ---- Red and blue, bit runs, class-library copies ----------------------------------------------

TEST(Dib, RedBlueExchanges) {
  uint8_t row[6] = {1, 2, 3, 4, 5, 6};
  SwapRedBlueRow(row, 2);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  uint8_t copy[6] = {};
  CopySwapRedBlue(copy, row, 2);
  EXPECT_EQ(std::vector<uint8_t>(copy, copy + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  uint8_t w48[6] = {1, 2, 3, 4, 5, 6};
  SwapRedBlueRow48(w48, 1);
  EXPECT_EQ(std::vector<uint8_t>(w48, w48 + 6), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
  TIMRGB pal[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  SwapRedBluePalette(pal, 2);
  EXPECT_EQ(pal[0], (TIMRGB{3, 2, 1}));
  EXPECT_EQ(pal[2], (TIMRGB{7, 8, 9}));
}

TEST(Dib, BitRunCases) {
  uint8_t src[2] = {0xAB, 0xCD}, dst[2] = {0, 0};
  CopyBitRun(dst, src, 0, 0, 16, 2);
  EXPECT_EQ(dst[0], 0xAB);
  EXPECT_EQ(dst[1], 0xCD);
  uint8_t one = 0xFF;
  const uint8_t zero = 0x00;
  CopyBitRun(&one, &zero, 4, 0, 4, 1);
  EXPECT_EQ(one, 0xF0);
}

TEST(Dib, VclBitmapCopies) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(3, 2);
  src.ScanLine(1)[4] = 77;
  TBitmap dst;
  dst.SetPixelFormat(pf8bit);
  dst.SetSize(9, 9);
  CopyVclBitmapPixels(src, dst);
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  EXPECT_EQ(dst.Width(), 3);
  EXPECT_EQ(dst.Height(), 2);
  EXPECT_EQ(dst.ScanLine(1)[4], 77);
  auto clone = CloneVclBitmap(src);
  EXPECT_EQ(clone->ScanLine(1)[4], 77);
  TBitmap empty;
  empty.SetPixelFormat(pf1bit);
  CopyVclBitmapPixels(empty, dst);
  EXPECT_EQ(dst.Width(), 1);
  EXPECT_EQ(dst.PixelFormat(), pf1bit);
}
}  // namespace

}  // namespace dib_test
