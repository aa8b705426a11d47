// Editing a text object in place with the single-line editor: what starts
// an edit, what Enter and Escape store, how AutoSize follows the typed text
// at any zoom, and what the end of the control stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/probes.h"
#include "tests/imaging/view/vect/vect_textedit_fixture.h"

namespace vect_textedit_text_test {

namespace {

using VectTextEdit = VectEdit;

// F2 opens the editor only on a first-selected text or memo.
struct F2Case {
  const char* name;
  std::vector<uint8_t> selectedKinds;  // kinds of the objects selected, in order
  bool opensText, opensMemo;
};

const F2Case kF2Cases[] = {
    {"NothingSelected", {}, false, false},
    {"ABox", {vikBox}, false, false},
    {"AText", {vikText}, true, false},
    {"AMemo", {vikMemo}, false, true},
    {"ATextAfterABox", {vikBox, vikText}, false, false},
    {"ABoxAfterAText", {vikText, vikBox}, true, false},
};

class VectTextEditF2 : public VectEdit, public ::testing::WithParamInterface<F2Case> {
};

TEST_P(VectTextEditF2, OpensTheEditorOnTheFirstSelected) {
  const F2Case& c = GetParam();
  Show();
  std::vector<ObjectHandle> handles;
  for (uint8_t kind : c.selectedKinds) {
    ObjectHandle h = -1;
    if (kind == vikText)
      h = AddText("Hello", 10, 10, 60, 22);
    else if (kind == vikMemo)
      h = AddMemo("ab", {}, {});
    else
      h = view->AppendObject(Rec(kind, 5, 5, 40, 40));
    view->SelectObject(h);
    handles.push_back(h);
  }
  driver.key(kKeyF2);
  session.pump();
  EXPECT_EQ(view->TextEditor->Visible(), c.opensText);
  EXPECT_EQ(view->MemoEditor->Visible(), c.opensMemo);
  const bool opens = c.opensText || c.opensMemo;
  EXPECT_EQ(view->EditedObject, opens ? handles.front() : -1);
  if (c.opensText) {
    EXPECT_EQ(view->TextEditor->Text(), "Hello");
    EXPECT_TRUE(view->TextEditor->Focused());
  }
  if (c.opensMemo) {
    EXPECT_EQ(view->MemoEditor->TextBuffer, "ab");
    EXPECT_TRUE(view->MemoEditor->Focused());
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, VectTextEditF2, ::testing::ValuesIn(kF2Cases),
                         CaseName());

TEST_F(VectTextEdit, TheEditorLiesOverTheTextInItsColours) {
  Show();
  const ObjectHandle h = AddText("Hello", 10, 10, 60, 22);
  Obj(h).PenColor = 0x0000FF;
  Obj(h).BrushColor = 0x00FF00;
  Obj(h).BrushStyle = bsSolid;
  Edit(h);
  TIMEdit& e = *view->TextEditor;
  EXPECT_EQ(e.Parent(), view.get());
  EXPECT_EQ(e.Left(), view->ImageToScreenX(10));
  EXPECT_EQ(e.Top(), view->ImageToScreenY(10));
  EXPECT_EQ(e.Width(), 50);
  EXPECT_EQ(e.Height(), 12);
  EXPECT_EQ(e.Font.Color, 0x0000FF);
  EXPECT_EQ(e.Font.Height(), -10);
  EXPECT_EQ(e.Font.Name, "Arial");
  EXPECT_EQ(e.Color, 0x00FF00);
  EXPECT_EQ(e.BorderStyle(), bsNone);
  // A see-through text shows the view's background behind the editor.
  view->EndTextEditing();
  Obj(h).BrushStyle = bsClear;
  Edit(h);
  EXPECT_EQ(e.Color, view->GetBackground());
}

TEST_F(VectTextEdit, EnterStoresTheTextAndGivesTheFocusBack) {
  Show();
  const ObjectHandle h = AddText("Hello", 10, 10, 60, 22);
  int changes = 0, activations = 0, deactivations = 0;
  view->OnVectorialChanged = [&](TObject*) { ++changes; };
  view->OnActivateTextEdit = [&](TObject*) { ++activations; };
  view->OnDeactivateTextEdit = [&](TObject*) { ++deactivations; };
  Edit(h);
  EXPECT_EQ(activations, 1);
  driver.type("Oh, ");
  driver.key(VK_RETURN);
  session.pump();
  EXPECT_EQ(TextOf(h), "Oh, Hello");
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_FALSE(view->TextEditor->Visible());
  EXPECT_TRUE(view->Focused());
  EXPECT_EQ(deactivations, 1);
  EXPECT_GE(changes, 1);
  // The box stays without AutoSize.
  EXPECT_EQ(Obj(h).X2, 60);
}

TEST_F(VectTextEdit, EscapeTakesBackTheLastChangeAndKeepsTheRest) {
  Show();
  const ObjectHandle h = AddText("Hello", 10, 10, 60, 22);
  Edit(h);
  driver.type("A");  // the caret starts at the front
  driver.key(VK_END);
  driver.type("Z");
  EXPECT_EQ(view->TextEditor->Text(), "AHelloZ");
  driver.key(VK_ESCAPE);
  session.pump();
  EXPECT_EQ(TextOf(h), "AHello");
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_FALSE(view->TextEditor->Visible());
}

TEST_F(VectTextEdit, EscapeRightAfterTheStartKeepsTheText) {
  Show();
  // The editor still holds the last edit's text and undo step; a text equal
  // to it is not set again, and Escape must not bring the old step back.
  const ObjectHandle a = AddText("Same", 10, 10, 60, 22);
  const ObjectHandle b = AddText("xSame", 10, 30, 60, 42);
  Edit(a);
  driver.type("x");
  driver.key(VK_RETURN);
  EXPECT_EQ(TextOf(a), "xSame");
  Edit(b);
  driver.key(VK_ESCAPE);
  session.pump();
  EXPECT_EQ(TextOf(b), "xSame");
}

TEST_F(VectTextEdit, OnTextKeyDownComesFirstAndMayEatTheKey) {
  Show();
  const ObjectHandle h = AddText("Hello", 10, 10, 60, 22);
  std::vector<uint16_t> seen;
  view->OnTextKeyDown = [&](TObject* Sender, uint16_t& Key, TShiftState) {
    EXPECT_EQ(Sender, view->TextEditor.get());
    seen.push_back(Key);
    if (Key == VK_RETURN) Key = 0;
  };
  Edit(h);
  driver.key(VK_RETURN);
  session.pump();
  EXPECT_EQ(seen, std::vector<uint16_t>{VK_RETURN});
  EXPECT_TRUE(view->TextEditor->Visible()) << "an eaten Enter does not end the edit";
}

// AutoSize: while typing the box is the text plus one "M" wide; at the end
// the text alone; both with the frame's margin (pen width + 1, zoomed) on
// each side. Widths are client pixels divided by the zoom, rounded up, so
// that at any zoom the box holds the text. Without AutoSize the box grows
// when the text no longer fits and stays when it does.
struct AutoSizeCase {
  const char* name;
  double zoom;
  bool autoSize;
  int32_t x2;  // the box's right before typing
  int32_t typingX2, endX2;
};

const AutoSizeCase kAutoSizeCases[] = {
    // em 10: 5 pixels a character; "abcHi" 25, "M" 5, margins 2 + 2.
    {"At100", 100, true, 20, 10 + 34, 10 + 29},
    // em 20: 10 pixels a character, margins 4 + 4, halved back.
    {"At200", 200, true, 20, 10 + 34, 10 + 29},
    // em 5: 2 pixels a character (5 div 2), margins 1 + 1, doubled back.
    {"At50", 50, true, 20, 10 + 28, 10 + 24},
    {"OffGrowsToHoldTheText", 100, false, 20, 10 + 29, 10 + 29},
    {"OffRoomyStays", 100, false, 60, 60, 60},
};

class VectTextEditAutoSize : public VectEdit, public ::testing::WithParamInterface<AutoSizeCase> {
};

TEST_P(VectTextEditAutoSize, TheBoxFollowsTheText) {
  const AutoSizeCase& c = GetParam();
  Show();
  view->SetZoom(c.zoom);
  const ObjectHandle h = AddText("Hi", 10, 10, c.x2, 22, c.autoSize);
  Edit(h);
  driver.type("abc");
  EXPECT_EQ(Obj(h).X2, c.typingX2);
  if (c.autoSize) {
    EXPECT_EQ(view->TextEditor->Width(), view->ImageToScreenX(c.typingX2) - view->ImageToScreenX(10));
  }
  driver.key(VK_RETURN);
  session.pump();
  EXPECT_EQ(TextOf(h), "abcHi");
  EXPECT_EQ(Obj(h).X2, c.endX2);
}

INSTANTIATE_TEST_SUITE_P(Zooms, VectTextEditAutoSize, ::testing::ValuesIn(kAutoSizeCases),
                         CaseName());

// A text edited with F2 in a box too small for it (a 48-pixel font): the
// box holds the text while typing and at the end, at every zoom; drawn in
// its box the text shows as much ink as drawn in a box far larger.
class VectTextEditFits : public VectEdit, public ::testing::WithParamInterface<double> {
 protected:
  // Dark pixels (the black text's ink) around the client box of h, with
  // nothing selected (no grips).
  int32_t InkOf(ObjectHandle h) {
    view->DeselectAll();
    view->Update();
    session.pump();
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    view->ObjectClientBox(Obj(h), x1, y1, x2, y2);
    const TBitmap& s = surface(*view);
    int32_t ink = 0;
    for (int32_t y = std::max(y1 - 60, 0); y < std::min(y2 + 60, s.Height()); ++y)
      for (int32_t x = std::max(x1 - 4, 0); x < std::min(x2 + 200, s.Width()); ++x)
        ink += (s.GetPixelColor(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    return ink;
  }
};

TEST_P(VectTextEditFits, AnF2EditedTextGrowsWithItsText) {
  Show(300, 200);
  view->SetZoom(GetParam());
  view->Update();
  session.pump();
  const ObjectHandle h = AddText("", 4, 4, 20, 14);
  Obj(h).Font->lfHeight = -48;
  Obj(h).PenStyle = psClear;
  Obj(h).PenColor = clBlack;
  view->SelectObject(h);
  driver.key(kKeyF2);
  ASSERT_TRUE(view->TextEditor->Visible());
  const std::string word = "Abcdefgh";
  for (size_t i = 0; i < word.size(); ++i) {
    driver.type(word.substr(i, 1));
    // While typing the editor (the box at the zoom) is as wide and as tall
    // as its text.
    TIMEdit& e = *view->TextEditor;
    view->Canvas().Font = e.Font;
    EXPECT_GE(e.Width(), view->Canvas().TextWidth(e.Text())) << e.Text();
    EXPECT_GE(e.Height(), view->Canvas().TextHeight(e.Text())) << e.Text();
  }
  driver.key(VK_RETURN);
  session.pump();
  ASSERT_EQ(TextOf(h), word);
  const int32_t inBox = InkOf(h);
  // The same text in a box with room to spare on every side draws the same
  // ink: nothing of it was cut off.
  Obj(h).X2 += 150;
  Obj(h).Y2 += 60;
  const int32_t roomy = InkOf(h);
  EXPECT_GT(inBox, 0);
  EXPECT_EQ(inBox, roomy);
}

INSTANTIATE_TEST_SUITE_P(Zooms, VectTextEditFits, ::testing::Values(100.0, 200.0, 50.0),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return "At" + std::to_string(static_cast<int>(i.param));
                         });

TEST_F(VectTextEdit, ANotEditableTextIsNotEdited) {
  Show();
  const ObjectHandle h = AddText("Fixed", 10, 10, 60, 22);
  Obj(h).Editable = 0;
  int activations = 0;
  view->OnActivateTextEdit = [&](TObject*) { ++activations; };
  Edit(h);
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_FALSE(view->IsEditingText());
  EXPECT_FALSE(view->TextEditor->Visible());
  view->SelectObject(h);
  driver.key(kKeyF2);
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_EQ(activations, 0);
  EXPECT_TRUE(view->Focused());
}

TEST_F(VectTextEdit, StartingAnotherEditStoresTheFirst) {
  Show();
  const ObjectHandle a = AddText("one", 10, 10, 60, 22);
  const ObjectHandle b = AddText("two", 10, 30, 60, 42);
  Edit(a);
  driver.type("1");
  Edit(b);
  EXPECT_EQ(TextOf(a), "1one");
  EXPECT_EQ(view->TextEditor->Text(), "two");
  driver.type("2");
  view->CancelInteraction();
  EXPECT_EQ(TextOf(b), "2two");
  EXPECT_EQ(TextOf(a), "1one");
}

TEST_F(VectTextEdit, TheEndOfTheControlStoresTheTextWithoutResizing) {
  Show();
  const ObjectHandle h = AddText("Hi", 10, 10, 20, 22, true);
  Edit(h);
  driver.type("abc");
  const int32_t typedX2 = Obj(h).X2;  // text and one "M"
  std::string stored;
  int32_t x2AtEnd = 0;
  // The unique_ptr lets go of the control before its destructor runs.
  TImagingVect* v = view.get();
  view->OnDeactivateTextEdit = [&, v](TObject*) {
    stored = *v->GetRecord(h)->Text;
    x2AtEnd = v->GetRecord(h)->X2;
  };
  view.reset();
  session.pump();
  EXPECT_EQ(stored, "abcHi");
  EXPECT_EQ(x2AtEnd, typedX2);
  EXPECT_TRUE(session.exceptions().empty());
}

}  // namespace

}  // namespace vect_textedit_text_test
