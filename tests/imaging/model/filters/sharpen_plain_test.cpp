#include "imaging/model/filters/imsharpen_plain.h"

#include <gtest/gtest.h>

namespace sharpen_plain_test {

namespace {

TPlainImage Gray24(int w, int h, uint8_t v) {
  TPlainImage img(w, h, 24);
  std::fill(img.Pixels.begin(), img.Pixels.end(), v);
  return img;
}

void SetGray(TPlainImage& img, int x, int y, uint8_t v) {
  for (int c = 0; c < 3; ++c) img.At(x, y)[c] = v;
}

TEST(SharpenPlain, InteriorAveragesSixteenPixelsWithoutCentreRowAndColumn) {
  // 5 x 5 window around (2, 2); its row 2 and column 2 hold 255 and must not count.
  TPlainImage img = Gray24(5, 5, 80);
  for (int i = 0; i < 5; ++i) {
    SetGray(img, i, 2, 255);
    SetGray(img, 2, i, 255);
  }
  SetGray(img, 2, 2, 100);
  SharpenPlain(img, 0, 0, 5, 5, 5, 4, nullptr);
  EXPECT_EQ(img.At(2, 2)[0], 110);  // Trunc(20 * 0.5 + 100)
  EXPECT_EQ(img.At(2, 2)[2], 110);
}

TEST(SharpenPlain, CornerWindowIsThreeByThree) {
  // At (0, 0) the window is columns and rows 0..2; without row 0 and column 0
  // the mean is over (1..2, 1..2): (10 + 20 + 30 + 40) div 4 = 25.
  TPlainImage img = Gray24(6, 6, 200);
  SetGray(img, 0, 0, 50);
  SetGray(img, 1, 1, 10);
  SetGray(img, 2, 1, 20);
  SetGray(img, 1, 2, 30);
  SetGray(img, 2, 2, 40);
  SharpenPlain(img, 0, 0, 1, 1, 5, 4, nullptr);
  EXPECT_EQ(img.At(0, 0)[1], 62);  // Trunc(25 * 0.5 + 50) = 62
  EXPECT_EQ(img.At(1, 1)[1], 10);  // outside the rectangle: unchanged
}

TEST(SharpenPlain, TableOfIntensitiesAndNeighbourhoods) {
  struct Row {
    int intensity, neighbourhood, centre, expected;
  } rows[] = {
      {5, 4, 100, 110},   // push of half the difference to the mean 80
      {-5, 4, 100, 90},   // negative intensity softens
      {5, 0, 100, 150},   // half 0: mean 0, channel times 1.5
      {5, 1, 100, 150},   // 1 div 2 = 0 as well
      {5, -6, 100, 150},  // a negative neighbourhood leaves the window empty
      {5, 1, 200, 255},   // clamped at the top
      {-20, 4, 100, 60},  // Trunc(20 * -2 + 100)
      {30, 4, 20, 0},     // Trunc(-60 * 3 + 20) below 0 clamps
      {-30, 4, 20, 200},  // a strong negative push overshoots the mean
      {3, 4, 83, 83},     // Trunc(3 * 0.3 + 83) = 83
      {3, 4, 90, 93},     // (10 * 3 + 900) div 10 = 93 exactly
      {7, 4, 79, 78},     // Trunc(-1 * 0.7 + 79) = 78, toward zero
      {5, 1000000, 100, 110},  // a huge window is the whole image
  };
  for (const Row& r : rows) {
    TPlainImage img = Gray24(5, 5, 80);
    SetGray(img, 2, 2, static_cast<uint8_t>(r.centre));
    SharpenPlain(img, 2, 2, 3, 3, r.intensity, r.neighbourhood, nullptr);
    EXPECT_EQ(img.At(2, 2)[0], r.expected) << r.intensity << " " << r.neighbourhood << " " << r.centre;
  }
}

TEST(SharpenPlain, UniformImageIsUnchangedWhenHalfIsPositive) {
  for (int intensity : {-50, -5, 0, 5, 17, 100}) {
    for (int n : {2, 3, 4, 9}) {
      TPlainImage img = Gray24(7, 4, 77);
      SharpenPlain(img, 0, 0, 7, 4, intensity, n, nullptr);
      for (uint8_t p : img.Pixels) ASSERT_EQ(p, 77) << intensity << " " << n;
    }
  }
  // One pixel wide: no window on one axis, the mean is 0.
  TPlainImage thin = Gray24(1, 5, 100);
  SharpenPlain(thin, 0, 0, 1, 5, 5, 4, nullptr);
  EXPECT_EQ(thin.At(0, 3)[0], 150);
}

TEST(SharpenPlain, ResultsComeFromTheUnchangedImage) {
  // A row of 0, 100, 0 ... sharpened left to right: each pixel must see the
  // original neighbours, not the ones already changed.
  TPlainImage img = Gray24(4, 3, 0);
  SetGray(img, 1, 0, 100);
  SetGray(img, 1, 2, 100);
  const TPlainImage before = img;
  SharpenPlain(img, 0, 0, 4, 3, 10, 2, nullptr);
  // (0, 1): window cols 0..1, rows 0..2 minus row 1 and col 0: (1,0),(1,2) mean 100
  EXPECT_EQ(img.At(0, 1)[0], 0);  // Trunc((0 - 100) * 1 + 0) clamps to 0
  // (2, 1): window cols 1..3 rows 0..2 minus row 1, col 2: (1,0),(3,0),(1,2),(3,2) mean 50
  EXPECT_EQ(img.At(2, 1)[0], 0);
  EXPECT_EQ(img.At(1, 0)[0], 200);  // mean over (0,1),(2,1) = 0: 100 + 100
}

TEST(SharpenPlain, ProgressPerRowNeverPassesHundred) {
  TPlainImage img = Gray24(4, 3, 9);
  std::vector<int> progress;
  SharpenPlain(img, 0, 0, 4, 3, 5, 4, [&](int v) { progress.push_back(v); });
  EXPECT_EQ(progress, (std::vector<int>{40, 80, 100}));  // 1*100/2.5, 2*100/2.5, 120 limited
}

TEST(SharpenPlain, RectangleIsClippedAndOtherFormatsUntouched) {
  TPlainImage img = Gray24(3, 3, 100);
  SharpenPlain(img, -5, -5, 99, 99, 5, 0, nullptr);
  for (uint8_t p : img.Pixels) EXPECT_EQ(p, 150);
  TPlainImage gray(3, 3, 8);
  std::fill(gray.Pixels.begin(), gray.Pixels.end(), 100);
  SharpenPlain(gray, 0, 0, 3, 3, 5, 0, nullptr);
  for (uint8_t p : gray.Pixels) EXPECT_EQ(p, 100);
}

TEST(Convolve3x3GrayPlain, BoxKernelAndDivisorRules) {
  TPlainImage img(4, 3, 8);
  std::fill(img.Pixels.begin(), img.Pixels.end(), 20);
  Kernel3x3 box{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9};
  Convolve3x3GrayPlain(img, box, 0, 0, 4, 3);
  for (uint8_t p : img.Pixels) EXPECT_EQ(p, 20);
  box.Divisor = 0;  // counts as 1: times 9, clamped
  Convolve3x3GrayPlain(img, box, 0, 0, 4, 3);
  for (uint8_t p : img.Pixels) EXPECT_EQ(p, 180);
  Convolve3x3GrayPlain(img, box, 0, 0, 4, 3);
  for (uint8_t p : img.Pixels) EXPECT_EQ(p, 255);
}

TEST(Convolve3x3GrayPlain, EdgeDetectionTakesMagnitudeAndRepeatsBorders) {
  // Row 10, 50, 90: horizontal gradient kernel -1 0 1 on the middle row.
  TPlainImage img(3, 1, 8);
  img.Pixels = {10, 50, 90};
  Kernel3x3 k{{0, 0, 0, -1, 0, 1, 0, 0, 0}, 2};
  Convolve3x3GrayPlain(img, k, 0, 0, 3, 1);
  // x=0: (50 - 10) / 2 = 20; x=1: (90 - 10) / 2 = 40; x=2: (90 - 50) / 2 = 20
  EXPECT_EQ(img.Pixels, (std::vector<uint8_t>{20, 40, 20}));
  img.Pixels = {90, 50, 10};  // negative sums: magnitude first
  Convolve3x3GrayPlain(img, k, 0, 0, 3, 1);
  EXPECT_EQ(img.Pixels, (std::vector<uint8_t>{20, 40, 20}));
  img.Pixels = {90, 50, 10};
  Convolve3x3GrayPlain(img, k, 1, 0, 2, 1);  // only the middle pixel
  EXPECT_EQ(img.Pixels, (std::vector<uint8_t>{90, 40, 10}));
  Kernel3x3 huge{{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                 -1};
  Convolve3x3GrayPlain(img, huge, 0, 0, 3, 1);  // no overflow; a negative divisor gives 0
  EXPECT_EQ(img.Pixels, (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace

}  // namespace sharpen_plain_test
