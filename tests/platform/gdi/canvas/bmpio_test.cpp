#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/bytes_test_support.h"

namespace bmpio_test {

namespace {
using platformtest::Bytes;

struct BmpSpec {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> table;  // 0x00RRGGBB
  std::vector<uint32_t> masks;  // written after a 40-byte header, or inside larger ones
  std::vector<uint8_t> data;
  int64_t offBitsOverride = -1;
  uint32_t sizeImage = 0;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  Bytes info;
  info.u32(s.headerSize);
  if (s.headerSize == 12) {
    info.u16(static_cast<uint16_t>(s.width)).u16(static_cast<uint16_t>(s.height)).u16(1).u16(s.bits);
  } else {
    info.u32(static_cast<uint32_t>(s.width)).u32(static_cast<uint32_t>(s.height)).u16(1).u16(s.bits);
    info.u32(s.compression).u32(s.sizeImage).u32(0).u32(0).u32(s.clrUsed).u32(0);
    if (s.headerSize > 40) {
      for (size_t i = 0; i < 4; ++i) info.u32(i < s.masks.size() ? s.masks[i] : 0);
      while (info.v.size() < s.headerSize) info.u8(0);
    } else {
      for (uint32_t m : s.masks) info.u32(m);
    }
  }
  Bytes table;
  for (uint32_t c : s.table) {
    table.u8(static_cast<uint8_t>(c)).u8(static_cast<uint8_t>(c >> 8)).u8(static_cast<uint8_t>(c >> 16));
    if (s.headerSize != 12) table.u8(0);
  }
  uint32_t off = static_cast<uint32_t>(14 + info.v.size() + table.v.size());
  if (s.offBitsOverride >= 0) off = static_cast<uint32_t>(s.offBitsOverride);
  Bytes file;
  file.u8('B').u8('M').u32(static_cast<uint32_t>(14 + info.v.size() + table.v.size() + s.data.size())).u32(0).u32(off);
  file.raw(info.v).raw(table.v).raw(s.data);
  return file.v;
}

void LoadBytes(TBitmap& b, const std::vector<uint8_t>& bytes) {
  TMemoryStream m;
  if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  b.LoadFromStream(m);
}

std::vector<uint32_t> GrayTable(int n) {
  std::vector<uint32_t> t;
  for (int i = 0; i < n; ++i) t.push_back(static_cast<uint32_t>(i * 0x010101));
  return t;
}

// A run-length encoded bitmap with a gray table: RLE8 at 8 bits, RLE4 at 4.
BmpSpec RleBmp(int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> data) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  s.compression = bits == 8 ? 1 : 2;
  s.table = GrayTable(1 << bits);
  s.data = std::move(data);
  return s;
}
}  // namespace

TEST(BmpFile, EveryFormatRoundTrips) {
  const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
  for (TPixelFormat f : formats) {
    SCOPED_TRACE(static_cast<int>(f));
    TBitmap a;
    a.SetPixelFormat(f);
    a.SetSize(11, 5);
    if (a.ColorTableCount() > 0) {
      TPaletteEntry e{1, 2, 3, 0};
      a.SetPaletteEntries(1, 1, &e);
    }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x) a.SetPixelColor(x, y, RGB(static_cast<uint8_t>(x * 23), static_cast<uint8_t>(y * 50), 77));
    TMemoryStream m;
    a.SaveToStream(m);
    m.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(m);
    EXPECT_EQ(m.GetPosition(), m.GetSize());
    ASSERT_EQ(b.PixelFormat(), f);
    ASSERT_EQ(b.Width(), 11);
    ASSERT_EQ(b.Height(), 5);
    ASSERT_EQ(b.ColorTableCount(), a.ColorTableCount());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_EQ(b.GetPixelColor(x, y), a.GetPixelColor(x, y));
  }
}

TEST(BmpFile, EmptyBitmapWritesNothingAndEmptyStreamLoadsEmpty) {
  TBitmap a;
  TMemoryStream m;
  a.SaveToStream(m);
  EXPECT_EQ(m.GetSize(), 0);
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(3, 3);
  m.SetPosition(0);
  b.LoadFromStream(m);
  EXPECT_TRUE(b.Empty());
}

TEST(BmpFile, RunLengthEncodedImagesDecode) {
  // RLE8, 4 x 3, rows bottom-up: a run, a literal run (padded), a row end,
  // a move by (1, 1), then the picture end.
  TBitmap b;
  LoadBytes(b, MakeBmp(RleBmp(4, 3, 8, {3, 5, 1, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 0, 1, 1, 9, 0, 1})));
  ASSERT_EQ(b.PixelFormat(), pf8bit);
  auto px = [&](int x, int y) { return b.ScanLine(y)[x]; };
  EXPECT_EQ(px(0, 2), 5);
  EXPECT_EQ(px(2, 2), 5);
  EXPECT_EQ(px(3, 2), 7);
  EXPECT_EQ(px(0, 1), 1);
  EXPECT_EQ(px(2, 1), 3);
  EXPECT_EQ(px(3, 1), 0);
  EXPECT_EQ(px(3, 0), 9);  // after the move from (3, 1) one row up
  EXPECT_EQ(px(0, 0), 0);

  // RLE4: a run alternates its two nibbles; runs past the row end are cut.
  LoadBytes(b, MakeBmp(RleBmp(5, 1, 4, {7, 0xAB, 0, 1})));
  ASSERT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.ScanLine(0)[0], 0xAB);
  EXPECT_EQ(b.ScanLine(0)[1], 0xAB);
  EXPECT_EQ(b.ScanLine(0)[2] & 0xF0, 0xA0);
}

TEST(BmpFile, HeaderVariantsAndBitFieldsDecode) {
  TBitmap b;
  // Top-down 24-bit rows.
  BmpSpec td;
  td.width = 1;
  td.height = -2;
  td.data = {1, 2, 3, 0, 4, 5, 6, 0};
  LoadBytes(b, MakeBmp(td));
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(b.GetPixelColor(0, 1), RGB(6, 5, 4));

  // 16 bits: plain is 5-5-5, bit fields 5-6-5 keep their own formats.
  BmpSpec p16;
  p16.bits = 16;
  p16.data = {0x1F, 0x7C, 0, 0};  // 0x7C1F: red and blue full
  LoadBytes(b, MakeBmp(p16));
  EXPECT_EQ(b.PixelFormat(), pf15bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(248, 0, 248));
  p16.compression = 3;
  p16.masks = {0xF800, 0x07E0, 0x001F};
  p16.data = {0xE0, 0x07, 0, 0};  // green full
  LoadBytes(b, MakeBmp(p16));
  EXPECT_EQ(b.PixelFormat(), pf16bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(0, 252, 0));
  // Unusual masks are decoded to bytes: 4-4-4 gives 24 bits.
  p16.masks = {0x0F00, 0x00F0, 0x000F};
  p16.data = {0xF0, 0x08, 0, 0};  // red 8 of 15, green 15
  LoadBytes(b, MakeBmp(p16));
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(136, 255, 0));

  // A version 5 header with red in the low byte.
  BmpSpec v5;
  v5.headerSize = 124;
  v5.bits = 32;
  v5.compression = 3;
  v5.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
  v5.data = {10, 20, 30, 40};
  LoadBytes(b, MakeBmp(v5));
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(10, 20, 30));

  // The old 12-byte header with 3-byte colour-table entries.
  BmpSpec core;
  core.headerSize = 12;
  core.bits = 1;
  core.width = 8;
  core.table = {0x112233, 0x445566};
  core.data = {0x80, 0, 0, 0};
  LoadBytes(b, MakeBmp(core));
  EXPECT_EQ(b.PixelFormat(), pf1bit);
  EXPECT_EQ(b.GetPixelColor(0, 0), static_cast<TColor>(0x665544));
  EXPECT_EQ(b.GetPixelColor(1, 0), static_cast<TColor>(0x332211));
  EXPECT_FALSE(b.Monochrome());

  // A short colour table keeps only the entries the file has.
  BmpSpec shortTable;
  shortTable.bits = 8;
  shortTable.clrUsed = 2;
  shortTable.table = {0x000000, 0xFFFFFF};
  shortTable.data = {1, 0, 0, 0};
  LoadBytes(b, MakeBmp(shortTable));
  EXPECT_EQ(b.ColorTableCount(), 2);
  EXPECT_EQ(b.GetPixelColor(0, 0), clWhite);
}

TEST(BmpFile, LoadingLeavesTheStreamAfterTheImage) {
  BmpSpec s;
  s.data = {9, 8, 7, 0};
  std::vector<uint8_t> one = MakeBmp(s);
  TMemoryStream m;
  m.WriteBuffer(one.data(), static_cast<int64_t>(one.size()));
  s.data = {1, 2, 3, 0};
  std::vector<uint8_t> two = MakeBmp(s);
  m.WriteBuffer(two.data(), static_cast<int64_t>(two.size()));
  m.SetPosition(0);
  TBitmap a, b;
  a.LoadFromStream(m);
  EXPECT_EQ(m.GetPosition(), static_cast<int64_t>(one.size()));
  b.LoadFromStream(m);
  EXPECT_EQ(a.GetPixelColor(0, 0), RGB(7, 8, 9));
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(3, 2, 1));
}

TEST(BmpFile, DamagedFilesAreRefusedAndLeaveTheBitmapAlone) {
  auto base = [] {
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.data = std::vector<uint8_t>(16, 0x55);
    return s;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Damage to the bytes of a sound file.
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } damaged[] = {
      {"not BM", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(30); }},
      {"pixel data one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
  };
  for (const auto& d : damaged) {
    auto b = MakeBmp(base());
    d.damage(b);
    cases.push_back({d.name, b});
  }
  // Files made from a spec that is wrong in one or two ways.
  const struct {
    const char* name;
    std::function<void(BmpSpec&)> change;
  } wrong[] = {
      {"unknown header size", [](BmpSpec& s) { s.headerSize = 41; }},
      {"zero width", [](BmpSpec& s) { s.width = 0; }},
      {"negative width", [](BmpSpec& s) { s.width = -3; }},
      {"zero height", [](BmpSpec& s) { s.height = 0; }},
      {"bad bit count", [](BmpSpec& s) { s.bits = 3; }},
      {"RLE8 at 24 bits", [](BmpSpec& s) { s.compression = 1; }},
      {"top-down RLE",
       [](BmpSpec& s) {
         s.bits = 8;
         s.compression = 1;
         s.height = -2;
         s.table = GrayTable(256);
       }},
      {"JPEG inside", [](BmpSpec& s) { s.compression = 4; }},
      {"offset past the end", [](BmpSpec& s) { s.offBitsOverride = 100000; }},
      {"offset inside the header", [](BmpSpec& s) { s.offBitsOverride = 20; }},
      {"colour table past the end",
       [](BmpSpec& s) {
         s.bits = 8;
         s.table = GrayTable(10);  // 256 entries claimed by the depth
         s.data.clear();
       }},
      {"beyond the pixel budget",
       [](BmpSpec& s) {
         s.width = 100000;
         s.height = 100000;
       }},
      {"row of 2^31 bits",
       [](BmpSpec& s) {
         s.width = 0x7FFFFFFF;
         s.height = 1;
         s.bits = 32;
       }},
      {"tiny RLE stream claiming a huge picture",
       [](BmpSpec& s) {
         s.width = 15000;
         s.height = 15000;
         s.bits = 8;
         s.compression = 1;
         s.table = GrayTable(256);
         s.data = {0, 1};
       }},
      {"OS/2 Huffman",
       [](BmpSpec& s) {
         s.headerSize = 64;
         s.compression = 3;
       }},
  };
  for (const auto& w : wrong) {
    BmpSpec s = base();
    w.change(s);
    cases.push_back({w.name, MakeBmp(s)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(3, 3);
    b.ScanLine(0)[0] = 42;
    try {
      LoadBytes(b, c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_EQ(b.ScanLine(0)[0], 42);
  }
}

TEST(BmpFile, ShortRunLengthStreamsLeaveTheRestBlack) {
  // A literal run that the stream cuts short.
  TBitmap b;
  LoadBytes(b, MakeBmp(RleBmp(4, 2, 8, {4, 200, 0, 5, 1, 2})));
  EXPECT_EQ(b.ScanLine(1)[3], 200);
  EXPECT_EQ(b.ScanLine(0)[0], 0);
}

}  // namespace bmpio_test
