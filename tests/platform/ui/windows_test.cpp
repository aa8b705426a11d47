// The window model: handles, client areas, posted-message order, painting
// order and clipping, resizing, errors in handlers and controls freed by
// their own handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"
#include "platform/sysmetrics.h"
#include "platform/gdi/canvas/pngimage.h"
#include "platform/sysutils.h"
#include "platform/testing/probes.h"
#include "platform/threads.h"
#include "platform/ui/scrollbars.h"
#include "tests/platform/ui/ui_test_support.h"

namespace windows_test {

namespace {

struct Fixture {
  Session session;
  std::vector<std::string> log;
  LogForm form{log};
  LogControl* a = nullptr;
  LogControl* a1 = nullptr;
  LogControl* b = nullptr;

  Fixture() {
    form.SetBounds(0, 0, 200, 100);
    a = TComponent::CreateOwned<LogControl>(form, log, "a");
    a->SetBounds(10, 10, 80, 60);
    a->SetParent(&form);
    a1 = TComponent::CreateOwned<LogControl>(form, log, "a1");
    a1->SetBounds(5, 5, 20, 20);
    a1->SetParent(a);
    b = TComponent::CreateOwned<LogControl>(form, log, "b");
    b->SetBounds(100, 10, 80, 60);
    b->SetParent(&form);
    form.Show();
    session.pump();
    log.clear();
  }
};

TEST(Windows, HandlesFollowTheParentAndTheShownForm) {
  Session session;
  TForm form;
  form.SetBounds(0, 0, 100, 100);
  TCustomControl lonely;
  EXPECT_FALSE(lonely.HandleAllocated());
  EXPECT_THROW(lonely.HandleNeeded(), EInvalidOperation);
  TCustomControl child;
  child.SetParent(&form);
  EXPECT_FALSE(child.HandleAllocated()) << "the form has no window before it is shown";
  form.Show();
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_TRUE(child.HandleAllocated());
  // A control placed on a parent with a window gets one at once.
  TCustomControl late;
  late.SetParent(&form);
  EXPECT_TRUE(late.HandleAllocated());

  const HWND old = child.Handle();
  child.RecreateWnd();
  EXPECT_NE(child.Handle(), old) << "handles are never reused";
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(PostMessage(old, WM_PAINT, 0, 0)) << "a post to a stale handle fails";
  EXPECT_EQ(SendMessage(old, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(SendMessage(child.Handle(), WM_ERASEBKGND, 0, 0), 1) << "sent at once to the live window";
  EXPECT_EQ(TWinControl::FindControl(old), nullptr);
  EXPECT_EQ(TWinControl::FindControl(child.Handle()), &child);
}

TEST(Windows, ClientAreaIsBoundsLessFrameAndShownBars) {
  struct Case {
    uint32_t style, exStyle;
    bool hbar, vbar;
    int32_t clientW, clientH;
  };
  const Case cases[] = {
      {0, 0, false, false, 100, 80},
      {0, WS_EX_CLIENTEDGE, false, false, 96, 76},
      {WS_BORDER, 0, false, false, 98, 78},
      {WS_BORDER, WS_EX_CLIENTEDGE, false, false, 96, 76},  // the edge wins
      {0, 0, true, false, 100, 63},
      {0, 0, false, true, 83, 80},
      {0, WS_EX_CLIENTEDGE, true, true, 79, 59},
      {WS_BORDER, 0, true, true, 81, 61},
  };
  Session session;
  TForm& host = session.hostForm(300, 300);
  std::vector<std::string> log;
  for (const Case& c : cases) {
    LogControl control(log, "c");
    control.AddStyle = c.style;
    control.AddExStyle = c.exStyle;
    control.SetBounds(0, 0, 100, 80);
    control.SetParent(&host);
    if (c.hbar) ShowScrollBar(control.Handle(), SB_HORZ, true);
    if (c.vbar) ShowScrollBar(control.Handle(), SB_VERT, true);
    EXPECT_EQ(control.ClientWidth(), c.clientW) << c.style << " " << c.exStyle << " " << c.hbar << c.vbar;
    EXPECT_EQ(control.ClientHeight(), c.clientH) << c.style << " " << c.exStyle << " " << c.hbar << c.vbar;
    EXPECT_EQ(control.Surface().Width(), c.clientW);
    EXPECT_EQ(control.Surface().Height(), c.clientH);
  }
}

TEST(Windows, PaintsParentsFirstInZOrder) {
  Fixture f;
  f.b->Invalidate();
  f.a1->Invalidate();
  f.form.Invalidate();
  f.a->Invalidate();
  f.session.pump();
  const std::vector<std::string> expected = {"form:ERASE", "form:PAINT", "a:ERASE", "a:PAINT",
                                             "a1:ERASE",   "a1:PAINT",   "b:ERASE", "b:PAINT"};
  EXPECT_EQ(f.log, expected);
  f.log.clear();
  f.session.pump();
  EXPECT_TRUE(f.log.empty()) << "painting validates";
}

TEST(Windows, NewOrResizedFramesArePaintedFirst) {
  Fixture f;
  f.b->SetBounds(100, 10, 90, 60);
  f.session.pump();
  EXPECT_EQ(f.log, (std::vector<std::string>{"b:SIZE", "b:NCPAINT", "b:ERASE", "b:PAINT"}));
  f.log.clear();
  f.b->SetBounds(120, 10, 90, 60);  // moved only
  f.b->RecreateWnd();
  f.session.pump();
  EXPECT_EQ(f.log, (std::vector<std::string>{"b:NCPAINT", "b:ERASE", "b:PAINT"}));
}

TEST(Windows, EraseUnlessEveryInvalidationSaidNoErase) {
  struct Case {
    std::vector<bool> erases;
    bool erased;
  };
  const Case cases[] = {{{false}, false}, {{true}, true}, {{false, false}, false}, {{false, true}, true},
                        {{true, false}, true}};
  for (const Case& c : cases) {
    Fixture f;
    for (bool e : c.erases) f.a->InvalidateRect(nullptr, e);
    f.session.pump();
    std::vector<std::string> expected;
    if (c.erased) expected.push_back("a:ERASE");
    expected.push_back("a:PAINT");
    EXPECT_EQ(f.log, expected);
  }
}

TEST(Windows, PaintingIsClippedToTheUpdateArea) {
  Fixture f;
  f.a->PaintColor = clBlue;
  const TRect r1{2, 3, 6, 5}, r2{40, 40, 42, 50};
  f.a->InvalidateRect(&r1, false);
  f.a->InvalidateRect(&r2, false);
  f.session.pump();
  EXPECT_EQ(f.a->ClipSeen.Left, 2);
  EXPECT_EQ(f.a->ClipSeen.Top, 3);
  EXPECT_EQ(f.a->ClipSeen.Right, 42);
  EXPECT_EQ(f.a->ClipSeen.Bottom, 50);
  const TBitmap& s = surface(*f.a);
  int32_t blue = 0;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) {
      const bool inside = (x >= 2 && x < 6 && y >= 3 && y < 5) || (x >= 40 && x < 42 && y >= 40 && y < 50);
      EXPECT_EQ(SurfacePixel(s, x, y) == clBlue, inside) << x << "," << y;
      blue += inside;
    }
  EXPECT_EQ(blue, 8 + 20);
}

// A paint handler sees the update area's box as Canvas.ClipRect, and its
// drawing outside the area (plain, after removing its own clip, and with a
// clip of its own that reaches outside) never touches the surface there.
TEST(Windows, PaintCanvasIsClippedToTheUpdateRegion) {
  struct Painter : TCustomControl {
    TRect seen{}, seenAfterReset{}, seenAfterOwnClip{};
    void Paint() override {
      TCanvas& c = Canvas();
      seen = c.ClipRect();
      c.Pen.Color = clBlue;
      c.MoveTo(0, 0);
      c.LineTo(ClientWidth(), ClientHeight());
      c.SetPixels(1, 1, clBlue);
      SelectClipRgn(c.Handle(), 0);
      seenAfterReset = c.ClipRect();
      c.Brush.Color = clBlue;
      c.FillRect(ClientRect());
      const HRGN own = CreateRectRgn(0, 0, 30, 30);
      SelectClipRgn(c.Handle(), own);
      DeleteObject(own);
      seenAfterOwnClip = c.ClipRect();
      c.Brush.Color = clYellow;
      c.FillRect(ClientRect());
    }
  };
  Session session;
  TForm form;
  form.SetBounds(0, 0, 100, 80);
  auto* p = TComponent::CreateOwned<Painter>(form);
  p->SetBounds(0, 0, 60, 40);
  p->SetParent(&form);
  form.Show();
  session.pump();
  // Start from a known surface, drawn outside painting (unclipped).
  TCanvas& canvas = p->Canvas();
  canvas.Brush.Color = clLime;
  canvas.FillRect(p->ClientRect());
  const TRect r1{20, 10, 25, 14}, r2{40, 20, 44, 22};
  p->InvalidateRect(&r1, false);
  p->InvalidateRect(&r2, false);
  session.pump();
  for (const TRect& seen : {p->seen, p->seenAfterReset}) {
    EXPECT_EQ(seen.Left, 20);
    EXPECT_EQ(seen.Top, 10);
    EXPECT_EQ(seen.Right, 44);
    EXPECT_EQ(seen.Bottom, 22);
  }
  EXPECT_EQ(p->seenAfterOwnClip.Left, 20);
  EXPECT_EQ(p->seenAfterOwnClip.Right, 25) << "its own clip meets the update region";
  const TBitmap& s = surface(*p);
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) {
      const bool in1 = x >= 20 && x < 25 && y >= 10 && y < 14, in2 = x >= 40 && x < 44 && y >= 20 && y < 22;
      const TColor want = in1 ? clYellow : in2 ? clBlue : clLime;
      ASSERT_EQ(SurfacePixel(s, x, y), want) << x << "," << y;
    }
  // After painting the canvas is unclipped again.
  EXPECT_EQ(canvas.ClipRect().Right, p->ClientWidth());
  EXPECT_EQ(canvas.ClipRect().Bottom, p->ClientHeight());
  canvas.SetPixels(0, 0, clBlue);
  EXPECT_EQ(SurfacePixel(s, 0, 0), clBlue);
}

TEST(Windows, CanvasOutsidePaintingDrawsOnTheSurface) {
  Fixture f;
  TCanvas& canvas = f.a->Canvas();
  canvas.Brush.Color = clLime;
  canvas.FillRect(TRect{1, 1, 3, 3});
  EXPECT_EQ(SurfacePixel(surface(*f.a), 2, 2), clLime);
  EXPECT_EQ(canvas.ClipRect().Right, f.a->ClientWidth());
  EXPECT_EQ(canvas.ClipRect().Bottom, f.a->ClientHeight());
  // The composed picture shows the child's surface at its place.
  auto picture = composedImage(f.form);
  EXPECT_EQ(SurfacePixel(*picture, 10 + 2, 10 + 2), clLime);
  EXPECT_EQ(SurfacePixel(*picture, 10 + 5 + 3, 10 + 5 + 3), clRed) << "a1 lies over a";
}

TEST(Windows, ResizeInvalidatesAllOrTheNewStrips) {
  struct Case {
    uint32_t drop;
    int32_t w, h;
    std::vector<TRect> update;
  };
  const Case cases[] = {
      {0, 90, 60, {{0, 0, 90, 60}}},
      {0, 80, 70, {{0, 0, 80, 70}}},
      {CS_HREDRAW | CS_VREDRAW, 90, 60, {{80, 0, 90, 60}}},
      {CS_HREDRAW | CS_VREDRAW, 80, 70, {{0, 60, 80, 70}}},
      {CS_HREDRAW | CS_VREDRAW, 90, 70, {{80, 0, 90, 60}, {0, 60, 90, 70}}},  // as bands
      {CS_HREDRAW | CS_VREDRAW, 70, 50, {}},
      {CS_VREDRAW, 90, 60, {{0, 0, 90, 60}}},  // width changed, CS_HREDRAW kept
  };
  for (const Case& c : cases) {
    Fixture f;
    f.b->DropClassStyle = c.drop;
    f.b->RecreateWnd();
    f.session.pump();
    f.log.clear();
    f.b->SetBounds(100, 10, c.w, c.h);
    EXPECT_EQ(f.log, std::vector<std::string>{"b:SIZE"});
    const auto rects = f.b->UpdateRegion().Rects();
    ASSERT_EQ(rects.size(), c.update.size()) << c.drop << " " << c.w << "x" << c.h;
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].Left, c.update[i].Left);
      EXPECT_EQ(rects[i].Top, c.update[i].Top);
      EXPECT_EQ(rects[i].Right, c.update[i].Right);
      EXPECT_EQ(rects[i].Bottom, c.update[i].Bottom);
    }
  }
}

TEST(Windows, APendingUpdateAreaShrinksWithTheClientArea) {
  Fixture f;
  const TRect right{60, 0, 80, 60};
  f.a->InvalidateRect(&right, false);
  ShowScrollBar(f.a->Handle(), SB_VERT, true);  // the client is now 63 wide
  const auto rects = f.a->UpdateRegion().Rects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].Right, 63);
  f.session.pump();  // paints only inside the surface
  EXPECT_EQ(SurfacePixel(surface(*f.a), 62, 5), clRed);
}

TEST(Windows, OneSizeMessagePerScrollBarChange) {
  Fixture f;
  const HWND wnd = f.a->Handle();
  auto sizes = [&] { return std::count(f.log.begin(), f.log.end(), "a:SIZE"); };
  ShowScrollBar(wnd, SB_BOTH, true);
  EXPECT_EQ(sizes(), 1);
  EXPECT_EQ(f.a->ClientWidth(), 80 - 17);
  ShowScrollBar(wnd, SB_BOTH, true);
  EXPECT_EQ(sizes(), 1) << "nothing changed";
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 100;  // nothing to scroll: the bar goes
  SetScrollInfo(wnd, SB_VERT, info, true);
  EXPECT_EQ(sizes(), 2);
  EXPECT_FALSE(f.a->ScrollBar(true).Shown);
  info.nPage = 50;
  FlatSB_SetScrollInfo(wnd, SB_VERT, info, true);
  EXPECT_EQ(sizes(), 3);
  EXPECT_EQ(FlatSB_SetScrollPos(wnd, SB_VERT, 80, true), 0);
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 50) << "clamped to max - page + 1";
  EXPECT_EQ(SetScrollInfo(0x7, SB_VERT, info, true), 0) << "no window";
}

TEST(Windows, PostedMessagesKeepPostingOrderAcrossWindows) {
  Fixture f;
  const HWND a = f.a->Handle(), b = f.b->Handle();
  PostMessage(b, WM_CUT, 0, 0);
  PostMessage(a, WM_COPY, 0, 0);
  PostMessage(b, WM_PASTE, 0, 0);
  PostMessage(a, WM_UNDO, 0, 0);
  f.session.pump();
  const std::vector<std::string> expected = {"b:0x768", "a:0x769", "b:0x770", "a:0x772"};
  EXPECT_EQ(f.log, expected);
}

TEST(Windows, MessagesForAGoneWindowAreDropped) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  std::vector<std::string> log;
  auto doomed = std::make_unique<LogControl>(log, "d");
  doomed->SetParent(&host);
  const HWND wnd = doomed->Handle();
  ASSERT_TRUE(PostMessage(wnd, WM_COPY, 0, 0));
  doomed.reset();
  session.pump();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(PostMessage(wnd, WM_COPY, 0, 0));
}

TEST(Windows, PostFromAnotherThreadRunsOnThePumpingThread) {
  Session session;
  TForm& host = session.hostForm(50, 50);
  struct Receiver : TCustomControl {
    std::vector<uint32_t> threads;
    std::vector<WPARAM> values;
    void WndProc(TMessage& m) override {
      if (m.Msg == 0x1F5B) {
        threads.push_back(GetCurrentThreadId());
        values.push_back(m.WParam);
      }
      TCustomControl::WndProc(m);
    }
  } receiver;
  receiver.SetParent(&host);
  const HWND wnd = receiver.Handle();
  std::thread worker([wnd] {
    for (WPARAM i = 0; i < 100; ++i) PostMessage(wnd, 0x1F5B, i, 0);
  });
  worker.join();
  session.pump();
  ASSERT_EQ(receiver.values.size(), 100u);
  for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(receiver.values[i], i);
  for (uint32_t t : receiver.threads) EXPECT_EQ(t, GetCurrentThreadId());
}

TEST(Windows, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
  Session session;
  TForm& host = session.hostForm(50, 50);
  struct Thrower : TCustomControl {
    int after = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_COPY) throw EConvertError("bad copy");
      if (m.Msg == WM_PASTE) ++after;
      TCustomControl::WndProc(m);
    }
  } thrower;
  thrower.SetParent(&host);
  PostMessage(thrower.Handle(), WM_COPY, 0, 0);
  PostMessage(thrower.Handle(), WM_PASTE, 0, 0);
  session.pump();
  EXPECT_EQ(thrower.after, 1);
  EXPECT_EQ(session.exceptions(), std::vector<std::string>{"EConvertError: bad copy"});
}

TEST(Windows, AControlMayFreeItselfInItsOwnHandler) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  Driver driver(session);
  // Owned by the form: Release frees it through its owner.
  auto* owned = TComponent::CreateOwned<TCustomControl>(host);
  owned->SetBounds(0, 0, 50, 50);
  owned->SetParent(&host);
  owned->OnClick = [owned](TObject*) { owned->Release(); };
  const HWND wnd = owned->Handle();
  driver.click(*owned, 5, 5);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(host.ComponentCount(), 0);
  EXPECT_EQ(host.ControlCount(), 0);
  // Released, then freed by its owner before the next pump: freed once.
  auto* early = TComponent::CreateOwned<TCustomControl>(host);
  early->Release();
  host.RemoveComponent(early).reset();
  session.pump();
  // Unowned and deleted inside its own handler: the rest of the queue for
  // it is dropped and nothing touches it again.
  struct SelfDeleting : TCustomControl {
    int* deleted;
    explicit SelfDeleting(int* d) : deleted(d) {}
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_COPY) {
        ++*deleted;
        delete this;
        return;
      }
      TCustomControl::WndProc(m);
    }
  };
  int deleted = 0;
  auto* self = new SelfDeleting(&deleted);
  self->SetParent(&host);
  const HWND selfWnd = self->Handle();
  PostMessage(selfWnd, WM_COPY, 0, 0);
  PostMessage(selfWnd, WM_COPY, 0, 0);
  session.pump();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(host.ControlCount(), 0);
}

TEST(Windows, APaintHandlerMayFreeASibling) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  auto* victim = new TCustomControl;
  struct Killer : TCustomControl {
    TCustomControl** victim = nullptr;
    void Paint() override {
      delete *victim;
      *victim = nullptr;
    }
  } killer;
  killer.victim = &victim;
  killer.SetBounds(0, 0, 10, 10);
  killer.SetParent(&host);
  victim->SetBounds(20, 0, 10, 10);
  victim->SetParent(&host);
  session.pump();  // killer paints first and frees the victim before its turn
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(host.ControlCount(), 1);
}

TEST(Windows, SnapshotReadsBackEqual) {
  Fixture f;
  f.a->Invalidate();
  f.session.pump();
  const std::string path = testing::TempDir() + "/qrcl_ui_snapshot.png";
  ASSERT_TRUE(snapshotPng(f.form, path));
  auto picture = composedImage(f.form);
  TPngImage png;
  png.LoadFromFile(path);
  TBitmap back;
  png.DecodeTo(back);
  ASSERT_EQ(back.Width(), picture->Width());
  ASSERT_EQ(back.Height(), picture->Height());
  for (int32_t y = 0; y < back.Height(); ++y)
    for (int32_t x = 0; x < back.Width(); ++x) ASSERT_EQ(SurfacePixel(back, x, y), SurfacePixel(*picture, x, y));
  std::remove(path.c_str());
  // The headless backend was given the same picture after painting.
  const TBitmap* presented = f.session.backend().Presented(f.form);
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(SurfacePixel(*presented, 15, 15), SurfacePixel(*picture, 15, 15));
}

}  // namespace

namespace {

TEST(Windows, DriverScrollPostsCodeAndSixteenBitThumb) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  Driver driver(session);
  struct Bars : TCustomControl {
    std::vector<std::pair<uint32_t, WPARAM>> seen;
    void WMVScroll(TMessage& m) override { seen.emplace_back(m.Msg, m.WParam); }
    void WMHScroll(TMessage& m) override { seen.emplace_back(m.Msg, m.WParam); }
  } bars;
  bars.SetParent(&host);
  driver.scroll(bars, SB_VERT, SB_THUMBTRACK, 40000);
  driver.scroll(bars, SB_HORZ, SB_PAGEDOWN);
  ASSERT_EQ(bars.seen.size(), 2u);
  EXPECT_EQ(bars.seen[0].first, WM_VSCROLL);
  EXPECT_EQ(bars.seen[0].second & 0xFFFF, WPARAM(SB_THUMBTRACK));
  EXPECT_EQ(bars.seen[0].second >> 16, WPARAM(40000));
  EXPECT_EQ(bars.seen[1].first, WM_HSCROLL);
  EXPECT_EQ(bars.seen[1].second, WPARAM(SB_PAGEDOWN));
}

TEST(Windows, ComposedPictureDrawsFramesAndBarsAroundTheSurface) {
  Session session;
  TForm& host = session.hostForm(120, 100);
  std::vector<std::string> log;
  LogControl framed(log, "f");
  framed.AddExStyle = WS_EX_CLIENTEDGE;
  framed.SetBounds(10, 10, 60, 50);
  framed.SetParent(&host);
  ShowScrollBar(framed.Handle(), SB_VERT, true);
  session.pump();
  auto picture = composedImage(host);
  // The sunken edge: shadow on the outer top-left, highlight on the outer
  // bottom-right; the client from (12, 12); the bar in the last 17 columns
  // inside the edge.
  EXPECT_EQ(SurfacePixel(*picture, 10, 30), ColorToRGB(clBtnShadow));
  EXPECT_EQ(SurfacePixel(*picture, 69, 30), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(*picture, 12, 12), clRed);
  EXPECT_EQ(SurfacePixel(*picture, 12 + 38, 40), clRed);
  EXPECT_EQ(framed.ClientWidth(), 60 - 4 - 17);
  EXPECT_NE(SurfacePixel(*picture, 12 + 39, 40), clRed) << "the bar begins after the client area";
  EXPECT_EQ(SurfacePixel(*picture, 5, 5), ColorToRGB(clBtnFace)) << "the form's own erase";
}

}  // namespace

}  // namespace windows_test
