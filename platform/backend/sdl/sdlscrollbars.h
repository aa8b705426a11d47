// Clicks and drags on the scroll bars the composition draws (a track and a
// thumb, no arrow buttons), turned into the WM_HSCROLL / WM_VSCROLL
// messages a window system's own bars would post:
// - a press on the track before or after the thumb: one page up or down;
// - a press on the thumb and moves with the button held: SB_THUMBTRACK at
//   each new position, SB_THUMBPOSITION at the release;
// - the wheel over a bar: one line per notch;
// every action ends with SB_ENDSCROLL. A thumb position goes in the high word
// (16 bits) and into the bar's TrackPos for 32-bit readers.
// Points are screen coordinates; nothing here knows which backend runs.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"

class TScrollBarClicks {
 public:
  // The window under Screen and which of its shown bars the point is on;
  // false when it is on none.
  static bool HitBar(TPoint Screen, TWinControl*& Window, bool& Vertical);
  // A left press: true when it landed on a bar (and was taken here).
  bool Press(TPoint Screen);
  // A move while a thumb is held: true when taken here.
  bool Move(TPoint Screen);
  // The release of a press taken here: true when taken here.
  bool Release(TPoint Screen);
  // Wheel notches (positive away from the user) over a bar: true when taken.
  bool Wheel(TPoint Screen, int32_t Notches);
  bool Tracking() const { return window_ != 0; }

 private:
  HWND window_ = 0;  // the window whose bar is held (0: none)
  bool vertical_ = false;
  bool thumb_ = false;  // dragging the thumb, not a page press
  int32_t grab_ = 0;    // pixel offset of the press within the thumb
  int32_t pos_ = 0;     // the position the drag reached
};
