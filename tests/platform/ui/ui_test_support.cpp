#include "tests/platform/ui/ui_test_support.h"

#include <algorithm>

#include "platform/testing/probes.h"

namespace {
// A failing window test leaves the pictures of its forms where
// $QRCL_TEST_SNAPSHOTS points.
const bool kListener = (installSnapshotListener(), true);
}  // namespace

std::string MessageName(uint32_t msg) {
  switch (msg) {
    case WM_SIZE: return "SIZE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_PAINT: return "PAINT";
    case WM_ERASEBKGND: return "ERASE";
    case WM_NCPAINT: return "NCPAINT";
    case WM_GETDLGCODE: return "GETDLGCODE";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case WM_HSCROLL: return "HSCROLL";
    case WM_VSCROLL: return "VSCROLL";
    case WM_MOUSEMOVE: return "MOVE";
    case WM_LBUTTONDOWN: return "LDOWN";
    case WM_LBUTTONUP: return "LUP";
    case WM_LBUTTONDBLCLK: return "LDBL";
    case WM_RBUTTONDOWN: return "RDOWN";
    case WM_RBUTTONUP: return "RUP";
    case WM_MOUSEWHEEL: return "WHEEL";
    case CM_MOUSEENTER: return "ENTER";
    case CM_MOUSELEAVE: return "LEAVE";
    case CM_WANTSPECIALKEY: return "WANTSPECIALKEY";
    case CM_DIALOGKEY: return "DIALOGKEY";
    case CN_CHAR: return "CN_CHAR";
    default: return "0x" + std::to_string(msg);
  }
}

void LogControl::WndProc(TMessage& m) {
  if (std::find(Quiet.begin(), Quiet.end(), m.Msg) == Quiet.end()) log_.push_back(tag_ + ":" + MessageName(m.Msg));
  TCustomControl::WndProc(m);
}

void LogForm::WndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND || m.Msg == WM_PAINT || m.Msg == CM_DIALOGKEY || m.Msg == WM_SIZE)
    log_.push_back("form:" + MessageName(m.Msg));
  TForm::WndProc(m);
}

TColor SurfacePixel(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}
