// Editing a memo object in place with the formatted text control: its text,
// records and indexes are lent to the editor and come back with what was
// typed; the lend survives a growing object table and a failing start; the
// editor follows zoom and scrolling; Escape ends, AutoSize fits the height.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sysutils.h"
#include "tests/imaging/view/vect/vect_textedit_fixture.h"

namespace vect_textedit_memo_test {

namespace {

using VectMemoEdit = VectEdit;

const std::vector<TIMCharFormat> kTwoFormats = {NamedFormat("Alpha", 0x0000FF), NamedFormat("Beta", 0x00FF00)};

// The face of the record a memo byte uses.
std::string FaceAt(TIMVItemRecord& r, size_t i) {
  const int32_t f = (*r.MemoCharFormats)[i];
  return r.MemoFormats.at(static_cast<size_t>(f)).FontNameString();
}

TEST_F(VectMemoEdit, TypedCharactersArriveWithTheFormatsKept) {
  Show();
  const ObjectHandle h = AddMemo("ab", kTwoFormats, {0, 1});
  Edit(h);
  TIMTextControl& m = *view->MemoEditor;
  ASSERT_TRUE(m.Visible());
  EXPECT_TRUE(m.Focused());
  EXPECT_EQ(m.TextBuffer, "ab");
  EXPECT_FALSE(Obj(h).Text) << "the text is lent, not copied";
  driver.key(VK_RIGHT);
  driver.type("X");
  driver.key(VK_END, ssCtrl);
  driver.key(VK_RETURN);  // a line feed of the memo, not the end of the edit
  EXPECT_TRUE(m.Visible());
  driver.type("Y");
  driver.key(VK_ESCAPE);
  session.pump();
  EXPECT_FALSE(m.Visible());
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_TRUE(view->Focused());
  TIMVItemRecord& r = Obj(h);
  ASSERT_EQ(TextOf(h), "aXb\nY");
  ASSERT_TRUE(r.MemoCharFormats);
  ASSERT_EQ(r.MemoCharFormats->size(), 5u);
  // Typed characters take the format before the caret.
  EXPECT_EQ(FaceAt(r, 0), "Alpha");
  EXPECT_EQ(FaceAt(r, 1), "Alpha");
  EXPECT_EQ(FaceAt(r, 2), "Beta");
  EXPECT_EQ(FaceAt(r, 4), "Beta");
  // The editor keeps nothing of the memo.
  EXPECT_TRUE(m.TextBuffer.empty());
  EXPECT_TRUE(m.Formats.empty());
  EXPECT_TRUE(m.CharFormats.empty());
}

TEST_F(VectMemoEdit, UnusedRecordsAreDroppedAtTheEnd) {
  Show();
  const ObjectHandle h = AddMemo("ab", {NamedFormat("Alpha", 1), NamedFormat("Unused", 2), NamedFormat("Beta", 3)},
                                 {0, 2});
  Edit(h);
  view->CancelInteraction();
  TIMVItemRecord& r = Obj(h);
  ASSERT_EQ(r.MemoFormats.size(), 2u);
  EXPECT_EQ(FaceAt(r, 0), "Alpha");
  EXPECT_EQ(FaceAt(r, 1), "Beta");
}

TEST_F(VectMemoEdit, TheLendSurvivesAGrowingObjectTable) {
  Show();
  const ObjectHandle h = AddMemo("ab", kTwoFormats, {0, 1});
  Edit(h);
  // Past the table's first room of 522 records: every record moves.
  for (int i = 0; i < 600; ++i) view->AppendObject(Rec(vikBox, 0, 0, 5, 5));
  driver.type("Z");
  view->CancelInteraction();
  EXPECT_EQ(TextOf(h), "Zab");
  ASSERT_TRUE(Obj(h).MemoCharFormats);
  EXPECT_EQ(Obj(h).MemoCharFormats->size(), 3u);
  EXPECT_EQ(FaceAt(Obj(h), 1), "Alpha");
}

// A start that fails after the lend leaves the object's data where it was.
struct FailCase {
  const char* name;
  uint8_t kind;
};

class VectEditFailingStart : public VectEdit, public ::testing::WithParamInterface<FailCase> {};

TEST_P(VectEditFailingStart, LeavesTheDataInTheRecord) {
  Show();
  const ObjectHandle h =
      GetParam().kind == vikMemo ? AddMemo("ab", kTwoFormats, {0, 1}) : AddText("ab", 10, 10, 60, 22);
  view->OnActivateTextEdit = [](TObject*) { throw EInvalidOperation("refused"); };
  view->EditedObject = h;
  EXPECT_THROW(view->StartTextEdit(), EInvalidOperation);
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_FALSE(view->IsEditingText());
  EXPECT_FALSE(view->MemoEditor->Visible());
  EXPECT_FALSE(view->TextEditor->Visible());
  EXPECT_TRUE(view->MemoEditor->TextBuffer.empty());
  EXPECT_EQ(TextOf(h), "ab");
  if (GetParam().kind == vikMemo) {
    ASSERT_TRUE(Obj(h).MemoCharFormats);
    EXPECT_EQ(*Obj(h).MemoCharFormats, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(Obj(h).MemoFormats.size(), 2u);
    EXPECT_EQ(FaceAt(Obj(h), 1), "Beta");
  }
  // Nothing is left over to end or to give back twice.
  view->CancelInteraction();
  EXPECT_EQ(TextOf(h), "ab");
  view->OnActivateTextEdit = nullptr;
  Edit(h);
  view->CancelInteraction();
  EXPECT_EQ(TextOf(h), "ab");
}

INSTANTIATE_TEST_SUITE_P(Kinds, VectEditFailingStart,
                         ::testing::Values(FailCase{"Memo", vikMemo}, FailCase{"Text", vikText}),
                         CaseName());

TEST_F(VectMemoEdit, TheEditorIsFormattedFromTheObject) {
  Show();
  const ObjectHandle h = AddMemo("ab", kTwoFormats, {0, 1});
  TIMVItemRecord& r = Obj(h);
  r.PenColor = 0x112233;
  r.BrushColor = 0x445566;
  r.BrushStyle = bsClear;
  r.MemoBackStyle = bsSolid;
  r.TextAlign = 2;
  r.MemoLineSpacing = 3;
  r.MemoFixedLineHeight = 7;
  r.MemoBorderColor = 0x778899;
  r.MemoBorderStyle = psDot;
  r.MemoUniformFormat = 0;
  r.MemoMargins[0] = 1;
  r.MemoMargins[3] = 4;
  r.AutoSize = 1;
  Edit(h);
  TIMTextControl& m = *view->MemoEditor;
  EXPECT_EQ(m.DefaultFont.Name, "Arial");
  EXPECT_EQ(m.DefaultFont.Height(), -10) << "the zoom scales the memo, not its font";
  EXPECT_EQ(m.DefaultFont.Color, 0x112233);
  EXPECT_EQ(m.DefaultBrush.Color, 0x445566);
  EXPECT_EQ(m.DefaultBrush.Style, bsSolid);
  EXPECT_EQ(m.BackgroundBrush.Style, bsClear);
  EXPECT_EQ(m.DefaultAlignment, imtaCenter);
  EXPECT_EQ(m.LineSpacing, 3);
  EXPECT_EQ(m.FixedLineHeight, 7);
  EXPECT_EQ(m.BorderPen.Color, 0x778899);
  EXPECT_EQ(m.BorderPen.Style, psDot);
  EXPECT_FALSE(m.UniformFormat);
  EXPECT_TRUE(m.AutoHeight);
  EXPECT_EQ(m.MarginLeft, 1);
  EXPECT_EQ(m.MarginBottom, 4);
  // A see-through memo shows the view's picture behind it.
  EXPECT_EQ(m.BackgroundBitmap, view->GetBackBufferBitmap());
  EXPECT_NE(m.BackgroundBitmap, nullptr);
}

// The editor lies over the memo's box (one pixel more each way) wherever
// zoom and scrolling put it. The 100 x 80 picture is centred in the 400 x
// 300 client while it fits; from 400 % on it has both scroll bars (client
// 383 x 283). Bars that come or go resize the client, which ends an edit, so
// those zooms are set before the edit starts.
struct PlaceCase {
  const char* name;
  double zoomBefore, zoomDuring;
  int32_t viewX;
  int32_t left, top, width, height;
};

const PlaceCase kPlaceCases[] = {
    // Memo (10, 10)-(50, 30); picture at (150, 110).
    {"At100", 100, 100, 0, 160, 120, 41, 21},
    // Picture 200 x 160 at (100, 70).
    {"ZoomedTo200", 100, 200, 0, 120, 90, 81, 41},
    // Zooming in keeps the middle of the view: it scrolls to (16, 40).
    {"ZoomedFrom400To800", 400, 800, 0, 80 - 16, 80 - 40, 321, 161},
    {"ScrolledAt800", 800, 800, 120, 80 - 120, 80, 321, 161},
};

class VectMemoEditPlace : public VectEdit, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(VectMemoEditPlace, TheEditorFollowsZoomAndScrolling) {
  const PlaceCase& c = GetParam();
  Show();
  view->SetZoom(c.zoomBefore);
  session.pump();
  const ObjectHandle h = AddMemo("ab", kTwoFormats, {0, 1});
  Edit(h);
  view->SetZoom(c.zoomDuring);
  if (c.viewX != 0) view->SetViewX(c.viewX);
  session.pump();
  ASSERT_TRUE(view->IsEditingText());
  TIMTextControl& m = *view->MemoEditor;
  EXPECT_EQ(m.Left(), c.left);
  EXPECT_EQ(m.Top(), c.top);
  EXPECT_EQ(m.Width(), c.width);
  EXPECT_EQ(m.Height(), c.height);
  EXPECT_DOUBLE_EQ(m.Zoom, c.zoomDuring / 100);
  EXPECT_EQ(m.Left(), view->ImageToScreenX(10));
  EXPECT_EQ(m.Top(), view->ImageToScreenY(10));
}

INSTANTIATE_TEST_SUITE_P(Zooms, VectMemoEditPlace, ::testing::ValuesIn(kPlaceCases),
                         CaseName());

// AutoSize: the memo's height at the end is the editor's, in bitmap pixels.
struct HeightCase {
  const char* name;
  double zoom;
  bool autoSize;
};

class VectMemoEditHeight : public VectEdit, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(VectMemoEditHeight, TheBoxTakesTheEditorsHeight) {
  const HeightCase& c = GetParam();
  Show();
  view->SetZoom(c.zoom);
  const ObjectHandle h = AddMemo("ab", kTwoFormats, {0, 1}, 10, 10, 50, 14);
  Obj(h).AutoSize = c.autoSize ? 1 : 0;
  Edit(h);
  for (int i = 0; i < 4; ++i) {
    driver.key(VK_RETURN);
    driver.type("x");
  }
  session.pump();
  const int32_t editorHeight = view->MemoEditor->ClientHeight();
  driver.key(VK_ESCAPE);
  session.pump();
  if (c.autoSize) {
    EXPECT_GT(editorHeight, view->ImageToScreenY(14) - view->ImageToScreenY(10) + 1) << "the editor grew";
    EXPECT_EQ(Obj(h).Y2, 10 + Trunc(editorHeight / (c.zoom / 100)));
  } else {
    EXPECT_EQ(Obj(h).Y2, 14);
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, VectMemoEditHeight,
                         ::testing::Values(HeightCase{"At100", 100, true}, HeightCase{"At200", 200, true},
                                           HeightCase{"Off", 200, false}),
                         CaseName());

}  // namespace

}  // namespace vect_textedit_memo_test
