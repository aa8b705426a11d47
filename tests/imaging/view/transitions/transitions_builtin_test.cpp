// The engine's own effects on tiny pictures whose bytes all differ: blends
// against hand-computed bytes, the edge arithmetic of the wipes, the column
// and row copies with their padding, the red edge lines, the seeded random
// effects, and pan and zoom with its fitting.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "imaging/model/bitmap/imbitmap.h"
#include "tests/imaging/view/transitions/transitions_support.h"

namespace transitions_builtin_test {

namespace {

using namespace transitions_test;

struct Engine {
  Session session;
  TImagingView view;
  TIMTransitionEffects& e = *view.Transitions;
  Engine(int32_t w, int32_t h) {
    view.SetBackground(TColor(0x302010));  // blue 0x30, green 0x20, red 0x10
    Load(e, w, h);
  }
  TIMRGB bg() const { return TIMRGB{0x30, 0x20, 0x10}; }
  void draw(int32_t effect, int32_t s) {
    e.Effect = static_cast<uint8_t>(effect);
    e.Step = s;
    e.DrawFrame();
  }
};

TEST(BuiltinEffects, CrossFadeIsExactlyFromAtZeroAndToAtTheEnd) {
  for (auto [w, h] : {std::pair{4, 3}, std::pair{3, 2}}) {
    Engine t(w, h);
    t.draw(1, 0);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.FromBitmap));
    t.draw(1, 1024);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.ToBitmap));
    // Halfway: (a x 512 + b x 512) shr 10, by hand for pixel (1, 1).
    t.draw(1, 512);
    const TIMRGB a = Pixel(*t.e.FromBitmap, 1, 1), b = Pixel(*t.e.ToBitmap, 1, 1), f = Pixel(*t.e.FrameBitmap, 1, 1);
    EXPECT_EQ(f.Blue, (a.Blue * 512 + b.Blue * 512) >> 10);
    EXPECT_EQ(f.Red, (a.Red * 512 + b.Red * 512) >> 10);
  }
}

TEST(BuiltinEffects, FadesMeetTheBackgroundAndFadeOutThenInSwitchesAtHalfway) {
  Engine t(4, 3);
  t.draw(2, 1024);
  EXPECT_TRUE(AllPixels(*t.e.FrameBitmap, t.bg()));
  t.draw(3, 0);
  EXPECT_TRUE(AllPixels(*t.e.FrameBitmap, t.bg()));
  t.draw(3, 1024);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.ToBitmap));
  // 4 at 511 is "Fade Out" at 1022.
  t.draw(2, 1022);
  TBitmap fadeOut;
  fadeOut.Assign(*t.e.FrameBitmap);
  t.draw(4, 511);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, fadeOut));
  const TIMRGB from = Pixel(*t.e.FromBitmap, 2, 1);
  EXPECT_EQ(Pixel(*t.e.FrameBitmap, 2, 1).Green, (0x20 * 1022 + from.Green * 2) >> 10);
  // At 512 "Fade In" at 0: plain background.
  t.draw(4, 512);
  EXPECT_TRUE(AllPixels(*t.e.FrameBitmap, t.bg()));
}

// Which picture each column of row 0 shows: "F2" is From's column 2.
std::string Columns(const TIMTransitionEffects& e, int32_t row) {
  std::string out;
  for (int32_t x = 0; x < e.Width; ++x) {
    const TIMRGB f = Pixel(*e.FrameBitmap, x, row);
    std::string name = "?";
    for (int32_t c = 0; c < e.Width; ++c) {
      if (f == Pixel(*e.FromBitmap, c, row)) name = "F" + std::to_string(c);
      if (f == Pixel(*e.ToBitmap, c, row)) name = "T" + std::to_string(c);
    }
    if (f == TIMRGB{0, 0, 255}) name = "red";
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// Which whole padded row each frame row is: "T2" is To's row 2.
std::string Rows(const TIMTransitionEffects& e) {
  const size_t bytes = size_t(e.FrameBitmap->RowBytes());
  std::string out;
  for (int32_t r = 0; r < e.Height; ++r) {
    std::string name = "?";
    for (int32_t c = 0; c < e.Height; ++c) {
      if (std::memcmp(e.FrameBitmap->ScanLine(r), e.FromBitmap->ScanLine(c), bytes) == 0) name = "F" + std::to_string(c);
      if (std::memcmp(e.FrameBitmap->ScanLine(r), e.ToBitmap->ScanLine(c), bytes) == 0) name = "T" + std::to_string(c);
    }
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

TEST(BuiltinEffects, WipeEdgesTruncateOrRoundToEven) {
  // W = 3, s = 512: 5 copies (512 x 3) shr 10 = 1 column; 7 starts at 1.5
  // to even = 2 and copies 2 columns, cut at the frame's edge.
  Engine t(3, 2);
  t.draw(5, 0);
  t.draw(5, 512);
  EXPECT_EQ(Columns(t.e, 1), "T0 F1 F2");
  t.draw(7, 0);
  t.draw(7, 512);
  EXPECT_EQ(Columns(t.e, 1), "F0 F1 T2");
  // Rows the same way: H = 3 at 512 gives 1.5, to even 2.
  Engine v(2, 3);
  v.draw(9, 0);
  v.draw(9, 512);
  EXPECT_EQ(Columns(v.e, 1), "T0 T1");
  EXPECT_EQ(Columns(v.e, 2), "F0 F1");
  v.draw(11, 0);
  v.draw(11, 512);
  EXPECT_EQ(Columns(v.e, 1), "F0 F1");
  EXPECT_EQ(Columns(v.e, 2), "T0 T1");
}

TEST(BuiltinEffects, RedEdgeLinesCoverTheEdgeAndAreCoveredNextTick) {
  Engine t(4, 3);
  t.draw(6, 0);
  t.draw(6, 256);  // w = 1
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(Columns(t.e, r), "T0 red F2 F3");
  t.draw(6, 512);  // the new picture covers the old line
  EXPECT_EQ(Columns(t.e, 0), "T0 T1 red F3");
  t.draw(8, 0);
  t.draw(8, 256);  // x = 3
  EXPECT_EQ(Columns(t.e, 2), "F0 F1 F2 red");
  // The horizontal lines end at W, which the pen leaves out: the whole row.
  t.draw(10, 0);
  t.draw(10, 341);  // h = 1
  EXPECT_EQ(Columns(t.e, 1), "red red red red");
  EXPECT_EQ(Columns(t.e, 2), "F0 F1 F2 F3");
  t.draw(12, 0);
  t.draw(12, 683);  // y = 1
  EXPECT_EQ(Columns(t.e, 1), "red red red red");
  EXPECT_EQ(Columns(t.e, 0), "F0 F1 F2 F3");
}

TEST(BuiltinEffects, PushesAndSlidesMoveWholePixelsAndPaddedRows) {
  // 3 x 3 at s = 512: c = n = (512 x 3) shr 10 = 1. Rows are 9 bytes padded
  // to 12; the padding bytes differ between the pictures and rows.
  struct Case {
    int effect;
    const char* columns;
    const char* rows;
  };
  const Case cases[] = {
      {17, "T2 F0 F1", nullptr}, {18, "T0 F0 F1", nullptr}, {19, "F2 T0 T1", nullptr}, {20, "F0 T0 T1", nullptr},
      {21, nullptr, "T2 F0 F1"}, {22, nullptr, "T0 F0 F1"}, {23, nullptr, "F2 T0 T1"}, {24, nullptr, "F2 T1 T2"},
  };
  for (const Case& c : cases) {
    Engine t(3, 3);
    t.draw(c.effect, 512);
    if (c.columns != nullptr) {
      for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(Columns(t.e, r), c.columns) << c.effect << " row " << r;
      }
    }
    if (c.rows != nullptr) {
      EXPECT_EQ(Rows(t.e), c.rows) << c.effect;
    }
    // At the ends: all From, then all To.
    t.draw(c.effect, 0);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.FromBitmap)) << c.effect;
    t.draw(c.effect, 1024);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.ToBitmap)) << c.effect;
  }
}

TEST(BuiltinEffects, SlidesCentreWipesAndExpandsReachTheNewPicture) {
  for (int effect : {13, 14, 15, 16, 27, 28, 29, 30}) {
    Engine t(8, 6);
    t.draw(effect, 0);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.FromBitmap)) << effect;
    t.draw(effect, 1024);
    EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.ToBitmap)) << effect;
  }
  // 27 at 512 on 8 x 6: x = 4 - 2, y = 3 - 1, w = 4, h = 3.
  Engine t(8, 6);
  t.draw(27, 0);
  t.draw(27, 512);
  EXPECT_EQ(Columns(t.e, 1), "F0 F1 F2 F3 F4 F5 F6 F7");
  EXPECT_EQ(Columns(t.e, 2), "F0 F1 T2 T3 T4 T5 F6 F7");
  EXPECT_EQ(Columns(t.e, 4), "F0 F1 T2 T3 T4 T5 F6 F7");
  EXPECT_EQ(Columns(t.e, 5), "F0 F1 F2 F3 F4 F5 F6 F7");
  // 13 at 512: To drawn at (-4, -3), so frame (0, 0) is To (4, 3).
  t.draw(13, 0);
  t.draw(13, 512);
  EXPECT_TRUE(Pixel(*t.e.FrameBitmap, 0, 0) == Pixel(*t.e.ToBitmap, 4, 3));
  EXPECT_TRUE(Pixel(*t.e.FrameBitmap, 4, 3) == Pixel(*t.e.FromBitmap, 4, 3));
}

TEST(BuiltinEffects, RandomPointsChangeOnlyToNewPixelsAndOnlyWhenTheTargetGrows) {
  Engine t(20, 12);
  t.e.Random.Seed(7);
  t.e.RandomCount = 0;
  t.draw(25, 0);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.FromBitmap));
  // 20 x 5 x (5 / 180) / 1024 is 0: nothing placed, nothing changes.
  t.draw(25, 5);
  EXPECT_EQ(t.e.RandomCount, 0);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, *t.e.FromBitmap));
  int changedBefore = 0;
  for (int32_t s : {100, 300, 600, 600, 900}) {
    t.draw(25, s);
    int changed = 0;
    for (int32_t r = 0; r < 12; ++r) {
      for (int32_t x = 0; x < 20; ++x) {
        const TIMRGB f = Pixel(*t.e.FrameBitmap, x, r);
        if (f == Pixel(*t.e.FromBitmap, x, r)) continue;
        ++changed;
        EXPECT_TRUE(f == Pixel(*t.e.ToBitmap, x, r)) << x << "," << r;
      }
    }
    EXPECT_GE(changed, changedBefore);
    changedBefore = changed;
  }
  // The same seed places the same points.
  TBitmap first;
  first.Assign(*t.e.FrameBitmap);
  t.e.Random.Seed(7);
  t.e.RandomCount = 0;
  t.draw(25, 0);
  for (int32_t s : {100, 300, 600, 600, 900}) t.draw(25, s);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, first));
}

TEST(BuiltinEffects, RandomBoxesSitAtMultiplesOfEightAndAreCutAtTheEdge) {
  Engine t(21, 13);  // cells (21 x 13) div 64 = 4
  t.e.Random.Seed(3);
  t.e.RandomCount = 0;
  t.draw(26, 0);
  t.draw(26, 1024);
  EXPECT_EQ(t.e.RandomCount, 23);  // 4 x 1024 x (1024 / 180) / 1024 = 22.76
  std::set<std::pair<int, int>> boxes;
  for (int32_t r = 0; r < 13; ++r) {
    for (int32_t x = 0; x < 21; ++x) {
      const TIMRGB f = Pixel(*t.e.FrameBitmap, x, r);
      const bool isTo = f == Pixel(*t.e.ToBitmap, x, r);
      EXPECT_TRUE(isTo || f == Pixel(*t.e.FromBitmap, x, r));
      if (isTo) boxes.insert({x / 8, r / 8});
    }
  }
  ASSERT_FALSE(boxes.empty());
  // Every changed cell is changed whole (as far as the frame reaches).
  for (auto [cx, cy] : boxes) {
    for (int32_t r = cy * 8; r < std::min(cy * 8 + 8, 13); ++r) {
      for (int32_t x = cx * 8; x < std::min(cx * 8 + 8, 21); ++x) {
        EXPECT_TRUE(Pixel(*t.e.FrameBitmap, x, r) == Pixel(*t.e.ToBitmap, x, r)) << x << "," << r;
      }
    }
  }
  // No growth, no boxes.
  TBitmap before;
  before.Assign(*t.e.FrameBitmap);
  t.draw(26, 1024);
  EXPECT_TRUE(SamePixels(*t.e.FrameBitmap, before));
}

TEST(TransitionRandom, UniformBelowNWithoutTheModuloBias) {
  TIMTransitionRandom r(11);
  EXPECT_EQ(r.Below(0), 0);
  EXPECT_EQ(r.Below(-5), 0);
  EXPECT_EQ(r.Below(1), 0);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = r.Below(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
  // n = 1.5 x 2^30: a plain remainder of 32 bits gives values below 2^30
  // three ways and the others two, 3/4 of the time instead of 2/3.
  const int32_t n = (1 << 30) + (1 << 29);
  int low = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) low += r.Below(n) < (1 << 30) ? 1 : 0;
  EXPECT_NEAR(double(low) / draws, 2.0 / 3.0, 0.02);
  // Seeded sequences repeat.
  TIMTransitionRandom a(5), b(5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Below(1000), b.Below(1000));
}

TEST(PanZoom, FitKeepAspectCentresAndRoundsHalvesToEven) {
  struct Case {
    int sw, sh, bw, bh, x, y, dw, dh;
  };
  const Case cases[] = {
      {7, 6, 8, 6, 0, 0, 7, 6},    // taller: height fills
      {4, 6, 8, 6, 2, 0, 4, 6},    // centred across
      {16, 6, 8, 6, 0, 1, 8, 3},   // wider: width fills, 1.5 cut to 1
      {4, 1, 2, 5, 0, 2, 2, 0},    // 0.5 to even: 0
      {0, 6, 8, 6, 0, 0, 0, 0},    // a zero size draws nothing
      {4, 6, 0, 6, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t x = -1, y = -1, dw = -1, dh = -1;
    FitKeepAspect(c.sw, c.sh, c.bw, c.bh, x, y, dw, dh);
    EXPECT_EQ((std::vector<int32_t>{x, y, dw, dh}), (std::vector<int32_t>{c.x, c.y, c.dw, c.dh}))
        << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
  }
}

struct PanZoomFixture {
  Engine t{8, 6};
  TIMBitmap source;
  PanZoomFixture() {
    source.AllocateImage(8, 6, im24RGB);
    for (int32_t r = 0; r < 6; ++r) std::memcpy(source.RowPointer(r), t.e.ToBitmap->ScanLine(r), 8 * 3);
    t.e.PanZoomSource = &source;
  }
  // The source pixel a frame pixel shows, "-" for the background.
  std::string row(int32_t r) {
    std::string out;
    for (int32_t x = 0; x < 8; ++x) {
      const TIMRGB f = Pixel(*t.e.FrameBitmap, x, r);
      std::string name = "?";
      for (int32_t c = 0; c < 8; ++c) {
        for (int32_t sr = 0; sr < 6; ++sr) {
          if (f == Pixel(*t.e.ToBitmap, c, sr)) name = std::to_string(c) + std::to_string(sr);
        }
      }
      if (f == t.bg()) name = "-";
      out += (out.empty() ? "" : " ") + name;
    }
    return out;
  }
};

TEST(PanZoom, AFixedRectangleInsideIsStretchedOverTheFrame) {
  PanZoomFixture f;
  f.t.e.PanZoomStart = f.t.e.PanZoomEnd = TRect{2, 1, 6, 4};
  for (int32_t s : {0, 500, 1024}) {
    f.t.draw(kPanZoomEffect, s);
    EXPECT_EQ(f.row(0), "21 21 31 31 41 41 51 51") << s;
    EXPECT_EQ(f.row(5), "23 23 33 33 43 43 53 53") << s;
  }
}

TEST(PanZoom, ReachingLeftOfThePictureSwitchesToTheCentredCutFromTheFirstNegativeEdge) {
  PanZoomFixture f;
  f.t.e.PanZoomStart = TRect{0, 0, 8, 6};
  f.t.e.PanZoomEnd = TRect{-8, 0, 0, 6};
  // Step 64: the left edge is trunc(-0.5) = 0, still inside: columns 0..6
  // (the right edge is 7.5 cut to 7) stretched over all 8.
  f.t.draw(kPanZoomEffect, 64);
  EXPECT_EQ(f.row(0), "00 00 10 20 30 40 50 60");
  // Step 128: left -1, right 7: columns 0..6 shown 1:1, centred in 8 (x 0).
  f.t.draw(kPanZoomEffect, 128);
  EXPECT_EQ(f.row(0), "00 10 20 30 40 50 60 -");
  EXPECT_EQ(f.row(5), "05 15 25 35 45 55 65 -");
}

TEST(PanZoom, ReachingPastTheRightEdgeShowsOnlyThePictureCentred) {
  PanZoomFixture f;
  // Columns 4..11 asked for, 4..7 exist: shown 1:1 centred at x 2.
  f.t.e.PanZoomStart = f.t.e.PanZoomEnd = TRect{4, 0, 12, 6};
  f.t.draw(kPanZoomEffect, 300);
  EXPECT_EQ(f.row(0), "- - 40 50 60 70 - -");
  EXPECT_EQ(f.row(5), "- - 45 55 65 75 - -");
  // Below the bottom: rows 3..5 of 3..8, all 8 columns: scaled to width 8,
  // height 3, centred at y 1 (1.5 cut).
  f.t.e.PanZoomStart = f.t.e.PanZoomEnd = TRect{0, 3, 8, 9};
  f.t.draw(kPanZoomEffect, 300);
  EXPECT_EQ(f.row(0), "- - - - - - - -");
  EXPECT_EQ(f.row(1), "03 13 23 33 43 53 63 73");
  EXPECT_EQ(f.row(3), "05 15 25 35 45 55 65 75");
  EXPECT_EQ(f.row(4), "- - - - - - - -");
}

TEST(PanZoom, NothingInsideOrNoSourceLeavesTheBackgroundOrTheFrame) {
  PanZoomFixture f;
  // Entirely right of the picture: background only.
  f.t.e.PanZoomStart = f.t.e.PanZoomEnd = TRect{10, 0, 14, 6};
  f.t.draw(kPanZoomEffect, 0);
  EXPECT_TRUE(AllPixels(*f.t.e.FrameBitmap, f.t.bg()));
  // An empty rectangle inside: nothing drawn, the frame stays.
  FillPicture(*f.t.e.FrameBitmap, 8, 6, 0, 0);
  f.t.e.FillRowTables();
  f.t.e.PanZoomStart = f.t.e.PanZoomEnd = TRect{5, 0, 5, 6};
  f.t.draw(kPanZoomEffect, 0);
  EXPECT_TRUE(SamePixels(*f.t.e.FrameBitmap, *f.t.e.FromBitmap));
  // No source: the background.
  f.t.e.PanZoomSource = nullptr;
  f.t.draw(kPanZoomEffect, 0);
  EXPECT_TRUE(AllPixels(*f.t.e.FrameBitmap, f.t.bg()));
}

}  // namespace

}  // namespace transitions_builtin_test
