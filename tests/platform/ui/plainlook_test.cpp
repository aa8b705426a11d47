// The plain look of the edit, drop-down list, track bar, up-down buttons and
// page control, read back from their surfaces. The session's synthetic font
// draws every character as a box: with the default height -11 a box is 4
// pixels wide and 9 high on a 5-pixel advance, in a line 11 pixels high, so
// the text's pixels can be worked out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/testing/probes.h"
#include "platform/ui/combobox.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edit.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace plainlook_test {

namespace {

TColor Px(TWinControl& c, int32_t x, int32_t y) { return SurfacePixel(c.Surface(), x, y); }
TColor Rgb(TColor c) { return ColorToRGB(c); }

TEST(PlainLook, EditDrawsItsTextInItsFontAndTheSelectionWhileFocused) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  auto* edit = TComponent::CreateOwned<TEdit>(form);
  auto* other = TComponent::CreateOwned<TEdit>(form);
  edit->SetBounds(0, 0, 100, 0);
  edit->SetParent(&form);
  other->SetBounds(0, 40, 100, 0);
  other->SetParent(&form);
  TFont red = edit->Font;
  red.Color = clRed;
  edit->SetFont(red);
  edit->SetText("ab");
  session.pump();
  // Client 96 x 15 (19 high less the 2-pixel edges); the 11-pixel line is
  // centred at y 2; a box stands on the baseline at y 11, so rows 2..10.
  ASSERT_EQ(edit->ClientHeight(), 15);
  EXPECT_EQ(Px(*edit, 1, 2), Rgb(clRed));
  EXPECT_EQ(Px(*edit, 4, 10), Rgb(clRed));
  EXPECT_EQ(Px(*edit, 5, 5), Rgb(clWindow));  // between the boxes
  EXPECT_EQ(Px(*edit, 6, 5), Rgb(clRed));
  EXPECT_EQ(Px(*edit, 1, 11), Rgb(clWindow));  // below the baseline
  EXPECT_EQ(Px(*edit, 50, 5), Rgb(clWindow));

  // The selected "b" on the highlight, while the edit has the focus only.
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  session.pump();
  EXPECT_EQ(Px(*edit, 7, 5), Rgb(clRed));
  edit->SetFocus();
  session.pump();
  EXPECT_EQ(Px(*edit, 7, 5), Rgb(clHighlightText));
  EXPECT_EQ(Px(*edit, 10, 5), Rgb(clHighlight));  // the advance beyond the box
  EXPECT_EQ(Px(*edit, 2, 5), Rgb(clRed));
  other->SetFocus();
  session.pump();
  EXPECT_EQ(Px(*edit, 7, 5), Rgb(clRed));

  edit->SetEnabled(false);
  session.pump();
  EXPECT_EQ(Px(*edit, 1, 2), Rgb(clGrayText));

  // The frame is the window's sunken edge, drawn around the surface.
  auto picture = composedImage(form);
  EXPECT_EQ(SurfacePixel(*picture, 0, 0), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(*picture, 99, 18), Rgb(clBtnHighlight));
}

TEST(PlainLook, LongTextScrollsToKeepTheCaretInView) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  auto* edit = TComponent::CreateOwned<TEdit>(form);
  edit->SetBounds(0, 0, 44, 0);  // client 40: room for 8 characters
  edit->SetParent(&form);
  edit->SetFocus();
  driver.type("abcdefghijkl");
  EXPECT_LT(edit->CaretX(), edit->ClientWidth());
  EXPECT_GE(edit->CaretX(), 0);
  EXPECT_EQ(CaretState().Pos.X, edit->CaretX());
  driver.key(VK_HOME);
  EXPECT_EQ(edit->CaretX(), 1);
  EXPECT_EQ(edit->PositionAt(edit->ClientWidth() - 1), 8);
}

TEST(PlainLook, TrackBarDrawsARaisedThumbAndATickEveryFrequency) {
  Session session;
  TForm& form = session.hostForm(300, 100);
  auto* track = TComponent::CreateOwned<TTrackBar>(form);
  track->SetBounds(0, 0, 230, 45);
  track->SetParent(&form);
  track->SetRange(0, 100);
  track->SetFrequency(5);
  track->SetThumbLength(10);
  track->SetPosition(40);
  session.pump();
  const TRect thumb = track->ThumbRect();
  EXPECT_EQ(thumb.Height(), 10);
  EXPECT_EQ(Px(*track, thumb.Left, thumb.Top), Rgb(cl3DLight));
  EXPECT_EQ(Px(*track, thumb.Right - 1, thumb.Bottom - 1), Rgb(cl3DDkShadow));
  // Tick marks: one column per 5 positions, both ends included.
  std::set<int32_t> ticks;
  for (int32_t x = 0; x < track->ClientWidth(); ++x)
    if (Px(*track, x, thumb.Bottom + 3) == Rgb(clBtnText)) ticks.insert(x);
  EXPECT_EQ(ticks.size(), 21u);
  EXPECT_EQ(*ticks.begin(), track->ChannelLeft());
  EXPECT_EQ(*ticks.rbegin(), track->ChannelRight());
}

TEST(PlainLook, UpDownAndComboDrawRaisedButtonsWithArrows) {
  Session session;
  TForm& form = session.hostForm(300, 100);
  auto* updown = TComponent::CreateOwned<TUpDown>(form);
  updown->SetBounds(0, 0, 17, 22);
  updown->SetParent(&form);
  auto* combo = TComponent::CreateOwned<TComboBox>(form);
  combo->SetBounds(50, 0, 100, 0);
  combo->SetParent(&form);
  combo->Items.Add("RLE");
  combo->SetItemIndex(0);
  session.pump();
  EXPECT_EQ(Px(*updown, 0, 0), Rgb(cl3DLight));
  EXPECT_EQ(Px(*updown, 0, 11), Rgb(cl3DLight));  // the lower button starts at half height
  EXPECT_EQ(Px(*updown, 16, 10), Rgb(cl3DDkShadow));
  EXPECT_EQ(Px(*updown, 8, 4), Rgb(clBtnText));  // the tip of the up arrow
  EXPECT_EQ(Px(*updown, 8, 17), Rgb(clBtnText));  // the tip of the down arrow

  const int32_t right = combo->ClientWidth() - 1;
  EXPECT_EQ(Px(*combo, right - 15, 0), Rgb(cl3DLight));
  EXPECT_EQ(Px(*combo, right, combo->ClientHeight() - 1), Rgb(cl3DDkShadow));
  EXPECT_EQ(Px(*combo, 3, 4), Rgb(clWindowText));  // "R" of the chosen item
}

TEST(PlainLook, PageControlDrawsTabsOnARaisedPageAndTheHotTab) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(300, 200);
  auto* pages = TComponent::CreateOwned<TPageControl>(form);
  pages->SetBounds(0, 0, 300, 200);
  pages->SetParent(&form);
  pages->HotTrack = true;
  TTabSheet* first = nullptr;
  for (const char* caption : {"PNG", "TGA"}) {
    auto* sheet = TComponent::CreateOwned<TTabSheet>(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
    if (!first) first = sheet;
  }
  // The page's own controls, for the picture below.
  auto* edit = TComponent::CreateOwned<TEdit>(form);
  edit->SetBounds(10, 10, 80, 0);
  edit->SetParent(first);
  auto* updown = TComponent::CreateOwned<TUpDown>(form);
  updown->SetParent(first);
  updown->SetAssociate(edit);
  updown->SetPosition(1000);
  auto* track = TComponent::CreateOwned<TTrackBar>(form);
  track->SetBounds(10, 40, 200, 40);
  track->SetParent(first);
  track->SetRange(0, 100);
  track->SetFrequency(5);
  track->SetThumbLength(10);
  track->SetPosition(75);
  auto* combo = TComponent::CreateOwned<TComboBox>(form);
  combo->SetBounds(10, 90, 120, 0);
  combo->SetParent(first);
  for (const char* item : {"None", "Sub", "Paeth"}) combo->Items.Add(item);
  combo->SetItemIndex(2);
  session.pump();
  const std::vector<TRect> tabs = pages->TabRects();
  ASSERT_EQ(tabs.size(), 2u);
  // Tab width: three 5-pixel advances and 6 pixels either side.
  EXPECT_EQ(tabs[1].Width(), 27);
  // The active (first) tab stands higher: its edge starts at the top row.
  EXPECT_EQ(Px(*pages, tabs[0].Left, 0), Rgb(cl3DLight));
  EXPECT_EQ(Px(*pages, tabs[1].Left, tabs[1].Top), Rgb(cl3DLight));
  // The second tab's caption in the font colour, then hot while hovered.
  const int32_t textX = tabs[1].Left + 6, textY = tabs[1].Top + 3 + 4;
  EXPECT_EQ(Px(*pages, textX, textY), Rgb(clWindowText));
  driver.hover(*pages, textX, textY);
  EXPECT_EQ(Px(*pages, textX, textY), Rgb(clHotLight));
  // The page area's raised edge under the strip.
  const TRect display = pages->DisplayRect();
  EXPECT_EQ(Px(*pages, 200, display.Top - 4), Rgb(cl3DLight));
  EXPECT_EQ(Px(*pages, 0, display.Top), Rgb(cl3DLight));
  EXPECT_EQ(Px(*pages, 299, display.Top), Rgb(cl3DDkShadow));

  // A picture of the whole set for a person to look at ($QRCL_TEST_SNAPSHOTS).
  if (const char* folder = std::getenv("QRCL_TEST_SNAPSHOTS")) {
    EXPECT_TRUE(snapshotPng(form, std::string(folder) + "/plainlook-pages.png"));
  }
}

}  // namespace

}  // namespace plainlook_test
