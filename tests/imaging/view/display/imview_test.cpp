// The display controls' base: the callback list (order, handles that are
// never reused, removal during a walk and during destruction), the
// resolution, the border and its window styles, and the hover events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/view/display/imview.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"

namespace imview_test {

namespace {

// A view with the abstract slots filled and a log of the messages that
// reach the end of its handler chain.
class PlainView : public TIMView {
 public:
  TIMBitmap* GetAlphaChannel() override { return nullptr; }
  bool HasAlphaChannel() override { return false; }
  void RemoveAlphaChannel(bool Merge) override {}
  void LockUpdate() override {}
  int32_t UnlockUpdate() override { return 0; }
  int32_t UnlockUpdateNoRefresh() override { return 0; }
  void DefaultHandler(TMessage& Message) override {
    if (Message.Msg == CM_MOUSEENTER) log.push_back("inherited enter");
    if (Message.Msg == CM_MOUSELEAVE) log.push_back("inherited leave");
  }
  std::vector<std::string> log;
};

// Records every call as "<name>:<destroying>".
struct CallLog {
  std::vector<std::string> calls;
  TIMBitmapChangeCallback Named(const std::string& name) {
    return [this, name](TIMView*, bool destroying) { calls.push_back(name + (destroying ? ":1" : ":0")); };
  }
};

TEST(IMView, DefaultsOfANewView) {
  PlainView view;
  EXPECT_EQ(static_cast<uint32_t>(view.GetBackground()), 0xFF00000Fu);
  EXPECT_EQ(view.GetBackground(), clBtnFace);
  EXPECT_EQ(view.GetBorderStyle(), bsSingle);
  EXPECT_TRUE(view.GetCtl3D());
  EXPECT_TRUE(view.ParentCtl3D()) << "the 3-D setter was not given a new value";
  EXPECT_TRUE(view.ControlStyle & csOpaque);
  EXPECT_FALSE(view.ControlStyle & csFramed);
  EXPECT_EQ(view.GetIMBitmap(), nullptr);
  EXPECT_EQ(view.GetVclBitmap(), nullptr);
  EXPECT_EQ(view.BitmapChangeCallbackCount(), 0);
  SetNewStyleControls(false);
  PlainView old;
  SetNewStyleControls(true);
  EXPECT_TRUE(old.ControlStyle & csFramed) << "framed while new-style controls are off";
}

TEST(IMView, CallbacksInRegistrationOrderThenOnceEachAtDestruction) {
  CallLog log;
  auto view = std::make_unique<PlainView>();
  const int32_t a = view->AddBitmapChangeCallback(log.Named("a"));
  const int32_t b = view->AddBitmapChangeCallback(log.Named("b"));
  EXPECT_NE(a, b);
  view->NotifyBitmapChange();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a:0", "b:0"}));
  log.calls.clear();
  view.reset();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST(IMView, HandlesAreNeverReusedAndBadOnesAreIgnored) {
  CallLog log;
  PlainView view;
  const int32_t a = view.AddBitmapChangeCallback(log.Named("a"));
  view.RemoveBitmapChangeCallback(a);
  const int32_t b = view.AddBitmapChangeCallback(log.Named("b"));
  EXPECT_NE(a, b);
  EXPECT_GE(b, 0);
  // A stale handle, a negative one and one never given out change nothing.
  for (int32_t bad : {a, -1, -2147483647 - 1, b + 1000}) view.RemoveBitmapChangeCallback(bad);
  EXPECT_EQ(view.BitmapChangeCallbackHandles(), std::vector<int32_t>{b});
  view.NotifyBitmapChange();
  EXPECT_EQ(log.calls, std::vector<std::string>{"b:0"});
}

TEST(IMView, ACallbackThatRemovesItselfIsCalledOnce) {
  CallLog log;
  auto view = std::make_unique<PlainView>();
  int32_t self = -1;
  view->AddBitmapChangeCallback(log.Named("a"));
  self = view->AddBitmapChangeCallback([&](TIMView* sender, bool destroying) {
    log.calls.push_back(destroying ? "self:1" : "self:0");
    sender->RemoveBitmapChangeCallback(self);
  });
  view->AddBitmapChangeCallback(log.Named("c"));
  view->NotifyBitmapChange();
  view->NotifyBitmapChange();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a:0", "self:0", "c:0", "a:0", "c:0"}));

  // At destruction, one that removes itself while it is the first entry is
  // not called a second time, and the entry after it is not passed over.
  view = std::make_unique<PlainView>();
  log.calls.clear();
  self = view->AddBitmapChangeCallback([&](TIMView* sender, bool destroying) {
    log.calls.push_back(destroying ? "self:1" : "self:0");
    sender->RemoveBitmapChangeCallback(self);
  });
  view->AddBitmapChangeCallback(log.Named("a"));
  view->AddBitmapChangeCallback(log.Named("c"));
  view.reset();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"self:1", "a:1", "c:1"}));
}

TEST(IMView, DestructionTakesTheFirstEntryEachTime) {
  // The first callback removes the second on its destruction call; the
  // second is then never called, and the third still is.
  CallLog log;
  auto view = std::make_unique<PlainView>();
  int32_t second = -1;
  view->AddBitmapChangeCallback([&](TIMView* sender, bool destroying) {
    log.calls.push_back(destroying ? "first:1" : "first:0");
    if (destroying) sender->RemoveBitmapChangeCallback(second);
  });
  second = view->AddBitmapChangeCallback(log.Named("second"));
  view->AddBitmapChangeCallback(log.Named("third"));
  view.reset();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first:1", "third:1"}));
}

TEST(IMView, ARemovalDuringTheWalkNeitherSkipsNorOverruns) {
  // Four registrants; the one at `remover` removes the one at `removed`
  // the first time it is called. A removed entry that the walk has not yet
  // reached is not called; every other entry is called exactly once.
  struct Case {
    int remover, removed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {1, 2, {"0", "1", "3"}},  // a later one: not called
      {2, 0, {"0", "1", "2", "3"}},  // an earlier one: the rest still run once
      {1, 1, {"0", "1", "2", "3"}},  // itself
      {3, 0, {"0", "1", "2", "3"}},  // the last removes the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.remover) + " removes " + std::to_string(c.removed));
    PlainView view;
    std::vector<std::string> calls;
    std::vector<int32_t> handles(4, -1);
    bool done = false;
    for (int i = 0; i < 4; ++i) {
      handles[static_cast<size_t>(i)] = view.AddBitmapChangeCallback([&, i](TIMView* sender, bool destroying) {
        if (destroying) return;
        calls.push_back(std::to_string(i));
        if (i == c.remover && !done) {
          done = true;
          sender->RemoveBitmapChangeCallback(handles[static_cast<size_t>(c.removed)]);
        }
      });
    }
    view.NotifyBitmapChange();
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(view.BitmapChangeCallbackCount(), 3);
  }
}

TEST(IMView, ACallbackMayRegisterAnotherDuringTheWalk) {
  // The walk covers the entries there when it started; a new one hears the
  // next change.
  CallLog log;
  PlainView view;
  bool added = false;
  view.AddBitmapChangeCallback([&](TIMView* sender, bool destroying) {
    if (destroying || added) return;
    added = true;
    sender->AddBitmapChangeCallback(log.Named("late"));
  });
  view.NotifyBitmapChange();
  EXPECT_TRUE(log.calls.empty());
  view.NotifyBitmapChange();
  EXPECT_EQ(log.calls, std::vector<std::string>{"late:0"});
}

TEST(IMView, ResolutionIgnoresZero) {
  PlainView view;
  view.SetDpi(300, 200);
  view.SetDpi(0, 150);
  EXPECT_EQ(view.GetDpiX(), 300);
  EXPECT_EQ(view.GetDpiY(), 150);
  view.SetDpiX(-72);  // only 0 means "keep"
  view.SetDpiY(0);
  EXPECT_EQ(view.GetDpiX(), -72);
  EXPECT_EQ(view.GetDpiY(), 150);
}

TEST(IMView, BorderAndLookChooseTheFrame) {
  struct Case {
    TBorderStyle border;
    bool ctl3D;
    bool newStyle;
    uint32_t exStyle, style;  // frame flags expected
    int32_t frame;            // pixels on each side
  };
  const Case cases[] = {
      {bsSingle, true, true, WS_EX_CLIENTEDGE, 0, 2},
      {bsSingle, false, true, 0, WS_BORDER, 1},
      {bsSingle, true, false, 0, WS_BORDER, 1},
      {bsNone, true, true, 0, 0, 0},
      {bsNone, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << int(c.border) << " 3-D " << c.ctl3D << " new " << c.newStyle);
    Session session;
    SetNewStyleControls(c.newStyle);
    TForm& host = session.hostForm(200, 100);
    PlainView view;
    view.SetBorderStyle(c.border);
    view.SetCtl3D(c.ctl3D);
    view.SetBounds(10, 10, 60, 40);
    view.SetParent(&host);
    ASSERT_TRUE(view.HandleAllocated());
    const TCreateParams& p = view.WindowParams();
    EXPECT_EQ(p.ExStyle & WS_EX_CLIENTEDGE, c.exStyle);
    EXPECT_EQ(p.Style & WS_BORDER, c.style);
    EXPECT_EQ(p.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW), 0u) << "a resize repaints only what it uncovers";
    EXPECT_EQ(view.ClientWidth(), 60 - 2 * c.frame);
    EXPECT_EQ(view.ClientHeight(), 40 - 2 * c.frame);
    EXPECT_EQ(view.Surface().Width(), 60 - 2 * c.frame);
  }
}

TEST(IMView, BorderAnd3DChangesRecreateTheWindow) {
  Session session;
  TForm& host = session.hostForm(200, 100);
  PlainView view;
  view.SetBounds(0, 0, 50, 30);
  view.SetParent(&host);
  HWND window = view.Handle();
  view.SetBorderStyle(bsSingle);
  view.SetCtl3D(true);
  EXPECT_EQ(view.WindowHandle(), window) << "no change, no new window";
  EXPECT_TRUE(view.ParentCtl3D());

  view.SetBorderStyle(bsNone);
  EXPECT_NE(view.WindowHandle(), window);
  EXPECT_EQ(view.ClientWidth(), 50) << "no frame: client = outer size";
  EXPECT_EQ(view.ClientHeight(), 30);
  EXPECT_EQ(view.WindowParams().ExStyle & WS_EX_CLIENTEDGE, 0u);
  EXPECT_EQ(view.WindowParams().Style & WS_BORDER, 0u);

  view.SetBorderStyle(bsSingle);
  window = view.WindowHandle();
  view.SetCtl3D(false);
  EXPECT_NE(view.WindowHandle(), window);
  EXPECT_FALSE(view.ParentCtl3D());
  EXPECT_EQ(view.WindowParams().Style & WS_BORDER, WS_BORDER);
  EXPECT_EQ(view.ClientWidth(), 48);

  // A parent that changes its look passes it on and the window follows.
  view.SetParentCtl3D(true);
  EXPECT_TRUE(view.GetCtl3D());
  EXPECT_EQ(view.WindowParams().ExStyle & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  window = view.WindowHandle();
  host.SetCtl3D(false);
  EXPECT_FALSE(view.GetCtl3D());
  EXPECT_NE(view.WindowHandle(), window);
  EXPECT_EQ(view.WindowParams().Style & WS_BORDER, WS_BORDER);
}

TEST(IMView, HoverFiresEnterAndLeaveAfterTheInheritedHandling) {
  Session session;
  TForm& host = session.hostForm(200, 100);
  PlainView view;
  view.SetBounds(20, 20, 40, 40);
  view.SetParent(&host);
  view.OnMouseEnter = [&](TObject* sender) {
    EXPECT_EQ(sender, &view);
    view.log.push_back("OnMouseEnter");
  };
  view.OnMouseLeave = [&](TObject* sender) {
    EXPECT_EQ(sender, &view);
    view.log.push_back("OnMouseLeave");
  };
  Driver driver(session);
  driver.hover(host, 5, 5);
  EXPECT_TRUE(view.log.empty());
  driver.hover(view, 10, 10);
  driver.hover(view, 12, 12);  // still inside: nothing new
  driver.hover(host, 150, 80);
  EXPECT_EQ(view.log,
            (std::vector<std::string>{"inherited enter", "OnMouseEnter", "inherited leave", "OnMouseLeave"}));
}

TEST(IMView, ItsCanvasIsTheControlSurface) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  PlainView view;
  view.SetBorderStyle(bsNone);
  view.SetBounds(0, 0, 8, 8);
  view.SetParent(&host);
  session.pump();
  view.GetCanvas().SetPixels(3, 4, clRed);
  EXPECT_EQ(view.Surface().Canvas().Pixels(3, 4), clRed);
}

}  // namespace

}  // namespace imview_test
