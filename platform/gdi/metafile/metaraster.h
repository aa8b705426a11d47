// The drawing half of the metafile player: a device context's state (pens,
// brushes, fonts, colours, modes, clip) and the aliased rasterizer that draws
// figures in device pixels onto a bitmap with the canvas's rules
// (pixelrules.h): polygons cover the pixels whose centres lie inside (the
// shared scan converter), lines, dashes and wide pens are the canvas's
// (linestep.h), colours combine by the shared binary and ternary raster
// operations (rasterops.h). Curves reach it as polygons in device space,
// since a metafile's world transform may turn or shear them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/linestep.h"
#include "platform/gdi/canvas/regions.h"
#include "platform/gdi/canvas/scanconvert.h"

// Device points and figures are those of the shared scan converter.
using TMetaPoint = TScanPoint;
using TMetaFigure = TScanFigure;

// Pen styles, brush styles and modes as the metafile records number them.
enum : int { kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5, kPsInsideFrame = 6 };
enum : int { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5, kBsDibPatternPt = 6 };
enum : int { kTransparent = 1, kOpaque = 2 };
enum : int { kAlternate = 1, kWinding = 2 };

struct TMetaPen {
  int Style = kPsSolid;
  int32_t Width = 1;  // device pixels
  TColor Color = clBlack;
};

struct TMetaBrush {
  int Style = kBsSolid;
  int Hatch = 0;
  TColor Color = clWhite;
  std::shared_ptr<TBitmap> Pattern;  // pattern brushes
};

struct TMetaFont {
  int32_t Height = 0;  // logical units: below 0 the em, above 0 the cell
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::string Face;  // UTF-8
};

// Draws figures and bitmaps onto `target` within `bounds` (device pixels),
// and within `clip` when one is given (the canvas's clip region).
class TMetaRaster {
 public:
  TMetaRaster(TBitmap& target, const TRect& bounds, const TPixelRegion* clip = nullptr);

  // Points of the bands and discs one wide-pen stroke fills, at most.
  static constexpr size_t kMaxStrokePoints = 32768;
  // Cut-outs that would take the clip past this many bands are not made
  // (every band costs each membership test a step).
  static constexpr size_t kMaxClipBands = 512;
  const TRect& Bounds() const { return bounds_; }
  // The clip: always inside the bounds and the canvas's clip.
  const TPixelRegion& Clip() const { return clip_; }
  const TRect& ClipBox() const { return clip_.Box(); }
  void SetClip(const TPixelRegion& clip);
  void ResetClip() { SetClip(base_); }
  void IntersectClip(const TRect& r);
  void ExcludeClip(const TRect& r);
  // Combines the clip with a region in device pixels (RGN_AND ... RGN_COPY,
  // the result held inside the bounds); the clip stays when it fails.
  void CombineClip(const TPixelRegion& region, int mode);
  // Inside the clip.
  bool Visible(int32_t x, int32_t y) const {
    const TRect& b = clip_.Box();
    if (x < b.Left || y < b.Top || x >= b.Right || y >= b.Bottom) return false;
    return clipSimple_ || clip_.Contains(x, y);
  }

  // Fills the figures (all closed) with the brush; `winding` picks the
  // non-zero rule over even-odd. Points are rounded to whole pixels first.
  void Fill(const std::vector<TMetaFigure>& figures, bool winding, const TMetaBrush& brush, TColor bkColor,
            int bkMode, int rop2);
  // Strokes the figures with the pen: one pixel wide without end points, or
  // wider as filled bands with round joins and ends.
  void Stroke(const std::vector<TMetaFigure>& figures, const TMetaPen& pen, TColor bkColor, int bkMode, int rop2);
  // Copies `src` (left, top, width, height within source) scaled by nearest
  // pixel into the device rectangle (x, y, w, h; negative extents mirror)
  // with the ternary raster operation `rop`, the brush as pattern. A null
  // source draws the pattern alone.
  void Blit(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap* src, int32_t sx, int32_t sy, int32_t sw,
            int32_t sh, uint32_t rop, const TMetaBrush& brush, TColor bkColor);
  // Text run: code points drawn from the pen origin (x, baseline y), glyph
  // pixels whose coverage reaches half in `color`.
  void Glyphs(int32_t x, int32_t baseline, const std::vector<char32_t>& text, const std::vector<int32_t>& dx,
              const TFontSpec& spec, TColor color, bool underline, bool strikeOut);
  void Plot(int32_t x, int32_t y, uint32_t color, int rop2);

 private:
  uint32_t BrushPixel(const TMetaBrush& brush, int32_t x, int32_t y, TColor bkColor, int bkMode, bool& draw) const;
  uint32_t Get(int32_t x, int32_t y) const;
  void Put(int32_t x, int32_t y, uint32_t value);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, uint32_t bk, bool opaque,
            TDashes& dashes, int rop2);

  TBitmap& target_;
  TRect bounds_;
  TPixelRegion base_;  // the bounds within the canvas's clip
  TPixelRegion clip_;
  bool clipSimple_ = true;
  bool fast24_ = false;
};

// Colour value 0x00BBGGRR of a colour record, the high byte dropped.
inline uint32_t MetaColor(uint32_t colorRef) { return colorRef & 0xFFFFFF; }
// Device rectangle from two rounded corners, normalised.
TRect MetaRect(long double x1, long double y1, long double x2, long double y2);
// Whole pixel nearest to v, held within +-2^29 (widths and sums of two
// such values fit an int32).
inline int32_t MetaRound(long double v) { return ScanRound(v); }
// Points of an ellipse arc in device space: centre, radii, start angle and
// sweep in radians (positive sweeps run clockwise on screen).
inline void MetaArcPoints(std::vector<TMetaPoint>& out, long double cx, long double cy, long double rx,
                          long double ry, long double start, long double sweep) {
  ScanArcPoints(out, cx, cy, rx, ry, start, sweep);
}
// A packed device-independent bitmap (info header, colours, bits) as a
// bitmap; null when it is not valid. `bitsSize` bytes of pixels follow the
// header and colours in `dib` (or lie at `bits` when given).
std::shared_ptr<TBitmap> MetaDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize);
