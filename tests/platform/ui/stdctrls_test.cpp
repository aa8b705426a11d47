// The standard controls: which property changes fire events, what a user's
// mouse and keys do to them, and their plain look on their own surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/ui_test_support.h"

namespace stdctrls_test {

namespace {

TEST(StdCtrlsEvents, CheckBoxCheckedFiresOnClickOnlyOnAChange) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  TCheckBox box;
  box.SetParent(&form);
  std::vector<std::string> log;
  box.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &box);
    log.push_back(std::string("click ") + (box.Checked() ? "on" : "off"));
  };
  box.SetChecked(false);  // no change
  box.SetChecked(true);
  box.SetChecked(true);  // no change
  box.SetState(cbGrayed);
  box.SetChecked(false);
  EXPECT_EQ(log, (std::vector<std::string>{"click on", "click off", "click off"}));
}

TEST(StdCtrlsEvents, CaptionChangesFireNothing) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  TButton button;
  TLabel label;
  TCheckBox box;
  TGroupBox group;
  int clicks = 0;
  for (TCaptionControl* c : std::initializer_list<TCaptionControl*>{&button, &label, &box, &group}) {
    c->SetParent(&form);
    c->OnClick = [&](TObject*) { ++clicks; };
    c->SetCaption("&New");
    EXPECT_EQ(c->Caption(), "&New");
  }
  EXPECT_EQ(clicks, 0);
}

TEST(StdCtrlsUser, CheckBoxTogglesOnClickAndSpaceAndCyclesThroughGrayedWhenAllowed) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  TCheckBox box;
  box.SetParent(&form);
  box.SetBounds(10, 10, 100, 17);
  std::vector<TCheckBoxState> states;
  box.OnClick = [&](TObject*) { states.push_back(box.State()); };
  driver.click(box, 5, 5);
  EXPECT_TRUE(box.Focused());  // a click takes the focus
  driver.key(VK_SPACE);
  box.AllowGrayed = true;
  driver.click(box, 5, 5);
  driver.click(box, 5, 5);
  driver.click(box, 5, 5);
  // A press inside released outside is no click.
  driver.mouseDown(box, 5, 5);
  driver.mouseUp(box, 150, 5);
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked, cbGrayed, cbUnchecked}));
}

TEST(StdCtrlsUser, ButtonClicksOnReleaseInsideAndNotWhenDisabled) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  TButton button;
  button.SetParent(&form);
  button.SetBounds(10, 10, 75, 25);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  driver.mouseDown(button, 5, 5);
  EXPECT_TRUE(button.Pressed());
  driver.mouseUp(button, 5, 5);
  EXPECT_FALSE(button.Pressed());
  EXPECT_EQ(clicks, 1);
  driver.mouseDown(button, 5, 5);
  driver.mouseUp(button, 120, 5);
  EXPECT_EQ(clicks, 1);
  button.SetEnabled(false);
  driver.click(button, 5, 5);
  EXPECT_EQ(clicks, 1);
  // A button on no form still clicks; there is no form to give a result to.
  TButton orphan;
  orphan.ModalResult = mrOk;
  orphan.OnClick = [&](TObject*) { ++clicks; };
  orphan.Click();
  EXPECT_EQ(clicks, 2);
}

TEST(StdCtrlsLabel, AutoSizeFollowsTheCaptionAndTheFont) {
  Session session;
  TForm& form = session.hostForm(300, 100);
  TLabel label;
  label.SetParent(&form);
  label.SetBounds(20, 10, 5, 5);
  label.SetCaption("&Name:");
  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas().Font = label.Font;
  // The accelerator marker takes no room.
  const TSize size = scratch.Canvas().TextExtent("Name:");
  EXPECT_EQ(label.Width(), size.cx);
  EXPECT_EQ(label.Height(), size.cy);
  TFont big = label.Font;
  big.SetHeight(-30);
  label.SetFont(big);
  EXPECT_GT(label.Height(), size.cy);
  label.SetAutoSize(false);
  const int32_t fixed = label.Width();
  label.SetCaption("A much longer caption");
  EXPECT_EQ(label.Width(), fixed);
  // A label captioned before it has a parent takes the parent's font, and
  // the size that goes with it, when it gets one.
  TFont parentFont = form.Font;
  parentFont.SetHeight(-40);
  form.SetFont(parentFont);
  TLabel late;
  late.SetCaption("Name:");
  const int32_t before = late.Height();
  late.SetParent(&form);
  EXPECT_GT(late.Height(), before);
  EXPECT_EQ(StripAccelerator("&Save && close&"), "Save & close");
}

}  // namespace

namespace {

TColor Rgb(TColor c) { return ColorToRGB(c); }

// How many pixels of a rectangle of the surface have the colour.
int CountColour(const TBitmap& b, const TRect& r, TColor colour) {
  int n = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) n += SurfacePixel(b, x, y) == Rgb(colour);
  return n;
}

TEST(StdCtrlsLook, ButtonEdgesFollowDefaultFocusAndPress) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(300, 100);
  TButton plain, def;
  plain.SetParent(&form);
  plain.SetBounds(10, 10, 75, 25);
  plain.SetCaption("&Plain");
  def.SetParent(&form);
  def.SetBounds(100, 10, 75, 25);
  def.SetCaption("Default");
  def.Default = true;
  def.Invalidate();
  session.pump();
  const TBitmap& p = plain.Surface();
  EXPECT_EQ(SurfacePixel(p, 0, 0), Rgb(cl3DLight));
  EXPECT_EQ(SurfacePixel(p, 74, 24), Rgb(cl3DDkShadow));
  EXPECT_EQ(SurfacePixel(p, 1, 1), Rgb(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(p, 73, 23), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(p, 4, 12), Rgb(clBtnFace));
  // The caption is drawn in the middle, in the text colour.
  EXPECT_GT(CountColour(p, TRect{2, 2, 73, 23}, clWindowText), 20);
  EXPECT_EQ(CountColour(p, TRect{2, 2, 10, 23}, clWindowText), 0);
  // The default button wears a dark outline outside its raised edge.
  const TBitmap& d = def.Surface();
  EXPECT_EQ(SurfacePixel(d, 0, 0), Rgb(clWindowFrame));
  EXPECT_EQ(SurfacePixel(d, 74, 24), Rgb(clWindowFrame));
  EXPECT_EQ(SurfacePixel(d, 1, 1), Rgb(cl3DLight));
  // Pressing the plain button moves the outline to it and sinks it.
  driver.mouseDown(plain, 5, 5);
  EXPECT_EQ(SurfacePixel(p, 0, 0), Rgb(clWindowFrame));
  EXPECT_EQ(SurfacePixel(p, 1, 1), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(d, 0, 0), Rgb(cl3DLight));
  // The focused button shows a dotted frame two pixels inside its face.
  EXPECT_EQ(SurfacePixel(p, 5, 5), Rgb(clWindowText));
  EXPECT_EQ(SurfacePixel(p, 6, 5), Rgb(clBtnFace));
  EXPECT_EQ(SurfacePixel(p, 7, 5), Rgb(clWindowText));
  driver.mouseUp(plain, 5, 5);
  EXPECT_EQ(SurfacePixel(p, 1, 1), Rgb(cl3DLight));
  EXPECT_EQ(SurfacePixel(p, 5, 7), Rgb(clWindowText));
  EXPECT_EQ(SurfacePixel(p, 5, 8), Rgb(clBtnFace));
  def.SetFocus();
  session.pump();
  EXPECT_EQ(SurfacePixel(p, 5, 7), Rgb(clBtnFace));
}

TEST(StdCtrlsLook, CheckBoxDrawsItsBoxAndMarkAndGreysWhenDisabled) {
  Session session;
  TForm& form = session.hostForm(200, 60);
  form.Color = clAqua;
  TCheckBox box;
  box.SetParent(&form);
  box.SetBounds(10, 10, 100, 17);
  box.SetCaption("Box");
  session.pump();
  const TBitmap& b = box.Surface();
  // The 13-pixel box sits centred on the left: a sunken edge, white inside.
  EXPECT_EQ(SurfacePixel(b, 0, 2), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(b, 1, 3), Rgb(cl3DDkShadow));
  EXPECT_EQ(SurfacePixel(b, 12, 14), Rgb(clBtnHighlight));
  EXPECT_EQ(CountColour(b, TRect{2, 4, 11, 13}, clWindow), 81);
  // The rest shows the parent's colour and the caption.
  EXPECT_EQ(SurfacePixel(b, 14, 0), Rgb(clAqua));
  EXPECT_GT(CountColour(b, TRect{17, 0, 100, 17}, clWindowText), 10);
  box.SetChecked(true);
  session.pump();
  // The mark's left stroke: three pixels from the third row of the inside.
  EXPECT_EQ(SurfacePixel(b, 3, 6), Rgb(clWindow));
  EXPECT_EQ(SurfacePixel(b, 3, 7), Rgb(clWindowText));
  EXPECT_EQ(SurfacePixel(b, 3, 9), Rgb(clWindowText));
  EXPECT_EQ(SurfacePixel(b, 3, 10), Rgb(clWindow));
  EXPECT_EQ(CountColour(b, TRect{2, 4, 11, 13}, clWindowText), 21);
  box.SetEnabled(false);
  session.pump();
  EXPECT_EQ(CountColour(b, TRect{0, 0, 100, 17}, clWindowText), 0);
  EXPECT_EQ(CountColour(b, TRect{2, 4, 11, 13}, clGrayText), 21);
  EXPECT_GT(CountColour(b, TRect{17, 0, 100, 17}, clGrayText), 10);
}

TEST(StdCtrlsLook, LabelAndGroupBoxShowTheParentColourAndTheirCaptions) {
  Session session;
  TForm& form = session.hostForm(300, 200);
  form.Color = clYellow;
  TLabel label;
  label.SetParent(&form);
  label.SetCaption("Result:");
  TGroupBox group;
  group.SetParent(&form);
  group.SetBounds(10, 40, 200, 100);
  group.SetCaption(" Advanced ");
  session.pump();
  const TBitmap& l = label.Surface();
  EXPECT_GT(CountColour(l, TRect{0, 0, label.Width(), label.Height()}, clWindowText), 10);
  EXPECT_GT(CountColour(l, TRect{0, 0, label.Width(), label.Height()}, clYellow), 10);
  // The etched frame runs through the caption's middle row, broken by the
  // caption: sunken outer ring, raised inner one.
  const TBitmap& g = group.Surface();
  const int32_t mid = label.Height() / 2;  // the same font as the label
  EXPECT_EQ(SurfacePixel(g, 0, mid), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(g, 1, mid + 1), Rgb(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(g, 199, 99), Rgb(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(g, 4, mid), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(g, 12, mid), Rgb(clYellow));
  EXPECT_EQ(SurfacePixel(g, 190, mid), Rgb(clBtnShadow));
  EXPECT_EQ(SurfacePixel(g, 100, 50), Rgb(clYellow));
}

}  // namespace

}  // namespace stdctrls_test
