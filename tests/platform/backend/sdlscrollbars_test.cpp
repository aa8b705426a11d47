// Presses, drags and wheel turns on the drawn scroll bars become the bar
// messages a window system posts; input elsewhere is left to the window.
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdlscrollbars.h"
#include "platform/testing/session.h"
#include "platform/ui/scrollbars.h"
#include "tests/platform/backend/sdl_test_support.h"

namespace sdlscrollbars_test {

namespace {

struct BarFixture {
  Session session;
  TForm& form = session.hostForm(300, 200);
  std::vector<std::string> log;
  InputLogControl control{log};
  TScrollBarClicks bars;

  BarFixture() {
    control.SetBounds(10, 20, 120, 100);
    control.SetParent(&form);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 20;
    info.nPos = 0;
    SetScrollInfo(control.Handle(), SB_VERT, info, true);
    session.pump();
    log.clear();
  }
  // A point on the vertical bar, `along` pixels from its top.
  TPoint OnBar(int32_t along) { return control.ClientToScreen(TPoint{control.ClientWidth() + 5, along}); }
  void Pump() { session.pump(); }
};

std::string Bar(int32_t code, int32_t pos = 0) {
  return "VSCROLL " + std::to_string((code & 0xFFFF) | (pos << 16)) + " 0";
}

TEST(SdlScrollBars, PressesOnTheTrackPageAndEveryActionEnds) {
  BarFixture f;
  // Thumb: 100 px bar, page 20 of 100 -> 20 px long at the top.
  ASSERT_TRUE(f.bars.Press(f.OnBar(60)));
  ASSERT_TRUE(f.bars.Release(f.OnBar(60)));
  f.Pump();
  EXPECT_EQ(f.log, (std::vector<std::string>{Bar(SB_PAGEDOWN), Bar(SB_ENDSCROLL)}));

  f.log.clear();
  EXPECT_FALSE(f.bars.Press(f.control.ClientToScreen(TPoint{50, 50}))) << "inside the client area";
  EXPECT_FALSE(f.bars.Press(f.control.ClientToScreen(TPoint{f.control.Width() + 2, 50}))) << "beside the control";
  EXPECT_FALSE(f.bars.Release(f.OnBar(60))) << "no press was taken";
  f.Pump();
  EXPECT_TRUE(f.log.empty());
}

TEST(SdlScrollBars, DraggingTheThumbTracksAndEndsAtTheReleasePosition) {
  BarFixture f;
  ASSERT_TRUE(f.bars.Press(f.OnBar(5)));  // on the thumb, 5 px into it
  EXPECT_TRUE(f.bars.Tracking());
  // 40 px down of 80 px of room: half of the 80 scrollable units.
  EXPECT_TRUE(f.bars.Move(f.OnBar(45)));
  EXPECT_EQ(f.control.ScrollBar(true).TrackPos, 40);
  // Far past the end: the last position.
  EXPECT_TRUE(f.bars.Move(f.OnBar(400)));
  EXPECT_TRUE(f.bars.Release(f.OnBar(400)));
  EXPECT_FALSE(f.bars.Tracking());
  f.Pump();
  EXPECT_EQ(f.log, (std::vector<std::string>{Bar(SB_THUMBTRACK, 40), Bar(SB_THUMBTRACK, 80),
                                             Bar(SB_THUMBPOSITION, 80), Bar(SB_ENDSCROLL)}));
}

TEST(SdlScrollBars, TheWheelOverABarScrollsByLines) {
  BarFixture f;
  EXPECT_TRUE(f.bars.Wheel(f.OnBar(50), -2));
  EXPECT_TRUE(f.bars.Wheel(f.OnBar(50), 1));
  EXPECT_FALSE(f.bars.Wheel(f.control.ClientToScreen(TPoint{10, 10}), 1));
  f.Pump();
  EXPECT_EQ(f.log, (std::vector<std::string>{Bar(SB_LINEDOWN), Bar(SB_LINEDOWN), Bar(SB_ENDSCROLL),
                                             Bar(SB_LINEUP), Bar(SB_ENDSCROLL)}));
}

TEST(SdlScrollBars, AWindowGoneDuringADragEndsItQuietly) {
  BarFixture f;
  auto other = std::make_unique<InputLogControl>(f.log);
  other->SetBounds(150, 20, 100, 100);
  other->SetParent(&f.form);
  ShowScrollBar(other->Handle(), SB_HORZ, true);
  const TPoint onBar = other->ClientToScreen(TPoint{1, other->ClientHeight() + 3});
  ASSERT_TRUE(f.bars.Press(onBar));
  other.reset();
  EXPECT_TRUE(f.bars.Move(onBar));
  EXPECT_FALSE(f.bars.Tracking());
  EXPECT_FALSE(f.bars.Release(onBar));
}

}  // namespace

}  // namespace sdlscrollbars_test
