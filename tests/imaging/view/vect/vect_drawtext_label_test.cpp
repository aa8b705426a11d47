// The label box of a labelled line: which end it sits at, on which side of
// that end, its four outlines, and the box stored back in bitmap pixels for
// the hit test, also at 200 %.
#include <gtest/gtest.h>

#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_drawtext_label_test {

namespace {

constexpr TColor kFill = 0x00FF00;

TIMVItemRecord Labelled(uint8_t atEnd, uint8_t border) {
  TIMVItemRecord r = Rec(vikLabelledLine, 40, 40, 150, 90);
  r.Text = std::make_unique<std::string>("AB");
  r.Font = EmFont(10);  // cells of 10 x 10, glyph boxes 4 wide and 8 high
  r.LabelAtEnd = atEnd;
  r.LabelBorder = border;
  r.LabelBrushColor = kFill;
  r.LabelBrushStyle = bsSolid;
  r.PenColor = 0;
  return r;
}

TEST(VectDrawLabel, PlaceAndOutline) {
  Session session;
  TImagingVect v;
  constexpr TColor white = 0xFFFFFF, black = 0, any = -1;
  struct Case {
    uint8_t atEnd, border;
    TRect box;       // expected, client pixels = bitmap pixels here
    TColor corner;   // the box's bottom-right pixel
    TColor above;    // a box height above the box's middle: the ellipse's top
    TColor inside;   // half a box above, inside the ellipse only
  };
  const Case cases[] = {
      // At (X2, Y2), the far end from (X1, Y1): the box hangs right and down.
      {1, 0, Rect(150, 90, 160, 100), kFill, white, white},
      {1, 1, Rect(150, 90, 160, 100), black, white, white},
      {1, 2, Rect(150, 90, 160, 100), white, white, white},  // rounded corner
      {1, 3, Rect(150, 90, 160, 100), any, black, kFill},
      // At (X1, Y1): the box sits left of and above the start.
      {0, 0, Rect(30, 30, 40, 40), kFill, white, white},
      {0, 1, Rect(30, 30, 40, 40), black, white, white},
      {0, 2, Rect(30, 30, 40, 40), white, white, white},
      {0, 3, Rect(30, 30, 40, 40), any, black, kFill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at end " << int(c.atEnd) << ", border " << int(c.border));
    DrawBench b(200, 130);
    TIMVItemRecord r = Labelled(c.atEnd, c.border);
    b.Place(r);
    v.DrawLabelBox(b.ctx, r);
    EXPECT_EQ(Box4(r.LabelBox), Box4(c.box));
    EXPECT_EQ(r.Font->lfQuality, ANTIALIASED_QUALITY);
    const TRect& k = c.box;
    if (c.corner != any) {
      EXPECT_EQ(b.At(k.Right, k.Bottom), c.corner);
    }
    EXPECT_EQ(b.At(k.Left + 5, k.Top - 10), c.above);
    EXPECT_EQ(b.At(k.Left + 5, k.Top - 5), c.inside);
    // Glyphs (4 x 8 on the baseline 8 rows down) in the pen's colour from
    // the box's left; the gap between them and the row below: the fill.
    EXPECT_EQ(b.At(k.Left + 1, k.Top + 4), black);
    EXPECT_EQ(b.At(k.Left + 6, k.Top + 4), black);
    EXPECT_EQ(b.At(k.Left + 4, k.Top + 5), kFill);
    EXPECT_EQ(b.At(k.Left + 5, k.Top + 8), kFill);
    EXPECT_LE(r.DrawnBounds.Left, k.Left);
    EXPECT_GE(r.DrawnBounds.Right, k.Right);
  }
}

TEST(VectDrawLabel, NothingWithoutText) {
  Session session;
  TImagingVect v;
  DrawBench b(200, 130);
  TIMVItemRecord r = Labelled(1, 1);
  r.Text->clear();
  b.Place(r);
  v.DrawLabelBox(b.ctx, r);
  EXPECT_EQ(b.InkCount(Rect(0, 0, 199, 129)), 0);
  EXPECT_EQ(Box4(r.LabelBox), Box4(Rect(0, 0, 0, 0)));
}

// A fill style byte no canvas knows (from a damaged file) fills solid.
TEST(VectDrawLabel, UnknownFillStyleFillsSolid) {
  Session session;
  TImagingVect v;
  DrawBench b(200, 130);
  TIMVItemRecord r = Labelled(1, 0);
  r.LabelBrushStyle = 200;
  b.Place(r);
  v.DrawLabelBox(b.ctx, r);
  for (int32_t x = 150; x <= 160; ++x) EXPECT_EQ(b.At(x, 99), kFill) << x;
}

// Drawn at twice the size (the supersampled one-pass drawing): the font
// doubles and the box is stored in bitmap pixels, a text 20 drawn pixels
// wide being 10 bitmap pixels wide.
TEST(VectDrawLabel, StoredInBitmapPixelsAtScale2) {
  Session session;
  TImagingVect v;
  DrawBench b(300, 300);
  b.ctx.S = 2;
  b.ctx.ZX = b.ctx.ZY = 2.0;
  TIMVItemRecord r = Labelled(1, 1);
  r.X1 = 10;
  r.Y1 = 10;
  r.X2 = 40;
  r.Y2 = 30;
  b.Place(r);
  b.ctx.X1 = v.ToClientX(r.X1, 2, false);
  b.ctx.Y1 = v.ToClientY(r.Y1, 2, false);
  b.ctx.X2 = v.ToClientX(r.X2, 2, false);
  b.ctx.Y2 = v.ToClientY(r.Y2, 2, false);
  v.DrawLabelBox(b.ctx, r);
  EXPECT_EQ(Box4(r.LabelBox), Box4(Rect(40, 30, 50, 40)));
  // The glyphs at twice the size: 9 x 15 from the box's corner (80, 60).
  EXPECT_EQ(b.At(80 + 8, 60 + 14), 0);
  EXPECT_EQ(b.At(80 + 9, 60 + 14), kFill);
}

}  // namespace

}  // namespace vect_drawtext_label_test
