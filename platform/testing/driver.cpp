#include "platform/testing/driver.h"

#include "platform/ui/input.h"
#include "platform/ui/scrollbars.h"

TPoint Driver::screen(TWinControl& c, int32_t x, int32_t y) { return c.ClientToScreen(TPoint{x, y}); }

void Driver::pump() {
  if (!batching_) session_.pump();
}

void Driver::together(const std::function<void()>& events) {
  const bool outer = batching_;
  batching_ = true;
  events();
  batching_ = outer;
  pump();
}

void Driver::mouseDown(TWinControl& c, int32_t x, int32_t y, TMouseButton button) {
  const TPoint p = screen(c, x, y);
  InputMouseButton(button, true, p.X, p.Y);
  pump();
}

void Driver::mouseMove(TWinControl& c, int32_t x, int32_t y) {
  const TPoint p = screen(c, x, y);
  InputMouseMove(p.X, p.Y);
  pump();
}

void Driver::mouseUp(TWinControl& c, int32_t x, int32_t y, TMouseButton button) {
  const TPoint p = screen(c, x, y);
  InputMouseButton(button, false, p.X, p.Y);
  pump();
}

void Driver::click(TWinControl& c, int32_t x, int32_t y, TMouseButton button) {
  mouseDown(c, x, y, button);
  mouseUp(c, x, y, button);
}

void Driver::doubleClick(TWinControl& c, int32_t x, int32_t y, uint32_t gapMs, int32_t dx, int32_t dy) {
  click(c, x, y);
  session_.clock().Advance(gapMs);
  click(c, x + dx, y + dy);
}

void Driver::wheel(TWinControl& c, int32_t x, int32_t y, int32_t notches) {
  const TPoint p = screen(c, x, y);
  InputMouseWheel(notches * WHEEL_DELTA, p.X, p.Y);
  pump();
}

void Driver::keyDown(uint16_t vk) {
  InputKey(vk, true);
  pump();
}

void Driver::keyUp(uint16_t vk) {
  InputKey(vk, false);
  pump();
}

void Driver::key(uint16_t vk, TShiftState shift) {
  if (shift & ssShift) InputKey(VK_SHIFT, true);
  if (shift & ssCtrl) InputKey(VK_CONTROL, true);
  if (shift & ssAlt) InputKey(VK_MENU, true);
  InputKey(vk, true);
  // A person holds a key for a moment: the press is handled before the
  // release arrives (the focus may move in between).
  pump();
  InputKey(vk, false);
  if (shift & ssAlt) InputKey(VK_MENU, false);
  if (shift & ssCtrl) InputKey(VK_CONTROL, false);
  if (shift & ssShift) InputKey(VK_SHIFT, false);
  pump();
}

void Driver::type(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    if (b >= 0x80 && b < 0xC0) cp = 0xFFFD;  // a stray continuation byte
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= utf8.size() || (static_cast<uint8_t>(utf8[j]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3F);
    }
    InputChar(cp);
    i = j;
  }
  pump();
}

void Driver::scroll(TWinControl& c, int32_t bar, int32_t code, int32_t thumb) {
  const uint32_t msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const uint32_t wparam = (static_cast<uint32_t>(code) & 0xFFFF) | ((static_cast<uint32_t>(thumb) & 0xFFFF) << 16);
  PostMessage(c.Handle(), msg, wparam, 0);
  pump();
}

void Driver::setCursorPos(int32_t screenX, int32_t screenY) {
  SetCursorPos(screenX, screenY);
  pump();
}
