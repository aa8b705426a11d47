// The real-window backend on SDL2: one native window per shown form, the
// form's composed picture presented through a texture (updated where it
// changed), and SDL's mouse, wheel, key, text and window events reported
// through the input calls as the messages a window system would post. This
// header and its source are the only code that knows SDL.
//
// - Double clicks, capture and hover follow the window system's own rules
//   on the platform clock (SDL's click counts are not used).
// - The wheel turns into WM_MOUSEWHEEL of 120 per notch; over a drawn scroll
//   bar it scrolls the bar by lines instead.
// - Clicks and drags on the drawn scroll bars become WM_HSCROLL/WM_VSCROLL.
// - Typed text arrives as SDL text input (UTF-8, so compose keys and input
//   methods work), one WM_CHAR per code point; keys as WM_KEYDOWN/WM_KEYUP.
// - The window's title follows its form's caption (presented with the
//   picture).
// - A window resized by the user resizes its form (WM_SIZE); closing a
//   window closes its form (which may refuse), the last one included; a
//   window that gets the keyboard focuses its form.
// - The shown cursor: SDL's system cursors for the standard numbers, colour
//   cursors for the registered images; the caret blinks on the clock.
// - ShowModal runs a nested loop; CF_TEXT goes to and from the desktop.
// - No window manager is assumed: windows are placed where their forms say.
// - A lost X server ends the program at once (sdldisplay.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/backend.h"

// One piece of input as SDL reports it, to be put into SDL's own queue: the
// same path a person's input takes (tests and the viewer's scripted runs on
// a real display use it). Points are window coordinates.
struct TSdlInput {
  enum TKind : uint8_t { Motion, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Text, Resize, Close };
  TKind Kind = Motion;
  int32_t X = 0, Y = 0;  // Resize: the new width and height
  TMouseButton Button = mbLeft;
  int32_t Notches = 0;   // Wheel: positive away from the user
  std::string Key;       // KeyDown/KeyUp: an SDL key name ("A", "Return", "Left Ctrl"); Text: UTF-8

  static TSdlInput Mouse(TKind kind, int32_t x, int32_t y, TMouseButton button = mbLeft) {
    TSdlInput in;
    in.Kind = kind;
    in.X = x;
    in.Y = y;
    in.Button = button;
    return in;
  }
  static TSdlInput WheelAt(int32_t x, int32_t y, int32_t notches) {
    TSdlInput in = Mouse(Wheel, x, y);
    in.Notches = notches;
    return in;
  }
  // KeyDown, KeyUp (an SDL key name) or Text (UTF-8).
  static TSdlInput Keyboard(TKind kind, std::string key) {
    TSdlInput in;
    in.Kind = kind;
    in.Key = std::move(key);
    return in;
  }
  static TSdlInput ResizeTo(int32_t w, int32_t h) { return Mouse(Resize, w, h); }
  static TSdlInput CloseWindow() { return Mouse(Close, 0, 0); }
};

class SdlBackend : public Backend {
 public:
  // Starts SDL's video on the driver SDL_VIDEODRIVER names (or the
  // desktop's); throws std::runtime_error when no display can be opened.
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void CreateNative(TCustomForm& form) override;
  void ShowNative(TCustomForm& form, bool show) override;
  void Present(TCustomForm& form, const TBitmap& picture) override;
  // Composes the form into the picture its window keeps for that (made
  // once, not for every paint) and presents it.
  void FormPainted(TCustomForm& form) override;
  void DestroyNative(TCustomForm& form) override;
  bool PollInput() override;
  // Waits in SDL until an event arrives, the clock reaches DeadlineMs or the
  // caret must blink. A message posted by another thread and the request to
  // end the loops (RequestMessageLoopEnd) wake it at once; with no deadline
  // an idle window sleeps until then.
  void WaitUntil(uint64_t DeadlineMs) override;

  // Composes every shown form and presents what changed since its last
  // picture: controls may draw straight on their surfaces outside painting.
  // PollInput and WaitUntil call it first.
  void PresentChanges();

  // The video driver in use ("x11", "offscreen", ...).
  std::string VideoDriver() const;
  // The last picture uploaded for a form (nullptr when it has no window).
  const TBitmap* Presented(const TCustomForm& form) const;
  // The title the form's window shows ("" when it has no window).
  std::string WindowTitle(const TCustomForm& form) const;
  // Pixels uploaded to textures so far (the changed bands only).
  int64_t UploadedPixels() const;
  // Puts input for a form's window into SDL's queue; false when the form
  // has no window or SDL refused it. The next PollInput reports it.
  bool PushInput(const TCustomForm& form, const TSdlInput& input);
  // What the form's window shows now (picture and caret), read back from its
  // renderer into a 24-bit bitmap; false when it cannot be read.
  bool ReadBack(const TCustomForm& form, TBitmap& dest);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
