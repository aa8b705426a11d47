#include "platform/ui/caret.h"

namespace {
thread_local TCaretState gCaret;

bool OwnedBy(HWND wnd) { return gCaret.Owner != 0 && (wnd == 0 || wnd == gCaret.Owner) && IsWindow(gCaret.Owner); }
}  // namespace

bool CreateCaret(HWND Wnd, uintptr_t, int32_t Width, int32_t Height) {
  if (!IsWindow(Wnd)) return false;
  gCaret = TCaretState{Wnd, Width, Height, TPoint{}, 0};
  return true;
}

bool DestroyCaret() {
  if (gCaret.Owner == 0) return false;
  gCaret = TCaretState{};
  return true;
}

bool SetCaretPos(int32_t X, int32_t Y) {
  if (!OwnedBy(0)) return false;
  gCaret.Pos = TPoint{X, Y};
  return true;
}

bool ShowCaret(HWND Wnd) {
  if (!OwnedBy(Wnd)) return false;
  ++gCaret.ShowCount;
  return true;
}

bool HideCaret(HWND Wnd) {
  if (!OwnedBy(Wnd)) return false;
  --gCaret.ShowCount;
  return true;
}

TCaretState CaretState() { return OwnedBy(0) ? gCaret : TCaretState{}; }
