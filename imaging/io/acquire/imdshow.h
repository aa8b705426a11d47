// The video object of the library: on this platform there is no DirectShow,
// so it never holds a graph. It keeps the window and the two messages that
// graph notices would be posted with, answers "no graph, stopped" and its
// renderer calls do nothing, which is all the I/O component and the display
// control ask of it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gdi/graphics.h"
#include "platform/ui/messages.h"
#include "platform/tobject.h"

// Set by the first video or scanner object; the library's shutdown clears it
// (ShutdownAcquisition). There is no object system to start on this
// platform: the flag only records that one would have been started.
extern std::atomic<bool> OleInitialized;
// Number of times an object model start was asked for (0 or 1 while the
// flag is kept right).
extern std::atomic<int32_t> OleInitializeCount;
// Marks the object model as started, once per process.
void EnsureOleInitialized();
// Clears the flag at the library's shutdown.
void ShutdownAcquisition();

class TIMDirectShow : public TObject {
 public:
  TIMDirectShow();
  ~TIMDirectShow() override;

  // Stops and forgets a graph; may be called any number of times.
  void ReleaseGraph();
  bool HasGraph() const { return false; }
  // 0 stopped (always, without a graph), 1 paused, 2 running.
  uint8_t GetGraphState() const { return 0; }
  // Stores the window and the message numbers graph notices would use.
  void SetNotifyWindow(HWND Window, uint32_t NewFrameMessage, uint32_t EventMessage);
  // Calls on the windowless renderer: without one they do nothing and
  // GetNativeVideoSize leaves the caller's values.
  void SetVideoPosition(const TRect& Source, const TRect& Dest) {}
  void GetNativeVideoSize(int32_t& Width, int32_t& Height) {}
  void RepaintVideo(HWND Window, uintptr_t DC) {}

  bool VideoRendering = false;
  HWND NotifyWindow = 0;
  uint32_t NewFrameMessage = 0;
  uint32_t EventMessage = 0;
  // How often ReleaseGraph ran (the display control and tests look).
  int32_t ReleaseCount = 0;
};
