#include "platform/ui/input.h"

#include <array>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/sysmetrics.h"
#include "platform/ui/forms.h"

namespace {

struct TInputState {
  // The keys as they are now (held down: keystate.h) and as they were when
  // the message being handled was made (GetKeyState).
  std::array<bool, 256> Toggled{};
  std::array<bool, 256> SyncDown{};
  std::array<bool, 256> SyncToggled{};
  TPoint Cursor{};
  HWND Capture = 0;
  HWND Hover = 0;
  HWND Focus = 0;
  // The last press that may begin a double click.
  HWND ClickWnd = 0;
  TMouseButton ClickButton = mbLeft;
  uint64_t ClickTime = 0;
  TPoint ClickPos{};
  bool ClickPending = false;
};

TInputState& State() {
  static TInputState state;
  return state;
}

WPARAM MouseFlags() {
  WPARAM flags = 0;
  if (IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

TWinControl* Live(HWND wnd) { return IsWindow(wnd) ? TWinControl::FindControl(wnd) : nullptr; }

// The window that mouse input at a screen point goes to.
HWND MouseTarget(TPoint screen) {
  const HWND capture = State().Capture;
  if (Live(capture)) return capture;
  return WindowFromPoint(screen);
}

LPARAM ClientPoint(HWND wnd, TPoint screen) {
  TPoint p = screen;
  ScreenToClient(wnd, p);
  return MakeLParam(p.X, p.Y);
}

void UpdateHover(HWND target) {
  TInputState& s = State();
  if (target == s.Hover) return;
  if (Live(s.Hover)) PostMessage(s.Hover, CM_MOUSELEAVE, 0, 0);
  s.Hover = target;
  if (target) PostMessage(target, CM_MOUSEENTER, 0, 0);
}

uint16_t ButtonKey(TMouseButton button) {
  return button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
}

uint32_t ButtonMessage(TMouseButton button, int kind) {  // kind 0 down, 1 up, 2 double
  const uint32_t base = button == mbLeft ? WM_LBUTTONDOWN : button == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  return base + static_cast<uint32_t>(kind);
}

}  // namespace

HWND WindowFromPoint(TPoint screen) {
  const auto& forms = Application().Forms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    TCustomForm* form = *it;
    if (!form->Showing() || !form->HandleAllocated() || !form->Enabled()) continue;
    const TRect b = form->BoundsRect();
    if (screen.X < b.Left || screen.X >= b.Right || screen.Y < b.Top || screen.Y >= b.Bottom) continue;
    TWinControl* hit = form->ControlAtPos(form->ScreenToClient(screen));
    // Disabled windows take no input; the click goes nowhere.
    for (const TControl* c = hit; c; c = c->Parent())
      if (!c->Enabled()) return 0;
    return hit->WindowHandle();
  }
  return 0;
}

void InputMouseMove(int32_t x, int32_t y) {
  TInputState& s = State();
  s.Cursor = TPoint{x, y};
  const HWND under = WindowFromPoint(s.Cursor);
  UpdateHover(Live(s.Capture) ? (under == s.Capture ? under : 0) : under);
  const HWND target = MouseTarget(s.Cursor);
  if (!target) return;
  // The cursor shown is the screen's forced one, else the control's own.
  if (TWinControl* control = Live(target)) {
    const TCursor cursor = Screen().Cursor != crDefault ? Screen().Cursor : control->Cursor;
    SetCursor(Screen().Cursors(cursor));
  }
  PostMessage(target, WM_MOUSEMOVE, MouseFlags(), ClientPoint(target, s.Cursor));
}

void InputMouseButton(TMouseButton button, bool down, int32_t x, int32_t y) {
  TInputState& s = State();
  if (s.Cursor.X != x || s.Cursor.Y != y) InputMouseMove(x, y);
  const HWND target = MouseTarget(s.Cursor);
  const uint16_t key = ButtonKey(button);
  SyncKeyState(key, down);
  if (down) {
    SetKeyDown(key, true);
    s.Toggled[key] = !s.Toggled[key];
    if (!target) return;
    int kind = 0;
    TWinControl* control = Live(target);
    const bool dblclks = control && (control->WindowParams().WindowClassStyle & CS_DBLCLKS);
    const uint64_t now = CurrentClock().NowMs();
    if (s.ClickPending && dblclks && s.ClickWnd == target && s.ClickButton == button &&
        now - s.ClickTime <= kDoubleClickMs && std::abs(x - s.ClickPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
        std::abs(y - s.ClickPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK)) {
      kind = 2;
      s.ClickPending = false;
    } else {
      s.ClickPending = true;
      s.ClickWnd = target;
      s.ClickButton = button;
      s.ClickTime = now;
      s.ClickPos = s.Cursor;
    }
    s.Capture = target;
    PostMessage(target, ButtonMessage(button, kind), MouseFlags(), ClientPoint(target, s.Cursor));
  } else {
    SetKeyDown(key, false);
    if (target) PostMessage(target, ButtonMessage(button, 1), MouseFlags(), ClientPoint(target, s.Cursor));
    if (!IsKeyDown(VK_LBUTTON) && !IsKeyDown(VK_RBUTTON) && !IsKeyDown(VK_MBUTTON)) ReleaseCapture();
  }
}

void InputMouseWheel(int32_t delta, int32_t x, int32_t y) {
  TInputState& s = State();
  s.Cursor = TPoint{x, y};
  HWND target = Live(s.Focus) ? s.Focus : 0;
  if (!target) {
    // Without a focused window the wheel goes to the active form.
    const auto& forms = Application().Forms();
    for (auto it = forms.rbegin(); it != forms.rend() && !target; ++it)
      if ((*it)->Showing() && (*it)->HandleAllocated()) target = (*it)->WindowHandle();
  }
  if (!target) return;
  const WPARAM wparam = (MouseFlags() & 0xFFFF) | (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16);
  PostMessage(target, WM_MOUSEWHEEL, wparam, MakeLParam(x, y));
}

void InputKey(uint16_t key, bool down) {
  TInputState& s = State();
  const uint16_t k = key & 0xFF;
  const bool repeat = down && IsKeyDown(k);
  SetKeyDown(k, down);
  if (down && !repeat) s.Toggled[k] = !s.Toggled[k];
  if (!Live(s.Focus)) return;
  const bool alt = IsKeyDown(VK_MENU);
  LPARAM data = 1;
  if (alt) data |= kKeyDataAlt;
  if (repeat) data |= LPARAM(1) << 30;
  if (!down) data |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  // With Alt held (and not Ctrl) the system-key messages carry the key.
  const bool sys = (alt && !IsKeyDown(VK_CONTROL)) || k == VK_MENU;
  const uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  PostMessage(s.Focus, msg, k, data);
}

void InputChar(uint32_t codePoint) {
  TInputState& s = State();
  if (!Live(s.Focus)) return;
  LPARAM data = 1;
  if (IsKeyDown(VK_MENU)) data |= kKeyDataAlt;
  PostMessage(s.Focus, WM_CHAR, codePoint, data);
}

void ResetInputState() {
  TInputState& s = State();
  const HWND focus = s.Focus;
  s = TInputState{};
  s.Focus = focus;
  ReleaseAllKeys();
}

int16_t GetKeyState(int32_t key) {
  if (key < 0 || key > 255) return 0;
  const TInputState& s = State();
  int16_t result = s.SyncDown[static_cast<size_t>(key)] ? static_cast<int16_t>(0x8000) : 0;
  if (s.SyncToggled[static_cast<size_t>(key)]) result |= 1;
  return result;
}

void SyncKeyState(uint16_t key, bool down) {
  TInputState& s = State();
  const size_t k = key & 0xFF;
  if (down && !s.SyncDown[k]) s.SyncToggled[k] = !s.SyncToggled[k];
  s.SyncDown[k] = down;
}

TShiftState CurrentShiftState() {
  TShiftState shift = 0;
  if (IsKeyDown(VK_SHIFT)) shift |= ssShift;
  if (IsKeyDown(VK_CONTROL)) shift |= ssCtrl;
  if (IsKeyDown(VK_MENU)) shift |= ssAlt;
  if (IsKeyDown(VK_LBUTTON)) shift |= ssLeft;
  if (IsKeyDown(VK_RBUTTON)) shift |= ssRight;
  if (IsKeyDown(VK_MBUTTON)) shift |= ssMiddle;
  return shift;
}

TPoint GetCursorPos() { return State().Cursor; }

void SetCursorPos(int32_t x, int32_t y) { InputMouseMove(x, y); }

bool ScreenToClient(HWND wnd, TPoint& point) {
  TWinControl* c = Live(wnd);
  if (!c) return false;
  point = c->ScreenToClient(point);
  return true;
}

bool ClientToScreen(HWND wnd, TPoint& point) {
  TWinControl* c = Live(wnd);
  if (!c) return false;
  point = c->ClientToScreen(point);
  return true;
}

HWND SetCapture(HWND wnd) {
  const HWND old = State().Capture;
  State().Capture = IsWindow(wnd) ? wnd : 0;
  return old;
}

bool ReleaseCapture() {
  State().Capture = 0;
  return true;
}

HWND GetCapture() { return Live(State().Capture) ? State().Capture : 0; }

HWND GetFocus() { return Live(State().Focus) ? State().Focus : 0; }

HWND HoverWindow() { return Live(State().Hover) ? State().Hover : 0; }

void SetFocusWindow(HWND wnd) { State().Focus = wnd; }

void ForgetWindow(HWND wnd) {
  TInputState& s = State();
  if (s.Capture == wnd) s.Capture = 0;
  if (s.Hover == wnd) s.Hover = 0;
  if (s.Focus == wnd) s.Focus = 0;
  if (s.ClickWnd == wnd) s.ClickPending = false;
}
