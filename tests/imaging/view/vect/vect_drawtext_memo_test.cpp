// Memo objects drawn through a text control that borrows their text,
// format records and per-byte format indexes: where the text lands at 100 %
// and 200 %, and that the record has its data back afterwards, also when
// the drawing raises halfway.
#include <gtest/gtest.h>

#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_drawtext_memo_test {

namespace {

TIMVItemRecord Memo() {
  TIMVItemRecord r = Rec(vikMemo, 10, 10, 90, 40);
  r.Text = std::make_unique<std::string>("memo");
  r.Font = EmFont(10);
  r.PenColor = 0;
  TIMCharFormat red;
  red.SetFontName("Arial");
  red.FontHeight = -10;
  red.FontColor = 0x0000FF;
  red.BackStyle = bsClear;
  TIMCharFormat blue = red;
  blue.FontColor = 0xFF0000;
  r.MemoFormats = {red, blue};
  r.MemoCharFormats = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{0, 0, 1, 1});
  r.MemoUniformFormat = 0;
  return r;
}

void ExpectDataBack(const TIMVItemRecord& r) {
  ASSERT_TRUE(r.Text);
  EXPECT_EQ(*r.Text, "memo");
  ASSERT_TRUE(r.MemoCharFormats);
  EXPECT_EQ(*r.MemoCharFormats, (std::vector<int32_t>{0, 0, 1, 1}));
  ASSERT_EQ(r.MemoFormats.size(), 2u);
  EXPECT_EQ(r.MemoFormats[0].FontColor, 0x0000FF);
  EXPECT_EQ(r.MemoFormats[1].FontColor, 0xFF0000);
}

TEST(VectDrawMemo, DrawsItsFormatsAndGivesTheDataBack) {
  Session session;
  TImagingVect v;
  struct Case {
    double zoom;
    int32_t width, height;  // of the ink of four glyphs
  };
  // An em of 10: glyphs 4 x 8 a step of 5 apart; at 200 % an em of 20:
  // glyphs 9 x 15 a step of 10 apart.
  const Case cases[] = {{1.0, 3 * 5 + 4, 8}, {2.0, 3 * 10 + 9, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    DrawBench b(200, 100);
    TIMVItemRecord r = Memo();
    b.Place(r);
    b.ctx.ZX = b.ctx.ZY = c.zoom;
    v.DrawMemoObject(b.ctx, r, 0);
    const TRect ink = b.InkBox(Rect(0, 0, 199, 99));
    EXPECT_EQ(ink.Right - ink.Left + 1, c.width);
    EXPECT_EQ(ink.Bottom - ink.Top + 1, c.height);
    // From the box's top-left, inside its border.
    EXPECT_GT(ink.Left, 10);
    EXPECT_LE(ink.Left, 12);
    EXPECT_GT(ink.Top, 10);
    // Each character in the colour of its own record.
    EXPECT_EQ(b.At(ink.Left + 1, ink.Top + 2), 0x0000FF);
    EXPECT_EQ(b.At(ink.Right - 1, ink.Top + 2), 0xFF0000);
    ExpectDataBack(r);
  }
}

TEST(VectDrawMemo, DataBackWhenDrawingRaises) {
  Session session;
  TImagingVect v;
  RecordingFontEngine::Log log;
  std::unique_ptr<TFontEngine> before = SetFontEngine(std::make_unique<RecordingFontEngine>(log));
  DrawBench b(200, 100);
  TIMVItemRecord r = Memo();
  b.Place(r);
  log.fail = true;
  EXPECT_ANY_THROW(v.DrawMemoObject(b.ctx, r, 0));
  log.fail = false;
  ExpectDataBack(r);
  // And it draws again from the same record.
  v.DrawMemoObject(b.ctx, r, 0);
  EXPECT_GT(b.InkCount(Rect(10, 10, 90, 40)), 0);
  ExpectDataBack(r);
  SetFontEngine(std::move(before));
}

TEST(VectDrawMemo, EditedMemoIsOnlyAFrame) {
  Session session;
  TImagingVect v;
  DrawBench b(200, 100);
  TIMVItemRecord r = Memo();
  b.Place(r);
  v.EditedObject = 2;
  v.DrawMemoObject(b.ctx, r, 2);
  v.EditedObject = -1;
  EXPECT_EQ(b.At(9, 20), 0);
  EXPECT_EQ(b.InkCount(Rect(10, 10, 89, 39)), 0);
  ExpectDataBack(r);
}

}  // namespace

}  // namespace vect_drawtext_memo_test
