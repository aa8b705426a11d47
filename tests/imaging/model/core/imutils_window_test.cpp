// The helpers that ask the window system: the primary button (swapped or
// not) and the clipboard retries on the window thread's clock.
#include <gtest/gtest.h>

#include "imaging/model/core/imutils.h"
#include "platform/sysmetrics.h"
#include "platform/testing/driver.h"
#include "platform/clipbrd.h"
#include "platform/ui/input.h"

namespace imutils_window_test {

namespace {

TEST(ImUtilsWindow, PrimaryButtonFollowsTheSwap) {
  struct Case {
    int32_t swapped;
    TMouseButton pressed;
    bool primary;
  };
  const Case cases[] = {{0, mbLeft, true}, {0, mbRight, false}, {1, mbLeft, false}, {1, mbRight, true}};
  for (const Case& c : cases) {
    Session session;
    TForm& host = session.hostForm(40, 40);
    Driver driver(session);
    SetSystemMetric(SM_SWAPBUTTON, c.swapped);
    EXPECT_FALSE(IsPrimaryButtonDown());
    driver.mouseDown(host, 5, 5, c.pressed);
    EXPECT_EQ(IsPrimaryButtonDown(), c.primary) << c.swapped << " " << c.pressed;
    driver.mouseUp(host, 5, 5, c.pressed);
    EXPECT_FALSE(IsPrimaryButtonDown());
  }
}

TEST(ImUtilsWindow, ClipboardRetriesWaitOnTheClock) {
  // Ten tries, 20 ms apart on the window thread's clock: an open that
  // succeeds on try n has waited (n - 1) x 20 ms; no real time passes.
  struct Case {
    int32_t busyOpens;
    bool opened;
    uint64_t waitedMs;
  };
  const Case cases[] = {{0, true, 0}, {1, true, 20}, {3, true, 60}, {9, true, 180}, {10, false, 180}, {25, false, 180}};
  for (const Case& c : cases) {
    Session session;
    SetClipboardBusyForOpens(c.busyOpens);
    const uint64_t t0 = session.clock().NowMs();
    EXPECT_EQ(OpenClipboardRetry(), c.opened) << c.busyOpens;
    EXPECT_EQ(session.clock().NowMs() - t0, c.waitedMs) << c.busyOpens;
    EXPECT_EQ(CloseClipboard(), c.opened) << c.busyOpens;
    // Every try used up one busy open, no more.
    SetClipboardBusyForOpens(0);
  }
}

TEST(ImUtilsWindow, ClipboardRetriesGiveUpWhileAnotherWindowHoldsIt) {
  Session session;
  TForm& host = session.hostForm(10, 10);
  ASSERT_TRUE(OpenClipboard(host.Handle()));
  const uint64_t t0 = session.clock().NowMs();
  EXPECT_FALSE(OpenClipboardRetry());
  EXPECT_EQ(session.clock().NowMs() - t0, 180u);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboardRetry());
  EXPECT_TRUE(CloseClipboard());
}

}  // namespace

}  // namespace imutils_window_test
