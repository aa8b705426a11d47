// The shadow strips beside a picture and the soft shadow round it, checked
// on small bitmaps against values worked out by hand or against the plain
// whole-mask way of computing the soft shadow.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imblur.h"
#include "imaging/view/display/imviewshadows.h"

namespace viewshadows_test {

namespace {

// A w x h pf24bit bitmap of one colour.
std::unique_ptr<TBitmap> Filled(int32_t w, int32_t h, TColor color) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  b->Canvas().Brush.Color = color;
  b->Canvas().FillRect(TRect{0, 0, w, h});
  return b;
}

// Blue, green, red of a pixel.
struct Bgr {
  int b, g, r;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};
Bgr At(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return Bgr{p[0], p[1], p[2]};
}
std::ostream& operator<<(std::ostream& os, const Bgr& c) { return os << c.r << "/" << c.g << "/" << c.b; }

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 3 * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// exp(-0.1 - t^2 / 6) for a strip 5 wide, t = (5 - i) / (5 / 3) = 3, 2.4,
// 1.8, 1.2, 0.6 from the line next to the picture outwards.
constexpr double kFactorsW5[5] = {0.20189651799465538, 0.3464558103300574, 0.5272924240430487, 0.7117703227626098,
                                  0.8521437889662113};
// The same on white, 255 x f truncated.
constexpr int kWhiteW5[5] = {51, 88, 134, 181, 217};

TEST(ViewShadows, FadedStripsDarkenByTheBellFactorsAndEndInASlant) {
  constexpr int32_t X1 = 10, X2 = 14, Y1 = 2, Y2 = 25;  // W = 5, H = 24
  for (const bool onBitmap : {false, true}) {
    SCOPED_TRACE(onBitmap ? "through the bitmap" : "through the canvas");
    auto picture = Filled(30, 40, clWhite);
    auto other = Filled(30, 40, clWhite);
    // With a bitmap given, the canvas is only for pixels outside it.
    TCanvas& canvas = onBitmap ? other->Canvas() : picture->Canvas();
    DrawVerticalShadow(canvas, onBitmap ? picture.get() : nullptr, X1, Y1, X2, Y2, 2, clBlack);
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 30; ++x) {
        // Column X1 + i runs from row Y1 + W to row Y2 - W + i + 3.
        const int32_t i = x - X1;
        const bool shaded = i >= 0 && i < 5 && y >= Y1 + 5 && y <= Y2 - 5 + i + 3;
        const int v = shaded ? kWhiteW5[i] : 255;
        ASSERT_EQ(At(*picture, x, y), (Bgr{v, v, v})) << x << "," << y;
      }
    }
    if (onBitmap) {
      EXPECT_TRUE(SamePixels(*other, *Filled(30, 40, clWhite)));
    }
  }

  // The strip below: row Y1 + r from column X1 + H to X2 - H + r + 1.
  constexpr int32_t HX1 = 3, HX2 = 26, HY1 = 20, HY2 = 24;  // W = 24, H = 5
  auto below = Filled(30, 40, clWhite);
  DrawHorizontalShadow(below->Canvas(), nullptr, HX1, HY1, HX2, HY2, 2, clBlack);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      const int32_t r = y - HY1;
      const bool shaded = r >= 0 && r < 5 && x >= HX1 + 5 && x <= HX2 - 5 + r + 1;
      const int v = shaded ? kWhiteW5[r] : 255;
      ASSERT_EQ(At(*below, x, y), (Bgr{v, v, v})) << x << "," << y;
    }
  }

  // Each channel is scaled on its own.
  auto colored = Filled(30, 40, RGB(250, 120, 10));
  DrawVerticalShadow(colored->Canvas(), nullptr, X1, Y1, X2, Y2, 2, clBlack);
  for (int i = 0; i < 5; ++i) {
    const double f = kFactorsW5[i];
    EXPECT_EQ(At(*colored, X1 + i, 12), (Bgr{static_cast<int>(10 * f), static_cast<int>(120 * f),
                                               static_cast<int>(250 * f)}))
        << i;
  }
}

TEST(ViewShadows, GradedStripsFollowTheLevelTables) {
  // W = 2, H = 3. Row levels for r = 0..3: 255, 93, 34, 12; column levels
  // for j = 0..2: 93, 154, 255. The start column grows from row 3 on
  // (r > H - W + 1 = 2). Each pixel gets the larger of its two levels.
  constexpr int kNone = -1;
  const int want[4][3] = {{255, 255, 255}, {93, 154, 255}, {93, 154, 255}, {kNone, 154, 255}};
  constexpr int32_t X1 = 4, Y1 = 5;
  auto vertical = Filled(12, 12, clRed);
  DrawVerticalShadow(vertical->Canvas(), vertical.get(), X1, Y1, X1 + 1, Y1 + 2, 3, clBlack);
  // Below a picture the same with the axes exchanged: W = 3, H = 2.
  auto horizontal = Filled(12, 12, clRed);
  DrawHorizontalShadow(horizontal->Canvas(), nullptr, X1, Y1, X1 + 2, Y1 + 1, 3, clBlack);
  const Bgr red{0, 0, 255};
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      const int32_t r = y - Y1, j = x - X1;
      const int v = r >= 0 && r <= 3 && j >= 0 && j <= 2 ? want[r][j] : kNone;
      EXPECT_EQ(At(*vertical, x, y), (v == kNone ? red : Bgr{v, v, v})) << x << "," << y;
      const int32_t c = x - X1, jh = y - Y1;
      const int vh = c >= 0 && c <= 3 && jh >= 0 && jh <= 2 ? want[c][jh] : kNone;
      EXPECT_EQ(At(*horizontal, x, y), (vh == kNone ? red : Bgr{vh, vh, vh})) << x << "," << y;
    }
  }
}

TEST(ViewShadows, FilledStripsUseTheCanvasBrush) {
  auto right = Filled(20, 20, clWhite);
  right->Canvas().Brush.Color = clBlue;
  DrawVerticalShadow(right->Canvas(), nullptr, 10, 2, 13, 15, 1, clBlack);  // W = 4: rows 6..15, columns 10..12
  auto below = Filled(20, 20, clWhite);
  below->Canvas().Brush.Color = clBlue;
  DrawHorizontalShadow(below->Canvas(), nullptr, 2, 10, 15, 13, 1, clBlack);  // H = 4: columns 6..15, rows 10..12
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inRight = x >= 10 && x <= 12 && y >= 6 && y <= 15;
      EXPECT_EQ(At(*right, x, y), inRight ? (Bgr{255, 0, 0}) : (Bgr{255, 255, 255})) << x << "," << y;
      const bool inBelow = x >= 6 && x <= 15 && y >= 10 && y <= 12;
      EXPECT_EQ(At(*below, x, y), inBelow ? (Bgr{255, 0, 0}) : (Bgr{255, 255, 255})) << x << "," << y;
    }
  }
}

TEST(ViewShadows, EmptyStripsDrawNothing) {
  const auto white = Filled(30, 30, clWhite);
  struct Strip {
    int32_t x1, y1, x2, y2;
  };
  // Width 0 and -3, height 0 and -3 (the graded kind divides by both).
  const Strip strips[] = {{10, 5, 9, 20}, {10, 5, 6, 20}, {5, 10, 20, 9}, {5, 10, 20, 6}};
  for (const Strip& s : strips) {
    for (uint8_t kind : {2, 3}) {
      auto b = Filled(30, 30, clWhite);
      const bool zeroWidth = s.x2 < s.x1;
      if (zeroWidth || kind == 3) DrawVerticalShadow(b->Canvas(), b.get(), s.x1, s.y1, s.x2, s.y2, kind, clBlack);
      if (!zeroWidth || kind == 3) DrawHorizontalShadow(b->Canvas(), b.get(), s.x1, s.y1, s.x2, s.y2, kind, clBlack);
      EXPECT_TRUE(SamePixels(*b, *white)) << "kind " << int(kind) << " strip " << s.x1 << "," << s.y1 << ","
                                          << s.x2 << "," << s.y2;
    }
  }
  // Strips far outside the bitmap reach nothing and take no time.
  auto b = Filled(30, 30, clWhite);
  for (uint8_t kind : {2, 3}) {
    DrawVerticalShadow(b->Canvas(), b.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN + 40, kind, clBlack);
    DrawHorizontalShadow(b->Canvas(), b.get(), INT32_MAX - 40, INT32_MIN, INT32_MAX, INT32_MAX, kind, clBlack);
  }
  EXPECT_TRUE(SamePixels(*b, *white));
}

// The soft shadow as plainly as it can be said: a mask of the whole
// rectangle with its margin, blurred, then every pixel near the rectangle
// and outside it scaled by 1 - mask / 255.
void PlainSoftShadow(TBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  auto mask = TIMBitmap::CreateSized(w + 10, h + 10, im8g);
  mask->FillWithValue(0);
  mask->FillRectangle(5, 5, w + 6, h + 6, 255);
  GaussianBlurGray(*mask, 0, 0, w + 9, h + 9, 2.5);
  for (int32_t y = y1 - 5; y <= y2 + 5; ++y) {
    for (int32_t x = x1 - 5; x <= x2 + 5; ++x) {
      if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) continue;
      if (!(x < x1 || x >= x2 || y < y1 || y >= y2)) continue;
      const uint8_t m = mask->RowPointer(y - y1 + 5)[x - x1 + 5];
      uint8_t* p = bitmap.ScanLine(y) + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * (1.0L - m / 255.0L));
    }
  }
}

TEST(ViewShadows, SoftShadowFallsOutsideTheRectangleMoreToTheRightAndBelow) {
  constexpr int32_t X1 = 20, Y1 = 15, X2 = 39, Y2 = 29;
  auto b = Filled(60, 50, clWhite);
  DrawSoftShadow(*b, X1, Y1, X2, Y2, clBlack);
  const Bgr white{255, 255, 255};
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      const bool inside = x >= X1 && x < X2 && y >= Y1 && y < Y2;
      const bool far = x < X1 - 5 || x > X2 + 5 || y < Y1 - 5 || y > Y2 + 5;
      if (inside || far) {
        EXPECT_EQ(At(*b, x, y), white) << x << "," << y;
      }
      const Bgr p = At(*b, x, y);
      EXPECT_TRUE(p.b == p.g && p.g == p.r) << x << "," << y;
    }
  }
  // Just past each edge: the mask reaches 2 further right and down, so those
  // sides are darker than the left and the top at the same distance.
  const int32_t midY = (Y1 + Y2) / 2, midX = (X1 + X2) / 2;
  EXPECT_LT(At(*b, X2 + 1, midY).g, At(*b, X1 - 1, midY).g);
  EXPECT_LT(At(*b, midX, Y2 + 1).g, At(*b, midX, Y1 - 1).g);
  EXPECT_LT(At(*b, X1 - 1, midY).g, 255) << "the left side gets some shadow";
  EXPECT_LT(At(*b, X2 + 1, midY).g, At(*b, X2 + 4, midY).g) << "the shadow fades outwards";

  auto plain = Filled(60, 50, clWhite);
  PlainSoftShadow(*plain, X1, Y1, X2, Y2);
  EXPECT_TRUE(SamePixels(*b, *plain));
}

TEST(ViewShadows, SoftShadowOfARectangleBeyondTheBitmap) {
  // Rectangles reaching past the bitmap's edges by various amounts give what
  // the whole mask gives.
  struct Box {
    int32_t x1, y1, x2, y2;
  };
  const Box boxes[] = {{-3, -4, 20, 12}, {25, 20, 70, 60}, {-40, 8, 60, 20}, {10, -50, 22, 80}, {-9, -9, 2, 2},
                       {-60, -60, 100, 100}, {34, 22, 50, 40}, {10, 5, 43, 20}, {10, 5, 46, 20}, {5, 3, 20, 36}};
  for (const Box& r : boxes) {
    auto fast = Filled(40, 30, RGB(200, 180, 90));
    auto plain = Filled(40, 30, RGB(200, 180, 90));
    DrawSoftShadow(*fast, r.x1, r.y1, r.x2, r.y2, clBlack);
    PlainSoftShadow(*plain, r.x1, r.y1, r.x2, r.y2);
    EXPECT_TRUE(SamePixels(*fast, *plain)) << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
  }
  // A rectangle of a picture zoomed far past the bitmap: its edges lie
  // outside, so only the band above and left of it changes, as for a
  // rectangle that ends 60 pixels past the bitmap.
  auto huge = Filled(40, 30, clWhite);
  DrawSoftShadow(*huge, 10, 8, INT32_MAX - 6, INT32_MAX - 6, clBlack);
  auto near = Filled(40, 30, clWhite);
  PlainSoftShadow(*near, 10, 8, 100, 90);
  EXPECT_TRUE(SamePixels(*huge, *near));
  auto around = Filled(40, 30, clWhite);
  DrawSoftShadow(*around, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, clBlack);
  EXPECT_TRUE(SamePixels(*around, *Filled(40, 30, clWhite)));
}

TEST(ViewShadows, SoftShadowOfAnEmptyRectangleOrAnotherFormatDrawsNothing) {
  const auto white = Filled(30, 30, clWhite);
  struct Box {
    int32_t x1, y1, x2, y2;
  };
  for (const Box& r : {Box{10, 10, 9, 20}, Box{10, 10, 4, 20}, Box{10, 10, 20, 9}, Box{10, 10, 20, -30}}) {
    auto b = Filled(30, 30, clWhite);
    DrawSoftShadow(*b, r.x1, r.y1, r.x2, r.y2, clBlack);
    EXPECT_TRUE(SamePixels(*b, *white)) << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
  }
  auto b32 = std::make_unique<TBitmap>();
  b32->SetPixelFormat(pf32bit);
  b32->SetSize(30, 30);
  b32->Canvas().Brush.Color = clWhite;
  b32->Canvas().FillRect(TRect{0, 0, 30, 30});
  DrawSoftShadow(*b32, 10, 10, 20, 20, clBlack);
  EXPECT_EQ(b32->Canvas().Pixels(21, 21), clWhite);
}

}  // namespace

}  // namespace viewshadows_test
