// The metafile record player: a device context (mapping, colours, modes,
// current objects, clip, path) over the rasterizer of metaraster.h, with the
// drawing calls of the system in logical coordinates. The WMF and EMF record
// readers (wmfplay.cpp, emfplay.cpp) decode records into these calls after
// checking every size, count and object index against the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/metafile/metaraster.h"

enum : int { kObjNone = 0, kObjPen = 1, kObjBrush = 2, kObjFont = 3, kObjOther = 4 };

struct TMetaObject {
  int Kind = kObjNone;
  TMetaPen Pen;
  int32_t PenWidth = 0;  // logical units
  TMetaBrush Brush;
  TMetaFont Font;
};

struct TMetaState {
  int MapMode = 1;
  long double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  long double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  long double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;  // world transform
  TColor BkColor = clWhite;
  TColor TextColor = clBlack;
  int BkMode = kOpaque;
  int PolyFill = kAlternate;
  int Rop2 = 13;
  uint32_t TextAlign = 0;
  bool Clockwise = false;
  TMetaPen Pen;
  int32_t PenWidth = 0;
  TMetaBrush Brush;
  TMetaFont Font;
  TMetaPoint Cur;
  TPixelRegion Clip;
};

class TMetaPlayer {
 public:
  // Draws into `rect` of `target`, inside `clip` when given; the record
  // readers set the mapping.
  TMetaPlayer(TBitmap& target, const TRect& rect, const TPixelRegion* clip = nullptr);

  TMetaState S;
  TMetaRaster Raster;
  // Device = Base(view(world(logical))): Base maps the page to the target.
  long double BaseSX = 1, BaseSY = 1, BaseX = 0, BaseY = 0;
  // Reference-device pixels per millimetre for the metric mapping modes.
  long double PxPerMmX = 96 / 25.4L, PxPerMmY = 96 / 25.4L;
  // Enhanced files honour the world transform and the viewport records.
  bool Enhanced = false;

  TMetaPoint ToDevice(long double x, long double y) const;
  TMetaPoint ToDevice(const TMetaPoint& p) const { return ToDevice(p.X, p.Y); }
  // Device pixels per logical unit along x and y (absolute).
  long double ScaleX() const;
  long double ScaleY() const;

  void Save();
  // Restores the state `n` levels back (n < 0) or level n (n > 0).
  void Restore(int32_t n);
  void Select(const TMetaObject& obj);

  void MoveTo(long double x, long double y);
  void LineTo(long double x, long double y);
  void Polyline(const std::vector<TMetaPoint>& pts);
  void PolylineTo(const std::vector<TMetaPoint>& pts);
  void PolyBezier(const std::vector<TMetaPoint>& pts, bool to);
  void PolyPolygon(const std::vector<std::vector<TMetaPoint>>& polys);
  void PolyPolyline(const std::vector<std::vector<TMetaPoint>>& polys);
  void Rectangle(long double l, long double t, long double r, long double b);
  void RoundRect(long double l, long double t, long double r, long double b, long double w, long double h);
  void Ellipse(long double l, long double t, long double r, long double b);
  // kind 0 arc, 1 chord, 2 pie; `to` moves the current position (ArcTo).
  void Arc(int kind, long double l, long double t, long double r, long double b, long double xs, long double ys,
           long double xe, long double ye);
  void SetPixel(long double x, long double y, TColor color);
  // Options: 2 opaque rectangle, 4 clipped to the rectangle.
  void Text(long double x, long double y, const std::vector<char32_t>& text, const std::vector<int32_t>& dx,
            uint32_t options, const TMetaPoint* rectTL, const TMetaPoint* rectBR);
  void Bitmap(long double x, long double y, long double w, long double h, const TBitmap* bmp, int32_t sx, int32_t sy,
              int32_t sw, int32_t sh, uint32_t rop);
  void IntersectClip(long double l, long double t, long double r, long double b);
  // Cuts the rectangle out of the clip.
  void ExcludeClip(long double l, long double t, long double r, long double b);
  void ResetClip();

  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  // 1 fill, 2 stroke, 3 both.
  void PaintPath(int what);

 private:
  TMetaPen DevicePen() const;
  void Shape(std::vector<TMetaFigure> fill, std::vector<TMetaFigure> stroke);
  void AddToOpenFigure(const TMetaPoint& from, const std::vector<TMetaPoint>& devicePts);
  std::vector<TMetaPoint> Device(const std::vector<TMetaPoint>& pts) const;

  std::vector<TMetaState> stack_;
  bool inPath_ = false;
  std::vector<TMetaFigure> path_;
};

// Little-endian readers over a byte block whose bounds the callers checked.
inline uint16_t MetaU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t MetaI16(const uint8_t* p) { return static_cast<int16_t>(MetaU16(p)); }
inline uint32_t MetaU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t MetaI32(const uint8_t* p) { return static_cast<int32_t>(MetaU32(p)); }

// Size in pixels at 96 per inch; false when the bytes are not that kind.
bool WmfPictureSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);
bool EmfPictureSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);
// Plays the records scaled into `rect` of `target`, inside `clip` when given.
void PlayWmf(const uint8_t* data, size_t size, TBitmap& target, const TRect& rect, const TPixelRegion* clip = nullptr);
void PlayEmf(const uint8_t* data, size_t size, TBitmap& target, const TRect& rect, const TPixelRegion* clip = nullptr);
