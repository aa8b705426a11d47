#include "tests/platform/backend/sdl_test_support.h"

#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

void InputLogControl::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.WindowClassStyle |= CS_DBLCLKS;
}

void InputLogControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
      log_.push_back(MessageName(m.Msg) + " " + std::to_string(m.WParam) + " " + std::to_string(m.LParam));
      break;
    default: break;
  }
  if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN) {
    marks_.push_back(TPoint{static_cast<int16_t>(m.LParam & 0xFFFF), static_cast<int16_t>((m.LParam >> 16) & 0xFFFF)});
    Invalidate();
  }
  TCustomControl::WndProc(m);
}

void InputLogControl::Paint() {
  Canvas().Brush.Color = clWhite;
  Canvas().FillRect(ClientRect());
  Canvas().Brush.Color = clNavy;
  for (const TPoint& p : marks_) Canvas().FillRect(TRect{p.X - 3, p.Y - 3, p.X + 4, p.Y + 4});
}
