// The DrawDib and scroll-bar calls of the display control reach the
// functions they wrap with their arguments in place.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/view/display/imviewwrappers.h"
#include "platform/testing/session.h"

namespace viewwrappers_test {

namespace {

TEST(ViewWrappers, DrawDibCallsPassTheirArgumentsInOrder) {
  // A 4 x 2 top-down DIB whose pixels all differ: blue = 10 x column + row.
  TBitmapInfo info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -2;
  std::vector<uint8_t> bits(2 * 12, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      bits[12 * y + 3 * x] = static_cast<uint8_t>(10 * x + y);
      bits[12 * y + 3 * x + 1] = 1;
      bits[12 * y + 3 * x + 2] = 2;
    }
  TBitmap dest;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(12, 10);
  dest.Canvas().Brush.Color = clBlack;
  dest.Canvas().FillRect(TRect{0, 0, 12, 10});

  const HDRAWDIB dd = CallDrawDibOpen();
  ASSERT_NE(dd, 0u);
  EXPECT_EQ(CallDrawDibRealize(dd, dest.Canvas().Handle(), true), 0u);
  // Source (1, 1) 2 x 1 to destination (5, 6) stretched to 4 x 1.
  ASSERT_TRUE(CallDrawDibDraw(dd, dest.Canvas().Handle(), 5, 6, 4, 1, &info, bits, 1, 1, 2, 1, 0));
  auto blue = [&](int32_t x, int32_t y) { return dest.ScanLine(y)[3 * x]; };
  EXPECT_EQ(blue(5, 6), 11);
  EXPECT_EQ(blue(6, 6), 11);
  EXPECT_EQ(blue(7, 6), 21);
  EXPECT_EQ(blue(8, 6), 21);
  EXPECT_EQ(blue(4, 6), 0);
  EXPECT_EQ(blue(9, 6), 0);
  EXPECT_EQ(blue(5, 5), 0);
  EXPECT_EQ(blue(5, 7), 0);
  EXPECT_TRUE(CallDrawDibClose(dd));
  EXPECT_FALSE(CallDrawDibClose(dd));
  EXPECT_FALSE(CallDrawDibDraw(dd, dest.Canvas().Handle(), 0, 0, 4, 2, &info, bits, 0, 0, 4, 2, 0));
}

TEST(ViewWrappers, ScrollCallsReachTheBarPlainOrFlat) {
  Session session;
  TForm& form = session.hostForm(300, 200);
  const HWND wnd = form.Handle();
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "plain");
    for (const int32_t bar : {SB_HORZ, SB_VERT}) {
      ASSERT_TRUE(IMSetScrollRange(wnd, bar, 5, 500, true, flat));
      SCROLLINFO all;
      all.fMask = SIF_ALL;
      ASSERT_TRUE(GetScrollInfo(wnd, bar, all));
      EXPECT_EQ(all.nMin, 5);
      EXPECT_EQ(all.nMax, 500);
      EXPECT_TRUE(form.ScrollBar(bar == SB_VERT).Shown);

      SCROLLINFO set;
      set.fMask = SIF_POS;
      set.nPos = 40;
      IMSetScrollInfo(wnd, bar, set, -1, flat);
      EXPECT_EQ(IMSetScrollPos(wnd, bar, 60, false, flat), 40) << "the previous position";

      // Only the page changes; the result is the position.
      EXPECT_EQ(IMSetScrollPage(wnd, bar, 120, true, flat), 60);
      all.fMask = SIF_ALL;
      ASSERT_TRUE(GetScrollInfo(wnd, bar, all));
      EXPECT_EQ(all.nPage, 120u);
      EXPECT_EQ(all.nMin, 5);
      EXPECT_EQ(all.nMax, 500);
      EXPECT_EQ(all.nPos, 60);
      EXPECT_EQ(IMSetScrollPage(wnd, bar, 30, false, flat), 60);
      ASSERT_TRUE(GetScrollInfo(wnd, bar, all));
      EXPECT_EQ(all.nPage, 30u);

      ASSERT_TRUE(IMEnableScrollBar(wnd, static_cast<uint32_t>(bar), ESB_DISABLE_LTUP, flat));
      EXPECT_EQ(form.ScrollBar(bar == SB_VERT).DisabledArrows, ESB_DISABLE_LTUP);
      ASSERT_TRUE(IMShowScrollBar(wnd, bar, false, flat));
      EXPECT_FALSE(form.ScrollBar(bar == SB_VERT).Shown);
      ASSERT_TRUE(IMShowScrollBar(wnd, bar, true, flat));
      EXPECT_TRUE(form.ScrollBar(bar == SB_VERT).Shown);
    }
    // A window that does not exist: the call's own failure comes back.
    EXPECT_EQ(IMSetScrollPage(0, SB_HORZ, 10, true, flat), 0);
    EXPECT_FALSE(IMSetScrollRange(0, SB_HORZ, 0, 10, true, flat));
  }
}

}  // namespace

}  // namespace viewwrappers_test
