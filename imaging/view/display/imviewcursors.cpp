// The view cursors: 32 x 32 black-on-white drawings made here, registered
// once under their resource names and set into the screen's cursor table.
#include "imaging/view/display/imviewcursors.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/forms.h"

const std::array<const char*, kViewCursorCount> ViewCursorNames = {
    "ZOOMMENO", "ZOOMPIU", "CROCE",   "GOMMA",   "MANO",  "PENNA", "CROCE1", "CROCE3", "MOVE2", "MOVEY",
    "MOVE1",    "MOVEX",   "MOVE",    "CROCE3+", "CROCE3-", "CROCE2", "CROCE2+", "CROCE2-", "CROCE2-", "1795",
    "1796",     "1797",    "1798",    "1799",    "1800",  "1801",  "1802",   "1803",   "1803",  "1805",
    "1806",     "1807",    "1808",    "ROT1",    "ROT2",  "ROT3",  "ROT4"};

namespace {

constexpr int32_t kSize = 32;

// A two-colour drawing: white ground, black strokes.
class TCursorDrawing {
 public:
  TCursorDrawing() : bmp_(std::make_shared<TBitmap>()) {
    bmp_->SetPixelFormat(pf24bit);
    bmp_->SetSize(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) bmp_->SetPixelColor(x, y, clWhite);
  }
  void Dot(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) bmp_->SetPixelColor(x, y, clBlack);
  }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
      Dot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int32_t e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Line(x0, y0, x1, y0);
    Line(x1, y0, x1, y1);
    Line(x1, y1, x0, y1);
    Line(x0, y1, x0, y0);
  }
  // Arc of radius r about (cx, cy) from angle a0 to a1 (degrees, y down).
  void Arc(int32_t cx, int32_t cy, int32_t r, int32_t a0, int32_t a1) {
    for (int32_t a = a0; a <= a1; ++a) {
      const double t = a * 3.14159265358979323846 / 180.0;
      Dot(cx + static_cast<int32_t>(std::lround(r * std::cos(t))), cy + static_cast<int32_t>(std::lround(r * std::sin(t))));
    }
  }
  void Circle(int32_t cx, int32_t cy, int32_t r) { Arc(cx, cy, r, 0, 360); }
  // An arrow head at (x, y) pointing along (dx, dy) (unit steps).
  void Head(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    for (int32_t i = 1; i <= 4; ++i) {
      // the two sides run back from the tip, spread across the direction
      Line(x - dx * i - dy * i, y - dy * i + dx * i, x - dx * i + dy * i, y - dy * i - dx * i);
    }
  }
  void Arrow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool both) {
    Line(x0, y0, x1, y1);
    const int32_t dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    Head(x1, y1, dx, dy);
    if (both) Head(x0, y0, -dx, -dy);
  }
  void Plus(int32_t cx, int32_t cy, int32_t r) {
    Line(cx - r, cy, cx + r, cy);
    Line(cx, cy - r, cx, cy + r);
  }
  void Minus(int32_t cx, int32_t cy, int32_t r) { Line(cx - r, cy, cx + r, cy); }
  // A cross hair about the hot spot with a gap of `gap` pixels at its centre.
  void CrossHair(int32_t gap) {
    Line(16, 4, 16, 16 - gap);
    Line(16, 16 + gap, 16, 28);
    Line(4, 16, 16 - gap, 16);
    Line(16 + gap, 16, 28, 16);
  }
  TCursorImage Image(int32_t hotX, int32_t hotY) const { return TCursorImage{"", hotX, hotY, bmp_}; }

 private:
  std::shared_ptr<TBitmap> bmp_;
};

TCursorImage Magnifier(bool plus) {
  TCursorDrawing d;
  d.Circle(12, 12, 9);
  d.Line(19, 19, 29, 29);
  d.Line(20, 19, 30, 29);
  d.Line(19, 20, 29, 30);
  d.Minus(12, 12, 5);
  if (plus) d.Plus(12, 12, 5);
  return d.Image(12, 12);
}

// Cross hairs: 0 plain, 1 with a small square, 2 with a circle, 3 thin with a
// centre dot; mark 1 adds a small plus, -1 a small minus at the lower right.
TCursorImage Cross(int32_t style, int32_t mark) {
  TCursorDrawing d;
  switch (style) {
    case 0: d.CrossHair(0); break;
    case 1: d.CrossHair(3); d.Box(13, 13, 19, 19); break;
    case 2: d.CrossHair(4); d.Circle(16, 16, 5); break;
    default: d.CrossHair(2); d.Dot(16, 16); break;
  }
  if (mark > 0) d.Plus(26, 26, 3);
  if (mark < 0) d.Minus(26, 26, 3);
  return d.Image(16, 16);
}

TCursorImage Eraser() {
  TCursorDrawing d;
  d.Line(4, 20, 16, 8);
  d.Line(16, 8, 28, 20);
  d.Line(28, 20, 16, 32 - 1);
  d.Line(16, 31, 4, 20);
  d.Line(10, 14, 22, 26);
  return d.Image(4, 20);
}

TCursorImage Hand() {
  TCursorDrawing d;
  for (int32_t f = 0; f < 4; ++f) d.Box(8 + 4 * f, 4 + (f == 0 || f == 3 ? 3 : 0), 11 + 4 * f, 16);
  d.Box(7, 16, 24, 28);
  d.Line(7, 20, 3, 14);
  d.Line(3, 14, 6, 12);
  return d.Image(16, 16);
}

TCursorImage Pen() {
  TCursorDrawing d;
  d.Line(2, 29, 24, 7);
  d.Line(5, 30, 27, 8);
  d.Line(24, 7, 27, 8);
  d.Line(2, 29, 5, 30);
  d.Line(1, 30, 2, 29);
  return d.Image(1, 30);
}

// Move and size arrows: 'x' horizontal, 'y' vertical, '1' top-left to
// bottom-right, '2' top-right to bottom-left, '+' all four ways.
TCursorImage MoveArrows(char kind) {
  TCursorDrawing d;
  switch (kind) {
    case 'x': d.Arrow(4, 16, 28, 16, true); break;
    case 'y': d.Arrow(16, 4, 16, 28, true); break;
    case '1': d.Arrow(6, 6, 26, 26, true); break;
    case '2': d.Arrow(26, 6, 6, 26, true); break;
    default:
      d.Arrow(4, 16, 28, 16, true);
      d.Arrow(16, 4, 16, 28, true);
      break;
  }
  return d.Image(16, 16);
}

// Quarter-circle arrows for rotating, one per corner of the layer frame.
TCursorImage Rotation(int32_t quadrant) {
  TCursorDrawing d;
  const int32_t a0 = 90 * quadrant + 10;
  d.Arc(16, 16, 11, a0, a0 + 70);
  const double t = (a0 + 70) * 3.14159265358979323846 / 180.0;
  const int32_t x = 16 + static_cast<int32_t>(std::lround(11 * std::cos(t)));
  const int32_t y = 16 + static_cast<int32_t>(std::lround(11 * std::sin(t)));
  // the head follows the arc's direction at its end (the tangent)
  const int32_t dx = -static_cast<int32_t>(std::lround(std::sin(t)));
  const int32_t dy = static_cast<int32_t>(std::lround(std::cos(t)));
  d.Head(x, y, dx, dy);
  d.Dot(16, 16);
  return d.Image(16, 16);
}

// The numbered cursors serve the vector layer's tools: a cross hair and a
// small sign of the tool in the lower right corner.
TCursorImage ToolCross(int32_t number) {
  TCursorDrawing d;
  d.CrossHair(2);
  switch (number % 7) {
    case 0: d.Box(21, 21, 29, 29); break;
    case 1: d.Circle(25, 25, 4); break;
    case 2: d.Line(21, 29, 29, 21); break;
    case 3: d.Line(21, 21, 29, 21); d.Line(25, 21, 25, 29); break;  // text
    case 4: d.Arrow(21, 29, 29, 21, false); break;
    case 5: d.Line(21, 29, 25, 21); d.Line(25, 21, 29, 29); d.Line(21, 29, 29, 29); break;
    default: d.Box(21, 21, 29, 29); d.Line(21, 21, 29, 29); break;
  }
  return d.Image(16, 16);
}

TCursorImage DrawingFor(const std::string& name) {
  if (name == "ZOOMMENO") return Magnifier(false);
  if (name == "ZOOMPIU") return Magnifier(true);
  if (name == "CROCE") return Cross(0, 0);
  if (name == "CROCE1") return Cross(1, 0);
  if (name == "CROCE2") return Cross(2, 0);
  if (name == "CROCE2+") return Cross(2, 1);
  if (name == "CROCE2-") return Cross(2, -1);
  if (name == "CROCE3") return Cross(3, 0);
  if (name == "CROCE3+") return Cross(3, 1);
  if (name == "CROCE3-") return Cross(3, -1);
  if (name == "GOMMA") return Eraser();
  if (name == "MANO") return Hand();
  if (name == "PENNA") return Pen();
  if (name == "MOVEX") return MoveArrows('x');
  if (name == "MOVEY") return MoveArrows('y');
  if (name == "MOVE1") return MoveArrows('1');
  if (name == "MOVE2") return MoveArrows('2');
  if (name == "MOVE" || name == "RESIZE") return MoveArrows('+');
  if (name.size() == 4 && name[0] == 'R') return Rotation(name[3] - '1');
  return ToolCross(std::atoi(name.c_str()));
}

// Every name the program's cursor resources hold: the loaded ones, the
// numbered ones the table skips ("1804") and one the table does not load.
const char* const kRegisteredNames[] = {
    "ZOOMMENO", "ZOOMPIU", "CROCE", "GOMMA", "MANO",  "PENNA", "CROCE1", "CROCE3", "MOVE2", "MOVEY", "MOVE1",
    "MOVEX",    "MOVE",    "CROCE3+", "CROCE3-", "CROCE2", "CROCE2+", "CROCE2-", "1795", "1796", "1797", "1798",
    "1799",     "1800",    "1801",  "1802",  "1803",  "1804",  "1805",   "1806",   "1807",  "1808",  "ROT1",
    "ROT2",     "ROT3",    "ROT4",  "RESIZE"};

// The module our cursor images are registered under: an address of this file.
const char kModuleMarker = 0;
uintptr_t ViewCursorModule() { return reinterpret_cast<uintptr_t>(&kModuleMarker); }

std::once_flag registered;

}  // namespace

void LoadViewCursors() {
  std::call_once(registered, [] {
    for (const char* name : kRegisteredNames) RegisterCursorImage(ViewCursorModule(), name, DrawingFor(name));
  });
  for (int32_t i = 0; i < kViewCursorCount; ++i)
    Screen().SetCursors(static_cast<TCursor>(kFirstViewCursor + i), LoadCursor(ViewCursorModule(), ViewCursorNames[i]));
}

void ReleaseViewCursors() {
  for (int32_t i = 0; i < kViewCursorCount; ++i) Screen().SetCursors(static_cast<TCursor>(kFirstViewCursor + i), 0);
}
