// Device contexts and the pens, brushes and fonts selected into them. A
// canvas's Handle is a device context: the calls here read and change the
// canvas's state (its pen, brush, font, clip and modes). Every call given a
// freed, foreign or made-up handle fails (0, RGN_ERROR, CLR_INVALID or
// GDI_ERROR as the call reports failure) and touches nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"
#include "platform/gdi/text/logfont.h"

constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;
constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);

// Brush styles of a brush record.
enum : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2 };
struct TLogBrush {
  uint32_t lbStyle = BS_SOLID;
  TColor lbColor = clBlack;
  uintptr_t lbHatch = 0;
};

// Pen styles (the low four bits) and kinds of pens.
enum : uint32_t {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
  PS_STYLE_MASK = 0xF, PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000
};

HPEN CreatePen(int style, int32_t width, TColor color);
// The pen's style and width and the brush's colour are kept; user styles
// are not, and the pen draws solid then.
HPEN ExtCreatePen(uint32_t style, uint32_t width, const TLogBrush& brush, uint32_t styleCount,
                  const uint32_t* styles);
HBRUSH CreateSolidBrush(TColor color);
HBRUSH CreateHatchBrush(int hatch, TColor color);
HBRUSH CreateBrushIndirect(const TLogBrush& brush);
HFONT CreateFontIndirect(const TLogFont& logFont);
// Copies the font's record into `out` when `size` holds it: the bytes
// copied (0 for other handles or too little room); with `out` null, the
// size the record needs.
int GetObject(HGDIOBJ object, int size, void* out);

// The canvas behind a device context, null for anything else.
TCanvas* CanvasOfHandle(HDC dc);
// Registers a canvas and frees its handle again (TCanvas::Handle and the
// canvas's destructor call these).
HDC CanvasHandle(TCanvas& canvas);
void ReleaseCanvasHandle(HDC dc);

// Selects a pen, brush or font into the canvas and returns the object that
// was selected before (a handle that selects the earlier state back); a
// region becomes the clip (a copy) and its kind is returned. 0 on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Clip: a copy of the region (0 removes the clip); the new clip's kind.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The clip's box within the bitmap; the clip's kind.
int GetClipBox(HDC dc, TRect* box);

// Each returns the value before, or the failure value for a bad handle.
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int SetBkMode(HDC dc, int mode);
TColor SetBkColor(HDC dc, TColor color);
int GetBkMode(HDC dc);
TColor GetBkColor(HDC dc);
// Fills the rectangle with the brush, within the clip.
bool FillRect(HDC dc, const TRect& rect, HBRUSH brush);
// Frees a pen, brush or font handle (DeleteObject calls it).
bool DeleteGdiObjectHandle(HGDIOBJ object);

// Text through the context: TCanvas::ExtTextOut on its canvas.
bool ExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const TRect* rect, const std::string& text,
                const int32_t* dx = nullptr, size_t dxCount = 0);

// Glyph metrics of the selected font: the inked box, its origin relative
// to the pen on the baseline (y upwards) and the pen's advance.
struct TGlyphMetrics {
  uint32_t gmBlackBoxX = 0;
  uint32_t gmBlackBoxY = 0;
  TPoint gmptGlyphOrigin;
  int16_t gmCellIncX = 0;
  int16_t gmCellIncY = 0;
};
constexpr uint32_t GGO_METRICS = 0;
// Metrics only: fills `metrics` and returns 0 (no outline or bitmap bytes
// are produced, whatever the format); GDI_ERROR for a bad context or a
// font that cannot be had.
uint32_t GetGlyphOutline(HDC dc, char32_t code, uint32_t format, TGlyphMetrics* metrics);
