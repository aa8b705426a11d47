// The changed bands a window texture is updated with, and the caret's
// inversion.
#include <gtest/gtest.h>

#include <memory>

#include "platform/backend/sdl/sdlpresent.h"

namespace sdlpresent_test {

namespace {

std::unique_ptr<TBitmap> Picture(int32_t w, int32_t h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) std::fill_n(b->ScanLine(y), 3 * w, uint8_t(0x40));
  return b;
}

void Touch(TBitmap& b, int32_t x, int32_t y) { b.ScanLine(y)[3 * x + 1] ^= 0xFF; }

TEST(SdlPresent, ChangedBandsCoverExactlyTheChangedPixels) {
  struct Case {
    const char* name;
    std::vector<TPoint> touched;
    std::vector<TRect> bands;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 3}}, {{5, 3, 6, 4}}},
      {"first and last column of a row", {{0, 2}, {19, 2}}, {{0, 2, 20, 3}}},
      {"adjacent rows join, their columns unite", {{4, 1}, {9, 2}}, {{4, 1, 10, 3}}},
      {"a gap of one row splits", {{4, 1}, {4, 3}}, {{4, 1, 5, 2}, {4, 3, 5, 4}}},
      {"the last row", {{7, 9}}, {{7, 9, 8, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Picture(20, 10);
    const auto after = Picture(20, 10);
    for (const TPoint& p : c.touched) Touch(*after, p.X, p.Y);
    const std::vector<TRect> bands = ChangedBands(before.get(), *after);
    ASSERT_EQ(bands.size(), c.bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].Left, c.bands[i].Left);
      EXPECT_EQ(bands[i].Top, c.bands[i].Top);
      EXPECT_EQ(bands[i].Right, c.bands[i].Right);
      EXPECT_EQ(bands[i].Bottom, c.bands[i].Bottom);
    }
  }
}

TEST(SdlPresent, NoPreviousPictureOrANewSizeIsOneWholeBand) {
  const auto after = Picture(8, 6);
  const auto shorter = Picture(8, 5);
  for (const TBitmap* before : std::initializer_list<const TBitmap*>{nullptr, shorter.get()}) {
    const std::vector<TRect> bands = ChangedBands(before, *after);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].Right, 8);
    EXPECT_EQ(bands[0].Bottom, 6);
  }
  EXPECT_TRUE(ChangedBands(nullptr, TBitmap()).empty());
}

TEST(SdlPresent, InvertRectIsClippedAndUndoesItself) {
  const auto b = Picture(6, 4);
  InvertRect(*b, TRect{4, -2, 9, 2});
  EXPECT_EQ(b->ScanLine(0)[3 * 4], 0xBF);
  EXPECT_EQ(b->ScanLine(1)[3 * 5 + 2], 0xBF);
  EXPECT_EQ(b->ScanLine(2)[3 * 4], 0x40);
  EXPECT_EQ(b->ScanLine(0)[3 * 3], 0x40);
  InvertRect(*b, TRect{4, -2, 9, 2});
  EXPECT_TRUE(ChangedBands(b.get(), *Picture(6, 4)).empty());
}

}  // namespace

}  // namespace sdlpresent_test
