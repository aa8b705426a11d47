// The anti-aliasing drawing library's flat interface, emulated: sessions,
// graphics objects over a device context, pens, brushes and paths behind
// handles, and the drawing calls the viewer's canvas uses. Reached through
// the run-time module table ("gdiplus.dll"), never linked to directly by
// its users.
//
// Pixel rules:
// - Coordinates are single-precision pixels. A pen's centre line through the
//   integer point (x, y) runs through the centre of pixel (x, y); filled
//   areas take integer coordinates as pixel edges, so a W x H fill at (x, y)
//   covers exactly the pixels x..x+W-1, y..y+H-1, and the fill of a shape
//   drawn with a box one smaller than its rectangle meets its 1-pixel
//   outline.
// - Pens: width in pixels (0 draws 1 pixel wide), flat caps, mitred joins;
//   dash styles are multiples of the width (counted at least one pixel):
//   dash 3-1, dot 1-1, dash-dot 3-1-1-1, dash-dot-dot 3-1-1-1-1-1.
// - Smoothing "anti-alias" and "high quality" blend by coverage; "default",
//   "high speed" and "none" cover a pixel wholly when its centre is inside.
// - Arcs: angles in degrees from the x axis, clockwise on the screen, each
//   angle the direction of a ray from the ellipse's centre.
// - Blending: each channel becomes dst + (src - dst) x coverage x alpha /
//   255^2, rounded to nearest, only inside the context's clip; a hatch brush
//   uses its foreground where the 8 x 8 pattern (anchored at the bitmap's
//   origin) has a line and its background elsewhere.
// - Only 24- and 32-bit bitmaps can be drawn on; the fourth byte of a
//   32-bit pixel is left as it is.
// - Non-finite coordinates, coordinates beyond +-2^24 and pen widths beyond
//   2^16 are refused with InvalidParameter before anything is rasterised.
//   Outlines are held to the clip box first, so the coverage buffer never
//   exceeds the target; besides it a call takes at most about 1 MB (a
//   path's points).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handles.h"

enum GpStatus : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

using ARGB = uint32_t;
// Object handles; 0 is never an object.
using GpGraphics = uint64_t;
using GpPen = uint64_t;
using GpBrush = uint64_t;
using GpPath = uint64_t;

struct GpPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int32_t SuppressBackgroundThread = 0;
  int32_t SuppressExternalCodecs = 0;
};

enum : int32_t { UnitWorld = 0, UnitPixel = 2 };
enum : int32_t { FillModeAlternate = 0, FillModeWinding = 1 };
enum : int32_t {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4
};
enum : int32_t {
  DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4,
  DashStyleCustom = 5
};

// Sessions: every object belongs to the session open when it was made (the
// latest one). Shutting a session down frees its objects; their handles,
// like 0 and made-up ones, give InvalidParameter from then on.
GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(uintptr_t token);

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics* graphics);
GpStatus GdipDeleteGraphics(GpGraphics graphics);
GpStatus GdipSetSmoothingMode(GpGraphics graphics, int32_t mode);
GpStatus GdipCreatePen1(ARGB color, float width, int32_t unit, GpPen* pen);
GpStatus GdipDeletePen(GpPen pen);
GpStatus GdipSetPenWidth(GpPen pen, float width);
GpStatus GdipSetPenColor(GpPen pen, ARGB color);
GpStatus GdipSetPenDashStyle(GpPen pen, int32_t style);
// Custom dashes, in multiples of the pen width (at most 64 entries).
GpStatus GdipSetPenDashArray(GpPen pen, const float* dashes, int32_t count);
GpStatus GdipCreateSolidFill(ARGB color, GpBrush* brush);
// Hatch styles 0..5: horizontal, vertical, forward and backward diagonal,
// cross, diagonal cross.
GpStatus GdipCreateHatchBrush(int32_t style, ARGB foreground, ARGB background, GpBrush* brush);
GpStatus GdipDeleteBrush(GpBrush brush);
GpStatus GdipDrawLine(GpGraphics graphics, GpPen pen, float x1, float y1, float x2, float y2);
GpStatus GdipFillRectangle(GpGraphics graphics, GpBrush brush, float x, float y, float width, float height);
GpStatus GdipDrawRectangle(GpGraphics graphics, GpPen pen, float x, float y, float width, float height);
GpStatus GdipDrawEllipse(GpGraphics graphics, GpPen pen, float x, float y, float width, float height);
GpStatus GdipFillEllipse(GpGraphics graphics, GpBrush brush, float x, float y, float width, float height);
GpStatus GdipDrawPolygonI(GpGraphics graphics, GpPen pen, const GpPoint* points, int32_t count);
GpStatus GdipFillPolygonI(GpGraphics graphics, GpBrush brush, const GpPoint* points, int32_t count, int32_t fillMode);
GpStatus GdipDrawLinesI(GpGraphics graphics, GpPen pen, const GpPoint* points, int32_t count);
GpStatus GdipDrawArc(GpGraphics graphics, GpPen pen, float x, float y, float width, float height, float startAngle,
                     float sweepAngle);
GpStatus GdipCreatePath(int32_t fillMode, GpPath* path);
GpStatus GdipDeletePath(GpPath path);
// Arcs and lines added to a path join the figure drawn so far.
GpStatus GdipAddPathArc(GpPath path, float x, float y, float width, float height, float startAngle, float sweepAngle);
GpStatus GdipAddPathLine(GpPath path, float x1, float y1, float x2, float y2);
GpStatus GdipDrawPath(GpGraphics graphics, GpPen pen, GpPath path);
GpStatus GdipFillPath(GpGraphics graphics, GpBrush brush, GpPath path);

// The calls' types, for callers that find them by name.
using TGdiplusStartup = GpStatus (*)(uintptr_t*, const GdiplusStartupInput*, void*);
using TGdiplusShutdown = void (*)(uintptr_t);
using TGdipCreateFromHDC = GpStatus (*)(HDC, GpGraphics*);
using TGdipDeleteGraphics = GpStatus (*)(GpGraphics);
using TGdipCreatePen1 = GpStatus (*)(ARGB, float, int32_t, GpPen*);
using TGdipDeletePen = GpStatus (*)(GpPen);
using TGdipDrawLine = GpStatus (*)(GpGraphics, GpPen, float, float, float, float);
using TGdipSetSmoothingMode = GpStatus (*)(GpGraphics, int32_t);
using TGdipSetPenWidth = GpStatus (*)(GpPen, float);
using TGdipSetPenColor = GpStatus (*)(GpPen, ARGB);
using TGdipSetPenDashStyle = GpStatus (*)(GpPen, int32_t);
using TGdipSetPenDashArray = GpStatus (*)(GpPen, const float*, int32_t);
using TGdipDeleteBrush = GpStatus (*)(GpBrush);
using TGdipCreateSolidFill = GpStatus (*)(ARGB, GpBrush*);
using TGdipFillRectangle = GpStatus (*)(GpGraphics, GpBrush, float, float, float, float);
using TGdipDrawRectangle = GpStatus (*)(GpGraphics, GpPen, float, float, float, float);
using TGdipCreateHatchBrush = GpStatus (*)(int32_t, ARGB, ARGB, GpBrush*);
using TGdipDrawEllipse = GpStatus (*)(GpGraphics, GpPen, float, float, float, float);
using TGdipFillEllipse = GpStatus (*)(GpGraphics, GpBrush, float, float, float, float);
using TGdipDrawPolygonI = GpStatus (*)(GpGraphics, GpPen, const GpPoint*, int32_t);
using TGdipFillPolygonI = GpStatus (*)(GpGraphics, GpBrush, const GpPoint*, int32_t, int32_t);
using TGdipDrawLinesI = GpStatus (*)(GpGraphics, GpPen, const GpPoint*, int32_t);
using TGdipDrawArc = GpStatus (*)(GpGraphics, GpPen, float, float, float, float, float, float);
using TGdipCreatePath = GpStatus (*)(int32_t, GpPath*);
using TGdipAddPathArc = GpStatus (*)(GpPath, float, float, float, float, float, float);
using TGdipDrawPath = GpStatus (*)(GpGraphics, GpPen, GpPath);
using TGdipFillPath = GpStatus (*)(GpGraphics, GpBrush, GpPath);
using TGdipDeletePath = GpStatus (*)(GpPath);
using TGdipAddPathLine = GpStatus (*)(GpPath, float, float, float, float);

// ---- For tests ----
// Makes the next creations of that kind give no object (OutOfMemory).
enum class TGdipFailure { CreateFromHDC, CreatePen, CreateSolidFill, CreateHatchBrush };
void SetGdipFailureForTesting(TGdipFailure which, bool fail);
// Live objects and open sessions (a balanced program ends with none).
size_t GdipObjectCount();
size_t GdipSessionCount();
