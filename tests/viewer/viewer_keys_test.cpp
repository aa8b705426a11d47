// The viewer's keys and window as a person uses them: + by the character it
// types, the keypad, the wheel as desktops turn it, a fitted picture that
// follows the window's size, panning and Escape.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_keys_test {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kPlusKey = 0xBB, kMinusKey = 0xBD, kKeypadPlus = 0x6B, kKeypadMinus = 0x6D;

// A viewer of 320 x 240 showing a picture of the size asked for.
struct Window {
  Session session;
  Driver driver{session};
  std::unique_ptr<TViewerForm> form;
  bool quit = false;

  Window(int32_t w, int32_t h) {
    const std::string two = TwoColourPicture("keys");
    const std::string file = (fs::path(two).parent_path() / "picture.png").string();
    {
      TIMBitmap b;
      b.AllocateImage(w, h, im24RGB);
      b.FillWithValue(static_cast<double>(RGB(0, 160, 0)));
      TImagingIO io;
      io.ReplaceWorkBitmap(&b);
      io.SaveFileByExtension(file);
      EXPECT_EQ(io.AbortFlag.load(), 0);
      io.ReplaceWorkBitmap(nullptr);
    }
    TViewerArgs args;
    args.Files = {file};
    args.Width = 320;
    args.Height = 240;
    bool opened = false;
    form = ShowViewer(session, args, opened);
    EXPECT_TRUE(opened);
  }
  TViewerView& view() { return form->View(); }
  double zoom() { return view().GetZoom(); }
  // A key as a keyboard gives it: the key, and the character it types.
  void keyTyping(uint16_t vk, TShiftState shift, const std::string& typed) {
    for (const uint16_t s : {VK_SHIFT, VK_CONTROL})
      if (shift & (s == VK_SHIFT ? ssShift : ssCtrl)) driver.keyDown(s);
    driver.keyDown(vk);
    if (!typed.empty()) driver.type(typed);
    driver.keyUp(vk);
    for (const uint16_t s : {VK_SHIFT, VK_CONTROL})
      if (shift & (s == VK_SHIFT ? ssShift : ssCtrl)) driver.keyUp(s);
  }
};

// Whichever key types "+" (or "-") zooms once: no key and its character
// count twice.
TEST(ViewerKeysTyped, PlusAndMinusZoomOnceWhicheverKeyTypesThem) {
  struct Case {
    const char* name;
    uint16_t key;
    TShiftState shift;
    const char* typed;
    double factor;
  };
  const Case cases[] = {
      {"Shift+= typing +", kPlusKey, ssShift, "+", 1.25},  {"= without Shift", kPlusKey, 0, "=", 1.25},
      {"a + key of its own", kPlusKey, 0, "+", 1.25},      {"the keypad's +", kKeypadPlus, 0, "+", 1.25},
      {"the keypad's + typing nothing", kKeypadPlus, 0, "", 1.25},
      {"-", kMinusKey, 0, "-", 0.8},                       {"the keypad's -", kKeypadMinus, 0, "-", 0.8},
      {"+ typed alone (an input method)", 0, 0, "+", 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(100, 80);
    const double before = w.zoom();
    if (c.key != 0)
      w.keyTyping(c.key, c.shift, c.typed);
    else
      w.driver.type(c.typed);
    EXPECT_NEAR(w.zoom(), before * c.factor, 0.01);
  }
}

TEST(ViewerKeysTyped, TheWheelTurnedAwayZoomsInAtTheMouse) {
  Window w(1000, 800);
  TViewerView& v = w.view();
  const double fitted = w.zoom();
  ASSERT_LT(fitted, 100) << "a large picture opens fitted";
  const int32_t x = 200, y = 90;
  const int32_t imageX = v.ScreenToImageX(x), imageY = v.ScreenToImageY(y);
  w.driver.wheel(v, x, y, 1);
  EXPECT_GT(w.zoom(), fitted);
  EXPECT_LE(std::abs(v.ScreenToImageX(x) - imageX), 2) << "the point under the mouse stays";
  EXPECT_LE(std::abs(v.ScreenToImageY(y) - imageY), 2);
}

TEST(ViewerKeysTyped, AFittedPictureStaysFittedAsTheWindowChangesSizeUntilAZoom) {
  Window w(1000, 800);
  TViewerView& v = w.view();
  const auto fitZoom = [&] { return std::min((v.Width() * 100.0) / 1000, (v.Height() * 100.0) / 800); };
  EXPECT_NEAR(w.zoom(), fitZoom(), 0.5);
  w.form->SetBounds(0, 0, 640, 480);
  w.session.pump();
  EXPECT_NEAR(w.zoom(), fitZoom(), 0.5) << "a larger window shows a larger picture";
  w.form->SetBounds(0, 0, 200, 160);
  w.session.pump();
  EXPECT_NEAR(w.zoom(), fitZoom(), 0.5) << "a smaller one a smaller picture, not cropped";
  w.driver.key(kPlusKey);
  const double zoomed = w.zoom();
  w.form->SetBounds(0, 0, 500, 400);
  w.session.pump();
  EXPECT_EQ(w.zoom(), zoomed) << "after a zoom the zoom is kept";
  w.driver.key('F');
  w.form->SetBounds(0, 0, 320, 240);
  w.session.pump();
  EXPECT_NEAR(w.zoom(), fitZoom(), 0.5) << "F fits again, and for good";
}

TEST(ViewerKeysTyped, ASmallPictureStaysAtItsSizeUntilTheWindowIsSmaller) {
  Window w(200, 100);
  EXPECT_EQ(w.zoom(), 100);
  w.form->SetBounds(0, 0, 800, 600);
  w.session.pump();
  EXPECT_EQ(w.zoom(), 100) << "not enlarged";
  w.form->SetBounds(0, 0, 120, 100);
  w.session.pump();
  EXPECT_LT(w.zoom(), 100) << "shrunk into a window smaller than it";
  w.driver.key('F');
  w.form->SetBounds(0, 0, 800, 600);
  w.session.pump();
  EXPECT_GT(w.zoom(), 100) << "F fills the window, small pictures too";
}

TEST(ViewerKeysTyped, TheArrowsPanAZoomedPicture) {
  Window w(1000, 800);
  TViewerView& v = w.view();
  for (int i = 0; i < 8; ++i) w.driver.key(kPlusKey);
  int32_t maxX = 0, maxY = 0;
  v.GetMaxViewXY(maxX, maxY);
  ASSERT_GT(maxX, 0);
  ASSERT_GT(maxY, 0);
  v.SetScrollPosition(maxX / 2, maxY / 2);
  const int32_t x = v.ViewX, y = v.ViewY;
  w.driver.key(VK_RIGHT);
  EXPECT_GT(v.ViewX, x);
  w.driver.key(VK_LEFT);
  w.driver.key(VK_LEFT);
  EXPECT_LT(v.ViewX, x);
  w.driver.key(VK_DOWN);
  EXPECT_GT(v.ViewY, y);
  w.driver.key(VK_UP);
  w.driver.key(VK_UP);
  EXPECT_LT(v.ViewY, y);
  EXPECT_EQ(w.form->PictureIndex(), 0u);
}

TEST(ViewerKeysTyped, EscapeLeavesTheModeThenQuits) {
  Window w(100, 80);
  TViewerView& v = w.view();
  w.driver.key('1');
  w.driver.mouseDown(v, 100, 80);
  w.driver.mouseMove(v, 140, 120);
  w.driver.mouseUp(v, 160, 130);
  ASSERT_TRUE(v.Selected);
  w.driver.key(VK_ESCAPE);
  EXPECT_FALSE(v.Selected) << "first the selection goes";
  EXPECT_TRUE(v.GetMouseInteract().contains(miSelect));
  w.driver.key(VK_ESCAPE);
  EXPECT_EQ(v.GetMouseInteract(), TIMMouseInteract{miScroll}) << "then the mode, back to panning";
  EXPECT_TRUE(w.form->Showing());
  w.driver.key('9');
  w.driver.key(VK_ESCAPE);
  EXPECT_TRUE(v.GetVectInteract().empty()) << "a drawing tool is a mode too";
  EXPECT_FALSE(w.form->QuitAsked());
  w.driver.key(VK_ESCAPE);
  EXPECT_TRUE(w.form->QuitAsked()) << "in the plain view Escape quits";
}

TEST(ViewerKeysTyped, TheTitleNamesThePictureItsSizeAndTheZoom) {
  Window w(200, 100);
  EXPECT_EQ(w.form->Caption, "picture.png - 200 x 100 - 100 % - viewer");
  w.driver.key(kPlusKey);
  EXPECT_EQ(w.form->Caption, "picture.png - 200 x 100 - 125 % - viewer");
}

}  // namespace

}  // namespace viewer_keys_test
