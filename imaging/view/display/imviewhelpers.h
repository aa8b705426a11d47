// Small pieces the display control, the vector-object layer and the
// parameters dialog build on: the display control's scroll-bar and wheel
// settings, 45-degree snapping, rectangle tests and the window a component
// lives in. The processor's MMX fact is the platform's (CpuHasMmx).
#pragma once

#include <cstdint>

#include "platform/components.h"
#include "platform/sysmetrics.h"  // CpuHasMmx, the processor's MMX fact
#include "platform/sysutils.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"  // HWND

// True while the control sits in a form designer.
inline bool Designing(const TControl& c) { return (c.ComponentState() & csDesigning) != 0; }

// A real coordinate to the nearest integer (exact halves to the even one)
// or truncated, held to the 32-bit range.
inline int32_t Near32(long double v) { return RoundClamp32(v); }
inline int32_t Trunc32(long double v) { return TruncClamp32(v); }

// One per scroll bar of the display control.
class TIMScrollBarParams : public TObject {
 public:
  // Scroll amount of the arrow buttons; -1 stands for the control's own default.
  int32_t LineStep = -1;
  // Scroll amount of a click beside the thumb; -1 stands for the control's own default.
  int32_t PageStep = -1;
  // The view follows the thumb while it is dragged; when false,
  // thumb-tracking notifications are ignored.
  bool Tracking = true;
};

// One per display control.
class TIMMouseWheelParams : public TObject {
 public:
  bool InvertDirection = false;
  // 0 nothing, 1 scroll, 2 zoom.
  uint8_t WheelAction = 2;
  // 0: WheelAmount is absolute; 1: a percentage (of the client size when
  // scrolling, of the current zoom when zooming).
  uint8_t WheelVariation = 1;
  int32_t WheelAmount = 8;
  // A wheel zoom keeps the point under the mouse in place.
  bool ZoomAtCursor = false;
};

// Moves (X, Y) so that the line from (X0, Y0) to it is vertical, horizontal
// or diagonal: vertical when |dy| > |dx| + 30, horizontal when
// |dy| < |dx| - 30, else onto the diagonal by the difference of the two
// distances (dx = X0 - X, dy = Y0 - Y). Results are held to the 32-bit range.
void SnapTo45(int32_t X0, int32_t Y0, int32_t& X, int32_t& Y);

// Whether rectangle A (corners in any order) and rectangle B (B1 <= B2)
// overlap; touching edges count as overlapping.
bool RectsIntersect(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2, int32_t BX1, int32_t BY1, int32_t BX2,
                    int32_t BY2);
// X1 <= X <= X2 and Y1 <= Y <= Y2: the edges belong to the rectangle.
bool PointInRect(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// The same for corners given in any order.
bool PointInRectCorners(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

// The window of the first windowed control met walking from the component
// along its owners; 0 when there is none or its window does not exist yet
// (the walk never creates one).
HWND GetOwnerWindowHandle(const TComponent* Component);
