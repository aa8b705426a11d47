// Drawing rulers (dimension lines and scales) and angles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectdraw_text.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/sysutils.h"

namespace {

const char* const kDegreeSign = "\xC2\xB0";

int32_t TruncSum(int32_t base, long double offset) { return Sum32(base, TruncClamp32(offset)); }

void Extend(TRect& Bounds, int32_t X, int32_t Y) { ExtendRectToPoint(Bounds, X, Y); }

// The zoom a reciprocal stands for; a reciprocal that is no finite positive
// number counts as 100 %.
double ZoomOf(double Inverse) {
  const double z = 1.0 / Inverse;
  return std::isfinite(z) && z > 0 ? z : 1.0;
}

// The canvas font of measuring texts: the record's face at its height
// zoomed, taken as a point size of at least 3, upright, in Colour.
void SetMeasureFont(TCanvas& Canvas, const TLogFont* Font, double ZY, TColor Colour) {
  if (Font) Canvas.Font.Name = LogFontFace(*Font);
  const long double height = Font ? Font->lfHeight : Canvas.Font.Height();
  Canvas.Font.SetSize(std::max(3, CapFontHeight(std::fabs(height) * ZY)));
  Canvas.Font.Orientation = 0;
  Canvas.Font.Color = Colour;
  Canvas.Font.Charset = MeasureFontCharset(Canvas.Font.Charset);
}

struct TRulerFrame {
  TPoint P1, P2;
  double L = 0;       // length in client pixels
  double NX = 0, NY = 0;  // unit normal pointing up the screen
  double UX = 0, UY = 0;  // unit direction P1 -> P2
  double ZX = 1, ZY = 1;
};

TRulerFrame MakeFrame(TPoint P1, TPoint P2, double ZX, double ZY) {
  TRulerFrame f{P1, P2};
  f.ZX = ZX;
  f.ZY = ZY;
  f.L = PointDistance(P1.X, P1.Y, P2.X, P2.Y);
  const double dx = static_cast<double>(int64_t{P2.X} - P1.X);
  const double dy = static_cast<double>(int64_t{P2.Y} - P1.Y);
  f.UX = dx / f.L;
  f.UY = dy / f.L;
  if (P1.X == P2.X) {
    f.NX = P2.Y > P1.Y ? 1 : -1;
    f.NY = 0;
  } else if (dx > 0) {
    f.NX = f.UY;
    f.NY = -f.UX;
  } else {
    f.NX = -f.UY;
    f.NY = f.UX;
  }
  return f;
}

// The ticks k = 0, 1, 2, ... of a scale, sx and sy client pixels apart
// along x and y, until the first one as far from P1 as the ruler is long.
// Ticks that cannot reach the visible part of the canvas are skipped by
// starting and ending the walk at the first and last that can, so that a
// ruler reaching far outside the picture costs what its visible part costs.
// Across that part at most kMaxTicksPerPixel are walked per pixel: a tiny
// step (a huge scale factor) would otherwise take billions of ticks, all
// drawn onto the first pixels. Ordinary scales, down to a twentieth of a
// pixel between ticks, are drawn to the end.
constexpr double kMaxTicksPerPixel = 32;

void DrawScaleTicks(TIMCanvas& Canvas, const TRulerFrame& f, double sx, double sy, TRect& Bounds) {
  const TPoint P1 = f.P1, P2 = f.P2;
  const double stepX = sx * f.UX, stepY = sy * f.UY;
  // The walk ends at the first tick as far from P1 as the ruler is long.
  const double stepLength = std::hypot(stepX, stepY);
  const double maxTicks = stepLength > 0 ? std::min(std::ceil(f.L / stepLength) + 2, 4e18) : 1;
  const int64_t dx = int64_t{P2.X} - P1.X, dy = int64_t{P2.Y} - P1.Y;
  const bool sameSign = (dx > 0 && dy > 0) || (dx < 0 && dy < 0);
  const int32_t longTick = TruncClamp32(12 * f.ZY);
  const int32_t midTick = TruncClamp32(8 * f.ZY);
  const int32_t shortTick = TruncClamp32(6 * f.ZY);

  // The reach of a tick and its label from the tick's point.
  const std::string widest = IntToStr(static_cast<int64_t>(maxTicks / 10));
  const double labelW = Canvas.TextWidth(widest), labelH = Canvas.TextHeight(widest);
  const double reach = std::fabs(static_cast<double>(longTick)) + 3 * labelH + 4 * labelW + 24;
  const TRect clip = Canvas.Canvas().ClipRect();
  double kLo = 0, kHi = std::floor(maxTicks) - 1;
  const auto narrow = [&](double p, double step, double lo, double hi) {
    if (step == 0) {
      if (p < lo || p > hi) kHi = -1;
      return;
    }
    double a = (lo - p) / step, b = (hi - p) / step;
    if (a > b) std::swap(a, b);
    kLo = std::max(kLo, std::floor(a));
    kHi = std::min(kHi, std::ceil(b));
  };
  narrow(P1.X, stepX, clip.Left - reach, clip.Right + reach);
  narrow(P1.Y, stepY, clip.Top - reach, clip.Bottom + reach);
  kHi = std::min(kHi, kLo + kMaxTicksPerPixel * (std::hypot(clip.Width() + 2 * reach, clip.Height() + 2 * reach) + 1));
  if (!(kHi >= kLo)) return;

  const int64_t first = static_cast<int64_t>(kLo), last = static_cast<int64_t>(kHi);
  // A walk from the start would have ended before the first visible tick.
  if (first > 0 && std::trunc(std::hypot((first - 1) * stepX, (first - 1) * stepY)) >= f.L) return;
  double ox = static_cast<double>(first) * stepX, oy = static_cast<double>(first) * stepY;
  for (int64_t k = first; k <= last; ++k) {
    const TPoint t{TruncSum(P1.X, ox), TruncSum(P1.Y, oy)};
    const int32_t h = k % 10 == 0 ? longTick : k % 5 == 0 ? midTick : shortTick;
    if (PointInRectCorners(t.X, t.Y, P1.X, P1.Y, P2.X, P2.Y)) {
      const TPoint e{TruncSum(P1.X, ox + h * f.NX), TruncSum(P1.Y, oy + h * f.NY)};
      const TPoint e2{TruncSum(P1.X, ox - h * f.NX), TruncSum(P1.Y, oy - h * f.NY)};
      Canvas.DrawLine(e.X, e.Y, e2.X, e2.Y);
      Extend(Bounds, e.X, e.Y);
      Extend(Bounds, e2.X, e2.Y);
      if (k % 10 == 0) {
        const std::string label = IntToStr(k / 10);
        const double hh = 2.0 * Canvas.TextHeight(label) + 1;
        const double w = Canvas.TextWidth(label) / 2;
        const int32_t x = sameSign ? TruncClamp32(e.X + hh * f.NX + w * f.NY - 2 * w * f.NX)
                                   : TruncClamp32(e.X + hh * f.NX + w * f.NY);
        const int32_t y = Sum32(
            sameSign ? TruncClamp32(e.Y + hh * f.NY - w * f.NX) : TruncClamp32(e.Y + hh * f.NY + w * f.NX), 20);
        Canvas.TextOut(x, y, label);
        Extend(Bounds, Sum32(x, -15), Sum32(y, -15));
        Extend(Bounds, Sum32(x, 15), Sum32(y, 15));
      }
    }
    if (std::trunc(std::hypot(ox, oy)) >= f.L) break;
    ox += stepX;
    oy += stepY;
  }
}

}  // namespace

void TImagingVect::DrawRuler(TIMCanvas& Canvas, TPoint P1, TPoint P2, const TLogFont* Font, double InvZX,
                             double InvZY, uint8_t RulerLabel, int32_t Width, TColor Color, uint8_t RulerUnit,
                             double Value, TRect& Bounds) {
  if (P1.X == P2.X && P1.Y == P2.Y) return;
  TCanvas& canvas = Canvas.Canvas();
  const TFont fontBefore = canvas.Font;
  const TRulerFrame f = MakeFrame(P1, P2, ZoomOf(InvZX), ZoomOf(InvZY));

  Canvas.Pen().SetMode(pmCopy);
  Canvas.Pen().SetWidth(static_cast<float>(Width));
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetColor(Color);
  SetMeasureFont(canvas, Font, f.ZY, Color);
  Canvas.Brush().SetStyle(bsClear);

  Canvas.DrawLine(P1.X, P1.Y, P2.X, P2.Y);
  Extend(Bounds, P1.X, P1.Y);
  Extend(Bounds, P2.X, P2.Y);
  double ux = 1.0, uy = 1.0;
  ComputeUnitScale(ux, uy, RulerUnit);

  if (RulerLabel >= 1 && RulerLabel <= 3) {
    const int32_t tickX = TruncClamp32(9 * f.ZX);
    const int32_t tickY = TruncClamp32(9 * f.ZY);
    for (const TPoint& e : {P1, P2}) {
      const int32_t ox = TruncClamp32(f.NX * tickX);
      const int32_t oy = TruncClamp32(f.NY * tickY);
      const TPoint a{Sum32(e.X, ox), Sum32(e.Y, oy)};
      const TPoint b{Sum32(e.X, -int64_t{ox}), Sum32(e.Y, -int64_t{oy})};
      Canvas.DrawLine(a.X, a.Y, b.X, b.Y);
      Extend(Bounds, a.X, a.Y);
      Extend(Bounds, b.X, b.Y);
    }
    double q = 0;
    TLogFont lf = LogFontOf(canvas.Font);
    lf.lfEscapement = lf.lfOrientation = RulerTextEscapement(P1, P2, q);
    TIMVSelectedFont turned(canvas, lf);
    canvas.Font.Color = Color;
    const double value =
        Value != -1 ? Value
                    : std::sqrt(std::pow(std::fabs(static_cast<double>(int64_t{P2.X} - P1.X)) * ux / f.ZX, 2) +
                                std::pow(std::fabs(static_cast<double>(int64_t{P2.Y} - P1.Y)) * uy / f.ZY, 2));
    const std::string text = FormatMeasure(value) + " " + UnitName(RulerUnit);
    const int32_t tw = Canvas.TextWidth(text);
    const int32_t th = Canvas.TextHeight(text);
    // The text starts from P1 when it reads from P1 towards P2, else from
    // P2 side. Deciding by the turn itself keeps the two in step where the
    // line points straight down (or a hair off straight up), which would
    // otherwise put the text beside the line's end instead of on it.
    const bool p1Side = !RulerTextTurned(P1, P2);
    const double cq = std::cos(q), sq = std::sin(q);
    TPoint at = p1Side ? P1 : P2;
    std::string shown = text;
    if (RulerLabel == 1) {
      shown = " " + text;
    } else if (RulerLabel == 2) {
      const double d = p1Side ? (f.L - tw) / 2 : -(f.L + tw) / 2;
      at = TPoint{TruncSum(P1.X, d * cq), TruncSum(P1.Y, d * sq)};
    } else {
      shown = text + " ";
      at = TPoint{TruncSum(at.X, (f.L - tw) * cq), TruncSum(at.Y, (f.L - tw) * sq)};
    }
    Canvas.TextOut(at.X, at.Y, shown);
    const TPoint far{TruncSum(at.X, tw * cq - th * sq), TruncSum(at.Y, tw * sq + th * cq)};
    for (const TPoint& p : {at, far}) {
      Extend(Bounds, Sum32(p.X, -15), Sum32(p.Y, -15));
      Extend(Bounds, Sum32(p.X, 15), Sum32(p.Y, 15));
    }
  } else if (RulerLabel == 0) {
    // Ticks every tenth of a unit, longer every half and whole unit.
    const double tx = 10 * ux / f.ZX;
    const double ty = 10 * uy / f.ZY;
    if (tx != 0 && ty != 0) {
      const double sx = 1 / tx;
      const double sy = 1 / ty;
      // A step that is no finite positive number never reaches the end.
      if (std::isfinite(sx) && sx > 0 && std::isfinite(sy) && sy > 0) DrawScaleTicks(Canvas, f, sx, sy, Bounds);
    }
  }
  canvas.Font = fontBefore;
}

void TImagingVect::DrawAngle(TIMVDrawContext& C, TIMVItemRecord& R) {
  const int32_t placed = PlacedAngleCount(R.AnglePoints);
  if (placed == 0) return;
  TIMCanvas& cv = *C.Canvas;
  TCanvas& canvas = cv.Canvas();
  const TFont fontBefore = canvas.Font;
  TPoint p[3];
  for (int32_t i = 0; i < placed; ++i) {
    p[i] = TPoint{ToClientX(R.AnglePoints[i].X, C.S, C.ViewFlag), ToClientY(R.AnglePoints[i].Y, C.S, C.ViewFlag)};
    Extend(R.DrawnBounds, p[i].X, p[i].Y);
  }
  cv.Pen().SetMode(pmCopy);
  cv.Pen().SetWidth(static_cast<float>(C.PenWidth));
  cv.Pen().SetStyle(psSolid);
  cv.Pen().SetColor(R.PenColor);
  SetMeasureFont(canvas, R.Font.get(), C.ZY, R.PenColor);
  cv.Brush().SetStyle(bsClear);
  cv.Polyline(std::span<const TPoint>(p, static_cast<size_t>(placed)));
  if (placed == 3) {
    const double degrees = VertexAngle(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y) * 180 / std::numbers::pi;
    const std::string text = FormatMeasure(degrees) + kDegreeSign;
    cv.TextOut(p[1].X, p[1].Y, text);
    Extend(R.DrawnBounds, Sum32(p[1].X, cv.TextWidth(text)), Sum32(p[1].Y, cv.TextHeight(text)));
    const int64_t r = std::min(TruncClamp32(PointDistance(p[1].X, p[1].Y, p[2].X, p[2].Y)) / 4,
                               TruncClamp32(PointDistance(p[1].X, p[1].Y, p[0].X, p[0].Y)) / 4);
    const TRect arc = Rect(Sum32(p[1].X, -r), Sum32(p[1].Y, -r), Sum32(p[1].X, r), Sum32(p[1].Y, r));
    cv.Arc(arc.Left, arc.Top, arc.Right, arc.Bottom, p[0].X, p[0].Y, p[2].X, p[2].Y);
    Extend(R.DrawnBounds, arc.Left, arc.Top);
    Extend(R.DrawnBounds, arc.Right, arc.Bottom);
  }
  canvas.Font = fontBefore;
}
