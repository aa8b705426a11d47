#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/colour/impixelconv.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/support/cmyk_formula.h"

namespace colour_convert_test {

namespace {

class ColourConvert : public ::testing::Test {
 protected:
  void SetUp() override { StartupImagingModel(); }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}
std::vector<uint8_t> Word(int w) { return Bytes({w & 255, (w >> 8) & 255}); }
std::vector<uint8_t> Words(int a, int b, int c) {
  auto out = Word(a);
  for (int w : {b, c}) {
    auto x = Word(w);
    out.insert(out.end(), x.begin(), x.end());
  }
  return out;
}
std::vector<uint8_t> Float(float f) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &f, 4);
  return out;
}

std::unique_ptr<TIMBitmap> Make(int32_t w, int32_t h, TIMPixelFormatKind f, bool tempFile = false) {
  auto b = std::make_unique<TIMBitmap>();
  if (tempFile) b->FileStorageThreshold = 0;
  EXPECT_TRUE(b->AllocateImage(w, h, f));
  return b;
}

// A 1 x 1 image holding `pixel`.
std::unique_ptr<TIMBitmap> OnePixel(TIMPixelFormatKind f, const std::vector<uint8_t>& pixel) {
  auto b = Make(1, 1, f);
  std::memcpy(b->RowPointer(0), pixel.data(), pixel.size());
  if (f == im8p) b->SetPaletteEntry(7, TIMRGB{50, 100, 200});
  return b;
}

std::vector<uint8_t> FirstPixel(TIMBitmap& b) {
  const size_t n = (PixelFormatBits[b.GetPixelFormat()] + 7) / 8;
  const uint8_t* p = b.RowPointer(0);
  return std::vector<uint8_t>(p, p + n);
}

struct PairCase {
  TIMPixelFormatKind from;
  std::vector<uint8_t> pixel;
  TIMPixelFormatKind to;
  std::vector<uint8_t> expected;
};

TEST_F(ColourConvert, MatrixOnSinglePixels) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  const TIMCIELab lab117 = RGBToCIELab(TIMRGB{50, 100, 200});
  const std::vector<PairCase> cases = {
      // From 24-bit blue 50, green 100, red 200.
      {im24RGB, Bytes({50, 100, 200}), im8g, Bytes({117})},
      {im24RGB, Bytes({50, 100, 200}), im16gray, Word(30184)},
      {im24RGB, Bytes({50, 100, 200}), im32f, Float(static_cast<float>((200 * 0.2126 + 100 * 0.7152 + 50 * 0.0722) / 255))},
      {im24RGB, Bytes({50, 100, 200}), imRGB48, Words(51400, 25700, 12850)},
      {im24RGB, Bytes({50, 100, 200}), imCMYK, Bytes({255, 127, 63, 200})},
      {im24RGB, Bytes({50, 100, 200}), imCIELab,
       Bytes({lab117.L, static_cast<uint8_t>(lab117.a), static_cast<uint8_t>(lab117.b)})},
      {im24RGB, Bytes({50, 100, 200}), im32RGBX, Bytes({50, 100, 200, 255})},
      {im24RGB, Bytes({255, 255, 255}), imCIELab, Bytes({250, 0, 0})},
      {im24RGB, Bytes({0, 0, 255}), imCIELab, Bytes({133, 80, 67})},
      {im24RGB, Bytes({0, 0, 255}), im16gray, Word(13893)},
      {im24RGB, Bytes({0, 0, 255}), im8g, Bytes({53})},
      // Gray sources.
      {im8g, Bytes({100}), im16gray, Word(25700)},
      {im8g, Bytes({100}), im32f, Float(static_cast<float>(100 / 255.0))},
      {im8g, Bytes({100}), imRGB48, Words(25700, 25700, 25700)},
      {im8g, Bytes({100}), im24RGB, Bytes({100, 100, 100})},
      {im8g, Bytes({100}), imCMYK, Bytes({255, 255, 255, 100})},
      {im8g, Bytes({100}), im32RGBX, Bytes({100, 100, 100, 255})},
      {im16gray, Word(0x1234), im8g, Bytes({0x12})},
      {im16gray, Word(0x1234), im24RGB, Bytes({0x12, 0x12, 0x12})},
      {im16gray, Word(0x1234), im32f, Float(static_cast<float>(0x1234 / 65535.0))},
      {im16gray, Word(0x1234), imRGB48, Words(0x1234, 0x1234, 0x1234)},
      {im32f, Float(0.5f), im8g, Bytes({127})},
      {im32f, Float(0.5f), im16gray, Word(32767)},
      {im32f, Float(0.5f), imRGB48, Words(32767, 32767, 32767)},
      {im32f, Float(0.5f), im24RGB, Bytes({127, 127, 127})},
      {im32f, Float(1.5f), im8g, Bytes({126})},  // trunc(382.5) keeps its low byte
      {im1g, Bytes({0x80}), im8g, Bytes({255})},
      {im1g, Bytes({0x80}), im16gray, Word(65535)},
      {im1g, Bytes({0x80}), im32f, Float(1.0f)},
      {im1g, Bytes({0x00}), im24RGB, Bytes({0, 0, 0})},
      {im1g, Bytes({0x80}), imRGB48, Words(65535, 65535, 65535)},
      // 48-bit red 0x1234, green 0x5678, blue 0x9abc.
      {imRGB48, Words(0x1234, 0x5678, 0x9abc), im24RGB, Bytes({0x9a, 0x56, 0x12})},
      {imRGB48, Words(0x1234, 0x5678, 0x9abc), im8g, Bytes({77})},
      {imRGB48, Words(0x1234, 0x5678, 0x9abc), im16gray, Word(19741)},
      {imRGB48, Words(65535, 0, 0), im16gray, Word(13893)},
      {imRGB48, Words(65535, 0, 0), im24RGB, Bytes({0, 0, 255})},
      {imRGB48, Words(0x1234, 0x5678, 0x9abc), im32f,
       Float(static_cast<float>((0x1234 * 0.2126 / 256 + 0x5678 * 0.7152 / 256 + 0x9abc * 0.0722 / 256) / 255.0))},
      // Via 24-bit colour.
      {imCMYK, Bytes({255, 255, 255, 0}), im24RGB, Bytes({0, 0, 0})},
      {imCMYK, Bytes({255, 255, 255, 255}), im8g, Bytes({255})},
      {imCMYK, Bytes({255, 127, 63, 200}), imRGB48, Words(200 * 257, 99 * 257, 49 * 257)},
      {imCIELab, Bytes({250, 0, 0}), im24RGB, Bytes({249, 249, 249})},
      {imCIELab, Bytes({250, 0, 0}), im8g, Bytes({249})},
      {im32RGBX, Bytes({50, 100, 200, 7}), im24RGB, Bytes({50, 100, 200})},
      {im32RGBX, Bytes({50, 100, 200, 7}), im8g, Bytes({117})},
      {im8p, Bytes({7}), im24RGB, Bytes({50, 100, 200})},
      {im8p, Bytes({7}), im16gray, Word(30184)},
      {im8p, Bytes({7}), imCMYK, Bytes({255, 127, 63, 200})},
  };
  for (const auto& c : cases) {
    auto b = OnePixel(c.from, c.pixel);
    b->ChangePixelFormat(c.to);
    ASSERT_EQ(b->GetPixelFormat(), c.to);
    EXPECT_EQ(FirstPixel(*b), c.expected)
        << PixelFormatName(c.from) << " -> " << PixelFormatName(c.to);
  }
}

TEST_F(ColourConvert, EveryPairConvertsAndKeepsTheSize) {
  for (int from = 1; from < kPixelFormatCount; ++from) {
    for (int to = 1; to < kPixelFormatCount; ++to) {
      auto b = Make(13, 3, static_cast<TIMPixelFormatKind>(from));
      for (int32_t y = 0; y < 3; ++y) std::memset(b->RowPointer(y), 0x40 + y, static_cast<size_t>(b->RowLength()));
      b->ChangePixelFormat(static_cast<TIMPixelFormatKind>(to));
      EXPECT_EQ(b->GetPixelFormat(), to);
      EXPECT_EQ(b->GetWidth(), 13);
      EXPECT_EQ(b->GetHeight(), 3);
    }
  }
}

TEST_F(ColourConvert, OrderedDitherUsesTheMatrixStrictly) {
  // Level 63 is not greater than the entry 63 at column 7, row 0.
  auto b = Make(8, 8, im8g);
  for (int32_t y = 0; y < 8; ++y) std::memset(b->RowPointer(y), 255, 8);
  b->MonoReductionMethod = 0;
  b->ChangePixelFormat(im1g);
  ASSERT_EQ(b->GetPixelFormat(), im1g);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool white = (b->RowPointer(y)[0] & (0x80 >> x)) != 0;
      EXPECT_EQ(white, 63 > OrderedDitherMatrix[x][y]) << x << "," << y;
    }
  }
  EXPECT_EQ(OrderedDitherMatrix[7][0], 63);
}

TEST_F(ColourConvert, ThresholdReductionIsTheDefault) {
  auto b = Make(4, 1, im24RGB);
  const uint8_t row[12] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
  std::memcpy(b->RowPointer(0), row, 12);
  EXPECT_EQ(b->MonoReductionMethod, 1);
  b->ChangePixelFormat(im1g);
  EXPECT_EQ(b->RowPointer(0)[0] & 0xF0, 0x30);
}

TEST_F(ColourConvert, ViaRgbLeavesTheSourceAlone) {
  auto src = Make(2, 2, im1g);
  src->RowPointer(0)[0] = 0x80;
  src->RowPointer(1)[0] = 0x40;
  auto lab = Make(2, 2, imCIELab);
  lab->ConvertPixelFormat(*src);
  EXPECT_EQ(src->GetPixelFormat(), im1g);  // the source stays as it was
  EXPECT_EQ(src->RowPointer(0)[0], 0x80);

  auto twoStep = Make(2, 2, im1g);
  twoStep->RowPointer(0)[0] = 0x80;
  twoStep->RowPointer(1)[0] = 0x40;
  twoStep->ChangePixelFormat(im24RGB);
  twoStep->ChangePixelFormat(imCIELab);
  for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(lab->RowPointer(y), twoStep->RowPointer(y), 6), 0);
  EXPECT_EQ(lab->RowPointer(0)[0], 250);
  EXPECT_EQ(lab->RowPointer(0)[3], 0);
}

TEST_F(ColourConvert, SizeMismatchChangesNothing) {
  auto src = Make(3, 3, im24RGB);
  src->GetAlphaBitmap()->SetPixel8(0, 0, 10);
  auto dst = Make(4, 3, im8g);
  dst->GetAlphaBitmap();
  std::memset(dst->RowPointer(0), 99, 4);
  dst->ConvertPixelFormat(*src);
  EXPECT_EQ(dst->RowPointer(0)[0], 99);
  ASSERT_TRUE(src->HasAlphaBitmap());
  EXPECT_EQ(src->GetAlphaBitmap()->GetPixel8(0, 0), 10);
  EXPECT_TRUE(dst->HasAlphaBitmap());
}

TEST_F(ColourConvert, AlphaChannelTravelsWithTheConversion) {
  auto b = Make(3, 2, im24RGB);
  b->GetAlphaBitmap()->SetPixel8(2, 1, 77);
  b->ChangePixelFormat(imRGB48);
  ASSERT_TRUE(b->HasAlphaBitmap());
  EXPECT_EQ(b->GetAlphaBitmap()->GetPixel8(2, 1), 77);
  EXPECT_EQ(b->GetAlphaBitmap()->GetWidth(), 3);
}

class ColourRoundTrip : public ColourConvert, public ::testing::WithParamInterface<bool> {};

TEST_P(ColourRoundTrip, Rgb24To48AndBackIsExact) {
  auto b = Make(256, 3, im24RGB, GetParam());
  for (int32_t y = 0; y < 3; ++y) {
    uint8_t* p = b->RowPointer(y);
    for (int32_t x = 0; x < 256; ++x) {
      p[3 * x] = static_cast<uint8_t>(x);
      p[3 * x + 1] = static_cast<uint8_t>(255 - x);
      p[3 * x + 2] = static_cast<uint8_t>(x * 7 + y);
    }
  }
  TIMBitmap copy;
  copy.AssignFrom(*b);
  b->ChangePixelFormat(imRGB48);
  b->ChangePixelFormat(im24RGB);
  for (int32_t y = 0; y < 3; ++y) {
    std::vector<uint8_t> expect(copy.RowPointer(y), copy.RowPointer(y) + 768);
    EXPECT_EQ(std::memcmp(b->RowPointer(y), expect.data(), 768), 0) << y;
  }
}

TEST_P(ColourRoundTrip, Rgb24ToCmykAndBackWithinTheFormula) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  auto b = Make(64, 64, im24RGB, GetParam());
  for (int32_t y = 0; y < 64; ++y) {
    uint8_t* p = b->RowPointer(y);
    for (int32_t x = 0; x < 64; ++x) {
      p[3 * x] = static_cast<uint8_t>(x * 4 + 3);
      p[3 * x + 1] = static_cast<uint8_t>(y * 4);
      p[3 * x + 2] = static_cast<uint8_t>((x * y) & 255);
    }
  }
  b->ChangePixelFormat(imCMYK);
  ASSERT_EQ(b->GetPixelFormat(), imCMYK);
  b->ChangePixelFormat(im24RGB);
  for (int32_t y = 0; y < 64; ++y) {
    const uint8_t* p = b->RowPointer(y);
    for (int32_t x = 0; x < 64; ++x) {
      EXPECT_NEAR(p[3 * x], (x * 4 + 3) & 255, 1);
      EXPECT_NEAR(p[3 * x + 1], (y * 4) & 255, 1);
      EXPECT_NEAR(p[3 * x + 2], (x * y) & 255, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MemoryAndTempFile, ColourRoundTrip, ::testing::Bool());

TEST_F(ColourConvert, PaletteFromColourKeepsExactColours) {
  auto b = Make(4, 2, im24RGB);
  const TIMRGB colours[3] = {{10, 20, 30}, {200, 0, 0}, {0, 0, 200}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) b->SetPixel24(x, y, colours[(x + y) % 3]);
  b->ChangePixelFormat(im8p);
  ASSERT_EQ(b->GetPixelFormat(), im8p);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      TIMRGB c;
      b->GetPaletteEntry(b->GetPixel8(x, y), c);
      EXPECT_EQ(c, colours[(x + y) % 3]);
    }
  }
  TIMRGB first;
  b->GetPaletteEntry(0, first);
  EXPECT_EQ(first, colours[0]);
}

TEST_F(ColourConvert, PaletteFromGrayAndMono) {
  auto g = Make(3, 1, im8g);
  const uint8_t row[3] = {0, 128, 255};
  std::memcpy(g->RowPointer(0), row, 3);
  g->ChangePixelFormat(im8p);
  EXPECT_EQ(g->GetPixel8(1, 0), 128);
  TIMRGB c;
  g->GetPaletteEntry(128, c);
  EXPECT_EQ(c, (TIMRGB{128, 128, 128}));

  auto m = Make(9, 1, im1g);
  m->RowPointer(0)[0] = 0x81;
  m->RowPointer(0)[1] = 0x80;
  m->ChangePixelFormat(im8p);
  EXPECT_EQ(m->GetPixel8(0, 0), 1);
  EXPECT_EQ(m->GetPixel8(1, 0), 0);
  EXPECT_EQ(m->GetPixel8(8, 0), 1);
  m->GetPaletteEntry(1, c);
  EXPECT_EQ(c, (TIMRGB{255, 255, 255}));

  // 48-bit colour goes through a private 24-bit copy.
  auto w = Make(2, 1, imRGB48);
  const auto words = Words(65535, 0, 0);
  std::memcpy(w->RowPointer(0), words.data(), 6);
  std::memcpy(w->RowPointer(0) + 6, Words(0, 0, 65535).data(), 6);
  w->ChangePixelFormat(im8p);
  w->GetPaletteEntry(w->GetPixel8(0, 0), c);
  EXPECT_EQ(c, (TIMRGB{0, 0, 255}));
  w->GetPaletteEntry(w->GetPixel8(1, 0), c);
  EXPECT_EQ(c, (TIMRGB{255, 0, 0}));
}

TEST_F(ColourConvert, WrappedTBitmap) {
  TBitmap v;
  v.SetPixelFormat(pf24bit);
  v.SetSize(8, 8);
  for (int32_t y = 0; y < 8; ++y) std::memset(v.ScanLine(y), 128, 24);
  TIMBitmap w;
  w.WrapVclBitmap(&v, true);
  ASSERT_EQ(w.GetPixelFormat(), im24RGB);

  // 24 -> 8-bit gray: the TBitmap becomes pf8bit with the gray table.
  w.ChangePixelFormat(im8g);
  EXPECT_EQ(v.PixelFormat(), pf8bit);
  EXPECT_EQ(w.GetPixelFormat(), im8g);
  EXPECT_EQ(w.GetPixel8(3, 3), 128);

  // Back to 24 bits (a TBitmap format): converted, not only relabelled.
  w.ChangePixelFormat(im24RGB);
  EXPECT_EQ(v.PixelFormat(), pf24bit);
  EXPECT_EQ(w.GetPixelFormat(), im24RGB);
  EXPECT_EQ(w.GetPixel24(5, 5), (TIMRGB{128, 128, 128}));

  // A format a TBitmap cannot hold leaves the pixels and, at the next
  // query, the format as the TBitmap has them.
  w.ChangePixelFormat(im32f);
  EXPECT_EQ(w.GetPixelFormat(), im24RGB);
  EXPECT_EQ(v.PixelFormat(), pf24bit);

  // 24 -> 1 bit in place by the ordered dither (gray 128 = level 32).
  w.MonoReductionMethod = 0;
  w.ChangePixelFormat(im1g);
  EXPECT_EQ(v.PixelFormat(), pf1bit);
  ASSERT_EQ(w.GetPixelFormat(), im1g);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ((w.RowPointer(y)[0] & (0x80 >> x)) != 0, 32 > OrderedDitherMatrix[x][y]);

  // 1 bit -> 24 bits: each bit black or white.
  w.ChangePixelFormat(im24RGB);
  EXPECT_EQ(v.PixelFormat(), pf24bit);
  EXPECT_EQ(w.GetPixel24(0, 0), (TIMRGB{255, 255, 255}));  // matrix entry 0 < 32
  EXPECT_EQ(w.GetPixel24(1, 0), (TIMRGB{0, 0, 0}));        // entry 48

  TBitmap empty;
  TIMBitmap we;
  we.WrapVclBitmap(&empty, true);
  we.ChangePixelFormat(im1g);
  EXPECT_EQ(empty.PixelFormat(), pf1bit);
}

TEST_F(ColourConvert, FloatsOutsideTheRangeKeepTheirLowBits) {
  EXPECT_EQ(FloatToLow8(1.0f), 255);
  EXPECT_EQ(FloatToLow8(-0.5f), static_cast<uint8_t>(-127));
  EXPECT_EQ(FloatToLow8(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(FloatToLow8(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(FloatToLow16(2.0f), static_cast<uint16_t>(131070));
}

}  // namespace

}  // namespace colour_convert_test
