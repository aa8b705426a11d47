// The display control unit's start and end, and the view cursors.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imviewcursors.h"
#include "platform/sysmetrics.h"
#include "platform/testing/session.h"

namespace imagingview_unit_test {

namespace {

TEST(ImagingViewUnit, StartReadsTheSessionsScreenAndEndFreesThePen) {
  Session session;
  SetDeviceCap(BITSPIXEL, 16);
  SetDeviceCap(LOGPIXELSX, 120);
  SetDeviceCap(LOGPIXELSY, 144);
  SetSystemMetric(SM_REMOTESESSION, 1);
  SetSystemMetric(SM_CXEDGE, 3);
  SetSystemMetric(SM_CYEDGE, 4);
  SetSystemMetric(SM_CXBORDER, 2);
  SetSystemMetric(SM_CYBORDER, 5);
  SetSystemMetric(SM_CYHSCROLL, 19);
  SetSystemMetric(SM_CXVSCROLL, 21);
  ViewUnit().DefaultDpiX = ViewUnit().DefaultDpiY = 1;
  ViewUnit().GridZoom = 0;

  StartupImagingView();
  const TIMViewUnitState& u = ViewUnit();
  EXPECT_EQ(u.ScreenBitsPerPixel, 16);
  EXPECT_TRUE(u.RemoteSession);
  EXPECT_EQ(u.ScreenLogPixelsX, 120);
  EXPECT_EQ(u.ScreenLogPixelsY, 144);
  EXPECT_EQ(u.CxEdge, 3);
  EXPECT_EQ(u.CyEdge, 4);
  EXPECT_EQ(u.CxBorder, 2);
  EXPECT_EQ(u.CyBorder, 5);
  EXPECT_EQ(u.CyHScroll, 19);
  EXPECT_EQ(u.CxVScroll, 21);
  EXPECT_EQ(u.DefaultDpiX, 300);
  EXPECT_EQ(u.DefaultDpiY, 300);
  EXPECT_EQ(u.HasMmx, CpuHasMmx());
  EXPECT_FALSE(u.Msimg32Loaded);
  EXPECT_EQ(u.GridZoom, 400);
  ASSERT_NE(u.NotPen, nullptr);
  EXPECT_EQ(u.NotPen->Mode, pmNot);
  EXPECT_EQ(u.NotPen->Style, psSolid);
  EXPECT_EQ(u.NotPen->Width, 1);

  // Every new view starts at the unit's default resolution.
  ViewUnit().DefaultDpiX = 150;
  {
    TImagingView view;
    EXPECT_EQ(view.GetDpiX(), 150);
    EXPECT_EQ(view.GetDpiY(), 300);
  }

  ShutdownImagingView();
  EXPECT_EQ(ViewUnit().NotPen, nullptr);
  // The end lets the cursor numbers go.
  EXPECT_EQ(Screen().Cursors(1785), Screen().Cursors(crDefault));
  StartupImagingView();
}

TEST(ImagingViewUnit, ViewCursorsComeFromTheirNamesWithTheOdditiesKept) {
  Session session;
  LoadViewCursors();
  ASSERT_EQ(ViewCursorNames.size(), 37u);
  EXPECT_STREQ(ViewCursorNames[0], "ZOOMMENO");
  EXPECT_STREQ(ViewCursorNames[1785 - kFirstViewCursor], "CROCE3");
  EXPECT_STREQ(ViewCursorNames[1814 - kFirstViewCursor], "ROT4");
  // Two numbers take "CROCE2-" and two take "1803"; nothing takes "1804".
  EXPECT_STREQ(ViewCursorNames[1795 - kFirstViewCursor], "CROCE2-");
  EXPECT_STREQ(ViewCursorNames[1796 - kFirstViewCursor], "CROCE2-");
  EXPECT_STREQ(ViewCursorNames[1805 - kFirstViewCursor], "1803");
  EXPECT_STREQ(ViewCursorNames[1806 - kFirstViewCursor], "1803");
  EXPECT_STREQ(ViewCursorNames[1804 - kFirstViewCursor], "1802");
  EXPECT_STREQ(ViewCursorNames[1807 - kFirstViewCursor], "1805");
  std::set<std::string> names;
  for (int32_t i = 0; i < kViewCursorCount; ++i) {
    const TCursor number = static_cast<TCursor>(kFirstViewCursor + i);
    names.insert(ViewCursorNames[i]);
    const TCursorImage* image = CursorImage(Screen().Cursors(number));
    ASSERT_NE(image, nullptr) << number;
    EXPECT_EQ(image->Name, ViewCursorNames[i]) << number;
    ASSERT_NE(image->Image, nullptr);
    EXPECT_EQ(image->Image->Width(), 32);
    EXPECT_EQ(image->Image->Height(), 32);
    // Two colours, both used: black strokes on white.
    std::set<TColor> colours;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) colours.insert(image->Image->Canvas().Pixels(x, y));
    EXPECT_EQ(colours, (std::set<TColor>{clBlack, clWhite})) << number;
    EXPECT_GE(image->HotX, 0);
    EXPECT_LT(image->HotX, 32);
  }
  EXPECT_EQ(names.size(), 35u);
  EXPECT_EQ(names.count("1804"), 0u);
  // The same name gives the same cursor.
  EXPECT_EQ(Screen().Cursors(1795), Screen().Cursors(1796));
  EXPECT_NE(Screen().Cursors(1778), Screen().Cursors(1779));
  // A second load registers nothing new.
  const HCURSOR before = Screen().Cursors(1790);
  LoadViewCursors();
  EXPECT_EQ(Screen().Cursors(1790), before);
}

}  // namespace

}  // namespace imagingview_unit_test
