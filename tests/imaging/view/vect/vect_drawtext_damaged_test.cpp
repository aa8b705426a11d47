// Records as a damaged or crafted file may bring them: curve points that are
// no numbers or lie absurdly far, font heights and escapements at the ends of
// their range, corners at the ends of the coordinate range, broken UTF-8 and
// unknown style bytes. Each is drawn without raising and without growing
// the drawn box past the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_drawtext_damaged_test {

namespace {

TEST(VectDrawTextDamaged, DrawsWithoutRaising) {
  Session session;
  TImagingVect v;
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const auto corners = [](TIMVItemRecord& r, int32_t first, int32_t second) {
    r.X1 = r.Y1 = first;
    r.X2 = r.Y2 = second;
  };
  struct Case {
    const char* name;
    uint8_t kind;
    std::function<void(TIMVItemRecord&)> damage;
  };
  const Case cases[] = {
      {"curve not a number", vikText, [&](TIMVItemRecord& r) { r.CurvePoints = {{nan, 0}, {1, nan}}; }},
      {"curve infinite", vikText, [&](TIMVItemRecord& r) { r.CurvePoints = {{0, 0}, {inf, 1}}; }},
      {"curve far away", vikText, [&](TIMVItemRecord& r) { r.CurvePoints = {{0, 0}, {1e300, -1e300}}; }},
      {"one curve point", vikText, [&](TIMVItemRecord& r) { r.CurvePoints = {{0.5, 0.5}}; }},
      {"curve of one place", vikText, [&](TIMVItemRecord& r) { r.CurvePoints = {{0.5, 0.5}, {0.5, 0.5}}; }},
      {"broken UTF-8 on a curve", vikText,
       [&](TIMVItemRecord& r) {
         *r.Text = "\xC3\xFF\xE2\x82";
         r.CurvePoints = {{0, 0.5}, {1, 0.5}};
       }},
      {"font height INT_MIN", vikText, [&](TIMVItemRecord& r) { r.Font->lfHeight = INT_MIN; }},
      {"escapement INT_MAX", vikText, [&](TIMVItemRecord& r) { r.Font->lfEscapement = INT_MAX; }},
      {"corners at the range's ends", vikText,
       [&](TIMVItemRecord& r) {
         corners(r, INT_MIN, INT_MAX);
         r.TextAlign = 1;
       }},
      {"pen width INT_MAX", vikText, [&](TIMVItemRecord& r) { r.PenWidth = INT_MAX; }},
      {"no font", vikText, [&](TIMVItemRecord& r) { r.Font.reset(); }},
      {"label at the range's ends", vikLabelledLine,
       [&](TIMVItemRecord& r) {
         corners(r, INT_MAX, INT_MIN);
         r.LabelBorder = 3;
       }},
      {"label styles unknown", vikLabelledLine,
       [&](TIMVItemRecord& r) {
         r.LabelBrushStyle = 255;
         r.LabelBorder = 255;
         r.TextAlign = 255;
       }},
      {"memo styles unknown", vikMemo,
       [&](TIMVItemRecord& r) {
         r.MemoBackStyle = 255;
         r.MemoBorderStyle = 255;
         r.BrushStyle = 255;
         r.TextAlign = 200;
       }},
      {"memo without text", vikMemo, [&](TIMVItemRecord& r) { r.Text.reset(); }},
      {"memo with stray indexes", vikMemo,
       [&](TIMVItemRecord& r) { r.MemoCharFormats = std::make_unique<std::vector<int32_t>>(4, 1000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBench b(80, 60);
    TIMVItemRecord r = Rec(c.kind, 5, 5, 70, 50);
    r.Text = std::make_unique<std::string>("text");
    r.Font = EmFont(10);
    c.damage(r);
    b.Place(r);
    if (c.kind == vikLabelledLine)
      EXPECT_NO_THROW(v.DrawLabelBox(b.ctx, r));
    else if (c.kind == vikMemo)
      EXPECT_NO_THROW(v.DrawMemoObject(b.ctx, r, 0));
    else
      EXPECT_NO_THROW(v.DrawTextObject(b.ctx, r, 0));
  }
}

TEST(VectDrawTextDamaged, RulersAndAnglesAtTheRangesEnds) {
  Session session;
  TImagingVect v;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    TPoint p1, p2;
    double invZoom;
    uint8_t label;
  };
  const Case cases[] = {
      {"corners apart by the whole range", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1, 2},
      {"a zoom of nothing", {5, 5}, {70, 50}, inf, 1},
      {"a zoom that is not a number", {5, 5}, {70, 50}, std::nan(""), 3},
      {"a huge zoom", {5, 5}, {70, 50}, 1e-300, 0},
      {"scale over a long ruler", {0, 30}, {1000000, 30}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBench b(80, 60);
    auto font = EmFont(10);
    TRect bounds = Rect(2000000000, 2000000000, -2000000000, -2000000000);
    EXPECT_NO_THROW(v.DrawRuler(*b.canvas, c.p1, c.p2, font.get(), c.invZoom, c.invZoom, c.label, 1, 0, imuPIXELS,
                                -1, bounds));
  }
  DrawBench b(80, 60);
  TIMVItemRecord r = Rec(vikAngle, 0, 0, 0, 0);
  r.AnglePoints[0] = {INT_MIN + 1, INT_MAX};
  r.AnglePoints[1] = {INT_MAX, INT_MIN + 1};
  r.AnglePoints[2] = {0, 0};
  r.Font = EmFont(INT_MAX);
  b.Place(r);
  EXPECT_NO_THROW(v.DrawAngle(b.ctx, r));
}

}  // namespace

}  // namespace vect_drawtext_damaged_test
