#include "imaging/model/core/imgeometry.h"

#include <cmath>
#include <cstdlib>

#include "platform/mathconst.h"
#include "platform/sysutils.h"

namespace {

double Hypot64(int64_t dx, int64_t dy) {
  // Both squares fit in 64 bits for 32-bit coordinate differences (< 2^33).
  long double sq = static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
  return static_cast<double>(std::sqrt(sq));
}
}  // namespace

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Hypot64(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1);
}

double PointToLineDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int64_t a = static_cast<int64_t>(ay) - by;
  const int64_t b = static_cast<int64_t>(bx) - ax;
  if (a == 0 && b == 0) return PointDistance(px, py, ax, ay);
  const long double c = static_cast<long double>(ax) * by - static_cast<long double>(bx) * ay;
  const long double num = std::fabs(static_cast<long double>(a) * px + static_cast<long double>(b) * py + c);
  const long double den = std::sqrt(static_cast<long double>(a) * a + static_cast<long double>(b) * b);
  return static_cast<double>(num / den);
}

double PointToSegmentDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  if (ax == bx && ay == by) return PointDistance(px, py, ax, ay);
  const long double abx = static_cast<long double>(bx) - ax;
  const long double aby = static_cast<long double>(by) - ay;
  const long double t =
      ((static_cast<long double>(px) - ax) * abx + (static_cast<long double>(py) - ay) * aby) / (abx * abx + aby * aby);
  if (t > 1) {
    if (std::llabs(static_cast<int64_t>(px) - bx) <= 45000 && std::llabs(static_cast<int64_t>(py) - by) <= 45000)
      return PointDistance(px, py, bx, by);
    return kFarDistance;
  }
  if (t < 0) {
    if (std::llabs(static_cast<int64_t>(ax) - px) <= 45000 && std::llabs(static_cast<int64_t>(ay) - py) <= 45000)
      return PointDistance(px, py, ax, ay);
    return kFarDistance;
  }
  return PointToLineDistance(px, py, ax, ay, bx, by);
}

double PointToPolylineDistance(int32_t px, int32_t py, const TPoint* points, int32_t count, int32_t originX,
                               int32_t originY, int32_t offsetX, int32_t offsetY, double scaleX, double scaleY) {
  double best = kFarDistance;
  if (count <= 0 || points == nullptr) return best;
  auto map = [&](const TPoint& p) {
    long double x = (static_cast<long double>(p.X) - originX) * scaleX;
    long double y = (static_cast<long double>(p.Y) - originY) * scaleY;
    return TPoint{RoundClamp32(x + offsetX), RoundClamp32(y + offsetY)};
  };
  TPoint prev = map(points[0]);
  for (int32_t i = 1; i < count; ++i) {
    TPoint cur = map(points[i]);
    double d = PointToSegmentDistance(px, py, prev.X, prev.Y, cur.X, cur.Y);
    if (d < best) best = d;
    prev = cur;
  }
  return best;
}

TRect& ExtendRectToPoint(TRect& rect, int32_t x, int32_t y) {
  if (x < rect.Left) rect.Left = x;
  if (x > rect.Right) rect.Right = x;
  if (y < rect.Top) rect.Top = y;
  if (y > rect.Bottom) rect.Bottom = y;
  return rect;
}

long double ArcTan2(long double y, long double x) { return std::atan2(y, x); }

long double ArcCosine(long double x) {
  if (x == 1) return 0;
  if (x == -1) return kPi;
  return ArcTan2(std::sqrt(1 - x * x), x);
}

double SegmentAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  const int64_t d1x = static_cast<int64_t>(x2) - x1, d1y = static_cast<int64_t>(y2) - y1;
  const int64_t d2x = static_cast<int64_t>(x3) - x2, d2y = static_cast<int64_t>(y3) - y2;
  const long double l1 = Hypot64(d1x, d1y);
  const long double l2 = Hypot64(d2x, d2y);
  if (l1 == 0 || l2 == 0) return 0;
  const long double k =
      (static_cast<long double>(d1x) * d2x + static_cast<long double>(d1y) * d2y) / (l1 * l2);
  if (std::fabs(k) > 1) return 0;
  return static_cast<double>(ArcCosine(k));
}

double LineAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double pi = static_cast<double>(kPi);
  if (x1 < x2 && y2 < y1) return pi - SegmentAngle(x2, y2, x1, y1, x2, y1);
  if (x1 < x2 && y1 < y2) return SegmentAngle(x2, y1, x1, y1, x2, y2) + pi;
  if (x2 < x1 && y2 < y1) return SegmentAngle(x2, y1, x1, y1, x2, y2);
  if (x2 < x1 && y1 < y2) return 2 * pi - SegmentAngle(x2, y1, x1, y1, x2, y2);
  if (x1 == x2 && y2 < y1) return pi / 2;
  if (x1 == x2 && y1 < y2) return 3 * pi / 2;
  if (y1 == y2 && x2 < x1) return pi;
  return 0;
}

int32_t TurnDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  const int64_t dx1 = static_cast<int64_t>(x2) - x1, dy1 = static_cast<int64_t>(y2) - y1;
  const int64_t dx2 = static_cast<int64_t>(x3) - x1, dy2 = static_cast<int64_t>(y3) - y1;
  // Products of 33-bit differences need 66 bits at worst: compare as reals
  // of 64-bit mantissa, exact for every difference of 32-bit coordinates.
  const long double a = static_cast<long double>(dx1) * dy2;
  const long double b = static_cast<long double>(dy1) * dx2;
  if (a > b) return 1;
  if (a < b) return -1;
  if (static_cast<long double>(dx1) * dx2 < 0 || static_cast<long double>(dy1) * dy2 < 0) return -1;
  if (static_cast<long double>(dx1) * dx1 + static_cast<long double>(dy1) * dy1 <
      static_cast<long double>(dx2) * dx2 + static_cast<long double>(dy2) * dy2)
    return 1;
  return 0;
}

double VertexAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  long double a = PointDistance(x2, y2, x3, y3);
  long double b = PointDistance(x1, y1, x3, y3);
  long double c = PointDistance(x1, y1, x2, y2);
  if (a == 0) a = 1;
  if (b == 0) b = 1;
  if (c == 0) c = 1;
  long double k = (a * a + c * c - b * b) / (2 * c * a);
  if (k > 1) k = 1;
  if (k < -1) k = -1;
  long double angle = ArcCosine(k);
  if (TurnDirection(x1, y1, x2, y2, x3, y3) == -1) angle = 2 * kPi - angle;
  return static_cast<double>(angle);
}

void ScaleToFit(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t& newWidth,
                int32_t& newHeight) {
  if (width == 0 || height == 0) return;
  const double fh = static_cast<double>(maxHeight) / height;
  const double fw = static_cast<double>(maxWidth) / width;
  const double f = fh < fw ? fh : fw;
  newWidth = TruncClamp32(static_cast<long double>(width * f));
  newHeight = TruncClamp32(static_cast<long double>(height * f));
  if (newWidth == 0) newWidth = 1;
  if (newHeight == 0) newHeight = 1;
}
