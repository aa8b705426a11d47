// Popup menus: shown at the mouse by a right click or the menu key, an item
// clicked, closed by Escape or a press outside (which goes nowhere else),
// walked with the arrow keys, and drawn into the form's picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/compose.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "tests/platform/ui/ui_test_support.h"

namespace menus_test {

namespace {

struct MenuForm {
  Session session;
  Driver driver{session};
  std::vector<std::string> log;
  std::vector<std::string> clicks;
  TForm& form = session.hostForm(400, 300);
  LogControl target{log, "t"};
  LogControl other{log, "o"};
  TPopupMenu menu;
  TMenuItem* zoom = nullptr;
  TMenuItem* fit = nullptr;
  TMenuItem* grid = nullptr;
  MenuForm() {
    target.SetBounds(20, 20, 200, 150);
    other.SetBounds(250, 20, 100, 100);
    target.SetParent(&form);
    other.SetParent(&form);
    target.Quiet = {WM_MOUSEMOVE, WM_PAINT, WM_ERASEBKGND, WM_NCPAINT, CM_MOUSEENTER, CM_MOUSELEAVE};
    other.Quiet = target.Quiet;
    auto note = [this](TObject* sender) { clicks.push_back(static_cast<TMenuItem*>(sender)->Caption); };
    zoom = menu.Add("Zoom in", note);
    fit = menu.Add("Fit", note);
    fit->Enabled = false;
    menu.AddSeparator();
    grid = menu.Add("Pixel grid", note);
    grid->Checked = true;
    target.SetPopupMenu(&menu);
    target.SetFocus();
    session.pump();
    log.clear();
  }
  // The middle of item `i` in the menu's window.
  TPoint ItemPoint(int32_t i) {
    const TRect r = menu.Window()->ItemRect(i);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

TEST(PopupMenus, RightClickShowsTheMenuAtTheMouseAndAnItemClickRunsIt) {
  MenuForm f;
  f.driver.click(f.target, 30, 40, mbRight);
  ASSERT_TRUE(f.menu.IsOpen());
  TPopupMenuWindow* w = f.menu.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(f.menu.PopupComponent, &f.target);
  EXPECT_EQ(w->Parent(), &f.form);
  EXPECT_EQ(w->Left(), 50);
  EXPECT_EQ(w->Top(), 60);
  EXPECT_EQ(f.form.Controls(f.form.ControlCount() - 1), w);

  // Hovering lights an item; a disabled one and the separator stay dark.
  f.driver.mouseMove(*w, f.ItemPoint(0).X, f.ItemPoint(0).Y);
  EXPECT_EQ(w->Highlighted(), 0);
  f.driver.mouseMove(*w, f.ItemPoint(1).X, f.ItemPoint(1).Y);
  EXPECT_EQ(w->Highlighted(), -1);
  f.driver.click(*w, f.ItemPoint(1).X, f.ItemPoint(1).Y);
  EXPECT_TRUE(f.menu.IsOpen()) << "a disabled item does nothing";
  EXPECT_EQ(w->ItemAt(f.ItemPoint(2).X, f.ItemPoint(2).Y), -1) << "the separator is no item";

  f.driver.click(*w, f.ItemPoint(3).X, f.ItemPoint(3).Y);
  EXPECT_FALSE(f.menu.IsOpen());
  EXPECT_EQ(f.clicks, (std::vector<std::string>{"Pixel grid"}));
  EXPECT_EQ(w->Parent(), nullptr);
}

TEST(PopupMenus, EscapeOrAPressOutsideClosesAndThePressGoesNowhere) {
  MenuForm f;
  f.driver.click(f.target, 30, 40, mbRight);
  ASSERT_TRUE(f.menu.IsOpen());
  f.log.clear();
  f.driver.key(VK_ESCAPE);
  EXPECT_FALSE(f.menu.IsOpen());
  // The press went to the menu; only the release, after the menu closed,
  // reaches the control, as on the desktop.
  EXPECT_EQ(f.log, (std::vector<std::string>{"t:KEYUP"}));

  f.driver.click(f.target, 30, 40, mbRight);
  ASSERT_TRUE(f.menu.IsOpen());
  f.log.clear();
  f.driver.click(f.other, 10, 10);
  EXPECT_FALSE(f.menu.IsOpen());
  EXPECT_TRUE(f.log.empty()) << "neither the press nor its release reached the control";
  // The next click (not a double click with the one that closed the menu)
  // is an ordinary one again.
  f.session.clock().Advance(1000);
  f.driver.click(f.other, 10, 10);
  EXPECT_EQ(f.log, (std::vector<std::string>{"o:LDOWN", "o:LUP"}));
  EXPECT_TRUE(f.clicks.empty());
}

TEST(PopupMenus, TheMenuKeyOpensItAndTheArrowsChoose) {
  MenuForm f;
  f.driver.mouseMove(f.target, 100, 50);
  f.driver.key(VK_APPS);
  ASSERT_TRUE(f.menu.IsOpen());
  EXPECT_EQ(f.menu.Window()->Left(), 120);
  EXPECT_EQ(f.menu.Window()->Top(), 70);
  // Down lights the first item, skips the disabled one and the separator.
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.menu.Window()->Highlighted(), 0);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.menu.Window()->Highlighted(), 3);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.menu.Window()->Highlighted(), 0);
  f.driver.key(VK_UP);
  EXPECT_EQ(f.menu.Window()->Highlighted(), 3);
  f.driver.key(VK_UP);
  f.driver.key(VK_RETURN);
  EXPECT_FALSE(f.menu.IsOpen());
  EXPECT_EQ(f.clicks, (std::vector<std::string>{"Zoom in"}));
  // With the mouse away from the control, Shift+F10 opens it at the
  // control's corner.
  f.driver.mouseMove(f.form, 390, 290);
  f.driver.key(VK_F10, ssShift);
  ASSERT_TRUE(f.menu.IsOpen());
  EXPECT_EQ(f.menu.Window()->Left(), 20);
  EXPECT_EQ(f.menu.Window()->Top(), 20);
}

// A child without a menu shows its parent's; near the form's corner the
// menu opens to the left of and above the mouse.
TEST(PopupMenus, ParentsMenuAndPlacementInsideTheForm) {
  MenuForm f;
  std::vector<std::string> childLog;
  LogControl child(childLog, "c");
  child.SetBounds(150, 100, 40, 40);
  child.SetParent(&f.target);
  f.target.SetBounds(200, 140, 200, 160);
  f.session.pump();
  f.driver.click(child, 30, 30, mbRight);
  ASSERT_TRUE(f.menu.IsOpen());
  TPopupMenuWindow* w = f.menu.Window();
  const TPoint mouse = f.form.ScreenToClient(child.ClientToScreen(TPoint{30, 30}));
  EXPECT_EQ(w->Left(), mouse.X - w->Width());
  EXPECT_EQ(w->Top(), mouse.Y - w->Height());
  f.menu.CloseMenu();
  // Without any menu nothing opens; a freed menu is forgotten.
  f.target.SetPopupMenu(nullptr);
  f.driver.click(child, 30, 30, mbRight);
  EXPECT_EQ(OpenPopupMenu(), nullptr);
  {
    TPopupMenu gone;
    gone.Add("x");
    f.target.SetPopupMenu(&gone);
  }
  EXPECT_EQ(f.target.PopupMenu(), nullptr);
}

TEST(PopupMenus, DrawnInThePlainLook) {
  MenuForm f;
  f.driver.click(f.target, 30, 40, mbRight);
  TPopupMenuWindow* w = f.menu.Window();
  ASSERT_NE(w, nullptr);
  f.driver.mouseMove(*w, f.ItemPoint(0).X, f.ItemPoint(0).Y);
  TBitmap picture;
  ComposeWindowImage(f.form, picture);
  const TRect lit = w->ItemRect(0), plain = w->ItemRect(3);
  // The lit item on the highlight colour, its right end clear of text.
  EXPECT_EQ(picture.GetPixelColor(w->Left() + lit.Right - 2, w->Top() + lit.Top + 1), ColorToRGB(clHighlight));
  EXPECT_EQ(picture.GetPixelColor(w->Left() + plain.Right - 2, w->Top() + plain.Top + 1), ColorToRGB(clMenu));
  // The checked item has its tick in the check column.
  int ticks = 0;
  for (int32_t y = plain.Top; y < plain.Bottom; ++y)
    for (int32_t x = plain.Left; x < plain.Left + 16; ++x)
      ticks += picture.GetPixelColor(w->Left() + x, w->Top() + y) == ColorToRGB(clMenuText);
  EXPECT_GT(ticks, 10);
  // The separator is an etched line in the middle of its room.
  const TRect line = w->ItemRect(2);
  const int32_t mid = w->Top() + (line.Top + line.Bottom) / 2 - 1;
  EXPECT_EQ(picture.GetPixelColor(w->Left() + line.Left + 10, mid), ColorToRGB(clBtnShadow));
  EXPECT_EQ(picture.GetPixelColor(w->Left() + line.Left + 10, mid + 1), ColorToRGB(clBtnHighlight));
}

}  // namespace

}  // namespace menus_test
