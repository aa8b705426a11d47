// The display control's messages: notices posted by worker threads, device
// notices, special keys, erasing, size changes and the double click.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/view/display/imagingview.h"
#include "tests/imaging/view/display/imagingview_test_support.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"

namespace imagingview_messages_test {

namespace {


struct Shown {
  explicit Shown(Session& session) : form(session.hostForm(300, 200)) {
    view.SetParent(&form);
    view.SetBounds(0, 0, 200, 150);
    session.pump();
  }
  TForm& form;
  CountingView view;
};

TEST(ImagingViewMessages, WorkerNoticesBecomeEventsOnThePumpingThread) {
  Session session;
  Shown s(session);
  const std::thread::id pumping = std::this_thread::get_id();
  std::vector<int32_t> progress;
  std::vector<std::thread::id> progressThreads;
  int finished = 0;
  s.view.SetOnProgress([&](TObject* sender, int32_t per) {
    EXPECT_EQ(sender, &s.view);
    progress.push_back(per);
    progressThreads.push_back(std::this_thread::get_id());
  });
  s.view.SetOnFinishWork([&](TObject*) { ++finished; });
  s.view.updates = 0;

  const HWND wnd = s.view.WindowHandle();
  ASSERT_NE(wnd, 0u);
  std::thread worker([wnd] {
    PostMessage(wnd, IMVM_IOPROGRESS, 40, 0);
    PostMessage(wnd, IMVM_IOREFRESH, 0, 0);
    PostMessage(wnd, IMVM_IOFINISHWORK, 0, 0);
  });
  worker.join();
  // Nothing happens before the window's thread pumps.
  EXPECT_TRUE(progress.empty());
  session.pump();
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0], 40);
  EXPECT_EQ(progressThreads[0], pumping);
  EXPECT_EQ(finished, 1);
  EXPECT_GE(s.view.updates, 1);
}

TEST(ImagingViewMessages, DeviceNoticesNeedAVideoObjectOfTheOwnIOComponentWithAGraph) {
  Session session;
  Shown s(session);
  int frames = 0, events = 0;
  s.view.OnDShowNewFrame = [&](TObject*) { ++frames; };
  s.view.OnDShowEvent = [&](TObject*) { ++events; };
  // No I/O component yet: nothing is looked at.
  TIMDirectShow stranger;
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, reinterpret_cast<LPARAM>(&stranger));
  // A stale or foreign address, and nil, fire nothing with one either.
  TIMDirectShow* own = s.view.GetIOComponent().GetDShow();
  ASSERT_NE(own, nullptr);
  for (LPARAM p : {LPARAM(0), reinterpret_cast<LPARAM>(&stranger), LPARAM(0x10)}) {
    s.view.Perform(IMVM_DSHOWNEWFRAME, 0, p);
    s.view.Perform(IMVM_DSHOWEVENT, 0, p);
  }
  // The own video object without a graph fires nothing.
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, reinterpret_cast<LPARAM>(own));
  s.view.Perform(IMVM_DSHOWEVENT, 0, reinterpret_cast<LPARAM>(own));
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(s.view.IsOwnDeviceObject(reinterpret_cast<LPARAM>(own)));
  EXPECT_FALSE(s.view.IsOwnDeviceObject(reinterpret_cast<LPARAM>(&stranger)));
}

TEST(ImagingViewMessages, SpecialKeysAskTheHandler) {
  Session session;
  Shown s(session);
  // Without a handler the key is not wanted.
  EXPECT_EQ(s.view.Perform(CM_WANTSPECIALKEY, VK_LEFT, 0), 0);
  uint16_t seenKey = 0;
  TShiftState seenShift = 0;
  bool take = true;
  s.view.OnSpecialKey = [&](TObject*, uint16_t key, TShiftState shift, bool& handled) {
    seenKey = key;
    seenShift = shift;
    EXPECT_FALSE(handled);
    handled = take;
  };
  EXPECT_EQ(s.view.Perform(CM_WANTSPECIALKEY, VK_LEFT, kKeyDataAlt), 1);
  EXPECT_EQ(seenKey, VK_LEFT);
  EXPECT_EQ(seenShift, ssAlt);
  take = false;
  EXPECT_EQ(s.view.Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 0);
  EXPECT_EQ(seenKey, VK_TAB);
  EXPECT_EQ(seenShift, 0);
}

TEST(ImagingViewMessages, EraseSizeFocusAndDoubleClick) {
  Session session;
  Shown s(session);
  EXPECT_EQ(s.view.Perform(WM_ERASEBKGND, 0, 0), 0);

  s.view.updates = 0;
  s.view.SetBounds(0, 0, 180, 120);
  s.view.Perform(WM_SIZE, 0, 0);
  EXPECT_GE(s.view.updates, 1);
  // A size notice while a layout runs does not start another one.
  s.view.updates = 0;
  s.view.InUpdate = true;
  s.view.Perform(WM_SIZE, 0, 0);
  s.view.InUpdate = false;
  EXPECT_EQ(s.view.updates, 0);

  session.pump();
  ASSERT_FALSE(s.view.NeedsPaint());
  s.view.Perform(WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(s.view.NeedsPaint());
  session.pump();
  s.view.Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(s.view.NeedsPaint());

  s.view.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, 0);
  EXPECT_EQ(s.view.polygonEnds, 1);
  EXPECT_TRUE(s.view.lastKeepMask);
  s.view.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  EXPECT_EQ(s.view.polygonEnds, 2);
  EXPECT_FALSE(s.view.lastKeepMask);
}

}  // namespace

namespace {

TEST(ImagingViewMessages, InvalidateAreaAndPaletteChangesAskForAPaintWithoutErasing) {
  Session session;
  Shown s(session);
  session.pump();
  s.view.BackBufferDirty = false;
  const TRect r{10, 10, 20, 30};
  s.view.InvalidateArea(r);
  EXPECT_TRUE(s.view.BackBufferDirty);
  EXPECT_TRUE(s.view.NeedsPaint());
  EXPECT_FALSE(s.view.ErasePending());
  session.pump();
  // Without a main form the view simply repaints.
  ASSERT_EQ(Application().MainForm, nullptr);
  EXPECT_TRUE(s.view.PaletteChanged(true));
  EXPECT_TRUE(s.view.NeedsPaint());
  ASSERT_NE(s.view.GetBackBufferBitmap(), nullptr);
  EXPECT_EQ(s.view.GetBackBufferBitmap(), s.view.BackBuffer->VclBitmap());
}

TEST(ImagingViewMessages, LegacyBitmapSwitchTellsAttachedComponents) {
  Session session;
  TImagingView view;
  int notices = 0;
  view.AddBitmapChangeCallback([&](TIMView*, bool destroying) {
    if (!destroying) ++notices;
  });
  view.MakeEmpty();
  view.SetLegacyBitmap(false);
  EXPECT_EQ(view.Bitmap, nullptr);
  EXPECT_NE(view.IMBitmap->Location(), imTBitmap);
  EXPECT_EQ(view.IMBitmap->Width(), 1);
  EXPECT_EQ(notices, 1);
  view.SetLegacyBitmap(false);
  EXPECT_EQ(notices, 1);
  view.SetLegacyBitmap(true);
  ASSERT_NE(view.Bitmap, nullptr);
  EXPECT_EQ(view.Bitmap, view.IMBitmap->VclBitmap());
  EXPECT_EQ(notices, 2);
}

}  // namespace

}  // namespace imagingview_messages_test
