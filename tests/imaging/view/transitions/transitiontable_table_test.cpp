// The effect table's names and procedures, the progress extents every member
// starts from, and the mirrored stretch of the unroll members, checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/imaging/view/transitions/transitiontable_support.h"

namespace transitiontable_table_test {

namespace {

TEST(TransitionTable, NamesAndProceduresByNumber) {
  ASSERT_EQ(EffectTable.size(), 163u);
  const struct {
    int number;
    const char* name;
  } spots[] = {{1, "Cross Fade"},
               {30, "Expand In to Center"},
               {31, "Expand from Left"},
               {39, "Expand in from Left"},
               {60, "Unroll from Left"},
               {110, "Triangular Shred to Top Left"},
               {136, "Diagonal Sweep Counter-Clockwise"},
               {146, "Push Left and Slide out"},
               {148, "Push up and Slide out"},
               {149, "Push down and Slide out"},
               {152, "Push and Squeeze up"},
               {163, "Rectangles from the Bottom"}};
  for (const auto& s : spots) EXPECT_EQ(EffectTable[static_cast<size_t>(s.number - 1)].Name, s.name) << s.number;
  std::set<std::string> names;
  for (size_t i = 0; i < EffectTable.size(); ++i) {
    names.emplace(EffectTable[i].Name);
    // The engine draws 1..30 itself; the table draws the rest.
    EXPECT_EQ(EffectTable[i].Proc != nullptr, i >= 30) << "effect " << i + 1;
  }
  EXPECT_EQ(names.size(), 163u) << "every name is different";
}

TEST(TransitionTable, ProgressExtents) {
  const struct {
    int32_t w, h, percent;
    TProgressExtents expected;
  } cases[] = {
      {300, 200, 50, {300, 200, 150, 100, 3}},
      {200, 300, 33, {200, 300, 66, 99, 3}},
      // Divisions: the longer side / 90 to nearest, none below 45 pixels.
      {44, 10, 100, {44, 10, 44, 10, 0}},
      {45, 10, 0, {45, 10, 0, 0, 1}},
      {10, 134, 0, {10, 134, 0, 0, 1}},
      {135, 135, 100, {135, 135, 135, 135, 2}},
      {1024, 768, 1, {1024, 768, 10, 8, 11}},
      // Progress outside 0..100 is held to it.
      {300, 200, 150, {300, 200, 300, 200, 3}},
      {300, 200, -20, {300, 200, 0, 0, 3}},
  };
  for (const auto& c : cases) {
    const TProgressExtents e = ProgressExtents(Rect(0, 0, c.w, c.h), 1, c.percent);
    EXPECT_EQ(e.W, c.expected.W);
    EXPECT_EQ(e.H, c.expected.H);
    EXPECT_EQ(e.XP, c.expected.XP) << c.w << " x " << c.h << " at " << c.percent;
    EXPECT_EQ(e.YP, c.expected.YP) << c.w << " x " << c.h << " at " << c.percent;
    EXPECT_EQ(e.S, c.expected.S) << c.w << " x " << c.h;
  }
  EXPECT_EQ(ProgressExtents(Rect(0, 0, 300, 200), 3, 0).S, 10) << "Scale multiplies the divisions";
}

// A 4 x 1 ramp of greys 10, 20, 30, 40 stretched into 8 x 1 frames.
std::unique_ptr<TBitmap> Ramp() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(4, 1);
  for (int x = 0; x < 4; ++x) b->SetPixelColor(x, 0, RGB(10 * (x + 1), 10 * (x + 1), 10 * (x + 1)));
  return b;
}

std::vector<int> Greys(TBitmap& frame) {
  std::vector<int> out;
  for (int32_t x = 0; x < frame.Width(); ++x) out.push_back(GetRValue(frame.GetPixelColor(x, 0)));
  return out;
}

TEST(TransitionTable, MirrorStretchOfARamp) {
  auto ramp = Ramp();
  const struct {
    TRect src;
    bool mirror;
    std::vector<int> expected;
  } cases[] = {
      // Not mirrored: a plain 1:1 copy into columns 2..5.
      {Rect(0, 0, 4, 1), false, {0, 0, 10, 20, 30, 40, 0, 0}},
      // Mirrored: the edges become (7, 1), which under the canvas's rule
      // (extent -n at x covers x-n .. x-1) is columns 1..6, source column 0
      // at column 6: the 4 columns are stretched over 6 with HALFTONE
      // (weights 4 | 2+2 | 4 on a scale of 6 per source column).
      {Rect(0, 0, 4, 1), true, {0, 40, 35, 30, 20, 15, 10, 0}},
      // The source is clipped to the bitmap first: the same picture.
      {Rect(-3, 0, 9, 1), true, {0, 40, 35, 30, 20, 15, 10, 0}},
      // A source wholly outside the bitmap draws nothing (it must not turn
      // into a reversed rectangle).
      {Rect(5, 0, 9, 1), true, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(8, 1);
    MirrorStretch(frame.Canvas(), Rect(2, 0, 6, 1), *ramp, c.src, c.mirror, false);
    EXPECT_EQ(Greys(frame), c.expected) << c.src.Left << ".." << c.src.Right << " mirror " << c.mirror;
    EXPECT_EQ(frame.Canvas().StretchBltMode, HALFTONE);
  }
}

TEST(TransitionTable, MirrorStretchVertically) {
  // The ramp turned on its side, mirrored top to bottom into rows 1..2:
  // rows 0..3 receive the four rows upside down, squeezed 4:4 exactly.
  TBitmap column;
  column.SetPixelFormat(pf24bit);
  column.SetSize(1, 4);
  for (int y = 0; y < 4; ++y) column.SetPixelColor(0, y, RGB(10 * (y + 1), 0, 0));
  TBitmap frame;
  frame.SetPixelFormat(pf24bit);
  frame.SetSize(1, 6);
  MirrorStretch(frame.Canvas(), Rect(0, 1, 1, 3), column, Rect(0, 0, 1, 4), false, true);
  std::vector<int> got;
  for (int y = 0; y < 6; ++y) got.push_back(GetRValue(frame.GetPixelColor(0, y)));
  EXPECT_EQ(got, (std::vector<int>{40, 30, 20, 10, 0, 0}));
}

}  // namespace

}  // namespace transitiontable_table_test
