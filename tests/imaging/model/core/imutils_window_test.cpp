// The helpers that ask the window system: the primary button (swapped or
// not), the remote-session flag and the clipboard retries on the window
// thread's clock.
#include <gtest/gtest.h>

#include "imaging/model/core/imutils.h"
#include "platform/sysmetrics.h"
#include "platform/testing/driver.h"
#include "platform/ui/input.h"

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

TEST(ImUtilsWindow, RemoteSessionReadsTheMetric) {
  Session session;
  EXPECT_FALSE(IsRemoteSession());
  SetSystemMetric(SM_REMOTESESSION, 1);
  EXPECT_TRUE(IsRemoteSession());
}

TEST(ImUtilsWindow, ClipboardRetriesWaitOnTheClock) {
  Session session;
  const uint64_t t0 = session.clock().NowMs();
  // The clipboard of this platform cannot be opened: ten tries, 20 ms apart,
  // and no real time passes.
  EXPECT_FALSE(OpenClipboardRetry());
  EXPECT_EQ(session.clock().NowMs() - t0, 9u * 20u);
}

}  // namespace
