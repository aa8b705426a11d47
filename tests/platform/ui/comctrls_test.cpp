// Track bar ranges, up-down associates and the page control's tab switching
// as a user drives them.
#include "platform/ui/comctrls.h"

#include <gtest/gtest.h>

#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace comctrls_test {

namespace {

TEST(TrackBar, RangeChangesClampThePositionAndIgnoreInvertedEnds) {
  struct Case {
    const char* name;
    int32_t min, max, position;  // the state set up first (range 0..100 before)
    void (*change)(TTrackBar&);
    int32_t wantMin, wantMax, wantPosition;
  };
  const Case cases[] = {
      {"max below the position pulls it down", 0, 100, 80, [](TTrackBar& t) { t.SetMax(50); }, 0, 50, 50},
      {"min above the position pushes it up", 0, 100, 10, [](TTrackBar& t) { t.SetMin(40); }, 40, 100, 40},
      {"min past max is ignored", 0, 100, 10, [](TTrackBar& t) { t.SetMin(101); }, 0, 100, 10},
      {"max below min is ignored", 20, 100, 30, [](TTrackBar& t) { t.SetMax(19); }, 20, 100, 30},
      {"an inverted range is ignored", 0, 100, 5, [](TTrackBar& t) { t.SetRange(9, 3); }, 0, 100, 5},
      {"a position past either end is clamped", 0, 100, 5, [](TTrackBar& t) { t.SetPosition(-7); }, 0, 100, 0},
      {"min equal to max pins the position", 0, 100, 70, [](TTrackBar& t) { t.SetRange(20, 20); }, 20, 20, 20},
      {"extreme ends", 0, 100, 0, [](TTrackBar& t) { t.SetRange(INT32_MIN, INT32_MAX); t.SetPosition(INT32_MAX); },
       INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTrackBar track;
    track.SetRange(c.min, c.max);
    track.SetPosition(c.position);
    c.change(track);
    EXPECT_EQ(track.Min(), c.wantMin);
    EXPECT_EQ(track.Max(), c.wantMax);
    EXPECT_EQ(track.Position(), c.wantPosition);
  }
}

TEST(TrackBar, KeysAndMouseMoveThePositionWithinTheRange) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(300, 100);
  auto* track = TComponent::CreateOwned<TTrackBar>(form);
  track->SetBounds(0, 0, 220, 45);
  track->SetParent(&form);
  track->SetRange(0, 100);
  track->SetFrequency(5);
  track->SetThumbLength(10);
  track->PageSize = 10;
  track->SetFocus();
  session.pump();
  driver.key(VK_END);
  EXPECT_EQ(track->Position(), 100);
  driver.key(VK_RIGHT);
  EXPECT_EQ(track->Position(), 100);
  driver.key(VK_PRIOR);
  EXPECT_EQ(track->Position(), 90);
  driver.key(VK_HOME);
  driver.key(VK_LEFT);
  EXPECT_EQ(track->Position(), 0);
  // A click right of the thumb pages towards it; dragging the thumb follows.
  const TRect thumb = track->ThumbRect();
  driver.click(*track, thumb.Right + 30, thumb.Top + 2);
  EXPECT_EQ(track->Position(), 10);
  const TRect moved = track->ThumbRect();
  const int32_t cx = (moved.Left + moved.Right) / 2;
  driver.mouseDown(*track, cx, moved.Top + 2);
  driver.mouseMove(*track, track->ChannelRight() + 40, moved.Top + 2);
  driver.mouseUp(*track, track->ChannelRight() + 40, moved.Top + 2);
  EXPECT_EQ(track->Position(), 100);
  EXPECT_EQ(track->PositionAt(track->ChannelLeft()), 0);
  EXPECT_EQ(track->PositionAt((track->ChannelLeft() + track->ChannelRight()) / 2), 50);
  EXPECT_EQ(track->ThumbRect().Height(), 10);
}

struct UpDownRig {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(300, 100);
  TEdit* edit = TComponent::CreateOwned<TEdit>(form);
  TUpDown* updown = TComponent::CreateOwned<TUpDown>(form);

  UpDownRig() {
    edit->SetBounds(10, 10, 80, 21);
    edit->SetParent(&form);
    updown->SetParent(&form);
    session.pump();
  }
};

TEST(UpDown, AssociateShowsThePositionWithAndWithoutThousands) {
  struct Case {
    bool thousands;
    int32_t min, max, position;
    const char* text;
  };
  const Case cases[] = {
      {true, 0, 100000, 1234, "1,234"},  {true, 0, 100000, 999, "999"},     {true, -5000, 0, -1000, "-1,000"},
      {true, 0, 2000000, 1234567, "1,234,567"}, {false, 0, 1000, 1000, "1000"}, {false, 0, 1000, 5000, "1000"},
      {true, INT32_MIN, 0, INT32_MIN, "-2,147,483,648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UpDownRig r;
    r.updown->SetThousands(c.thousands);
    r.updown->SetMin(c.min);
    r.updown->SetMax(c.max);
    r.updown->SetAssociate(r.edit);
    r.updown->SetPosition(c.position);
    EXPECT_EQ(r.edit->Text(), c.text);
  }
}

TEST(UpDown, AttachingPlacesTheButtonsAndAUserStepStartsFromTheTypedText) {
  UpDownRig r;
  r.updown->SetThousands(false);
  r.updown->SetMax(1000);
  r.updown->SetPosition(7);
  r.updown->SetAssociate(r.edit);
  EXPECT_EQ(r.edit->Text(), "7");
  EXPECT_EQ(r.edit->Width(), 80 - r.updown->Width());
  EXPECT_EQ(r.updown->Left(), r.edit->Left() + r.edit->Width());
  EXPECT_EQ(r.updown->Height(), r.edit->Height());

  r.edit->SetText("41");  // typed by the user
  r.driver.click(*r.updown, 3, 2);
  EXPECT_EQ(r.updown->Position(), 42);
  EXPECT_EQ(r.edit->Text(), "42");
  r.driver.click(*r.updown, 3, r.updown->ClientHeight() - 2);
  EXPECT_EQ(r.updown->Position(), 41);

  // Steps stop at the ends, or wrap.
  r.updown->SetPosition(1000);
  r.driver.click(*r.updown, 3, 2);
  EXPECT_EQ(r.edit->Text(), "1000");
  r.updown->Wrap = true;
  r.driver.click(*r.updown, 3, 2);
  EXPECT_EQ(r.edit->Text(), "0");

  // A refused change leaves everything.
  r.updown->OnChanging = [](TObject*, bool& allow) { allow = false; };
  r.driver.click(*r.updown, 3, 2);
  EXPECT_EQ(r.edit->Text(), "0");

  // An associate that goes away is let go.
  r.updown->OnChanging = nullptr;
  r.form.RemoveComponent(r.edit).reset();
  r.updown->SetPosition(3);
  EXPECT_EQ(r.updown->Position(), 3);
}

TEST(UpDown, UpAndDownInTheAssociateStepWhileArrowKeysIsOn) {
  UpDownRig r;
  r.updown->SetAssociate(r.edit);
  r.updown->SetPosition(5);
  int clicks = 0;
  r.updown->OnClick = [&clicks](TObject*, TUDBtnType) { ++clicks; };
  r.edit->SetFocus();
  r.driver.key(VK_UP);
  r.driver.key(VK_UP);
  r.driver.key(VK_DOWN);
  EXPECT_EQ(r.edit->Text(), "6");
  EXPECT_EQ(clicks, 3);
  r.updown->ArrowKeys = false;
  r.driver.key(VK_UP);  // the edit's own caret move
  EXPECT_EQ(r.edit->Text(), "6");
  EXPECT_EQ(clicks, 3);

  // Another associate takes over; the first edit's keys are its own again.
  auto* other = TComponent::CreateOwned<TEdit>(r.form);
  other->SetBounds(10, 50, 80, 21);
  other->SetParent(&r.form);
  r.updown->ArrowKeys = true;
  r.updown->SetAssociate(other);
  EXPECT_EQ(other->Text(), "6");
  r.driver.key(VK_UP);
  EXPECT_EQ(r.edit->Text(), "6");
  EXPECT_EQ(clicks, 3);

  // The up-down goes first: the edit lets go of it.
  other->SetFocus();
  r.form.RemoveComponent(r.updown).reset();
  r.driver.key(VK_UP);
  EXPECT_EQ(other->Text(), "6");
}

struct PageRig {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(400, 300);
  TPageControl* pages = TComponent::CreateOwned<TPageControl>(form);
  std::vector<TTabSheet*> sheets;
  std::vector<std::string> log;

  PageRig() {
    pages->SetBounds(10, 10, 380, 250);
    pages->SetParent(&form);
    for (const char* caption : {"JPEG", "TIFF", "GIF"}) {
      auto* sheet = TComponent::CreateOwned<TTabSheet>(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    pages->OnChanging = [this](TObject*, bool&) { log.push_back("changing from " + pages->ActivePage()->Caption()); };
    pages->OnChange = [this](TObject*) { log.push_back("change to " + pages->ActivePage()->Caption()); };
    session.pump();
  }
  void clickTab(int32_t tab) {
    const TRect r = pages->TabRects().at(static_cast<size_t>(tab));
    driver.click(*pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

TEST(PageControl, UserTabClickAsksThenSwitchesAndAVetoHolds) {
  PageRig r;
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[0]);
  r.clickTab(2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"changing from JPEG", "change to GIF"}));
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[2]);
  EXPECT_TRUE(r.sheets[2]->Visible());
  EXPECT_FALSE(r.sheets[0]->Visible());

  r.log.clear();
  r.pages->OnChanging = [&r](TObject*, bool& allow) {
    r.log.push_back("refused");
    allow = false;
  };
  r.clickTab(1);
  r.driver.key(VK_LEFT);  // the focused control's keys ask the same
  EXPECT_EQ(r.log, (std::vector<std::string>{"refused", "refused"}));
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[2]);
  EXPECT_TRUE(r.sheets[2]->Visible());
  EXPECT_FALSE(r.sheets[1]->Visible());

  // Clicking the active tab asks nothing.
  r.log.clear();
  r.clickTab(2);
  EXPECT_TRUE(r.log.empty());
}

TEST(PageControl, HiddenTabsAreSkippedAndTheActivePageMovesQuietly) {
  PageRig r;
  r.sheets[1]->SetCaption("TIFF 6");  // six 5-pixel advances and the padding
  EXPECT_EQ(r.pages->TabRects().at(1).Width(), 6 * 5 + 12);
  r.sheets[1]->SetTabVisible(false);
  EXPECT_EQ(r.pages->TabCount(), 2);
  EXPECT_EQ(r.sheets[2]->TabIndex(), 1);
  EXPECT_EQ(r.sheets[1]->TabIndex(), -1);
  EXPECT_EQ(r.sheets[2]->PageIndex(), 2);
  r.clickTab(1);
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[2]);

  r.log.clear();
  r.sheets[2]->SetTabVisible(false);  // the active tab: the one before takes over
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[0]);
  r.sheets[0]->SetTabVisible(false);
  EXPECT_EQ(r.pages->ActivePage(), nullptr);
  EXPECT_TRUE(r.pages->TabRects().empty());
  r.sheets[1]->SetTabVisible(true);
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[1]);
  // The program may show a page whose tab is hidden.
  r.pages->SetActivePage(r.sheets[2]);
  EXPECT_TRUE(r.sheets[2]->Visible());
  EXPECT_TRUE(r.log.empty());

  // A page that goes away leaves its place to a neighbour.
  r.sheets[0]->SetTabVisible(true);
  r.form.RemoveComponent(r.sheets[2]).reset();
  EXPECT_EQ(r.pages->PageCount(), 2);
  EXPECT_EQ(r.pages->ActivePage(), r.sheets[1]);
}

TEST(PageControl, SheetsAndTheControlMayGoInEitherOrder) {
  PageRig r;
  r.form.RemoveComponent(r.pages).reset();
  EXPECT_EQ(r.sheets[0]->PageControl(), nullptr);
  EXPECT_EQ(r.sheets[0]->PageIndex(), -1);
  r.form.RemoveComponent(r.sheets[0]).reset();
  r.session.pump();

  PageRig s;
  s.form.RemoveComponent(s.sheets[0]).reset();
  EXPECT_EQ(s.pages->PageCount(), 2);
  EXPECT_EQ(s.pages->ActivePage(), s.sheets[1]);
  s.sheets[2]->SetPageControl(nullptr);
  EXPECT_EQ(s.pages->PageCount(), 1);
  EXPECT_EQ(s.sheets[2]->Parent(), nullptr);
  s.sheets[2]->SetPageControl(s.pages);
  EXPECT_EQ(s.sheets[2]->PageIndex(), 1);
  EXPECT_FALSE(s.sheets[2]->Visible());
  s.session.pump();
}

TEST(PageControl, HotTrackFollowsTheMouseOverTheTabs) {
  PageRig r;
  r.pages->HotTrack = true;
  const TRect tab = r.pages->TabRects().at(1);
  r.driver.hover(*r.pages, tab.Left + 3, tab.Top + 3);
  EXPECT_EQ(r.pages->HotTab(), 1);
  r.driver.hover(*r.pages, 5, 200);
  EXPECT_EQ(r.pages->HotTab(), -1);
  r.driver.hover(*r.pages, tab.Left + 3, tab.Top + 3);
  r.driver.hover(r.form, 395, 295);  // off the control
  EXPECT_EQ(r.pages->HotTab(), -1);
}

}  // namespace

}  // namespace comctrls_test
