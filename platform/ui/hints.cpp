#include "platform/ui/hints.h"

#include <algorithm>
#include <memory>

#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"
#include "platform/ui/timers.h"

// ---- THintWindow ------------------------------------------------------------------------

THintWindow::THintWindow() {
  ControlStyle |= csOpaque | csTransparentToMouse;
  TabStop = false;
  Color = clInfoBk;
  Font.Color = clInfoText;
  SetVisible(false);
}

void THintWindow::SetText(const std::string& text) {
  text_ = text;
  TSize size{};
  {
    // Measured with the hint's font on a scratch canvas: the window may
    // have no surface yet.
    TBitmap scratch;
    scratch.SetPixelFormat(pf24bit);
    scratch.SetSize(1, 1);
    scratch.Canvas().Font = Font;
    size = scratch.Canvas().TextExtent(text_);
  }
  SetBounds(Left(), Top(), size.cx + 8, size.cy + 4);
  Invalidate();
}

void THintWindow::Paint() {
  TCanvas& canvas = Canvas();
  const TRect all = ClientRect();
  PlainFill(canvas, all, clInfoBk);
  canvas.Brush.Color = ColorToRGB(clWindowFrame);
  canvas.Brush.Style = bsSolid;
  canvas.FrameRect(all);
  const TBrush saved = canvas.Brush;
  canvas.Brush.Style = bsClear;
  canvas.Font = Font;
  canvas.TextRect(TRect{1, 1, all.Right - 1, all.Bottom - 1}, 4, 2, text_);
  canvas.Brush = saved;
}

// ---- The hint of the control under the mouse --------------------------------------------

namespace {

void ShowNow();
void HideNow();

// The timers are made with the state, so that the timer list they join
// outlives them at the program's end.
struct THintState {
  THintState() : Pause(std::make_unique<TTimer>()), HidePause(std::make_unique<TTimer>()) {
    Pause->SetEnabled(false);
    Pause->SetOnTimer([](TObject*) { ShowNow(); });
    HidePause->SetEnabled(false);
    HidePause->SetOnTimer([](TObject*) { HideNow(); });
  }
  TControl* Control = nullptr;
  std::weak_ptr<bool> ControlAlive;
  std::unique_ptr<TTimer> Pause;
  std::unique_ptr<TTimer> HidePause;
  std::unique_ptr<THintWindow> Window;
  // A hint was shown a moment ago: the next control's comes after the
  // short pause.
  bool Recent = false;
};

THintState& HintState() {
  static THintState state;
  return state;
}

bool Alive(const THintState& s) { return s.Control != nullptr && !s.ControlAlive.expired(); }

bool Wants(const TControl* c) { return c != nullptr && Application().ShowHint && c->ShowHint() && !c->Hint.empty(); }

void StopTimers(THintState& s) {
  s.Pause->SetEnabled(false);
  s.HidePause->SetEnabled(false);
}

void HideWindow(THintState& s) {
  if (s.Window && s.Window->Parent() != nullptr) {
    s.Window->SetVisible(false);
    s.Window->SetParent(nullptr);
  }
}

void ShowNow() {
  THintState& s = HintState();
  StopTimers(s);
  if (!Alive(s) || !Wants(s.Control) || !s.Control->Showing()) return;
  auto* win = dynamic_cast<TWinControl*>(s.Control);
  if (win == nullptr || win->WindowHandle() == 0 || HoverWindow() != win->WindowHandle()) return;
  TCustomForm* form = GetParentForm(s.Control);
  if (form == nullptr || !form->HandleAllocated()) return;
  if (!s.Window) s.Window = std::make_unique<THintWindow>();
  THintWindow& w = *s.Window;
  w.SetText(s.Control->Hint);
  // Below the mouse, moved back inside the form where it would stick out.
  TPoint at = form->ScreenToClient(GetCursorPos());
  at.Y += kHintCursorGap;
  at.X = std::max(0, std::min(at.X, form->ClientWidth() - w.Width()));
  if (at.Y + w.Height() > form->ClientHeight()) at.Y = std::max(0, at.Y - kHintCursorGap - 4 - w.Height());
  w.SetBounds(at.X, at.Y, w.Width(), w.Height());
  if (w.Parent() != form) w.SetParent(form);
  form->BringChildToFront(&w);
  w.SetVisible(true);
  w.Invalidate();
  s.Recent = true;
  s.HidePause->SetInterval(Application().HintHidePause);
  s.HidePause->SetEnabled(true);
}

void HideNow() {
  THintState& s = HintState();
  StopTimers(s);
  HideWindow(s);
}

}  // namespace

void HintMouseEnter(TControl* control) {
  THintState& s = HintState();
  if (s.Control == control && Alive(s)) return;
  const bool wasShown = s.Window && s.Window->Parent() != nullptr;
  StopTimers(s);
  HideWindow(s);
  s.Control = nullptr;
  s.ControlAlive.reset();
  if (!Wants(control)) {
    s.Recent = false;
    return;
  }
  s.Control = control;
  s.ControlAlive = control->AliveToken();
  s.Pause->SetInterval(wasShown || s.Recent ? Application().HintShortPause : Application().HintPause);
  s.Pause->SetEnabled(true);
}

void HintMouseLeave(TControl* control) {
  THintState& s = HintState();
  if (s.Control != control) return;
  // Straight from a shown hint to the next control, the short pause.
  s.Recent = s.Window && s.Window->Parent() != nullptr;
  StopTimers(s);
  HideWindow(s);
  s.Control = nullptr;
  s.ControlAlive.reset();
}

void HintControlGone(TControl* control) { HintMouseLeave(control); }

void CancelHint() {
  THintState& s = HintState();
  StopTimers(s);
  HideWindow(s);
  s.Recent = false;
}

THintWindow* ShownHintWindow() {
  THintState& s = HintState();
  return s.Window && s.Window->Parent() != nullptr ? s.Window.get() : nullptr;
}
