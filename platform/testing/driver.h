// Drives controls as a user would: it reports mouse, wheel, key and typing
// input to the window system (the same calls a real backend makes), which
// posts the messages; then it lets the window system run. It never calls a
// control's handlers itself. Points are client coordinates of the control
// given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/testing/session.h"
#include "platform/ui/controls.h"

class Driver {
 public:
  explicit Driver(Session& session) : session_(session) {}

  void mouseDown(TWinControl& c, int32_t x, int32_t y, TMouseButton button = mbLeft);
  void mouseMove(TWinControl& c, int32_t x, int32_t y);
  void mouseUp(TWinControl& c, int32_t x, int32_t y, TMouseButton button = mbLeft);
  void click(TWinControl& c, int32_t x, int32_t y, TMouseButton button = mbLeft);
  // Two clicks `gapMs` apart on the clock (the second press `dx`, `dy` away).
  void doubleClick(TWinControl& c, int32_t x, int32_t y, uint32_t gapMs = 100, int32_t dx = 0, int32_t dy = 0);
  // `notches` wheel steps (120 each; positive away from the user) over a point.
  void wheel(TWinControl& c, int32_t x, int32_t y, int32_t notches);
  // Press and release of a key, with the shift keys of `shift` held around it.
  void key(uint16_t vk, TShiftState shift = 0);
  void keyDown(uint16_t vk);
  void keyUp(uint16_t vk);
  // Types UTF-8 text: one WM_CHAR per code point.
  void type(const std::string& utf8);
  // A scroll-bar action as the bar would post it: WM_HSCROLL or WM_VSCROLL
  // with the code and a 16-bit thumb position.
  void scroll(TWinControl& c, int32_t bar, int32_t code, int32_t thumb = 0);
  // Moves the mouse over the point (hover).
  void hover(TWinControl& c, int32_t x, int32_t y) { mouseMove(c, x, y); }
  void setCursorPos(int32_t screenX, int32_t screenY);
  // Input that arrives in one batch, as a real window system hands over
  // what piled up since the program last looked (a last move and the
  // release, say): what `events` reports is posted, and the window system
  // runs once at the end.
  void together(const std::function<void()>& events);

 private:
  TPoint screen(TWinControl& c, int32_t x, int32_t y);
  // Lets the window system run, unless a batch is being reported.
  void pump();
  Session& session_;
  bool batching_ = false;
};
