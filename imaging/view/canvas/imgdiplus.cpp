#include "imaging/view/canvas/imgdiplus.h"

#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/sysutils.h"

namespace {

// The flat calls, found by name when the module is loaded. They stay set
// after the module is released: the emulated module's code is part of the
// program, and pens or brushes still holding objects then delete them
// through these (the closed session refuses them harmlessly).
struct TEntries {
  TGdiplusStartup GdiplusStartup = nullptr;
  TGdiplusShutdown GdiplusShutdown = nullptr;
  TGdipCreateFromHDC GdipCreateFromHDC = nullptr;
  TGdipDeleteGraphics GdipDeleteGraphics = nullptr;
  TGdipCreatePen1 GdipCreatePen1 = nullptr;
  TGdipDeletePen GdipDeletePen = nullptr;
  TGdipDrawLine GdipDrawLine = nullptr;
  TGdipSetSmoothingMode GdipSetSmoothingMode = nullptr;
  TGdipSetPenWidth GdipSetPenWidth = nullptr;
  TGdipSetPenColor GdipSetPenColor = nullptr;
  TGdipSetPenDashStyle GdipSetPenDashStyle = nullptr;
  TGdipSetPenDashArray GdipSetPenDashArray = nullptr;  // resolved, never called
  TGdipDeleteBrush GdipDeleteBrush = nullptr;
  TGdipCreateSolidFill GdipCreateSolidFill = nullptr;
  TGdipFillRectangle GdipFillRectangle = nullptr;
  TGdipDrawRectangle GdipDrawRectangle = nullptr;
  TGdipCreateHatchBrush GdipCreateHatchBrush = nullptr;
  TGdipDrawEllipse GdipDrawEllipse = nullptr;
  TGdipFillEllipse GdipFillEllipse = nullptr;
  TGdipDrawPolygonI GdipDrawPolygonI = nullptr;
  TGdipFillPolygonI GdipFillPolygonI = nullptr;
  TGdipDrawLinesI GdipDrawLinesI = nullptr;
  TGdipDrawArc GdipDrawArc = nullptr;
  TGdipCreatePath GdipCreatePath = nullptr;
  TGdipAddPathArc GdipAddPathArc = nullptr;
  TGdipDrawPath GdipDrawPath = nullptr;
  TGdipFillPath GdipFillPath = nullptr;
  TGdipDeletePath GdipDeletePath = nullptr;
  TGdipAddPathLine GdipAddPathLine = nullptr;
};

struct TUnit {
  bool Enabled = true;
  HMODULE Module = 0;
  int32_t LoadCount = 0;
  uintptr_t Token = 0;
  TEntries Entries;
  bool Resolved = false;
};

TUnit& Unit() {
  static TUnit unit;
  return unit;
}

const TEntries& E() { return Unit().Entries; }

template <class F>
bool Resolve(HMODULE module, const char* name, F& slot) {
  slot = reinterpret_cast<F>(GetProcAddress(module, name));
  return slot != nullptr;
}

// All 29 calls in their order; a missing one counts as a missing module.
bool ResolveAll(HMODULE m, TEntries& e) {
  return Resolve(m, "GdiplusStartup", e.GdiplusStartup) && Resolve(m, "GdiplusShutdown", e.GdiplusShutdown) &&
         Resolve(m, "GdipCreateFromHDC", e.GdipCreateFromHDC) &&
         Resolve(m, "GdipDeleteGraphics", e.GdipDeleteGraphics) && Resolve(m, "GdipCreatePen1", e.GdipCreatePen1) &&
         Resolve(m, "GdipDeletePen", e.GdipDeletePen) && Resolve(m, "GdipDrawLine", e.GdipDrawLine) &&
         Resolve(m, "GdipSetSmoothingMode", e.GdipSetSmoothingMode) &&
         Resolve(m, "GdipSetPenWidth", e.GdipSetPenWidth) && Resolve(m, "GdipSetPenColor", e.GdipSetPenColor) &&
         Resolve(m, "GdipSetPenDashStyle", e.GdipSetPenDashStyle) &&
         Resolve(m, "GdipSetPenDashArray", e.GdipSetPenDashArray) &&
         Resolve(m, "GdipDeleteBrush", e.GdipDeleteBrush) && Resolve(m, "GdipCreateSolidFill", e.GdipCreateSolidFill) &&
         Resolve(m, "GdipFillRectangle", e.GdipFillRectangle) &&
         Resolve(m, "GdipDrawRectangle", e.GdipDrawRectangle) &&
         Resolve(m, "GdipCreateHatchBrush", e.GdipCreateHatchBrush) &&
         Resolve(m, "GdipDrawEllipse", e.GdipDrawEllipse) && Resolve(m, "GdipFillEllipse", e.GdipFillEllipse) &&
         Resolve(m, "GdipDrawPolygonI", e.GdipDrawPolygonI) && Resolve(m, "GdipFillPolygonI", e.GdipFillPolygonI) &&
         Resolve(m, "GdipDrawLinesI", e.GdipDrawLinesI) && Resolve(m, "GdipDrawArc", e.GdipDrawArc) &&
         Resolve(m, "GdipCreatePath", e.GdipCreatePath) && Resolve(m, "GdipAddPathArc", e.GdipAddPathArc) &&
         Resolve(m, "GdipDrawPath", e.GdipDrawPath) && Resolve(m, "GdipFillPath", e.GdipFillPath) &&
         Resolve(m, "GdipDeletePath", e.GdipDeletePath) && Resolve(m, "GdipAddPathLine", e.GdipAddPathLine);
}

constexpr long double kDegreesPerRadian = 57.295779513082320877L;

std::vector<GpPoint> ToGpPoints(std::span<const TPoint> points) {
  std::vector<GpPoint> out;
  out.reserve(points.size());
  for (const TPoint& p : points) out.push_back({p.X, p.Y});
  return out;
}

int32_t PointCount(const std::vector<GpPoint>& p) {
  return p.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(p.size());
}

float F(int64_t v) { return static_cast<float>(v); }

}  // namespace

// ---- The unit -------------------------------------------------------------------------------
void StartupIMGdiPlus() {
  TUnit& u = Unit();
  u.Enabled = true;
  u.Module = 0;
  u.LoadCount = 0;
}

void LoadGdiPlus() {
  TUnit& u = Unit();
  ++u.LoadCount;
  if (u.Module != 0 || !u.Enabled) return;
  const HMODULE module = LoadLibrary("gdiplus.dll");
  if (module == 0) return;
  TEntries entries;
  if (!ResolveAll(module, entries)) {
    FreeLibrary(module);
    return;
  }
  const GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  uintptr_t token = 0;
  // A library that does not start is as good as missing.
  if (entries.GdiplusStartup(&token, &input, nullptr) != Ok) {
    FreeLibrary(module);
    return;
  }
  u.Entries = entries;
  u.Resolved = true;
  u.Token = token;
  u.Module = module;
}

void UnloadGdiPlus() {
  TUnit& u = Unit();
  --u.LoadCount;
  if (u.Module != 0 && u.LoadCount == 0) {
    u.Entries.GdiplusShutdown(u.Token);
    FreeLibrary(u.Module);
    u.Module = 0;
  }
}

bool IsGdiPlusLoaded() { return Unit().Module != 0; }
bool GdiPlusActive() { return Unit().Enabled && Unit().Module != 0; }
int32_t GdiPlusLoadCount() { return Unit().LoadCount; }
HMODULE GdiPlusModule() { return Unit().Module; }
bool GdiPlusEnabled() { return Unit().Enabled; }
void SetGdiPlusEnabled(bool enabled) { Unit().Enabled = enabled; }

// ---- Pen ------------------------------------------------------------------------------------------
TIMPen::TIMPen(TPen& Pen, TCanvas* owner)
    : pen_(Pen), owner_(owner), color_(Pen.Color), width_(static_cast<float>(Pen.Width)), style_(Pen.Style),
      mode_(Pen.Mode) {
  if (GdiPlusActive()) RebuildGdiPen();
}

// Deletes its object whatever the state of the module: an object of a
// session shut down meanwhile is refused harmlessly, so none is left over.
TIMPen::~TIMPen() {
  if (gdiPen_ != 0 && Unit().Resolved) E().GdipDeletePen(gdiPen_);
}

uint32_t TIMPen::GetGdiColor() const {
  return ColorToARGB(color_, style_ == psClear ? 0 : ClampToByte(alpha_));
}

void TIMPen::RebuildGdiPen() {
  if (!Unit().Resolved) throw Exception("Cannot create TIMPen. GdipCreatePen1 failed.");
  if (gdiPen_ != 0) E().GdipDeletePen(gdiPen_);
  gdiPen_ = 0;
  E().GdipCreatePen1(GetGdiColor(), width_, UnitPixel, &gdiPen_);
  if (gdiPen_ == 0) throw Exception("Cannot create TIMPen. GdipCreatePen1 failed.");
  SetStyle(style_);
}

void TIMPen::SetColor(TColor Value) {
  color_ = Value;
  if (GdiPlusActive()) E().GdipSetPenColor(gdiPen_, GetGdiColor());
  pen_.Color = Value;
}

void TIMPen::SetAlpha(int32_t Value) {
  alpha_ = Value;
  if (GdiPlusActive()) E().GdipSetPenColor(gdiPen_, GetGdiColor());
}

void TIMPen::SetWidth(float Value) {
  width_ = Value;
  if (GdiPlusActive()) E().GdipSetPenWidth(gdiPen_, Value);
  pen_.Width = TruncClamp32(Value);
}

void TIMPen::SetStyle(TPenStyle Value) {
  style_ = Value;
  if (GdiPlusActive()) {
    switch (Value) {
      case psClear:
        E().GdipSetPenColor(gdiPen_, GetGdiColor());
        E().GdipSetPenDashStyle(gdiPen_, DashStyleSolid);
        break;
      case psInsideFrame:
        E().GdipSetPenDashStyle(gdiPen_, DashStyleSolid);
        break;
      default:
        E().GdipSetPenDashStyle(gdiPen_, static_cast<int32_t>(Value));
        break;
    }
  }
  pen_.Style = Value;
}

void TIMPen::SetMode(TPenMode Value) { pen_.Mode = Value; }

void TIMPen::SetHandle(HPEN Value) {
  if (owner_) SelectObject(owner_->Handle(), Value);
}

// ---- Brush ----------------------------------------------------------------------------------------
TIMBrush::TIMBrush(TBrush& Brush) : brush_(Brush), color_(Brush.Color), style_(Brush.Style) {
  if (GdiPlusActive()) RebuildGdiBrush();
}

TIMBrush::~TIMBrush() {
  if (gdiBrush_ != 0 && Unit().Resolved) E().GdipDeleteBrush(gdiBrush_);
}

uint32_t TIMBrush::GetGdiColor() const {
  return ColorToARGB(color_, style_ == bsClear ? 0 : ClampToByte(alpha_));
}

void TIMBrush::RebuildGdiBrush() {
  const bool hatch = style_ != bsSolid && style_ != bsClear;
  const char* message = hatch ? "Cannot create TIMBrush. GdipCreateHatchBrush failed."
                              : "Cannot create TIMBrush. GdipCreateSolidFill failed.";
  if (!Unit().Resolved) throw Exception(message);
  if (gdiBrush_ != 0) E().GdipDeleteBrush(gdiBrush_);
  gdiBrush_ = 0;
  if (hatch)
    E().GdipCreateHatchBrush(static_cast<int32_t>(style_) - 2, GetGdiColor(),
                             ColorToARGB(backColor_, ClampToByte(backAlpha_)), &gdiBrush_);
  else
    E().GdipCreateSolidFill(GetGdiColor(), &gdiBrush_);
  if (gdiBrush_ == 0) throw Exception(message);
}

void TIMBrush::SetColor(TColor Value) {
  color_ = Value;
  if (GdiPlusActive()) RebuildGdiBrush();
  brush_.Color = Value;
}

void TIMBrush::SetAlpha(int32_t Value) {
  alpha_ = Value;
  if (GdiPlusActive()) RebuildGdiBrush();
}

void TIMBrush::SetStyle(TBrushStyle Value) {
  style_ = Value;
  if (GdiPlusActive()) RebuildGdiBrush();
  brush_.Style = Value;
}

// ---- Canvas ---------------------------------------------------------------------------------------
TIMCanvas::TIMCanvas(TCanvas& Canvas, bool Antialias, bool UseGdiPlus)
    : canvas_(Canvas),
      pen_(std::make_unique<TIMPen>(Canvas.Pen, &Canvas)),
      brush_(std::make_unique<TIMBrush>(Canvas.Brush)),
      gdiPlusInUse_(UseGdiPlus && GdiPlusActive()) {
  if (gdiPlusInUse_) {
    E().GdipCreateFromHDC(canvas_.Handle(), &graphics_);
    if (graphics_ == 0) throw Exception("Cannot create TIMCanvas. GdipCreateFromHDC failed.");
  }
  SetSmoothingMode(Antialias ? smAntiAlias : smHighSpeed);
}

TIMCanvas::~TIMCanvas() {
  brush_.reset();
  pen_.reset();
  if (graphics_ != 0) E().GdipDeleteGraphics(graphics_);
}

void TIMCanvas::SetSmoothingMode(TIMSmoothingMode Mode) {
  if (gdiPlusInUse_) E().GdipSetSmoothingMode(graphics_, static_cast<int32_t>(Mode) - 1);
}

void TIMCanvas::MoveTo(int32_t X, int32_t Y) {
  PenPos = TPoint{X, Y};
  if (!gdiPlusInUse_) canvas_.MoveTo(X, Y);
}

void TIMCanvas::SetPenPos(TPoint P) {
  PenPos = P;
  if (!gdiPlusInUse_) canvas_.PenPos = P;
}

void TIMCanvas::LineTo(int32_t X, int32_t Y) {
  if (gdiPlusInUse_) {
    E().GdipDrawLine(graphics_, pen_->GdiPen(), F(PenPos.X), F(PenPos.Y), F(X), F(Y));
    PenPos = TPoint{X, Y};
  } else {
    canvas_.LineTo(X, Y);
  }
}

void TIMCanvas::DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (gdiPlusInUse_) {
    E().GdipDrawLine(graphics_, pen_->GdiPen(), F(X1), F(Y1), F(X2), F(Y2));
  } else {
    const TPoint points[2] = {{X1, Y1}, {X2, Y2}};
    canvas_.Polygon(points);
  }
}

void TIMCanvas::FillRect(const TRect& R) {
  if (gdiPlusInUse_)
    E().GdipFillRectangle(graphics_, brush_->GdiBrush(), F(R.Left), F(R.Top), F(int64_t{R.Right} - R.Left),
                          F(int64_t{R.Bottom} - R.Top));
  else
    canvas_.FillRect(R);
}

void TIMCanvas::Rectangle(const TRect& R) {
  if (gdiPlusInUse_) {
    const float w = F(int64_t{R.Right} - R.Left - 1), h = F(int64_t{R.Bottom} - R.Top - 1);
    E().GdipFillRectangle(graphics_, brush_->GdiBrush(), F(R.Left), F(R.Top), w, h);
    E().GdipDrawRectangle(graphics_, pen_->GdiPen(), F(R.Left), F(R.Top), w, h);
  } else {
    canvas_.Rectangle(R);
  }
}

void TIMCanvas::Ellipse(const TRect& R) {
  if (gdiPlusInUse_) {
    const float w = F(int64_t{R.Right} - R.Left - 1), h = F(int64_t{R.Bottom} - R.Top - 1);
    E().GdipFillEllipse(graphics_, brush_->GdiBrush(), F(R.Left), F(R.Top), w, h);
    E().GdipDrawEllipse(graphics_, pen_->GdiPen(), F(R.Left), F(R.Top), w, h);
  } else {
    canvas_.Ellipse(R);
  }
}

void TIMCanvas::Polygon(std::span<const TPoint> Points) {
  if (gdiPlusInUse_) {
    const std::vector<GpPoint> p = ToGpPoints(Points);
    E().GdipDrawPolygonI(graphics_, pen_->GdiPen(), p.data(), PointCount(p));
    E().GdipFillPolygonI(graphics_, brush_->GdiBrush(), p.data(), PointCount(p), FillModeAlternate);
  } else {
    canvas_.Polygon(Points);
  }
}

void TIMCanvas::Polyline(std::span<const TPoint> Points) {
  if (gdiPlusInUse_) {
    const std::vector<GpPoint> p = ToGpPoints(Points);
    E().GdipDrawLinesI(graphics_, pen_->GdiPen(), p.data(), PointCount(p));
  } else {
    canvas_.Polyline(Points);
  }
}

void TIMCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  if (!gdiPlusInUse_) {
    canvas_.Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    return;
  }
  // The flat arc starts at the end point's ray and runs clockwise on the
  // screen back to the start point's ray: the same arc.
  const int32_t cx = static_cast<int32_t>((int64_t{X1} + X2) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{Y1} + Y2) / 2);
  const float start = static_cast<float>(LineAngle(cx, cy, X4, Y4) * kDegreesPerRadian);
  const float sweep = static_cast<float>(VertexAngle(X3, Y3, cx, cy, X4, Y4) * kDegreesPerRadian);
  E().GdipDrawArc(graphics_, pen_->GdiPen(), F(X1), F(Y1), F(int64_t{X2} - X1 + 1), F(int64_t{Y2} - Y1 + 1), -start,
                  sweep);
}

void TIMCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  if (!gdiPlusInUse_) {
    canvas_.RoundRect(X1, Y1, X2, Y2, X3, Y3);
    return;
  }
  const int64_t w = int64_t{X2} - X1, h = int64_t{Y2} - Y1;
  GpPath path = 0;
  E().GdipCreatePath(FillModeAlternate, &path);
  E().GdipAddPathArc(path, F(X1), F(Y1), F(X3), F(Y3), 180, 90);
  E().GdipAddPathArc(path, F(X1 + w - X3), F(Y1), F(X3), F(Y3), 270, 90);
  E().GdipAddPathArc(path, F(X1 + w - X3), F(Y1 + h - Y3), F(X3), F(Y3), 0, 90);
  E().GdipAddPathArc(path, F(X1), F(Y1 + h - Y3), F(X3), F(Y3), 90, 90);
  E().GdipAddPathLine(path, F(X1), F(Y1 + h - Y3), F(X1), static_cast<float>(Y1 + Y3 / 2.0));
  E().GdipFillPath(graphics_, brush_->GdiBrush(), path);
  E().GdipDrawPath(graphics_, pen_->GdiPen(), path);
  E().GdipDeletePath(path);
}

void DrawFrame3DOnIMCanvas(TIMCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor topLeftColor,
                           TColor bottomRightColor) {
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetColor(topLeftColor);
  canvas.MoveTo(x1, y2);
  canvas.LineTo(x1, y1);
  canvas.LineTo(x2, y1);
  canvas.Pen().SetColor(bottomRightColor);
  canvas.MoveTo(x1, y2);
  canvas.LineTo(x2, y2);
  canvas.LineTo(x2, y1);
}
