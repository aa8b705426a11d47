// Window handles with a message queue each, as far as the library's controls
// use the window system: any thread posts a message to a window; the thread
// that owns the window takes the messages out and hands them to the window's
// procedure when it pumps (tests pump explicitly). Posting to a handle that
// no longer exists fails quietly, as the system's PostMessage does.
//
// Every posted message carries a process-wide sequence number, so that the
// owner thread can take the messages of all its windows out in the order in
// which they were posted (DispatchThreadMessages, under
// Application.ProcessMessages).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/handles.h"

struct TMessage {
  HWND Wnd = 0;
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// ---- Message numbers the controls use ------------------------------------------------
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
// A context menu is asked for: WParam the window, LParam the screen point
// (-1, -1 from the keyboard).
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr uint32_t WM_NCPAINT = 0x0085;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_CUT = 0x0300;
constexpr uint32_t WM_COPY = 0x0301;
constexpr uint32_t WM_PASTE = 0x0302;
constexpr uint32_t WM_UNDO = 0x0304;
// The class library's own messages.
constexpr uint32_t CM_BASE = 0xB000;
constexpr uint32_t CM_DIALOGKEY = CM_BASE + 5;
constexpr uint32_t CM_MOUSEENTER = CM_BASE + 19;  // 45075
constexpr uint32_t CM_MOUSELEAVE = CM_BASE + 20;  // 45076
constexpr uint32_t CM_RELEASE = CM_BASE + 33;
constexpr uint32_t CM_WANTSPECIALKEY = CM_BASE + 30;  // 45086
// Notifications the class library reflects back to the control.
constexpr uint32_t CN_BASE = 0xBC00;
constexpr uint32_t CN_CHAR = CN_BASE + WM_CHAR;  // 0xBD02

// Mouse-message key flags (WParam of the mouse messages).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Answers to WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Packing of two 16-bit halves, as the mouse and size messages carry them.
constexpr LPARAM MakeLParam(int32_t low, int32_t high) {
  return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}
constexpr int16_t LoWordSigned(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
constexpr int16_t HiWordSigned(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// Puts a message at the end of the window's queue and returns at once; any
// thread may post. False when Wnd names no window. A message posted by
// another thread than the window's owner calls the waker (see below).
bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// What wakes an owner thread that waits for the window system's input
// (a backend's wait) when a message is posted to it from another thread;
// called on the posting thread. Empty (the default): nothing is called.
void SetPostedMessageWaker(std::function<void()> Waker);
// True while Wnd names a window.
bool IsWindow(HWND Wnd);
// Hands the messages posted to the calling thread's windows to their window
// procedures, in the order they were posted; a message whose window is gone
// by then is dropped. Messages posted meanwhile wait for the next call, so a
// handler that posts to itself cannot keep the caller here. Returns how many
// were handled. `BetweenMessages`, when given, runs after each message.
int32_t DispatchThreadMessages(const std::function<void()>& BetweenMessages = {});

// A window: its handle and queue exist from construction to destruction; the
// creating thread owns it. Messages posted to it wait until PumpMessages.
class TWindowHandle {
 public:
  using TWndProc = std::function<void(TMessage& Message)>;

  explicit TWindowHandle(TWndProc WndProc = {});
  ~TWindowHandle();
  TWindowHandle(const TWindowHandle&) = delete;
  TWindowHandle& operator=(const TWindowHandle&) = delete;

  HWND Handle() const { return handle_; }
  // The thread that created the window.
  uint32_t OwnerThreadId() const { return ownerThread_; }
  void SetWndProc(TWndProc WndProc);

  // Hands every queued message, oldest first, to the window procedure on the
  // calling thread, including those posted by the procedure meanwhile;
  // returns how many were handled.
  int32_t PumpMessages();
  // Waits until at least one message is queued or TimeoutMs have passed;
  // true when a message is there.
  bool WaitMessage(uint32_t TimeoutMs);
  // Number of messages waiting.
  int32_t QueuedCount() const;

 private:
  HWND handle_ = 0;
  uint32_t ownerThread_ = 0;
  std::shared_ptr<struct TWindowQueue> queue_;
};
