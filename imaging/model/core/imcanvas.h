// A drawing canvas with translucent fills over the class-library canvas: the
// pen, font and text are the wrapped canvas's own; the brush adds an opacity.
// Lines are drawn without antialiasing (the wrapped canvas's own rule of not
// painting a line's end point holds).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/graphics.h"

class TIMBrush {
 public:
  void SetColor(TColor Color) { Color_ = Color; }
  void SetStyle(TBrushStyle Style) { Style_ = Style; }
  // 255 is opaque, 0 leaves the canvas as it is.
  void SetAlpha(int32_t Alpha) { Alpha_ = Alpha < 0 ? 0 : Alpha > 255 ? 255 : Alpha; }
  TColor Color() const { return Color_; }
  TBrushStyle Style() const { return Style_; }
  int32_t Alpha() const { return Alpha_; }

 private:
  TColor Color_ = clWhite;
  TBrushStyle Style_ = bsSolid;
  int32_t Alpha_ = 255;
};

// The pen writes straight through to the wrapped canvas's pen.
class TIMPen {
 public:
  explicit TIMPen(TCanvas& Canvas) : canvas_(Canvas) {}
  void SetMode(TPenMode Mode) { canvas_.Pen.Mode = Mode; }
  void SetStyle(TPenStyle Style) { canvas_.Pen.Style = Style; }
  void SetColor(TColor Color) { canvas_.Pen.Color = Color; }

 private:
  TCanvas& canvas_;
};

class TIMCanvas {
 public:
  // UseGdiPlus and Antialias are accepted for callers' sake; drawing is the
  // plain canvas's.
  explicit TIMCanvas(TCanvas& Canvas, bool UseGdiPlus = false, bool Antialias = false);
  ~TIMCanvas();
  TIMCanvas(const TIMCanvas&) = delete;
  TIMCanvas& operator=(const TIMCanvas&) = delete;

  TFont& GetFont() { return canvas_.Font; }
  TIMBrush& Brush() { return brush_; }
  TIMPen& Pen() { return pen_; }
  TCanvas& Canvas() { return canvas_; }

  void MoveTo(int32_t X, int32_t Y) { canvas_.MoveTo(X, Y); }
  void LineTo(int32_t X, int32_t Y) { canvas_.LineTo(X, Y); }
  int32_t TextWidth(const std::string& Text) { return canvas_.TextWidth(Text); }
  int32_t TextHeight(const std::string& Text) { return canvas_.TextHeight(Text); }
  // Fills with the brush colour at the brush's opacity (right and bottom
  // exclusive); a clear brush fills nothing. Each channel is
  // (brush * alpha + canvas * (255 - alpha) + 127) / 255.
  void FillRect(const TRect& Rect);
  // Text in the canvas font, over a background filled with the brush unless
  // the brush is clear.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);

 private:
  TCanvas& canvas_;
  TIMBrush brush_;
  TIMPen pen_;
  TBrush savedBrush_;
};
