#include "platform/gdi/canvas/gdiplusflat.h"

#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <variant>
#include <vector>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiplusraster.h"

namespace {

constexpr double kMaxCoordinate = 16777216.0;  // 2^24
constexpr double kMaxPenWidth = 65536.0;       // wider than any target
constexpr int32_t kMaxDashes = 64;

struct TGraphicsObject {
  HDC Dc = 0;
  int32_t Smoothing = SmoothingModeDefault;
};
struct TPenObject {
  ARGB Color = 0;
  float Width = 1;
  int32_t DashStyle = DashStyleSolid;
  std::vector<double> Custom;
};
struct TBrushObject {
  TGpPaint Paint;
};
// A path keeps its figure as points already; arcs are flattened when added.
struct TPathObject {
  int32_t FillMode = FillModeAlternate;
  std::vector<TCoveragePoint> Points;
};

enum class TKind : uint8_t { Graphics = 1, Pen, Brush, Path };

struct TObject {
  uintptr_t Session = 0;
  std::variant<TGraphicsObject, TPenObject, TBrushObject, TPathObject> Data;
};

struct TState {
  std::mutex Mutex;
  std::set<uintptr_t> Sessions;  // open ones
  uintptr_t NextSession = 1;
  uint64_t NextSerial = 1;
  std::map<uint64_t, TObject> Objects;
  bool Fail[4] = {};
};

TState& State() {
  static TState state;
  return state;
}

// Handles carry their kind in the top byte, so a pen is never taken for a
// brush.
uint64_t MakeHandle(TKind kind, uint64_t serial) { return (static_cast<uint64_t>(kind) << 56) | serial; }

template <class T>
constexpr TKind KindOf() {
  if constexpr (std::is_same_v<T, TGraphicsObject>) return TKind::Graphics;
  else if constexpr (std::is_same_v<T, TPenObject>) return TKind::Pen;
  else if constexpr (std::is_same_v<T, TBrushObject>) return TKind::Brush;
  else return TKind::Path;
}

// The live object of that kind; null for 0, made-up, freed and foreign
// handles and for objects of a closed session (those are freed with it).
template <class T>
T* Find(TState& s, uint64_t handle) {
  if (handle == 0 || static_cast<TKind>(handle >> 56) != KindOf<T>()) return nullptr;
  const auto it = s.Objects.find(handle);
  if (it == s.Objects.end()) return nullptr;
  return std::get_if<T>(&it->second.Data);
}

template <class T>
GpStatus Create(T object, uint64_t* out) {
  if (!out) return InvalidParameter;
  *out = 0;
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (s.Sessions.empty()) return GdiplusNotInitialized;
  const uint64_t handle = MakeHandle(KindOf<T>(), s.NextSerial++);
  s.Objects.emplace(handle, TObject{*s.Sessions.rbegin(), std::move(object)});
  *out = handle;
  return Ok;
}

template <class T>
GpStatus Delete(uint64_t handle) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (!Find<T>(s, handle)) return InvalidParameter;
  s.Objects.erase(handle);
  return Ok;
}

// Runs `change` on the live object of that kind under the lock;
// InvalidParameter when there is none.
template <class T, class F>
GpStatus Change(uint64_t handle, F change) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  T* object = Find<T>(s, handle);
  if (!object) return InvalidParameter;
  return change(*object);
}

bool Failing(TGdipFailure which) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  return s.Fail[static_cast<int>(which)];
}

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  return true;
}

bool PointsOk(const GpPoint* points, int32_t count) {
  if (!points || count <= 0) return false;
  for (int32_t i = 0; i < count; ++i)
    if (std::abs(int64_t{points[i].X}) > int64_t{1} << 24 || std::abs(int64_t{points[i].Y}) > int64_t{1} << 24)
      return false;
  return true;
}

bool Antialias(int32_t smoothing) {
  return smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeHighQuality;
}

std::vector<double> DashUnits(const TPenObject& pen) {
  switch (pen.DashStyle) {
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyleCustom: return pen.Custom;
    default: return {};
  }
}

// Everything a drawing call needs, copied out under the lock so that the
// rasterising runs without it.
struct TStrokeJob {
  HDC Dc;
  bool Aa;
  double Width;
  std::vector<double> Dashes;
  TGpPaint Paint;
};
struct TFillJob {
  HDC Dc;
  bool Aa;
  TGpPaint Paint;
};

// Runs `read` on a graphics object and a pen or brush, both live, under the
// lock; InvalidParameter when either is not.
template <class T, class F>
GpStatus WithGraphicsAnd(GpGraphics graphics, uint64_t tool, F read) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  const TGraphicsObject* g = Find<TGraphicsObject>(s, graphics);
  const T* t = Find<T>(s, tool);
  if (!g || !t) return InvalidParameter;
  read(*g, *t);
  return Ok;
}

GpStatus StrokeJob(GpGraphics graphics, GpPen pen, TStrokeJob& job) {
  return WithGraphicsAnd<TPenObject>(graphics, pen, [&](const TGraphicsObject& g, const TPenObject& p) {
    job = TStrokeJob{g.Dc, Antialias(g.Smoothing), p.Width, DashUnits(p), TGpPaint{p.Color, 0, -1}};
  });
}

GpStatus FillJob(GpGraphics graphics, GpBrush brush, TFillJob& job) {
  return WithGraphicsAnd<TBrushObject>(graphics, brush, [&](const TGraphicsObject& g, const TBrushObject& b) {
    job = TFillJob{g.Dc, Antialias(g.Smoothing), b.Paint};
  });
}

GpStatus Stroke(GpGraphics graphics, GpPen pen, const std::vector<TCoverageFigure>& figures) {
  TStrokeJob job;
  if (const GpStatus st = StrokeJob(graphics, pen, job); st != Ok) return st;
  return StrokeFigures(job.Dc, job.Aa, figures, job.Width, job.Dashes, job.Paint);
}

GpStatus Fill(GpGraphics graphics, GpBrush brush, const std::vector<TCoverageFigure>& figures, bool evenOdd) {
  TFillJob job;
  if (const GpStatus st = FillJob(graphics, brush, job); st != Ok) return st;
  return FillFigures(job.Dc, job.Aa, figures, evenOdd, job.Paint);
}

std::vector<TCoverageFigure> RectFigure(float x, float y, float w, float h) {
  return {TCoverageFigure{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true, 0}};
}

std::vector<TCoverageFigure> EllipseFigure(float x, float y, float w, float h) {
  TCoverageFigure f;
  f.Closed = true;
  AppendEllipseArc(f.Points, x, y, w, h, 0, 360);
  return {std::move(f)};
}

std::vector<TCoverageFigure> PointsFigure(const GpPoint* points, int32_t count, bool closed) {
  TCoverageFigure f;
  f.Closed = closed;
  f.Points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) f.Points.push_back({double(points[i].X), double(points[i].Y)});
  return {std::move(f)};
}

}  // namespace

GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void*) {
  if (!token || !input) return InvalidParameter;
  *token = 0;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  *token = s.NextSession++;
  s.Sessions.insert(*token);
  return Ok;
}

void GdiplusShutdown(uintptr_t token) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (s.Sessions.erase(token) == 0) return;
  std::erase_if(s.Objects, [token](const auto& entry) { return entry.second.Session == token; });
}

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  *graphics = 0;
  if (Failing(TGdipFailure::CreateFromHDC)) return OutOfMemory;
  TCanvas* canvas = CanvasOfHandle(dc);
  if (!canvas) return InvalidParameter;
  const int bits = PixelFormatStorageBits(canvas->Bitmap().PixelFormat());
  if (bits != 24 && bits != 32) return NotImplemented;
  return Create(TGraphicsObject{dc, SmoothingModeDefault}, graphics);
}

GpStatus GdipDeleteGraphics(GpGraphics graphics) { return Delete<TGraphicsObject>(graphics); }

GpStatus GdipSetSmoothingMode(GpGraphics graphics, int32_t mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return InvalidParameter;
  return Change<TGraphicsObject>(graphics, [&](TGraphicsObject& g) {
    g.Smoothing = mode;
    return Ok;
  });
}

GpStatus GdipCreatePen1(ARGB color, float width, int32_t unit, GpPen* pen) {
  if (!pen) return InvalidParameter;
  *pen = 0;
  if (!std::isfinite(width) || width < 0 || width > kMaxPenWidth) return InvalidParameter;
  if (unit != UnitWorld && unit != UnitPixel) return InvalidParameter;
  if (Failing(TGdipFailure::CreatePen)) return OutOfMemory;
  return Create(TPenObject{color, width, DashStyleSolid, {}}, pen);
}

GpStatus GdipDeletePen(GpPen pen) { return Delete<TPenObject>(pen); }

GpStatus GdipSetPenWidth(GpPen pen, float width) {
  if (!std::isfinite(width) || width < 0 || width > kMaxPenWidth) return InvalidParameter;
  return Change<TPenObject>(pen, [&](TPenObject& p) {
    p.Width = width;
    return Ok;
  });
}

GpStatus GdipSetPenColor(GpPen pen, ARGB color) {
  return Change<TPenObject>(pen, [&](TPenObject& p) {
    p.Color = color;
    return Ok;
  });
}

GpStatus GdipSetPenDashStyle(GpPen pen, int32_t style) {
  if (style < DashStyleSolid || style > DashStyleCustom) return InvalidParameter;
  return Change<TPenObject>(pen, [&](TPenObject& p) {
    p.DashStyle = style;
    return Ok;
  });
}

GpStatus GdipSetPenDashArray(GpPen pen, const float* dashes, int32_t count) {
  if (!dashes || count <= 0 || count > kMaxDashes) return InvalidParameter;
  std::vector<double> custom;
  for (int32_t i = 0; i < count; ++i) {
    // Each entry at least 1/16 of the width, so a pattern never degenerates
    // into endless zero-length dashes.
    if (!std::isfinite(dashes[i]) || dashes[i] <= 0 || dashes[i] > kMaxCoordinate) return InvalidParameter;
    custom.push_back(std::max(double{dashes[i]}, 1.0 / 16));
  }
  if (custom.size() % 2 == 1) custom.insert(custom.end(), custom.begin(), custom.end());
  return Change<TPenObject>(pen, [&](TPenObject& p) {
    p.Custom = std::move(custom);
    p.DashStyle = DashStyleCustom;
    return Ok;
  });
}

GpStatus GdipCreateSolidFill(ARGB color, GpBrush* brush) {
  if (!brush) return InvalidParameter;
  *brush = 0;
  if (Failing(TGdipFailure::CreateSolidFill)) return OutOfMemory;
  return Create(TBrushObject{TGpPaint{color, 0, -1}}, brush);
}

GpStatus GdipCreateHatchBrush(int32_t style, ARGB foreground, ARGB background, GpBrush* brush) {
  if (!brush) return InvalidParameter;
  *brush = 0;
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return InvalidParameter;
  if (Failing(TGdipFailure::CreateHatchBrush)) return OutOfMemory;
  return Create(TBrushObject{TGpPaint{foreground, background, style}}, brush);
}

GpStatus GdipDeleteBrush(GpBrush brush) { return Delete<TBrushObject>(brush); }

GpStatus GdipDrawLine(GpGraphics graphics, GpPen pen, float x1, float y1, float x2, float y2) {
  if (!Finite({x1, y1, x2, y2})) return InvalidParameter;
  return Stroke(graphics, pen, {TCoverageFigure{{{x1, y1}, {x2, y2}}, false, 0}});
}

GpStatus GdipFillRectangle(GpGraphics graphics, GpBrush brush, float x, float y, float width, float height) {
  if (!Finite({x, y, width, height})) return InvalidParameter;
  return Fill(graphics, brush, RectFigure(x, y, width, height), true);
}

GpStatus GdipDrawRectangle(GpGraphics graphics, GpPen pen, float x, float y, float width, float height) {
  if (!Finite({x, y, width, height})) return InvalidParameter;
  return Stroke(graphics, pen, RectFigure(x, y, width, height));
}

GpStatus GdipDrawEllipse(GpGraphics graphics, GpPen pen, float x, float y, float width, float height) {
  if (!Finite({x, y, width, height})) return InvalidParameter;
  return Stroke(graphics, pen, EllipseFigure(x, y, width, height));
}

GpStatus GdipFillEllipse(GpGraphics graphics, GpBrush brush, float x, float y, float width, float height) {
  if (!Finite({x, y, width, height})) return InvalidParameter;
  return Fill(graphics, brush, EllipseFigure(x, y, width, height), true);
}

GpStatus GdipDrawPolygonI(GpGraphics graphics, GpPen pen, const GpPoint* points, int32_t count) {
  if (!PointsOk(points, count)) return InvalidParameter;
  return Stroke(graphics, pen, PointsFigure(points, count, true));
}

GpStatus GdipFillPolygonI(GpGraphics graphics, GpBrush brush, const GpPoint* points, int32_t count,
                          int32_t fillMode) {
  if (!PointsOk(points, count) || (fillMode != FillModeAlternate && fillMode != FillModeWinding))
    return InvalidParameter;
  return Fill(graphics, brush, PointsFigure(points, count, true), fillMode == FillModeAlternate);
}

GpStatus GdipDrawLinesI(GpGraphics graphics, GpPen pen, const GpPoint* points, int32_t count) {
  if (!PointsOk(points, count) || count < 2) return InvalidParameter;
  return Stroke(graphics, pen, PointsFigure(points, count, false));
}

GpStatus GdipDrawArc(GpGraphics graphics, GpPen pen, float x, float y, float width, float height, float startAngle,
                     float sweepAngle) {
  if (!Finite({x, y, width, height, startAngle, sweepAngle})) return InvalidParameter;
  TCoverageFigure f;
  AppendEllipseArc(f.Points, x, y, width, height, startAngle, sweepAngle);
  return Stroke(graphics, pen, {std::move(f)});
}

GpStatus GdipCreatePath(int32_t fillMode, GpPath* path) {
  if (!path) return InvalidParameter;
  *path = 0;
  if (fillMode != FillModeAlternate && fillMode != FillModeWinding) return InvalidParameter;
  return Create(TPathObject{fillMode, {}}, path);
}

GpStatus GdipDeletePath(GpPath path) { return Delete<TPathObject>(path); }

namespace {
// Points a path may hold (1 MB): eight curves at their finest.
constexpr size_t kMaxPathPoints = size_t{1} << 16;

GpStatus AddToPath(GpPath path, const std::vector<TCoveragePoint>& points) {
  return Change<TPathObject>(path, [&](TPathObject& p) {
    if (p.Points.size() + points.size() > kMaxPathPoints) return OutOfMemory;
    p.Points.insert(p.Points.end(), points.begin(), points.end());
    return Ok;
  });
}

GpStatus PathJob(GpPath path, TPathObject& copy) {
  return Change<TPathObject>(path, [&](TPathObject& p) {
    copy = p;
    return Ok;
  });
}
}  // namespace

GpStatus GdipAddPathArc(GpPath path, float x, float y, float width, float height, float startAngle,
                        float sweepAngle) {
  if (!Finite({x, y, width, height, startAngle, sweepAngle})) return InvalidParameter;
  std::vector<TCoveragePoint> points;
  AppendEllipseArc(points, x, y, width, height, startAngle, sweepAngle);
  return AddToPath(path, points);
}

GpStatus GdipAddPathLine(GpPath path, float x1, float y1, float x2, float y2) {
  if (!Finite({x1, y1, x2, y2})) return InvalidParameter;
  return AddToPath(path, {{x1, y1}, {x2, y2}});
}

GpStatus GdipDrawPath(GpGraphics graphics, GpPen pen, GpPath path) {
  TPathObject p;
  if (const GpStatus st = PathJob(path, p); st != Ok) return st;
  if (p.Points.empty()) return Ok;
  return Stroke(graphics, pen, {TCoverageFigure{std::move(p.Points), false, 0}});
}

GpStatus GdipFillPath(GpGraphics graphics, GpBrush brush, GpPath path) {
  TPathObject p;
  if (const GpStatus st = PathJob(path, p); st != Ok) return st;
  if (p.Points.empty()) return Ok;
  return Fill(graphics, brush, {TCoverageFigure{std::move(p.Points), true, 0}}, p.FillMode == FillModeAlternate);
}

void SetGdipFailureForTesting(TGdipFailure which, bool fail) {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  s.Fail[static_cast<int>(which)] = fail;
}

size_t GdipObjectCount() {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  return s.Objects.size();
}

size_t GdipSessionCount() {
  TState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  return s.Sessions.size();
}
