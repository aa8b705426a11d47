// Window handles with a message queue each, as far as the library's controls
// use the window system: any thread posts a message to a window; the thread
// that owns the window takes the messages out and hands them to the window's
// procedure when it pumps (tests pump explicitly). Posting to a handle that
// no longer exists fails quietly, as the system's PostMessage does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

using HWND = uintptr_t;  // 0 is "no window"
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

struct TMessage {
  HWND Wnd = 0;
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

// Puts a message at the end of the window's queue and returns at once.
// False when Wnd names no window.
bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// True while Wnd names a window.
bool IsWindow(HWND Wnd);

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
  TWndProc wndProc_;
  std::shared_ptr<struct TWindowQueue> queue_;
};
