#include <gtest/gtest.h>

#include "imaging/model/bitmap/imbitmap.h"
#include "tests/imaging/model/render_test_support.h"

namespace stretch_test {

using namespace rendertest;

namespace {
const TIMRGB kWhite{255, 255, 255};
const TIMRGB kBlack{0, 0, 0};

uint8_t AlphaAt(TIMBitmap& b, int32_t x, int32_t y) {
  uint8_t v = b.GetAlphaBitmap()->GetPixel8(x, y);
  b.GetAlphaBitmap()->ReleaseMappedRows();
  return v;
}
}  // namespace

TEST(StretchCopy, EqualSizesCopyTheRectangleAndFillAlphaWithOpacity) {
  for (bool inFile : {false, true}) {
    SCOPED_TRACE(inFile);
    auto src = New(3, 2, im24RGB, inFile);
    SetRow(*src, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetRow(*src, 1, {10, 11, 12, 13, 14, 15, 16, 17, 18});
    auto dest = Canvas(5, 4, kWhite, inFile);
    ASSERT_FALSE(dest->HasAlphaBitmap());
    src->StretchCopyTo(*dest, 1, 1, 3, 2, 0, 0, 3, 2, rfNone, 100);
    EXPECT_EQ(At(*dest, 1, 1), (TIMRGB{1, 2, 3}));
    EXPECT_EQ(At(*dest, 3, 2), (TIMRGB{16, 17, 18}));
    EXPECT_EQ(At(*dest, 0, 0), kWhite);
    ASSERT_TRUE(dest->HasAlphaBitmap());
    EXPECT_EQ(AlphaAt(*dest, 1, 1), 100);
    EXPECT_EQ(AlphaAt(*dest, 3, 2), 100);
    EXPECT_EQ(AlphaAt(*dest, 4, 2), 255);
    EXPECT_EQ(AlphaAt(*dest, 1, 0), 255);
    // The alpha channel is no longer opaque everywhere and must say so.
    EXPECT_FALSE(dest->GetAlphaBitmap()->AllSet);
  }
}

TEST(StretchCopy, SourceAlphaIsLimitedByOpacity) {
  auto src = New(2, 1, im24RGB);
  TIMBitmap* alpha = src->GetAlphaBitmap();
  alpha->SetPixel8(0, 0, 200);
  alpha->SetPixel8(1, 0, 40);
  for (int32_t opacity : {100, 255}) {
    auto dest = Canvas(2, 1, kWhite);
    src->StretchCopyTo(*dest, 0, 0, 2, 1, 0, 0, 2, 1, rfNone, opacity);
    EXPECT_EQ(AlphaAt(*dest, 0, 0), opacity == 100 ? 100 : 200);
    EXPECT_EQ(AlphaAt(*dest, 1, 0), 40);
    EXPECT_FALSE(dest->GetAlphaBitmap()->AllSet);
  }
}

TEST(StretchCopy, NearestMapsInFourteenBitSteps) {
  // 1-bit source: set bits white. Widening 2 -> 4 takes columns 0, 0, 1, 1.
  auto mono = New(2, 1, im1g);
  SetRow(*mono, 0, {0x80});
  auto dest = Canvas(4, 1, TIMRGB{1, 2, 3});
  mono->StretchCopyTo(*dest, 0, 0, 4, 1, 0, 0, 2, 1, rfNone, 255);
  EXPECT_EQ(AllPixels(*dest), (std::vector<TIMRGB>{kWhite, kWhite, kBlack, kBlack}));

  // 3 -> 2: step trunc(1.5 x 16384) = 24576, columns 0 and 1.
  auto rgb = New(3, 1, im24RGB);
  SetRow(*rgb, 0, {10, 0, 0, 20, 0, 0, 30, 0, 0});
  auto narrow = Canvas(2, 1, kWhite);
  rgb->StretchCopyTo(*narrow, 0, 0, 2, 1, 0, 0, 3, 1, rfNone, 255);
  EXPECT_EQ(At(*narrow, 0, 0).Blue, 10);
  EXPECT_EQ(At(*narrow, 1, 0).Blue, 20);

  // A destination rectangle starting left of dest: column 0 is the
  // rectangle's second column.
  auto shifted = Canvas(2, 1, kWhite);
  rgb->StretchCopyTo(*shifted, -1, 0, 3, 1, 0, 0, 3, 1, rfNone, 255);
  EXPECT_EQ(At(*shifted, 0, 0).Blue, 20);
  EXPECT_EQ(At(*shifted, 1, 0).Blue, 30);
}

TEST(StretchCopy, SourceRectangleOutsideTheSourceReadsItsEdge) {
  auto rgb = New(3, 1, im24RGB);
  SetRow(*rgb, 0, {10, 0, 0, 20, 0, 0, 30, 0, 0});
  auto dest = Canvas(2, 1, kWhite);
  rgb->StretchCopyTo(*dest, 0, 0, 2, 1, 2, 0, 2, 1, rfNone, 255);
  EXPECT_EQ(At(*dest, 0, 0).Blue, 30);
  EXPECT_EQ(At(*dest, 1, 0).Blue, 30);
}

TEST(StretchCopy, OtherFormatsGiveOnlyTheirAlpha) {
  for (TResampleFilter filter : {rfNone, rfTriangle}) {
    SCOPED_TRACE(static_cast<int>(filter));
    auto gray = New(2, 2, im8g);
    gray->FillWithValue(0);
    TIMBitmap* alpha = gray->GetAlphaBitmap();
    alpha->FillWithValue(200);
    auto dest = Canvas(4, 4, kWhite);
    gray->StretchCopyTo(*dest, 0, 0, 4, 4, 0, 0, 2, 2, filter, 120);
    EXPECT_EQ(AllPixels(*dest), std::vector<TIMRGB>(16, kWhite));
    EXPECT_EQ(AlphaAt(*dest, 3, 3), 120);
  }
}

TEST(StretchCopy, FilteredCopies) {
  auto src = FourGrays();
  auto dest = Canvas(3, 3, kWhite);
  src->StretchCopyTo(*dest, 0, 0, 3, 3, 0, 0, 2, 2, rfTriangle, 77);
  EXPECT_EQ(At(*dest, 1, 1), Gray(87));
  EXPECT_EQ(At(*dest, 2, 2), Gray(50));
  EXPECT_EQ(AlphaAt(*dest, 1, 1), 77);

  // A 1-bit reduction without alpha is box-averaged into gray levels.
  auto mono = New(2, 2, im1g);
  SetRow(*mono, 0, {0x80});
  SetRow(*mono, 1, {0x40});
  auto small = Canvas(1, 1, kBlack);
  mono->StretchCopyTo(*small, 0, 0, 1, 1, 0, 0, 2, 2, rfBell, 255);
  EXPECT_EQ(At(*small, 0, 0), Gray(127));

  // The alpha channel is resampled with the pixels.
  TIMBitmap* alpha = src->GetAlphaBitmap();
  alpha->FillWithValue(180);
  auto withAlpha = Canvas(3, 3, kWhite);
  src->StretchCopyTo(*withAlpha, 0, 0, 3, 3, 0, 0, 2, 2, rfTriangle, 255);
  EXPECT_EQ(AlphaAt(*withAlpha, 1, 1), 180);
}

TEST(StretchCopy, NothingForUnsuitableDestinationsOrEmptySizes) {
  auto src = New(2, 2, im24RGB);
  src->FillWithValue(0);
  auto gray = New(2, 2, im8g);
  gray->FillWithValue(9);
  src->StretchCopyTo(*gray, 0, 0, 2, 2, 0, 0, 2, 2, rfNone, 255);
  EXPECT_EQ(gray->GetPixel8(0, 0), 9);
  EXPECT_FALSE(gray->HasAlphaBitmap());
  auto dest = Canvas(2, 2, kWhite);
  src->StretchCopyTo(*dest, 0, 0, 0, 2, 0, 0, 2, 2, rfNone, 255);
  src->StretchCopyTo(*dest, 0, 0, 2, 2, 0, 0, 2, 0, rfNone, 255);
  src->StretchCopyTo(*dest, 5, 5, 2, 2, 0, 0, 2, 2, rfNone, 255);
  EXPECT_EQ(AllPixels(*dest), std::vector<TIMRGB>(4, kWhite));
}

TEST(ImageTests, IsGrayscaleByFormat) {
  auto rgb = New(2, 1, im24RGB);
  SetRow(*rgb, 0, {5, 5, 5, 7, 7, 7});
  EXPECT_TRUE(rgb->IsGrayscale());
  rgb->SetPixel24(1, 0, TIMRGB{7, 7, 8});
  EXPECT_FALSE(rgb->IsGrayscale());

  auto wide = New(1, 1, imRGB48);
  wide->SetPixel48(0, 0, 300, 300, 300);
  EXPECT_TRUE(wide->IsGrayscale());
  wide->SetPixel48(0, 0, 300, 301, 300);  // equal high bytes, unequal words
  EXPECT_FALSE(wide->IsGrayscale());

  auto indexed = New(1, 1, im8p);
  for (int32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    indexed->SetPaletteEntry(i, TIMRGB{v, v, v});
  }
  EXPECT_TRUE(indexed->IsGrayscale());
  indexed->SetPaletteEntry(255, TIMRGB{1, 2, 3});  // unused entries count too
  EXPECT_FALSE(indexed->IsGrayscale());

  for (TIMPixelFormatKind f : {im1g, im8g, im16gray, im32f, imCMYK, imCIELab, im32RGBX}) {
    auto b = New(2, 2, f);
    std::memset(b->RowPointer(0), 0x5A, static_cast<size_t>(b->RowLength()));
    EXPECT_TRUE(b->IsGrayscale()) << PixelFormatName(f);
  }
}

}  // namespace stretch_test
