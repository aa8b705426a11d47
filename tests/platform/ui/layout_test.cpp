// Children laid out by Align and Anchors when their parent is resized, and
// the focus walked by Tab and Shift+Tab in TabOrder, driven as a user would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/ui_test_support.h"

namespace layout_test {

namespace {

std::string Rect(const TControl& c) {
  const TRect r = c.BoundsRect();
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

struct AlignedForm {
  Session session;
  std::vector<std::string> log;
  TForm& form = session.hostForm(400, 300);
  std::vector<std::unique_ptr<LogControl>> children;

  LogControl& Child(const std::string& tag, TRect bounds, TAlign align, TAnchors anchors = {akLeft, akTop}) {
    children.push_back(std::make_unique<LogControl>(log, tag));
    LogControl& c = *children.back();
    c.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c.SetAnchors(anchors);
    c.SetParent(&form);
    c.SetAlign(align);
    return c;
  }
};

// Two bars at the top (in the order of their places), one at the bottom,
// a column at each side, the rest for the client control; then anchored
// controls keep their distances. Every rectangle is exact.
TEST(Layout, AlignedAndAnchoredChildrenFollowTheParentsSize) {
  AlignedForm f;
  LogControl& top2 = f.Child("top2", TRect{0, 50, 10, 70}, alTop);     // 20 high, placed lower
  LogControl& top1 = f.Child("top1", TRect{0, 0, 10, 30}, alTop);      // 30 high
  LogControl& bottom = f.Child("bottom", TRect{0, 0, 10, 25}, alBottom);
  LogControl& left = f.Child("left", TRect{0, 0, 60, 10}, alLeft);
  LogControl& right = f.Child("right", TRect{0, 0, 40, 10}, alRight);
  LogControl& client = f.Child("client", TRect{5, 5, 6, 6}, alClient);
  LogControl& corner = f.Child("corner", TRect{330, 10, 390, 40}, alNone, {akTop, akRight});
  LogControl& stretch = f.Child("stretch", TRect{20, 260, 380, 290}, alNone, {akLeft, akRight, akBottom});
  LogControl& middle = f.Child("middle", TRect{180, 140, 220, 160}, alNone, TAnchors{});
  LogControl& fixed = f.Child("fixed", TRect{7, 8, 17, 18}, alNone);

  struct Expect {
    int32_t w, h;
    std::vector<std::string> rects;  // top1, top2, bottom, left, right, client, corner, stretch, middle, fixed
  };
  const Expect steps[] = {
      {400, 300, {"0,0,400,30", "0,30,400,50", "0,275,400,300", "0,50,60,275", "360,50,400,275", "60,50,360,275",
                  "330,10,390,40", "20,260,380,290", "180,140,220,160", "7,8,17,18"}},
      {600, 200, {"0,0,600,30", "0,30,600,50", "0,175,600,200", "0,50,60,175", "560,50,600,175", "60,50,560,175",
                  "530,10,590,40", "20,160,580,190", "280,90,320,110", "7,8,17,18"}},
      // Too small for everything: the client gets nothing, nothing is negative.
      {80, 60, {"0,0,80,30", "0,30,80,50", "0,35,80,60", "0,50,60,50", "40,50,80,50", "60,50,60,50",
                "10,10,70,40", "20,20,60,50", "20,20,60,40", "7,8,17,18"}},
      {400, 300, {"0,0,400,30", "0,30,400,50", "0,275,400,300", "0,50,60,275", "360,50,400,275", "60,50,360,275",
                  "330,10,390,40", "20,260,380,290", "180,140,220,160", "7,8,17,18"}},
  };
  for (const Expect& step : steps) {
    SCOPED_TRACE(std::to_string(step.w) + " x " + std::to_string(step.h));
    f.form.SetBounds(0, 0, step.w, step.h);
    f.session.pump();
    const std::vector<LogControl*> order{&top1, &top2, &bottom, &left, &right, &client, &corner, &stretch, &middle, &fixed};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(Rect(*order[i]), step.rects[i]) << i;
  }
  // The client control's window follows its new size.
  EXPECT_EQ(client.Surface().Width(), 300);
  EXPECT_EQ(client.Surface().Height(), 225);
}

TEST(Layout, HidingOrResizingAnAlignedChildLaysTheOthersOutAgain) {
  AlignedForm f;
  LogControl& bar = f.Child("bar", TRect{0, 0, 10, 40}, alTop);
  LogControl& client = f.Child("client", TRect{}, alClient);
  EXPECT_EQ(Rect(client), "0,40,400,300");
  bar.SetHeight(60);
  EXPECT_EQ(Rect(bar), "0,0,400,60");
  EXPECT_EQ(Rect(client), "0,60,400,300");
  bar.SetVisible(false);
  EXPECT_EQ(Rect(client), "0,0,400,300");
  bar.SetVisible(true);
  EXPECT_EQ(Rect(client), "0,60,400,300");
  bar.SetAlign(alLeft);
  EXPECT_EQ(Rect(bar), "0,0,400,300") << "a left column keeps its width";
  bar.SetWidth(50);
  EXPECT_EQ(Rect(client), "50,0,400,300");
  // A program moving an anchored control gives it new distances.
  LogControl& tag = f.Child("tag", TRect{300, 5, 350, 25}, alNone, {akTop, akRight});
  tag.SetLeft(200);
  f.form.SetBounds(0, 0, 500, 300);
  EXPECT_EQ(Rect(tag), "300,5,350,25");
  // Gone children leave their room to the others.
  f.children.erase(f.children.begin());
  EXPECT_EQ(Rect(client), "0,0,500,300");
}

// Tab walks the focusable controls in TabOrder (a disabled or hidden one is
// passed over), Shift+Tab walks back, both wrap round.
TEST(Layout, TabAndShiftTabFollowTheTabOrder) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(300, 200);
  std::vector<std::unique_ptr<TButton>> buttons;
  for (int i = 0; i < 5; ++i) {
    buttons.push_back(std::make_unique<TButton>());
    buttons.back()->Name = "b" + std::to_string(i);
    buttons.back()->SetBounds(10, 10 + 30 * i, 75, 25);
    buttons.back()->SetParent(&form);
    EXPECT_EQ(buttons.back()->TabOrder(), i);
  }
  // Walked b3, b0, b4, b1, b2 (b1 then disabled).
  buttons[3]->SetTabOrder(0);
  buttons[4]->SetTabOrder(2);
  EXPECT_EQ(buttons[3]->TabOrder(), 0);
  EXPECT_EQ(buttons[0]->TabOrder(), 1);
  EXPECT_EQ(buttons[4]->TabOrder(), 2);
  EXPECT_EQ(buttons[1]->TabOrder(), 3);
  EXPECT_EQ(buttons[2]->TabOrder(), 4);
  buttons[1]->SetEnabled(false);
  buttons[3]->SetFocus();
  session.pump();

  auto focused = [&] {
    TWinControl* c = TWinControl::FindControl(GetFocus());
    return c ? c->Name : std::string("none");
  };
  std::vector<std::string> forward, backward;
  for (int i = 0; i < 5; ++i) {
    driver.key(VK_TAB);
    forward.push_back(focused());
  }
  for (int i = 0; i < 5; ++i) {
    driver.key(VK_TAB, ssShift);
    backward.push_back(focused());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"b0", "b4", "b2", "b3", "b0"}));
  EXPECT_EQ(backward, (std::vector<std::string>{"b3", "b2", "b4", "b0", "b3"}));
  // A place past the end goes to the end; a control leaving its parent
  // leaves the order.
  buttons[3]->SetTabOrder(99);
  EXPECT_EQ(buttons[3]->TabOrder(), 4);
  buttons[0]->SetParent(nullptr);
  EXPECT_EQ(buttons[0]->TabOrder(), -1);
  EXPECT_EQ(buttons[4]->TabOrder(), 0);
}

}  // namespace

}  // namespace layout_test
