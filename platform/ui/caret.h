// The text caret: one per thread, owned by one window, with a size, a
// position in its client area and a show count (visible while above 0;
// CreateCaret starts it hidden).
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/messages.h"

struct TCaretState {
  HWND Owner = 0;  // 0: no caret
  int32_t Width = 0;
  int32_t Height = 0;
  TPoint Pos{};
  int32_t ShowCount = 0;
  bool Visible() const { return Owner != 0 && ShowCount > 0; }
};

// Replaces the thread's caret (the bitmap argument is not used). False for a
// window that does not exist.
bool CreateCaret(HWND Wnd, uintptr_t Bitmap, int32_t Width, int32_t Height);
bool DestroyCaret();
// The calls below fail (false) when the thread has no caret; ShowCaret and
// HideCaret also fail for another window than the owner (0 means the owner).
bool SetCaretPos(int32_t X, int32_t Y);
bool ShowCaret(HWND Wnd);
bool HideCaret(HWND Wnd);
TCaretState CaretState();
