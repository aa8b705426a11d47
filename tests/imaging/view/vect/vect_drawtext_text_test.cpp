// Text objects: where straight text lands for each alignment (with and
// without a frame to keep clear of, turned a quarter), characters placed
// along a curve by UTF-8 character, and the edited text drawn as a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_drawtext_text_test {

namespace {

// A 100 x 30 box at (10, 10); "AB" in cells of 10 x 10 whose glyphs are 4
// wide and 8 high on the baseline.
TIMVItemRecord TextBox(uint8_t align, bool frame) {
  TIMVItemRecord r = Rec(vikText, 10, 10, 110, 40);
  r.Text = std::make_unique<std::string>("AB");
  r.Font = EmFont(10);
  r.TextAlign = align;
  r.PenStyle = frame ? psSolid : psClear;
  r.PenColor = 0;
  return r;
}

TEST(VectDrawText, StraightTextAlignment) {
  Session session;
  TImagingVect v;
  struct Case {
    const char* name;
    uint8_t align;
    bool frame;
    int32_t escapement;
    TRect ink;  // inclusive, inside the frame
  };
  // Vertically centred: (30 - 10) / 2 = 10 below the top, glyph rows 20..27.
  const Case cases[] = {
      {"left", 0, false, 0, Rect(10, 20, 18, 27)},
      {"right", 1, false, 0, Rect(100, 20, 108, 27)},
      {"centre", 2, false, 0, Rect(55, 20, 63, 27)},
      {"centre as in labels", 3, false, 0, Rect(55, 20, 63, 27)},
      // A frame of width 1 keeps the text (1 + 1) pixels off its side.
      {"left of a frame", 0, true, 0, Rect(12, 20, 20, 27)},
      {"right of a frame", 1, true, 0, Rect(98, 20, 106, 27)},
      // A quarter turn: the text reads upwards from 10 below the box's
      // middle, its glyphs' feet to the right; moved right by its height.
      {"left, turned", 0, false, 900, Rect(20, 21, 27, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBench b(130, 60);
    TIMVItemRecord r = TextBox(c.align, c.frame);
    r.Font->lfEscapement = r.Font->lfOrientation = c.escapement;
    b.Place(r);
    v.DrawTextObject(b.ctx, r, 0);
    // Inside the frame's columns when there is one.
    EXPECT_EQ(Box4(b.InkBox(Rect(c.frame ? 11 : 10, 11, 109, 39))), Box4(c.ink));
    EXPECT_EQ(b.Ink(10, 15), c.frame);  // the frame is drawn with the record's pen
    EXPECT_EQ(r.Font->lfQuality, ANTIALIASED_QUALITY);
  }
}

// Without a height the font fills the box; a height far past 32 bits after
// zooming is held to the largest the engines draw instead of overflowing.
TEST(VectDrawText, FontHeightFromBoxAndCapped) {
  Session session;
  TImagingVect v;
  DrawBench b(130, 60);
  TIMVItemRecord r = TextBox(0, false);
  r.Font->lfHeight = 0;
  b.Place(r);
  v.DrawTextObject(b.ctx, r, 0);
  // A cell of 30 (the box's height): em 24, glyphs 11 x 18 a step of 12
  // apart, starting 6 rows down.
  EXPECT_EQ(Box4(b.InkBox(Rect(10, 11, 109, 39))), Box4(Rect(10, 16, 32, 33)));

  DrawBench big(60, 60);
  TIMVItemRecord huge = TextBox(0, false);
  huge.Font->lfHeight = -2000000000;
  big.Place(huge);
  big.ctx.ZX = big.ctx.ZY = 4.0;
  EXPECT_NO_THROW(v.DrawTextObject(big.ctx, huge, 0));
}

TEST(VectDrawText, CurvedTextFollowsItsCurve) {
  Session session;
  TImagingVect v;
  struct Case {
    const char* name;
    std::string text;
    std::vector<TIMVDPoint> curve;
    std::vector<TPoint> at;      // where characters stand (centre of their baseline)
    std::vector<TPoint> empty;   // where no character may stand
  };
  const Case cases[] = {
      // 100 long, four characters: one every 25 pixels, the first a step in.
      {"level", "ABCD", {{0, 0.5}, {1, 0.5}}, {{25, 25}, {50, 25}, {75, 25}, {100, 25}}, {{5, 25}}},
      // Two Greek capitals are two characters (four bytes): one every 50.
      {"UTF-8", "\xCE\x91\xCE\x92", {{0, 0.5}, {1, 0.5}}, {{50, 25}, {100, 25}}, {{25, 25}, {75, 25}}},
      // Two segments: the walk carries on round the corner.
      {"corner", "ABCD", {{0, 0}, {0.5, 0}, {0.5, 1}}, {{25, 0}, {50, 0}, {50, 25}, {50, 50}}, {{5, 45}}},
      {"diagonal", "AB", {{0, 0}, {1, 1}}, {{49, 24}, {99, 49}}, {{10, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBench b(140, 90);
    TIMVItemRecord r = Rec(vikText, 10, 10, 110, 60);  // a box of 100 x 50
    r.Text = std::make_unique<std::string>(c.text);
    r.Font = EmFont(10);
    r.CurvePoints = c.curve;
    b.Place(r);
    v.DrawTextObject(b.ctx, r, 0);
    for (const TPoint& p : c.at) {
      const int32_t x = 10 + p.X, y = 10 + p.Y;
      SCOPED_TRACE(testing::Message() << "character at " << x << "," << y);
      EXPECT_GT(b.InkCount(Rect(x - 5, y - 9, x + 5, y + 9)), 8);
      EXPECT_LE(r.DrawnBounds.Left, x - 4);
      EXPECT_GE(r.DrawnBounds.Right, x + 4);
      EXPECT_LE(r.DrawnBounds.Top, y - 8);
      EXPECT_GE(r.DrawnBounds.Bottom, y);
    }
    for (const TPoint& p : c.empty) EXPECT_EQ(b.InkCount(Rect(10 + p.X - 2, 10 + p.Y - 3, 10 + p.X + 2, 10 + p.Y)), 0);
    // The canvas's alignment is put back for what is drawn next.
    EXPECT_EQ(b.bmp.Canvas().TextAlign, TA_TOP | TA_LEFT);
  }
}

// A level curve stands the characters on it: their glyphs lie above the
// curve, centred on their places.
TEST(VectDrawText, CurvedCharactersStandOnTheCurve) {
  Session session;
  TImagingVect v;
  DrawBench b(140, 90);
  TIMVItemRecord r = Rec(vikText, 10, 10, 110, 60);
  r.Text = std::make_unique<std::string>("A");
  r.Font = EmFont(10);
  r.CurvePoints = {{0, 0.5}, {1, 0.5}};
  b.Place(r);
  v.DrawTextObject(b.ctx, r, 0);
  // One character, one step of the whole length: at (110, 35); 4 x 8 glyph
  // in a cell of 5 centred there.
  EXPECT_EQ(Box4(b.InkBox(Rect(0, 0, 139, 89))), Box4(Rect(108, 27, 111, 34)));
}

TEST(VectDrawText, EditedTextIsOnlyAFrame) {
  Session session;
  TImagingVect v;
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "not edited");
    DrawBench b(80, 50);
    TIMVItemRecord r = Rec(vikText, 10, 10, 60, 30);
    r.Text = std::make_unique<std::string>("AB");
    r.Font = EmFont(10);
    r.PenStyle = psSolid;
    r.BrushStyle = bsSolid;
    r.BrushColor = 0x00FF00;
    b.Place(r);
    v.EditedObject = edited ? 3 : -1;
    v.DrawTextObject(b.ctx, r, 3);
    // The frame lies one pixel outside the box when edited, on it otherwise.
    EXPECT_EQ(b.At(9, 20), edited ? 0 : 0xFFFFFF);
    EXPECT_EQ(b.At(10, 20), edited ? 0xFFFFFF : 0);
    EXPECT_EQ(b.InkCount(Rect(11, 11, 59, 29)), edited ? 0 : 49 * 19);
  }
  v.EditedObject = -1;
}

}  // namespace

}  // namespace vect_drawtext_text_test
