#include "imaging/model/render/imrender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "imaging/model/render/imblend.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/transform/imresample.h"
#include "tests/imaging/model/render_test_support.h"

namespace render_test {

using namespace rendertest;

namespace {

const TIMRGB kWhite{255, 255, 255};
const TIMRGB kBlack{0, 0, 0};

// RenderScaledTo with the caches thrown away and no clip.
void Render(TIMBitmap& src, TIMBitmap& dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
            int32_t sw, int32_t sh, bool alpha = true, bool reuse = false, int32_t transparency = 255,
            TResampleFilter filter = rfNone, uint8_t op = boCopy) {
  std::vector<uint8_t*> table;
  std::vector<int32_t> cols, rows;
  src.RenderScaledTo(dest, table, cols, rows, nullptr, dx, dy, dw, dh, sx, sy, sw, sh, alpha, reuse, transparency,
                     filter, true, op);
}

// A 1 x 1 im24RGB source.
std::unique_ptr<TIMBitmap> Pixel24(TIMRGB c) {
  auto b = New(1, 1, im24RGB);
  b->SetPixel24(0, 0, c);
  return b;
}

TIMRGB RenderOnePixel(TIMBitmap& src, TIMRGB under, int32_t transparency = 255, uint8_t op = boCopy) {
  auto dest = Canvas(1, 1, under);
  Render(src, *dest, 0, 0, 1, 1, 0, 0, 1, 1, true, false, transparency, rfNone, op);
  return At(*dest, 0, 0);
}

// A display range and the grays a 5 x 1 source renders to with it.
struct RangeCase {
  double low, high;
  uint8_t expected[5];
};

// Renders the 5 x 1 source that make() gives, with each case's display
// range, onto a canvas of `under`.
template <class Make>
void ExpectDisplayRanges(Make make, TIMRGB under, std::initializer_list<RangeCase> cases) {
  for (const RangeCase& c : cases) {
    auto src = make();
    src->DisplayRangeLow = c.low;
    src->DisplayRangeHigh = c.high;
    auto dest = Canvas(5, 1, under);
    Render(*src, *dest, 0, 0, 5, 1, 0, 0, 5, 1);
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(*dest, x, 0), Gray(c.expected[x])) << c.low << " " << x;
  }
}

}  // namespace

// ---- Geometry -------------------------------------------------------------------------------------

TEST(RenderScaled, UnscaledRgbCopiesBytesExactly) {
  auto src = New(3, 2, im24RGB);
  SetRow(*src, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  SetRow(*src, 1, {10, 11, 12, 13, 14, 15, 16, 17, 18});
  auto dest = Canvas(5, 4, kWhite);
  src->DrawScaledTo(*dest, 1, 1, 3, 2, 0, 0, 3, 2, 255, rfNone, boCopy);
  EXPECT_EQ(At(*dest, 1, 1), (TIMRGB{1, 2, 3}));
  EXPECT_EQ(At(*dest, 3, 1), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(At(*dest, 2, 2), (TIMRGB{13, 14, 15}));
  EXPECT_EQ(At(*dest, 0, 1), kWhite);
  EXPECT_EQ(At(*dest, 4, 2), kWhite);
  EXPECT_EQ(At(*dest, 1, 0), kWhite);
  EXPECT_EQ(At(*dest, 1, 3), kWhite);
}

TEST(RenderScaled, UnscaledCopyStopsAtTheSourceEdge) {
  // Source columns 1..3 asked for, but the source has only 0..2: the copy
  // takes columns 1 and 2 and leaves the third destination column alone.
  auto src = New(3, 1, im24RGB);
  SetRow(*src, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  auto dest = Canvas(4, 1, kWhite);
  Render(*src, *dest, 0, 0, 3, 1, 1, 0, 3, 1);
  EXPECT_EQ(At(*dest, 0, 0), (TIMRGB{4, 5, 6}));
  EXPECT_EQ(At(*dest, 1, 0), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(At(*dest, 2, 0), kWhite);
}

TEST(RenderScaled, EnlargementRepeatsPixelsAndReusedRowsCopyOnlyTheDrawnSpan) {
  for (bool reuse : {false, true}) {
    SCOPED_TRACE(reuse);
    auto src = New(2, 1, im24RGB);
    SetRow(*src, 0, {1, 2, 3, 4, 5, 6});
    auto dest = Canvas(6, 4, kBlack);
    dest->SetPixel24(5, 1, TIMRGB{0, 0, 255});
    dest->SetPixel24(5, 2, TIMRGB{255, 0, 0});
    Render(*src, *dest, 1, 1, 4, 2, 0, 0, 2, 1, true, reuse);
    for (int32_t y : {1, 2}) {
      EXPECT_EQ(At(*dest, 1, y), (TIMRGB{1, 2, 3}));
      EXPECT_EQ(At(*dest, 2, y), (TIMRGB{1, 2, 3}));
      EXPECT_EQ(At(*dest, 3, y), (TIMRGB{4, 5, 6}));
      EXPECT_EQ(At(*dest, 4, y), (TIMRGB{4, 5, 6}));
      EXPECT_EQ(At(*dest, 0, y), kBlack);
    }
    // Outside the drawn columns each row keeps its own content.
    EXPECT_EQ(At(*dest, 5, 1), (TIMRGB{0, 0, 255}));
    EXPECT_EQ(At(*dest, 5, 2), (TIMRGB{255, 0, 0}));
  }
}

TEST(RenderScaled, HiddenPartOfTheDestinationShiftsTheSourceStart) {
  // 4 x 4 source drawn twice as large at (-2, -2) into a 4 x 4 destination:
  // the hidden two pixels move the source start by trunc(2 x 0.5) = 1.
  auto src = New(4, 4, im24RGB);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) src->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(10 * y + x), 0, 0});
  auto dest = Canvas(4, 4, kWhite);
  Render(*src, *dest, -2, -2, 8, 8, 0, 0, 4, 4);
  const int map[4] = {1, 1, 2, 2};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(*dest, x, y).Blue, 10 * map[y] + map[x]) << x << "," << y;
}

TEST(RenderScaled, ReductionSamplesByTruncatedRatio) {
  auto src = New(4, 1, im24RGB);
  SetRow(*src, 0, {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0});
  auto dest = Canvas(3, 1, kWhite);
  Render(*src, *dest, 0, 0, 3, 1, 0, 0, 4, 1);
  // trunc(x x 4/3): 0, 1, 2.
  EXPECT_EQ(At(*dest, 0, 0).Blue, 10);
  EXPECT_EQ(At(*dest, 1, 0).Blue, 20);
  EXPECT_EQ(At(*dest, 2, 0).Blue, 30);
}

TEST(RenderScaled, NothingIsDrawnForEmptyRectanglesOrUnsuitableDestinations) {
  auto src = Pixel24(kBlack);
  auto dest = Canvas(2, 2, kWhite);
  Render(*src, *dest, 0, 0, 0, 2, 0, 0, 1, 1);
  Render(*src, *dest, 0, 0, 2, 2, 0, 0, 1, -1);
  Render(*src, *dest, 2, 0, 2, 2, 0, 0, 1, 1);   // right of dest
  Render(*src, *dest, 0, 0, 2, 2, 5, 5, 1, 1);   // source start limited into the image: draws
  EXPECT_EQ(At(*dest, 0, 0), kBlack);
  auto gray = New(2, 2, im8g);
  gray->FillWithValue(7);
  Render(*src, *gray, 0, 0, 2, 2, 0, 0, 1, 1);
  EXPECT_EQ(gray->GetPixel8(1, 1), 7);  // only im24RGB destinations are drawn into
  dest->SetPixel24(1, 1, kWhite);
  Render(*dest, *dest, 0, 0, 1, 1, 1, 1, 1, 1);  // drawing into itself is refused
  EXPECT_EQ(At(*dest, 0, 0), kBlack);
}

// ---- Transparency, alpha and blend ---------------------------------------------------------------

TEST(RenderScaled, TransparencyMixesByAlphaOver256) {
  auto black = Pixel24(kBlack);
  EXPECT_EQ(RenderOnePixel(*black, kWhite, 128), Gray(127));
  EXPECT_EQ(RenderOnePixel(*black, kWhite, 0), kWhite);
  EXPECT_EQ(RenderOnePixel(*black, kWhite, -5), kWhite);  // held to 0..255
}

TEST(RenderScaled, AlphaChannelLimitedByTransparency) {
  auto src = New(2, 1, im24RGB);
  SetRow(*src, 0, {0, 0, 0, 0, 0, 0});
  TIMBitmap* alpha = src->GetAlphaBitmap();
  alpha->SetPixel8(0, 0, 128);
  alpha->SetPixel8(1, 0, 200);
  alpha->AllSet = false;
  struct Case {
    bool enable;
    int32_t transparency;
    uint8_t first, second;
  };
  const Case cases[] = {
      {true, 255, 127, 55},  // 255 + floor(-255 x 128 / 256), 255 + floor(-199.2)
      {true, 100, 155, 155}, // min(100, alpha) = 100 for both
      {false, 255, 0, 0},    // alpha not asked for
  };
  for (const Case& c : cases) {
    auto dest = Canvas(2, 1, kWhite);
    Render(*src, *dest, 0, 0, 2, 1, 0, 0, 2, 1, c.enable, false, c.transparency);
    EXPECT_EQ(At(*dest, 0, 0), Gray(c.first)) << c.enable << " " << c.transparency;
    EXPECT_EQ(At(*dest, 1, 0), Gray(c.second)) << c.enable << " " << c.transparency;
  }
}

TEST(RenderScaled, BlendOperationCombinesWithTheDestination) {
  auto src = Pixel24(TIMRGB{200, 50, 7});
  const TIMRGB under{100, 180, 250};
  EXPECT_EQ(RenderOnePixel(*src, under, 255, boMultiply), (TIMRGB{78, 35, 6}));
  // Blended first, then mixed at 128: 100 + floor(-22 / 2), 180 + floor(-145 / 2), 250 + floor(-244 / 2).
  EXPECT_EQ(RenderOnePixel(*src, under, 128, boMultiply), (TIMRGB{89, 107, 128}));
  EXPECT_EQ(RenderOnePixel(*src, under, 255, 38), under);
}

TEST(RenderScaled, ContrastAndOffsetsOnEightBitChannels) {
  struct Case {
    int32_t contrast;
    bool adjust;
    int32_t red, green, blue;
    TIMRGB expected;
  };
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {10, false, 0, 0, 0, {72, 74, 255}},     // factor 2: (v - 128) x 2 + 128
      {-25, false, 0, 0, 0, {114, 115, 164}},  // factor 0.5; -13.5 truncates toward zero
      {0, true, -100, 200, 0, {100, 255, 100}},
      {kMax, false, 0, 0, 0, {0, 0, 255}},
      {kMin, false, 0, 0, 0, {255, 255, 0}},  // factor 1 - sqrt(2^31) / 10 is negative
      {0, true, kMax, kMin, 0, {100, 0, 255}},
  };
  for (const Case& c : cases) {
    auto src = Pixel24(TIMRGB{100, 101, 200});
    src->Contrast = c.contrast;
    src->AdjustColors = c.adjust;
    src->ChannelOffsetRed = c.red;
    src->ChannelOffsetGreen = c.green;
    src->ChannelOffsetBlue = c.blue;
    EXPECT_EQ(RenderOnePixel(*src, kBlack), c.expected) << c.contrast;
  }
  EXPECT_EQ(RenderContrastFixed(10), 131072);
  EXPECT_EQ(RenderContrastFixed(-25), 32768);
  EXPECT_EQ(RenderAdjustChannel8(101, 0, 32768), 115);
}

// ---- Per-format renderers ----------------------------------------------------------------------------

TEST(RenderRows, MonoBitsMostSignificantFirst) {
  auto src = New(9, 1, im1g);
  SetRow(*src, 0, {0xA0, 0x80});
  auto dest = Canvas(9, 1, Gray(77));
  Render(*src, *dest, 0, 0, 9, 1, 0, 0, 9, 1);
  const uint8_t expected[9] = {255, 0, 255, 0, 0, 0, 0, 0, 255};
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(At(*dest, x, 0), Gray(expected[x])) << x;
}

TEST(RenderRows, Gray8WithAndWithoutDisplayRange) {
  auto make = [] {
    auto src = New(5, 1, im8g);
    SetRow(*src, 0, {50, 100, 150, 200, 250});
    return src;
  };
  ExpectDisplayRanges(make, kBlack,
                      {
                          {0, 0, {50, 100, 150, 200, 250}},
                          {100, 200, {0, 0, 127, 255, 255}},
                          // Limits truncated to 99 and 199, the span kept as 100.0.
                          {99.9, 199.9, {0, 2, 130, 255, 255}},
                          {std::nan(""), 200, {50, 100, 150, 200, 250}},  // no number: no range
                      });
}

TEST(RenderRows, PaletteEntries) {
  auto src = New(3, 1, im8p);
  SetRow(*src, 0, {2, 0, 1});
  src->SetPaletteEntry(0, TIMRGB{1, 2, 3});
  src->SetPaletteEntry(1, TIMRGB{4, 5, 6});
  src->SetPaletteEntry(2, TIMRGB{7, 8, 9});
  auto dest = Canvas(3, 1, kBlack);
  Render(*src, *dest, 0, 0, 3, 1, 0, 0, 3, 1);
  EXPECT_EQ(At(*dest, 0, 0), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(At(*dest, 1, 0), (TIMRGB{1, 2, 3}));
  EXPECT_EQ(At(*dest, 2, 0), (TIMRGB{4, 5, 6}));
}

TEST(RenderRows, Gray16HighByteOrDisplayRange) {
  auto make = [] {
    const uint16_t words[5] = {0x1234, 0xFF00, 500, 2000, 5000};
    auto src = New(5, 1, im16gray);
    for (int32_t x = 0; x < 5; ++x) src->SetPixel16(x, 0, words[x]);
    return src;
  };
  ExpectDisplayRanges(make, kBlack,
                      {
                          {0, 0, {0x12, 0xFF, 1, 7, 19}},
                          {1000, 3000, {255, 255, 0, 127, 255}},
                      });
}

TEST(RenderRows, FloatValuesAreHeldToTheByteRange) {
  auto make = [] {
    const float values[5] = {0.5f, 1.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    auto src = New(5, 1, im32f);
    for (int32_t x = 0; x < 5; ++x) src->SetPixelFloat(x, 0, values[x]);
    return src;
  };
  ExpectDisplayRanges(make, Gray(9),
                      {
                          {0, 0, {127, 255, 0, 0, 63}},
                          {0.25, 0.75, {127, 255, 0, 0, 0}},
                      });
}

TEST(RenderRows, CmykAndLabThroughTheColourConversions) {
  auto cmyk = New(2, 1, imCMYK);
  SetRow(*cmyk, 0, {255, 255, 255, 255, 200, 100, 50, 220});
  auto dest = Canvas(2, 1, kBlack);
  Render(*cmyk, *dest, 0, 0, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(At(*dest, 0, 0), CmykToRgb(TIMCMYK{255, 255, 255, 255}));
  EXPECT_EQ(At(*dest, 1, 0), CmykToRgb(TIMCMYK{200, 100, 50, 220}));

  auto lab = New(2, 1, imCIELab);
  SetRow(*lab, 0, {250, 0, 0, 120, 20, 0xEC});
  Render(*lab, *dest, 0, 0, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(At(*dest, 0, 0), Gray(249));  // white reads back one step short
  EXPECT_EQ(At(*dest, 1, 0), CIELabToRGB(TIMCIELab{120, 20, -20}));
}

TEST(RenderRows, Rgb48HighBytesAndSixteenBitAdjustment) {
  auto src = New(1, 1, imRGB48);
  src->SetPixel48(0, 0, 0x1234, 0xABCD, 0x00FF);
  EXPECT_EQ(RenderOnePixel(*src, Gray(9)), (TIMRGB{0x00, 0xAB, 0x12}));

  src->SetPixel48(0, 0, 33768, 31768, 0);
  src->Contrast = 10;  // factor 2 around 32768
  EXPECT_EQ(RenderOnePixel(*src, Gray(9)), (TIMRGB{0, 120, 135}));
  src->Contrast = 0;
  src->AdjustColors = true;
  src->ChannelOffsetRed = 1000;  // in 16-bit units
  EXPECT_EQ(RenderOnePixel(*src, Gray(9)), (TIMRGB{0, 124, 135}));
  src->AdjustColors = false;
  src->ChannelOffsetRed = 0;
  EXPECT_EQ(RenderOnePixel(*src, TIMRGB{0, 0, 0}, 255, boLighten), (TIMRGB{0, 124, 131}));
  EXPECT_EQ(RenderAdjustChannel16(0, 0, 1e300), 0);
  EXPECT_EQ(RenderAdjustChannel16(65535, 0, 1e300), 255);
}

TEST(RenderRows, Rgb32IgnoresTheFourthByte) {
  auto src = New(2, 1, im32RGBX);
  SetRow(*src, 0, {1, 2, 3, 99, 4, 5, 6, 77});
  auto dest = Canvas(2, 1, kBlack);
  Render(*src, *dest, 0, 0, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(At(*dest, 0, 0), (TIMRGB{1, 2, 3}));
  EXPECT_EQ(At(*dest, 1, 0), (TIMRGB{4, 5, 6}));
  src->Contrast = 10;
  EXPECT_EQ(RenderOnePixel(*src, kBlack), (TIMRGB{0, 0, 0}));  // (1 - 128) x 2 + 128 < 0
}

// Every format: the alpha renderer mixes exactly what the plain renderer
// draws, by min(transparency, alpha).
TEST(RenderRows, AlphaRenderersMixThePlainRenderersPixels) {
  const TIMPixelFormatKind formats[] = {im1g, im8p, im8g, im16gray, im24RGB, im32f, imCMYK, imRGB48, imCIELab, im32RGBX};
  for (TIMPixelFormatKind f : formats) {
    SCOPED_TRACE(PixelFormatName(f));
    auto src = New(3, 2, f);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < 2; ++y) {
      uint8_t* row = src->RowPointer(y);
      for (int32_t i = 0; i < src->RowLength(); ++i) row[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    }
    if (f == im32f)
      for (int32_t x = 0; x < 3; ++x) src->SetPixelFloat(x, 1, 0.3f * x);
    for (int32_t i = 0; i < src->GetPaletteCount(); ++i)
      src->SetPaletteEntry(i, TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
    const TIMRGB under{40, 90, 200};
    auto plain = Canvas(6, 4, under);
    Render(*src, *plain, 0, 0, 6, 4, 0, 0, 3, 2);
    auto mixed = Canvas(6, 4, under);
    Render(*src, *mixed, 0, 0, 6, 4, 0, 0, 3, 2, true, false, 128);
    TIMBitmap* alpha = src->GetAlphaBitmap();
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) alpha->SetPixel8(x, y, static_cast<uint8_t>(60 * x + 30 * y));
    auto withAlpha = Canvas(6, 4, under);
    Render(*src, *withAlpha, 0, 0, 6, 4, 0, 0, 3, 2, true, false, 100);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const TIMRGB p = At(*plain, x, y);
        const TIMRGB m = At(*mixed, x, y);
        EXPECT_EQ(m, (TIMRGB{MixAlpha(40, p.Blue, 128), MixAlpha(90, p.Green, 128), MixAlpha(200, p.Red, 128)}));
        const int32_t a = std::min(100, 60 * (x / 2) + 30 * (y / 2));
        const TIMRGB w = At(*withAlpha, x, y);
        EXPECT_EQ(w, (TIMRGB{MixAlpha(40, p.Blue, a), MixAlpha(90, p.Green, a), MixAlpha(200, p.Red, a)}))
            << x << "," << y;
      }
  }
}

// ---- Caches, clip, storage -----------------------------------------------------------------------------

TEST(RenderScaled, KeptCachesServeLaterCallsAndStaleOnesAreRebuilt) {
  auto src = New(4, 4, im24RGB);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) src->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9});
  auto reference = Canvas(8, 8, kWhite);
  Render(*src, *reference, 0, 0, 8, 8, 0, 0, 4, 4);
  const auto expected = AllPixels(*reference);

  std::vector<uint8_t*> table;
  std::vector<int32_t> cols, rows;
  auto dest = Canvas(8, 8, kWhite);
  src->RenderScaledTo(*dest, table, cols, rows, nullptr, 0, 0, 8, 8, 0, 0, 4, 4, true, true, 255, rfNone, false, 0);
  EXPECT_EQ(table.size(), 8u);
  EXPECT_EQ(cols.size(), 8u);
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(AllPixels(*dest), expected);

  // The kept caches with a clip rectangle: only the clipped part is drawn,
  // from the right source pixels.
  auto clipped = Canvas(8, 8, kWhite);
  std::vector<uint8_t*> noTable;
  const TIMClipRect clip{3, 2, 5, 6};
  src->RenderScaledTo(*clipped, noTable, cols, rows, &clip, 0, 0, 8, 8, 0, 0, 4, 4, true, true, 255, rfNone, false, 0);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool inside = x >= 3 && x <= 5 && y >= 2 && y <= 6;
      EXPECT_EQ(At(*clipped, x, y), inside ? expected[static_cast<size_t>(8 * y + x)] : kWhite) << x << "," << y;
    }

  // A row table of another destination and maps of another geometry are
  // made again instead of being written through.
  auto other = Canvas(8, 8, kWhite);
  std::vector<int32_t> shortCols = {0, 1};
  std::vector<int32_t> badRows(8, 1000);
  src->RenderScaledTo(*other, table, shortCols, badRows, nullptr, 0, 0, 8, 8, 0, 0, 4, 4, true, false, 255, rfNone,
                      false, 0);
  EXPECT_EQ(AllPixels(*other), expected);
  EXPECT_EQ(table[0], other->RowPointer(0));
  EXPECT_EQ(shortCols.size(), 8u);
  EXPECT_EQ(badRows[7], 3);
}

TEST(RenderScaled, ClipRectangleOutsideTheImageDrawsNothing) {
  auto src = Pixel24(kBlack);
  auto dest = Canvas(3, 3, kWhite);
  std::vector<uint8_t*> table;
  std::vector<int32_t> cols, rows;
  const TIMClipRect clip{-5, -5, -1, -1};
  src->RenderScaledTo(*dest, table, cols, rows, &clip, 0, 0, 3, 3, 0, 0, 1, 1, true, false, 255, rfNone, true, 0);
  EXPECT_EQ(AllPixels(*dest), std::vector<TIMRGB>(9, kWhite));
}

TEST(RenderScaled, TemporaryFileImagesRenderAsMemoryImages) {
  for (TIMPixelFormatKind f : {im24RGB, im8g, im1g}) {
    SCOPED_TRACE(PixelFormatName(f));
    std::vector<TIMRGB> results[2];
    for (int inFile = 0; inFile < 2; ++inFile) {
      auto src = New(3, 3, f, inFile != 0);
      for (int32_t y = 0; y < 3; ++y) {
        uint8_t* row = src->RowPointer(y);
        for (int32_t i = 0; i < src->RowLength(); ++i) row[i] = static_cast<uint8_t>(37 * y + 11 * i + 5);
      }
      src->ReleaseMappedRows();
      TIMBitmap* alpha = src->GetAlphaBitmap();
      alpha->SetPixel8(1, 1, 90);
      alpha->ReleaseMappedRows();
      auto dest = Canvas(7, 7, TIMRGB{10, 20, 30}, inFile != 0);
      ASSERT_EQ(dest->Location(), inFile ? imTempFile : imInMemory);
      Render(*src, *dest, 0, 0, 7, 7, 0, 0, 3, 3, false, true);
      Render(*src, *dest, 1, 1, 5, 5, 0, 0, 3, 3, true, false, 200);
      results[inFile] = AllPixels(*dest);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST(RenderScaled, IntoAClassLibraryBitmap) {
  auto src = New(2, 1, im24RGB);
  SetRow(*src, 0, {1, 2, 3, 4, 5, 6});
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(4, 2);
  src->DrawScaledToVcl(target, 0, 0, 4, 2, 0, 0, 2, 1, 255, rfNone, boCopy);
  EXPECT_EQ(target.GetPixelColor(0, 1), RGB(3, 2, 1));
  EXPECT_EQ(target.GetPixelColor(3, 0), RGB(6, 5, 4));
}

// ---- Filtered path -------------------------------------------------------------------------------------

TEST(RenderScaled, FilteredEnlargementOfColourImage) {
  auto src = FourGrays();
  auto dest = Canvas(3, 3, kWhite);
  Render(*src, *dest, 0, 0, 3, 3, 0, 0, 2, 2, true, false, 255, rfTriangle);
  // Corners map onto the source corners; the middle is the mean of the
  // four, each pass truncating: (0 + 100) / 2 = 50, (200 + 50) / 2 = 125,
  // (50 + 125) / 2 = 87.
  EXPECT_EQ(At(*dest, 0, 0), Gray(0));
  EXPECT_EQ(At(*dest, 2, 0), Gray(100));
  EXPECT_EQ(At(*dest, 2, 2), Gray(50));
  EXPECT_EQ(At(*dest, 1, 0), Gray(50));
  EXPECT_EQ(At(*dest, 1, 1), Gray(87));
}

TEST(RenderScaled, FilteredMonoReductionAveragesBoxesAndEnlargementGoesThroughTheKernel) {
  auto src = New(2, 2, im1g);
  SetRow(*src, 0, {0x80});
  SetRow(*src, 1, {0x40});
  auto small = Canvas(1, 1, kBlack);
  Render(*src, *small, 0, 0, 1, 1, 0, 0, 2, 2, true, false, 255, rfTriangle);
  EXPECT_EQ(At(*small, 0, 0), Gray(127));  // 255 x 2 set bits div 4

  auto big = Canvas(3, 3, TIMRGB{1, 2, 3});
  Render(*src, *big, 0, 0, 3, 3, 0, 0, 2, 2, true, false, 255, rfTriangle);
  TIMBitmap expected;
  expected.AllocateImage(3, 3, im24RGB);
  ResampleKernel1(*src, expected, rfTriangle);
  EXPECT_EQ(AllPixels(*big), AllPixels(expected));
  EXPECT_EQ(At(*big, 1, 1), Gray(127));  // a gray level, not a bit

  // A single source pixel has nothing to filter: drawn as it is.
  auto one = Pixel24(TIMRGB{5, 6, 7});
  auto spread = Canvas(2, 2, kBlack);
  Render(*one, *spread, 0, 0, 2, 2, 0, 0, 1, 1, true, false, 255, rfLanczos3);
  EXPECT_EQ(AllPixels(*spread), std::vector<TIMRGB>(4, (TIMRGB{5, 6, 7})));
}

// A shrunk picture drawn whole (resampled where it lies) looks as the same
// pixels drawn as a part of a wider picture (resampled from a copy), with
// and without its alpha channel, in memory and in a temporary file.
TEST(RenderScaled, AFilteredWholePictureMatchesTheSamePixelsDrawnAsAPart) {
  for (TResampleFilter filter : {rfTriangle, rfLanczos3, rfBilinear, rfFastLinear}) {
    for (int inFile = 0; inFile < 2; ++inFile) {
      for (bool alpha : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "filter " << int(filter) << " file " << inFile << " alpha " << alpha);
        auto whole = New(41, 29, im24RGB, inFile != 0);
        auto wider = New(45, 29, im24RGB, inFile != 0);
        for (int32_t y = 0; y < 29; ++y)
          for (int32_t x = 0; x < 41; ++x) {
            const TIMRGB c{static_cast<uint8_t>((x * x + y * 7) & 0xFF), static_cast<uint8_t>(255 - 6 * x),
                           static_cast<uint8_t>((x * y) & 0xFF)};
            whole->SetPixel24(x, y, c);
            wider->SetPixel24(x + 3, y, c);
            if (alpha) {
              whole->GetAlphaBitmap()->SetPixel8(x, y, static_cast<uint8_t>(x * 6));
              wider->GetAlphaBitmap()->SetPixel8(x + 3, y, static_cast<uint8_t>(x * 6));
            }
          }
        whole->ReleaseMappedRows();
        wider->ReleaseMappedRows();
        auto a = Canvas(13, 9, TIMRGB{9, 99, 199}), b = Canvas(13, 9, TIMRGB{9, 99, 199});
        Render(*whole, *a, 0, 0, 13, 9, 0, 0, 41, 29, true, false, 255, filter);
        Render(*wider, *b, 0, 0, 13, 9, 3, 0, 41, 29, true, false, 255, filter);
        EXPECT_EQ(AllPixels(*a), AllPixels(*b));
        // The picture itself is left as it was.
        EXPECT_EQ(whole->GetPixel24(40, 28), wider->GetPixel24(43, 28));
      }
    }
  }
}

TEST(RenderScaled, EveryBlendOperationMatchesThePixelRule) {
  auto src = New(16, 16, im24RGB);
  auto under = New(16, 16, im24RGB);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      src->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(17 * x), static_cast<uint8_t>(255 - 16 * y),
                                   static_cast<uint8_t>(31 * (x + y))});
      under->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(16 * y), static_cast<uint8_t>(13 * x + 7),
                                     static_cast<uint8_t>(255 - 9 * x)});
    }
  for (int op = 0; op <= 40; ++op) {
    TIMBitmap dest;
    dest.AssignFrom(*under);
    Render(*src, dest, 0, 0, 16, 16, 0, 0, 16, 16, true, false, 255, rfNone, static_cast<uint8_t>(op));
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        TIMRGB expected = under->GetPixel24(x, y);
        ApplyBlendOperation(src->GetPixel24(x, y), expected, static_cast<TIMBlendOperation>(op));
        ASSERT_EQ(dest.GetPixel24(x, y), expected) << "op " << op << " at " << x << "," << y;
      }
  }
}

}  // namespace render_test
