// The viewer's drawing canvas: lines, rectangles, ellipses, polygons, arcs
// and rounded rectangles drawn either anti-aliased with translucent colours
// and fractional pen widths through the run-time "gdiplus.dll" module, or
// through the plain canvas it wraps when that module is not loaded or not
// wanted. Text is always the plain canvas's. The module is loaded while at
// least one display control exists (LoadGdiPlus / UnloadGdiPlus).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gdi/canvas/gdiplusflat.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

// The smoothing a canvas asks for; the ordinal minus one is the flat
// interface's smoothing mode.
enum TIMSmoothingMode : uint8_t { smInvalid, smDefault, smHighSpeed, smHighQuality, smNone, smAntiAlias };

// The unit's start: use allowed, nothing loaded, count 0.
void StartupIMGdiPlus();
// Counted: every call adds one, also while disabled or with the module
// missing; the first one that finds the module loads and starts it.
void LoadGdiPlus();
// The matching release; the last one shuts the module down and frees it.
void UnloadGdiPlus();
bool IsGdiPlusLoaded();
// Use allowed and the module loaded: pens and brushes ask at every call.
bool GdiPlusActive();
int32_t GdiPlusLoadCount();
HMODULE GdiPlusModule();
bool GdiPlusEnabled();
void SetGdiPlusEnabled(bool enabled);

// A pen mirrored to the wrapped plain pen and, while the module is active,
// to a flat-interface pen. Whatever pen object it holds it deletes (an
// object of a session shut down meanwhile is refused harmlessly).
class TIMPen {
 public:
  // `owner` is the canvas whose context SetHandle selects into (may be null).
  explicit TIMPen(TPen& Pen, TCanvas* owner = nullptr);
  ~TIMPen();
  TIMPen(const TIMPen&) = delete;
  TIMPen& operator=(const TIMPen&) = delete;

  void SetColor(TColor Value);
  // 0..255, 255 opaque; the plain pen has no alpha.
  void SetAlpha(int32_t Value);
  // Pixels; the plain pen gets the width cut toward zero.
  void SetWidth(float Value);
  // psClear makes the flat pen transparent; other styles leave its colour,
  // so after psClear it stays transparent until SetColor or SetAlpha.
  void SetStyle(TPenStyle Value);
  void SetMode(TPenMode Value);
  // Selects a pen handle into the owner's context (the plain pen only).
  void SetHandle(HPEN Value);
  uint32_t GetGdiColor() const;
  // A new flat pen in the current colour, width and style; raises when
  // none can be made.
  void RebuildGdiPen();

  GpPen GdiPen() const { return gdiPen_; }
  TColor Color() const { return color_; }
  int32_t Alpha() const { return alpha_; }
  float Width() const { return width_; }
  TPenStyle Style() const { return style_; }
  TPenMode Mode() const { return mode_; }

 private:
  GpPen gdiPen_ = 0;
  TPen& pen_;
  TCanvas* owner_;
  TColor color_;
  int32_t alpha_ = 255;
  float width_;
  TPenStyle style_;
  TPenMode mode_;
};

// A brush mirrored the same way; hatches lie on a fully transparent
// background.
class TIMBrush {
 public:
  explicit TIMBrush(TBrush& Brush);
  ~TIMBrush();
  TIMBrush(const TIMBrush&) = delete;
  TIMBrush& operator=(const TIMBrush&) = delete;

  void SetColor(TColor Value);
  void SetAlpha(int32_t Value);
  void SetStyle(TBrushStyle Value);
  uint32_t GetGdiColor() const;
  void RebuildGdiBrush();

  GpBrush GdiBrush() const { return gdiBrush_; }
  TColor Color() const { return color_; }
  int32_t Alpha() const { return alpha_; }
  TBrushStyle Style() const { return style_; }

 private:
  GpBrush gdiBrush_ = 0;
  TBrush& brush_;
  TColor color_;
  int32_t alpha_ = 255;
  TColor backColor_ = 0;
  int32_t backAlpha_ = 0;
  TBrushStyle style_;
};

class TIMCanvas {
 public:
  // Draws through the flat interface when UseGdiPlus and the module is
  // active (decided here, once); raises "Cannot create TIMCanvas.
  // GdipCreateFromHDC failed." when it gives no graphics object.
  TIMCanvas(TCanvas& Canvas, bool Antialias, bool UseGdiPlus);
  ~TIMCanvas();
  TIMCanvas(const TIMCanvas&) = delete;
  TIMCanvas& operator=(const TIMCanvas&) = delete;

  TIMPen& Pen() { return *pen_; }
  TIMBrush& Brush() { return *brush_; }
  TCanvas& Canvas() { return canvas_; }
  TFont& GetFont() { return canvas_.Font; }
  HDC GetHandle() { return canvas_.Handle(); }
  GpGraphics Graphics() const { return graphics_; }
  bool GdiPlusInUse() const { return gdiPlusInUse_; }

  void SetSmoothingMode(TIMSmoothingMode Mode);

  // In plain mode LineTo leaves PenPos where it was (the plain canvas's
  // own pen position moves); DrawLine never moves it.
  TPoint PenPos;
  void MoveTo(int32_t X, int32_t Y);
  void SetPenPos(TPoint P);
  void LineTo(int32_t X, int32_t Y);
  void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void FillRect(const TRect& R);
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) { Rectangle(::Rect(X1, Y1, X2, Y2)); }
  void Rectangle(const TRect& R);
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) { Ellipse(::Rect(X1, Y1, X2, Y2)); }
  void Ellipse(const TRect& R);
  // Outline first, then the fill (alternate rule).
  void Polygon(std::span<const TPoint> Points);
  void Polyline(std::span<const TPoint> Points);
  // The plain canvas's arc: counter-clockwise from the ray through (X3, Y3)
  // to the ray through (X4, Y4).
  void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4);
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);

  int32_t TextWidth(const std::string& Text) { return canvas_.TextWidth(Text); }
  int32_t TextHeight(const std::string& Text) { return canvas_.TextHeight(Text); }
  void TextOut(int32_t X, int32_t Y, const std::string& Text) { canvas_.TextOut(X, Y, Text); }
  void TextRect(const TRect& R, int32_t X, int32_t Y, const std::string& Text) { canvas_.TextRect(R, X, Y, Text); }

 private:
  GpGraphics graphics_ = 0;
  TCanvas& canvas_;
  std::unique_ptr<TIMPen> pen_;
  std::unique_ptr<TIMBrush> brush_;
  bool gdiPlusInUse_ = false;
};

// A 3D frame on the canvas: top and left lines in one colour, bottom and
// right in the other, with a copy-mode solid pen of the width it has.
void DrawFrame3DOnIMCanvas(TIMCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor topLeftColor,
                           TColor bottomRightColor);
