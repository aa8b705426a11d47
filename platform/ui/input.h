// The window system's input side: where a press, a move, a wheel turn or a
// key goes. A backend (or the test driver) reports raw input here, in screen
// coordinates; this posts the messages a window system would post to the
// window concerned, which Application.ProcessMessages then dispatches.
//
// - A press captures the mouse for the window under it; moves and the
//   release go to the captor, with the buttons held in the key flags.
// - A move over another window posts CM_MOUSELEAVE to the old one and
//   CM_MOUSEENTER to the new one first.
// - A second left press on the same window, at most kDoubleClickMs after the
//   first (platform clock) and at most the double-click metric (4 px) away in
//   each direction, becomes WM_LBUTTONDBLCLK when the window's class has
//   CS_DBLCLKS; the press after a double click starts a new pair. The
//   release of a double click is a plain WM_LBUTTONUP.
// - The wheel goes to the focused window (delta in the high word of WParam,
//   screen coordinates in LParam).
// - Keys go to the focused window with the key state kept for
//   GetKeyState/GetAsyncKeyState; Alt sets bit 29 of the key data.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"
#include "platform/keystate.h"
#include "platform/ui/controls.h"

constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t WHEEL_DELTA = 120;

// Virtual key codes (the mouse buttons' in keystate.h).
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
// The menu key (the context-menu key beside the right Windows key).
constexpr uint16_t VK_APPS = 0x5D;
constexpr uint16_t VK_F10 = 0x79;

// Raw input, as a backend reports it.
void InputMouseMove(int32_t ScreenX, int32_t ScreenY);
void InputMouseButton(TMouseButton Button, bool Down, int32_t ScreenX, int32_t ScreenY);
void InputMouseWheel(int32_t Delta, int32_t ScreenX, int32_t ScreenY);
void InputKey(uint16_t Key, bool Down);
// A typed character (a Unicode code point) for the focused window.
void InputChar(uint32_t CodePoint);
// Forgets held keys and buttons, capture, hover and the last click.
void ResetInputState();

// Key state: bit 15 set while down; GetKeyState's bit 0 toggles with each
// press. GetAsyncKeyState tells the state now, GetKeyState the state when
// the key message being handled was made (the dispatch of each key message
// brings it up to that message). GetAsyncKeyState is in keystate.h.
int16_t GetKeyState(int32_t Key);
// The shift keys and buttons held now.
TShiftState CurrentShiftState();

TPoint GetCursorPos();
void SetCursorPos(int32_t X, int32_t Y);
bool ScreenToClient(HWND Wnd, TPoint& Point);
bool ClientToScreen(HWND Wnd, TPoint& Point);

HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
HWND GetFocus();
// The window under the mouse as the last move saw it.
HWND HoverWindow();
// The window under a screen point (topmost shown form, then its children).
HWND WindowFromPoint(TPoint Screen);

// Called when a key message is dispatched.
void SyncKeyState(uint16_t Key, bool Down);
// Called by the focus code.
void SetFocusWindow(HWND Wnd);
// A window is being destroyed: capture, hover, focus and the last click
// forget it.
void ForgetWindow(HWND Wnd);
