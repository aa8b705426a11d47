#include "imaging/view/display/imviewhelpers.h"

#include <cstdlib>

#include "imaging/model/core/imarith.h"
#include "platform/ui/controls.h"

void SnapTo45(int32_t X0, int32_t Y0, int32_t& X, int32_t& Y) {
  // 64 bits: the differences of two 32-bit coordinates need 33.
  const int64_t dx = int64_t{X0} - X;
  const int64_t dy = int64_t{Y0} - Y;
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  if (ay > ax + 30) {
    X = X0;
    return;
  }
  if (ay < ax - 30) {
    Y = Y0;
    return;
  }
  const int64_t d = std::llabs(ax - ay);
  const bool steep = ay > ax;
  int64_t x = X;
  int64_t y = Y;
  if (dx < 0 && dy < 0) {
    // Right of and below the origin: the smaller distance grows.
    if (steep) x += d;
    else y += d;
  } else if (dx > 0 && dy > 0) {
    // Left of and above: the larger distance shrinks.
    if (steep) y += d;
    else x += d;
  } else if (dx > 0) {
    // Left, not above: the smaller distance grows.
    if (steep) x -= d;
    else y += d;
  } else if (dy > 0) {
    // Above, not left: the smaller distance grows.
    if (steep) x += d;
    else y -= d;
  }
  X = ClampTo32(x);
  Y = ClampTo32(y);
}

bool RectsIntersect(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2, int32_t BX1, int32_t BY1, int32_t BX2,
                    int32_t BY2) {
  if (IMax(AX1, AX2) < BX1 || IMin(AX1, AX2) > BX2) return false;
  if (IMax(AY1, AY2) < BY1 || IMin(AY1, AY2) > BY2) return false;
  return true;
}

bool PointInRect(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return X1 <= X && X <= X2 && Y1 <= Y && Y <= Y2;
}

bool PointInRectCorners(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  OrderRect(X1, Y1, X2, Y2);
  return PointInRect(X, Y, X1, Y1, X2, Y2);
}

HWND GetOwnerWindowHandle(const TComponent* Component) {
  for (const TComponent* c = Component; c != nullptr; c = c->Owner()) {
    if (const auto* control = dynamic_cast<const TWinControl*>(c)) return control->WindowHandle();
  }
  return 0;
}
