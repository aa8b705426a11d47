// Texts, memos, labelled lines, rulers and angles painted through the
// control: the drawing reaches the window, the label box comes back in
// bitmap pixels at 200 %, the edited text is a frame, and a memo keeps its
// data through a paint that raises halfway.
#include <gtest/gtest.h>

#include "tests/imaging/view/vect/vect_draw_fixture.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"

namespace vect_drawtext_paint_test {

namespace {

int32_t InkOn(TVectDrawBench& b, TRect area) {
  int32_t n = 0;
  for (int32_t y = area.Top; y <= area.Bottom; ++y)
    for (int32_t x = area.Left; x <= area.Right; ++x) n += b.At(x, y) != clWhite ? 1 : 0;
  return n;
}

TEST(VectDrawTextPaint, TextAndEditedFrame) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "shown");
    TVectDrawBench b(120, 60);
    TIMVItemRecord r = TVectDrawBench::Solid(vikText, 10, 10, 100, 40, clBlack, clWhite);
    r.BrushStyle = bsClear;
    r.Text = std::make_unique<std::string>("AB");
    r.Font = EmFont(10);
    r.TextAlign = 2;
    const ObjectHandle h = b.Add(r);
    b.view->EditedObject = edited ? h : -1;
    b.Repaint();
    // Centred: (90 - 9) / 2 = 40 in, (30 - 10) / 2 = 10 down: glyphs 50..58
    // by 20..27.
    EXPECT_EQ(InkOn(b, Rect(50, 20, 53, 27)), edited ? 0 : 32);
    // The frame: on the box's edge, or one pixel outside it when edited.
    EXPECT_EQ(b.At(9, 25) != clWhite, edited);
    EXPECT_EQ(b.At(10, 25) != clWhite, !edited);
    b.view->EditedObject = -1;
  }
}

TEST(VectDrawTextPaint, LabelBoxInBitmapPixelsAtZoom200) {
  // Per object, and in one pass at twice the size (anti-aliased).
  for (const bool onePass : {false, true}) {
    SCOPED_TRACE(onePass ? "one pass" : "per object");
    TVectDrawBench b(200, 160);
    b.view->SetZoom(200);
    b.view->SetObjAntialias(onePass);
    b.view->SetDrawObjectsInOnePass(onePass);
    TIMVItemRecord r = TVectDrawBench::Solid(vikLabelledLine, 10, 10, 40, 30, clBlack, clWhite);
    r.Text = std::make_unique<std::string>("AB");
    r.Font = EmFont(10);  // 20 at 200 %: "AB" is 20 x 20 client pixels
    const ObjectHandle h = b.Add(r);
    b.Repaint();
    const TRect box = b.view->GetRecord(h)->LabelBox;
    EXPECT_EQ(Box4(box), Box4(Rect(40, 30, 50, 40)));
    const int32_t x = b.view->ImageToScreenX(40), y = b.view->ImageToScreenY(30);
    EXPECT_EQ(b.At(x + 2, y + 4), clBlack);  // the first glyph, 9 x 15 from the box's corner
  }
}

TEST(VectDrawTextPaint, RulersAndAngles) {
  TVectDrawBench b(200, 120);
  b.view->SetMUnit(imuPIXELS);
  TIMVItemRecord none = TVectDrawBench::Solid(vikRuler, 50, 50, 50, 50, clBlack, clWhite);
  none.Font = EmFont(10);
  b.Add(none);
  b.Repaint();
  EXPECT_EQ(InkOn(b, Rect(0, 0, 199, 119)), 0);  // a ruler of no length

  TIMVItemRecord ruler = TVectDrawBench::Solid(vikRuler, 20, 30, 120, 30, clBlack, clWhite);
  ruler.Font = EmFont(10);
  ruler.RulerLabel = 2;
  b.Add(ruler);
  TIMVItemRecord angle = TVectDrawBench::Solid(vikAngle, 0, 0, 0, 0, clBlack, clWhite);
  angle.Font = EmFont(10);
  angle.AnglePoints[0] = {20, 100};
  angle.AnglePoints[1] = {100, 100};
  b.Add(angle);
  b.Repaint();
  // "100.00 pixels" centred under the line: glyphs from 31 to 107.
  EXPECT_GT(InkOn(b, Rect(31, 31, 107, 40)), 100);
  EXPECT_EQ(InkOn(b, Rect(22, 31, 28, 40)), 0);
  // Two placed points: one leg and no value.
  EXPECT_EQ(InkOn(b, Rect(0, 60, 199, 119)), 80);
}

TEST(VectDrawTextPaint, MemoKeepsItsDataThroughAFailedPaint) {
  TVectDrawBench b(120, 60);
  TIMVItemRecord r = TVectDrawBench::Solid(vikMemo, 10, 10, 100, 40, clBlack, clWhite);
  r.BrushStyle = bsClear;
  r.Text = std::make_unique<std::string>("memo");
  r.Font = EmFont(10);
  const ObjectHandle h = b.Add(r);
  b.Repaint();
  EXPECT_GT(InkOn(b, Rect(10, 10, 100, 40)), 40);

  RecordingFontEngine::Log log;
  std::unique_ptr<TFontEngine> before = SetFontEngine(std::make_unique<RecordingFontEngine>(log));
  log.fail = true;
  try {
    b.Repaint();
  } catch (const std::exception&) {
    // Escaped the paint: what matters is the record afterwards.
  }
  log.fail = false;
  EXPECT_FALSE(log.charsets.empty());  // the memo's drawing asked for its font
  const TIMVItemRecord* m = b.view->GetRecord(h);
  ASSERT_TRUE(m->Text);
  EXPECT_EQ(*m->Text, "memo");
  ASSERT_TRUE(m->MemoCharFormats);
  EXPECT_EQ(m->MemoCharFormats->size(), 4u);

  // An event that raises before the memo's turn leaves it alone as well.
  b.view->OnAfterDrawObject = [](TObject*, ObjectHandle, TBitmap&, const TRect&, bool, bool&) {
    throw std::runtime_error("handler failed");
  };
  try {
    b.Repaint();
  } catch (const std::exception&) {
  }
  b.view->OnAfterDrawObject = nullptr;
  EXPECT_EQ(*b.view->GetRecord(h)->Text, "memo");
  b.Repaint();
  EXPECT_GT(InkOn(b, Rect(10, 10, 100, 40)), 40);
  SetFontEngine(std::move(before));
}

}  // namespace

namespace {

// A half-transparent text goes through the work bitmap and its alpha plane:
// the glyphs come out halfway between the text's colour and the picture.
TEST(VectDrawTextPaint, HalfTransparentText) {
  TVectDrawBench b(120, 60);
  TIMVItemRecord r = TVectDrawBench::Solid(vikText, 10, 10, 100, 40, clBlack, clWhite);
  r.BrushStyle = bsClear;
  r.PenStyle = psClear;
  r.Text = std::make_unique<std::string>("AB");
  r.Font = EmFont(10);
  r.Transparency = 128;
  b.Add(r);
  b.Repaint();
  // Left aligned, (30 - 10) / 2 = 10 down: the first glyph at 10..13 by 20..27.
  const TColor c = b.At(11, 24);
  for (const int shift : {0, 8, 16}) EXPECT_NEAR((c >> shift) & 0xFF, 127, 2) << shift;
  EXPECT_EQ(b.At(14, 24), clWhite);
}

}  // namespace

}  // namespace vect_drawtext_paint_test
