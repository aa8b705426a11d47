// Zoom, scrolling, coordinates, fitting and the layout (Update) of the
// display control: how the image is mapped onto the client area.
//
// Rounding: Trunc cuts toward zero and Near takes the nearest integer with
// ties to even (the platform's Trunc and Round); a halving is an integer
// division toward zero. The saturating forms are used wherever a value can
// leave the 32-bit range, so no conversion faults whatever the zoom.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/display/imviewwrappers.h"
#include "platform/sysmetrics.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "platform/ui/scrollbars.h"

namespace {

// Every scroll bar runs 0..65535, so that a zoomed image of any size fits
// the 16-bit thumb position of the scroll messages.
constexpr int32_t kScrollRangeMax = 65535;
constexpr long double kScrollUnits = 65536.0L;

// Near(Side x Zoom / 100), never above the zoomed-side cap.
int32_t ZoomedSide(int32_t side, double zoom) {
  const long double v = static_cast<long double>(side) * zoom / 100.0L;
  if (!(v > 0)) return 0;
  return static_cast<int32_t>(std::min<int64_t>(Near32(v), kMaxZoomedSide));
}

// The screen-to-image and image-to-screen tables of one axis.
struct TAxisMaps {
  std::vector<int32_t>& Screen;
  std::vector<int32_t>& Image;
  int32_t& ScreenLength;
  int32_t& ImageLength;
  int32_t& ScreenStart;
  int32_t& ImageStart;
  double& BuiltForZoom;
  int32_t& BuiltForDest;
  int32_t& BuiltForImage;
};

TAxisMaps HorizontalMaps(TIMZoomMaps& m) {
  return {m.ScreenToImageX, m.ImageToScreenX, m.ScreenLengthX, m.ImageLengthX,    m.ScreenStartX,
          m.ImageStartX,    m.BuiltForZoomX,  m.BuiltForDestWidth, m.BuiltForImageWidth};
}

TAxisMaps VerticalMaps(TIMZoomMaps& m) {
  return {m.ScreenToImageY, m.ImageToScreenY, m.ScreenLengthY, m.ImageLengthY,     m.ScreenStartY,
          m.ImageStartY,    m.BuiltForZoomY,  m.BuiltForDestHeight, m.BuiltForImageHeight};
}

// Whether the tables of an axis were built for the zoom and image size in
// force: tables of another zoom map to the wrong columns.
bool Current(const TAxisMaps& a, double zoom, int32_t imageSide) {
  return !a.Screen.empty() && a.BuiltForZoom == zoom && a.BuiltForImage == imageSide;
}

// Builds the tables of one axis. The screen table covers screen columns
// 0 .. zoomed + dest, the image table image columns 0 .. Trunc(that x 100 /
// zoom). Enlarging, the lowest screen column of each image column wins in
// the image table; reducing, the lowest image column of each screen column
// wins in the screen table. Both sizes are bounded by the zoomed-side cap
// (the zoomed side and dest are at most a few times 2^22).
void BuildAxis(TAxisMaps a, double zoom, int32_t zoomed, int32_t dest, int32_t imageSide) {
  const int64_t count = static_cast<int64_t>(zoomed) + dest;
  const int64_t imageCount = std::max<int64_t>(Trunc32(static_cast<long double>(count) * 100.0L / zoom), 0);
  const int32_t last = std::max(imageSide - 1, 0);
  a.Screen.assign(static_cast<size_t>(count + 1), last);
  a.Image.assign(static_cast<size_t>(imageCount + 1), 0);
  // Inside the loops every quotient lies in 0 .. count (zoom > 0), so the
  // conversion cuts toward zero without leaving the range: Trunc without
  // the library's range checks, which would cost more than the division.
  const long double z = zoom;
  if (zoom > 100) {
    for (int64_t s = count; s >= 0; --s) {
      const int64_t i = std::min<int64_t>(static_cast<int64_t>(static_cast<long double>(s) * 100.0L / z), imageCount);
      a.Image[static_cast<size_t>(i)] = static_cast<int32_t>(s);
      a.Screen[static_cast<size_t>(s)] = static_cast<int32_t>(std::min<int64_t>(i, last));
    }
  } else {
    for (int64_t i = imageCount; i >= 0; --i) {
      const int64_t s = std::min<int64_t>(static_cast<int64_t>(static_cast<long double>(i) * z / 100.0L), count);
      a.Image[static_cast<size_t>(i)] = static_cast<int32_t>(s);
      a.Screen[static_cast<size_t>(s)] = static_cast<int32_t>(std::min<int64_t>(i, last));
    }
  }
  a.ScreenLength = dest;
  a.ImageLength = static_cast<int32_t>(
      std::min<int64_t>(Trunc32(static_cast<long double>(dest) * 100.0L / zoom), imageCount + 1));
  a.BuiltForZoom = zoom;
  a.BuiltForDest = dest;
  a.BuiltForImage = imageSide;
}

bool NeedsBuild(const TAxisMaps& a, double zoom, int32_t dest, int32_t imageSide) {
  return a.Screen.empty() || a.BuiltForZoom != zoom || a.BuiltForDest != dest || a.BuiltForImage != imageSide;
}

// The visible source of one axis: r = image / zoomed; source start and
// width from the snapped origin; enlarging, the zoomed copy is Trunc(width
// x zoom / 100) and grows by one source column while it is narrower than
// the shown part and the column exists.
void VisibleAxis(int32_t imageSide, int32_t zoomed, int32_t shown, double zoom, int32_t snappedOrigin,
                 int32_t& source, int32_t& width, int32_t& dest) {
  if (zoomed == 0) return;
  const long double r = static_cast<long double>(imageSide) / zoomed;
  source = Near32(snappedOrigin * r);
  width = Near32(r * shown);
  if (static_cast<int64_t>(source) + width > imageSide) --width;
  // Where one image pixel is wider than twice the shown part, r x shown
  // rounds to 0: the shown part still shows the column under the origin.
  width = std::max(width, 0);
  if (width < 1 && shown > 0 && source < imageSide) width = 1;
  if (zoom > 100) {
    dest = Trunc32(static_cast<long double>(width) * zoom / 100.0L);
    if (dest < shown && static_cast<int64_t>(source) + width < imageSide) {
      ++width;
      dest = Trunc32(static_cast<long double>(width) * zoom / 100.0L);
    }
  } else {
    dest = shown;
  }
}

// The target origin of a scroll-bar action on one axis, or false when the
// action keeps the origin. A line is s = max(Trunc(zoom / 100), 1) zoomed
// pixels (times LineStep unless it is -1); a page is the client size, or s
// x PageStep.
bool ScrollTarget(int32_t action, int32_t position, const TIMScrollBarParams& params, double zoom, int32_t client,
                  int32_t current, int32_t maxOrigin, double unit, int32_t& target) {
  const int64_t s = std::max<int64_t>(Trunc32(zoom / 100.0L), 1);
  const int64_t line = params.LineStep == -1 ? s : s * params.LineStep;
  const int64_t page = params.PageStep == -1 ? client : s * params.PageStep;
  int64_t t = current;
  switch (action) {
    case SB_LINEUP:
      t = current - line;
      break;
    case SB_LINEDOWN:
      t = current + line;
      break;
    case SB_PAGEUP:
      t = current - page;
      break;
    case SB_PAGEDOWN:
      t = current + page;
      break;
    case SB_TOP:
      t = 0;
      break;
    case SB_BOTTOM:
      t = maxOrigin;
      break;
    case SB_THUMBTRACK:
      if (!params.Tracking) return false;
      [[fallthrough]];
    case SB_THUMBPOSITION:
      t = Near32(static_cast<long double>(position & 0xFFFF) * unit);
      break;
    default:  // SB_ENDSCROLL and anything unknown keep the origin
      return false;
  }
  target = ClampTo32(t);
  return true;
}

// Lowers zooms that would take a zoomed side past the cap; equal zooms are
// capped together so that they stay equal.
void CapZooms(TImagingView& v) {
  if (v.ZoomX == v.ZoomY) {
    v.ZoomX = v.ZoomY = TImagingView::CapZoom(TImagingView::CapZoom(v.ZoomX, v.ImageWidth), v.ImageHeight);
  } else {
    v.ZoomX = TImagingView::CapZoom(v.ZoomX, v.ImageWidth);
    v.ZoomY = TImagingView::CapZoom(v.ZoomY, v.ImageHeight);
  }
}

bool HasHorizontalBar(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }
bool HasVerticalBar(TScrollStyle s) { return s == ssVertical || s == ssBoth; }

}  // namespace

// ---- Client area, display rectangle and tables ----

int32_t TImagingView::GetClientAreaWidth() {
  if (OffscreenPaint) return Width();
  if (HasParentWindow()) return ClientWidth();
  return 50;
}

int32_t TImagingView::GetClientAreaHeight() {
  if (OffscreenPaint) return Height();
  if (HasParentWindow()) return ClientHeight();
  return 50;
}

void TImagingView::UpdateZoomFactors() {
  ZoomFactorX = ZoomX / 100;
  ZoomFactorInvX = 100 / ZoomX;
  ZoomFactorY = ZoomY / 100;
  ZoomFactorInvY = 100 / ZoomY;
}

double TImagingView::CapZoom(double Percent, int32_t Size) {
  const long double limit = static_cast<long double>(kMaxZoomedSide) * 100.0L / std::max(Size, 1);
  return static_cast<long double>(Percent) > limit ? static_cast<double>(limit) : Percent;
}

void TImagingView::UpdateDisplayRect() {
  ZoomedWidth = ZoomedSide(ImageWidth, ZoomX);
  ZoomedHeight = ZoomedSide(ImageHeight, ZoomY);
  ImageOffsetX = 0;
  ImageOffsetY = 0;
  if (ComponentState() & csDesigning) {
    ShownWidth = std::min(ZoomedWidth, Width());
    ShownHeight = std::min(ZoomedHeight, Height());
    return;
  }
  const int32_t cw = GetClientAreaWidth(), ch = GetClientAreaHeight();
  ShownWidth = std::min(ZoomedWidth, cw);
  ShownHeight = std::min(ZoomedHeight, ch);
  if (GetCenter()) {
    if (ShownWidth < cw) ImageOffsetX = (cw - ShownWidth) / 2;
    if (ShownHeight < ch) ImageOffsetY = (ch - ShownHeight) / 2;
  }
}

void TImagingView::UpdateVisibleSourceRect() {
  TIMVisibleSource& v = VisibleSource;
  VisibleAxis(ImageWidth, ZoomedWidth, ShownWidth, ZoomX, SnapScreenX(ViewX), v.X, v.Width, v.DestWidth);
  VisibleAxis(ImageHeight, ZoomedHeight, ShownHeight, ZoomY, SnapScreenY(ViewY), v.Y, v.Height, v.DestHeight);
}

void TImagingView::UpdateZoomMaps() {
  if (VisibleSource.DestWidth <= 0 || VisibleSource.DestHeight <= 0 || ImageWidth <= 0 || ImageHeight <= 0) {
    // Nothing to map: the conversions fall back to their formulas rather
    // than read tables of another layout.
    ZoomMaps.reset();
    return;
  }
  if (!ZoomMaps) ZoomMaps = std::make_unique<TIMZoomMaps>();
  TAxisMaps h = HorizontalMaps(*ZoomMaps), v = VerticalMaps(*ZoomMaps);
  // The visible source was taken before the tables of a new zoom existed,
  // with an origin that could not be snapped yet; taken again with the new
  // tables its zoomed copy may differ by a column, which takes one more
  // build. Two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    const bool buildH = NeedsBuild(h, ZoomX, VisibleSource.DestWidth, ImageWidth);
    const bool buildV = NeedsBuild(v, ZoomY, VisibleSource.DestHeight, ImageHeight);
    if (!buildH && !buildV) break;
    if (buildH) BuildAxis(h, ZoomX, ZoomedWidth, VisibleSource.DestWidth, ImageWidth);
    if (buildV) BuildAxis(v, ZoomY, ZoomedHeight, VisibleSource.DestHeight, ImageHeight);
    UpdateVisibleSourceRect();
  }
  // Scrolling only moves where the conversions start reading.
  auto moveStart = [](TAxisMaps a, int32_t snapped, int32_t source) {
    a.ScreenStart = std::clamp<int32_t>(snapped, 0, static_cast<int32_t>(a.Screen.size()) - 1);
    a.ImageStart = std::max(0, a.Screen[static_cast<size_t>(a.ScreenStart)] - source);
  };
  moveStart(h, SnapScreenX(ViewX), VisibleSource.X);
  moveStart(v, SnapScreenY(ViewY), VisibleSource.Y);
}

int32_t TImagingView::SnapScreenX(int32_t X) {
  X = std::max(X, 0);
  if (ZoomMaps && X < ZoomedWidth) {
    const TAxisMaps a = HorizontalMaps(*ZoomMaps);
    if (Current(a, ZoomX, ImageWidth) && static_cast<size_t>(X) < a.Screen.size()) {
      const int32_t i = a.Screen[static_cast<size_t>(X)];
      if (static_cast<size_t>(i) < a.Image.size()) return a.Image[static_cast<size_t>(i)];
    }
  }
  return X;
}

int32_t TImagingView::SnapScreenY(int32_t Y) {
  Y = std::max(Y, 0);
  if (ZoomMaps && Y < ZoomedHeight) {
    const TAxisMaps a = VerticalMaps(*ZoomMaps);
    if (Current(a, ZoomY, ImageHeight) && static_cast<size_t>(Y) < a.Screen.size()) {
      const int32_t i = a.Screen[static_cast<size_t>(Y)];
      if (static_cast<size_t>(i) < a.Image.size()) return a.Image[static_cast<size_t>(i)];
    }
  }
  return Y;
}

namespace {

// Inside the shown part: the screen table from its start; elsewhere
// Trunc(x x 100 / zoom + source start).
int32_t ScreenToImage(TIMZoomMaps* maps, TAxisMaps (*axis)(TIMZoomMaps&), bool current, int32_t x, double zoom,
                      int32_t source) {
  if (maps && current) {
    const TAxisMaps a = axis(*maps);
    const int64_t index = static_cast<int64_t>(a.ScreenStart) + x;
    if (x >= 0 && x < a.ScreenLength && index < static_cast<int64_t>(a.Screen.size()))
      return a.Screen[static_cast<size_t>(index)];
  }
  return Trunc32(static_cast<long double>(x) * 100.0L / zoom + source);
}

// Inside the shown part the image table gives the first screen column of
// the image column; the screen start is subtracted so that the result is
// where the painted view shows that column, whatever the origin (the
// screen table read from its start yields the column back). Elsewhere
// the origin's image column is scaled.
int32_t ImageToScreen(TIMZoomMaps* maps, TAxisMaps (*axis)(TIMZoomMaps&), bool current, int32_t X, double zoom,
                      int32_t source, int32_t snappedOrigin, int32_t offset) {
  if (maps && current) {
    const TAxisMaps a = axis(*maps);
    const int64_t d = static_cast<int64_t>(X) - source;
    if (d >= 0 && d < a.ImageLength && X < static_cast<int64_t>(a.Image.size()))
      return ClampTo32(static_cast<int64_t>(a.Image[static_cast<size_t>(X)]) - a.ScreenStart + offset);
  }
  const int64_t originColumn = Near32(-static_cast<long double>(snappedOrigin) * 100.0L / zoom);
  return Near32(static_cast<long double>(originColumn + X) * zoom / 100.0L + offset);
}

}  // namespace

int32_t TImagingView::ScreenToImageX(int32_t X) {
  const bool current = ZoomMaps && Current(HorizontalMaps(*ZoomMaps), ZoomX, ImageWidth);
  return ScreenToImage(ZoomMaps.get(), HorizontalMaps, current, ClampTo32(int64_t{X} - ImageOffsetX), ZoomX,
                       VisibleSource.X);
}

int32_t TImagingView::ScreenToImageY(int32_t Y) {
  const bool current = ZoomMaps && Current(VerticalMaps(*ZoomMaps), ZoomY, ImageHeight);
  return ScreenToImage(ZoomMaps.get(), VerticalMaps, current, ClampTo32(int64_t{Y} - ImageOffsetY), ZoomY,
                       VisibleSource.Y);
}

int32_t TImagingView::ImageToScreenX(int32_t X) {
  const bool current = ZoomMaps && Current(HorizontalMaps(*ZoomMaps), ZoomX, ImageWidth);
  return ImageToScreen(ZoomMaps.get(), HorizontalMaps, current, X, ZoomX, VisibleSource.X, SnapScreenX(ViewX),
                       ImageOffsetX);
}

int32_t TImagingView::ImageToScreenY(int32_t Y) {
  const bool current = ZoomMaps && Current(VerticalMaps(*ZoomMaps), ZoomY, ImageHeight);
  return ImageToScreen(ZoomMaps.get(), VerticalMaps, current, Y, ZoomY, VisibleSource.Y, SnapScreenY(ViewY),
                       ImageOffsetY);
}

// ---- View origin ----

void TImagingView::GetMaxViewXY(int32_t& MaxX, int32_t& MaxY) {
  const int32_t cw = GetClientAreaWidth(), ch = GetClientAreaHeight();
  auto zoomed = [](int64_t side, double zoom) { return Trunc32(static_cast<long double>(side) * zoom / 100.0L); };
  int32_t a = zoomed(ImageWidth, ZoomX), b = zoomed(ImageHeight, ZoomY);
  // One more image column (row) lets the last one be shown completely.
  const bool wideA = int64_t{cw} + 10 < a, wideB = int64_t{ch} + 10 < b;
  if (ZoomX != ZoomY) {
    if (wideA) a = zoomed(int64_t{ImageWidth} + 1, ZoomX);
    if (wideB) b = zoomed(int64_t{ImageHeight} + 1, ZoomY);
  } else if ((wideA || wideB) && GetScrollBars() != ssNone) {
    a = zoomed(int64_t{ImageWidth} + 1, ZoomX);
    b = zoomed(int64_t{ImageHeight} + 1, ZoomY);
  }
  if (a < 1 || b < 1) {
    MaxX = MaxY = 0;
    return;
  }
  // The extra column must not take the origin off the image: where one
  // zoomed pixel is wider than the client, the origin stops on the last one.
  MaxX = static_cast<int32_t>(std::min<int64_t>(int64_t{a} - cw, std::max(zoomed(ImageWidth, ZoomX) - 1, 0)));
  MaxY = static_cast<int32_t>(std::min<int64_t>(int64_t{b} - ch, std::max(zoomed(ImageHeight, ZoomY) - 1, 0)));
  if (MaxX < 0 || ScreenToImageX(MaxX) == 0) MaxX = 0;
  if (MaxY < 0 || ScreenToImageY(MaxY) == 0) MaxY = 0;
  // A picture that fits the control without bars needs none: measured
  // without the extra column (row), which is there only for scrolling. With
  // it, a picture exactly the control's size kept the bars that a zoom in
  // had brought, being one pixel too large for the control.
  const int32_t fitA = zoomed(ImageWidth, ZoomX), fitB = zoomed(ImageHeight, ZoomY);
  if (ZoomX != ZoomY) {
    if (Width() >= fitA) MaxX = 0;
    if (Height() >= fitB) MaxY = 0;
  } else if (Width() >= fitA && Height() >= fitB) {
    MaxX = MaxY = 0;
  }
}

namespace {

// A move or zoom restarts the display countdown, and the delayed-filter
// countdown when a filter waits for the view to rest (the zoom test uses
// the zooms before the change).
void StartCountdowns(TImagingView& v) {
  if (v.DelayZoomFilter && v.GetZoomFilter() != rfNone && (v.ZoomX != 100 || v.ZoomY != 100))
    v.DelayZoomCountdown = v.DelayZoomTicks;
  v.DelayDisplayCountdown = v.DelayDisplayTicks;
}

// Moves the origin to (X, Y) held to 0 .. the maximum; nothing when that is
// where it is. The tables' starts follow, the view repaints and reports the
// scroll, and the thumbs asked for (of bars the view has) follow.
void MoveOrigin(TImagingView& v, int32_t X, int32_t Y, bool horizontalThumb, bool verticalThumb) {
  if (X == v.ViewX && Y == v.ViewY) return;
  int32_t maxX = 0, maxY = 0;
  v.GetMaxViewXY(maxX, maxY);
  X = std::clamp(X, 0, std::max(maxX, 0));
  Y = std::clamp(Y, 0, std::max(maxY, 0));
  if (X == v.ViewX && Y == v.ViewY) return;
  StartCountdowns(v);
  v.ViewX = X;
  v.ViewY = Y;
  v.UpdateVisibleSourceRect();
  v.UpdateZoomMaps();
  v.BackBufferDirty = true;
  v.FullRepaint = true;
  v.Paint();
  v.DoViewChange(0);
  if (v.Selected) v.DrawSelection();
  if (!v.HasParentWindow()) return;
  if (horizontalThumb && HasHorizontalBar(v.GetScrollBars()))
    IMSetScrollPos(v.WindowHandle(), SB_HORZ, Trunc32(v.ViewX / static_cast<long double>(v.HScrollUnit)), true,
                   v.GetFlatScrollBars());
  if (verticalThumb && HasVerticalBar(v.GetScrollBars()))
    IMSetScrollPos(v.WindowHandle(), SB_VERT, Trunc32(v.ViewY / static_cast<long double>(v.VScrollUnit)), true,
                   v.GetFlatScrollBars());
}

}  // namespace

void TImagingView::SetScrollPosition(int32_t X, int32_t Y) { MoveOrigin(*this, X, Y, true, true); }
void TImagingView::SetViewX(int32_t X) { MoveOrigin(*this, X, ViewY, true, false); }
void TImagingView::SetViewY(int32_t Y) { MoveOrigin(*this, ViewX, Y, false, true); }

bool TImagingView::HasScrollRange() {
  int32_t maxX = 0, maxY = 0;
  GetMaxViewXY(maxX, maxY);
  return maxX > 0 || maxY > 0;
}

void TImagingView::DoViewChange(int32_t Change) {
  if (OnViewChange) OnViewChange(this, Change);
  if (Navigator != nullptr) UpdateNavigator();
}

// ---- Zoom ----

namespace {

// Applies a zoom (already capped and known to differ) through Apply and
// lays out for it: twice, since the first layout may show or hide bars.
void ChangeZoom(TImagingView& v, void (TImagingView::*Apply)(double), double Percent) {
  StartCountdowns(v);
  v.LockUpdate();
  (v.*Apply)(Percent);
  v.Update();
  v.Update();
  v.UpdateVisibleSourceRect();
  v.UpdateZoomMaps();
  v.UnlockUpdateNoRefresh();
  v.Paint();
  v.DoViewChange(1);
}

}  // namespace

// Zero, negative and NaN requests are ignored; a request above the cap is
// lowered to it; one that leaves the zoom as it is does nothing.
void TImagingView::SetZoom(double Percent) {
  if (!(Percent > 0)) return;
  Percent = CapZoom(CapZoom(Percent, ImageWidth), ImageHeight);
  if (Percent == ZoomX && Percent == ZoomY) return;
  ChangeZoom(*this, &TImagingView::ApplyZoom, Percent);
}

void TImagingView::SetZoomX(double Percent) {
  if (!(Percent > 0)) return;
  Percent = CapZoom(Percent, ImageWidth);
  if (Percent == ZoomX) return;
  ChangeZoom(*this, &TImagingView::ApplyZoomX, Percent);
}

void TImagingView::SetZoomY(double Percent) {
  if (!(Percent > 0)) return;
  Percent = CapZoom(Percent, ImageHeight);
  if (Percent == ZoomY) return;
  ChangeZoom(*this, &TImagingView::ApplyZoomY, Percent);
}

namespace {

// The origin that keeps the image point at the centre of the client area in
// place: c = Near((client div 2 + origin - offset) x 100 / old zoom), new
// origin Trunc(c x new / 100 - client div 2), held to 0 .. the old maximum.
int32_t CentredOrigin(int32_t client, int32_t origin, int32_t offset, double oldZoom, double newZoom,
                      int32_t maxOrigin) {
  const int32_t half = client / 2;
  const int64_t c = Near32(static_cast<long double>(int64_t{half} + origin - offset) * 100.0L / oldZoom);
  const int32_t o = Trunc32(static_cast<long double>(c) * newZoom / 100.0L - half);
  return std::clamp(o, 0, std::max(maxOrigin, 0));
}

// Zooms the axes asked for; each origin keeps its centre point, held to the
// maximum of the zoom in force before the change.
void ApplyZoomTo(TImagingView& v, double Percent, bool horizontal, bool vertical) {
  int32_t maxX = 0, maxY = 0;
  v.GetMaxViewXY(maxX, maxY);
  if (horizontal) {
    v.ViewX = CentredOrigin(v.GetClientAreaWidth(), v.ViewX, v.ImageOffsetX, v.ZoomX, Percent, maxX);
    v.ZoomX = Percent;
  }
  if (vertical) {
    v.ViewY = CentredOrigin(v.GetClientAreaHeight(), v.ViewY, v.ImageOffsetY, v.ZoomY, Percent, maxY);
    v.ZoomY = Percent;
  }
  v.UpdateZoomFactors();
}

}  // namespace

void TImagingView::ApplyZoom(double Percent) {
  if (Percent > 0) ApplyZoomTo(*this, CapZoom(CapZoom(Percent, ImageWidth), ImageHeight), true, true);
}

void TImagingView::ApplyZoomX(double Percent) {
  if (Percent > 0) ApplyZoomTo(*this, CapZoom(Percent, ImageWidth), true, false);
}

void TImagingView::ApplyZoomY(double Percent) {
  if (Percent > 0) ApplyZoomTo(*this, CapZoom(Percent, ImageHeight), false, true);
}

void TImagingView::ZoomAt(int32_t X, int32_t Y, double Zoom, bool Center) {
  const double oldZoomX = ZoomX, oldZoomY = ZoomY;
  const int32_t oldViewX = ViewX, oldViewY = ViewY;
  LockUpdate();
  const int32_t c = ScreenToImageX(X), d = ScreenToImageY(Y);
  SetZoom(Zoom);
  const long double f = ZoomX / 100.0L;
  if (Center)
    SetScrollPosition(Trunc32(c * f - GetClientAreaWidth() / 2), Trunc32(d * f - GetClientAreaHeight() / 2));
  else
    SetScrollPosition(Trunc32(c * f - X + f), Trunc32(d * f - Y + f));
  UnlockUpdate();
  UpdateVisibleSourceRect();
  UpdateZoomMaps();
  // A request the view cannot follow (the same zoom, or one above the cap
  // when the cap is reached already) is no change.
  if (ZoomX != oldZoomX || ZoomY != oldZoomY || ViewX != oldViewX || ViewY != oldViewY) DoViewChange(1);
}

// ---- Fitting ----

TPoint TImagingView::GetFrameMargins(bool UseFrameX, bool UseFrameY) {
  switch (GetBackgroundStyle()) {
    case imbsCropped:
      return TPoint{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    case imbsCropShadow:
      return TPoint{5, 5};
    case imbsSoftShadow:
      return TPoint{9, 9};
    default:
      break;
  }
  auto border = [&](int32_t edge, int32_t plain) {
    if (GetBorderStyle() == bsNone) return 0;
    return GetCtl3D() ? GetSystemMetrics(edge) : GetSystemMetrics(plain);
  };
  return TPoint{UseFrameX ? border(SM_CXEDGE, SM_CXBORDER) : (Width() - GetClientAreaWidth()) / 2,
                UseFrameY ? border(SM_CYEDGE, SM_CYBORDER) : (Height() - GetClientAreaHeight()) / 2};
}

void TImagingView::GetFitZooms(double& ZoomW, double& ZoomH) {
  const TPoint m = GetFrameMargins(true, true);
  // An empty side cannot be fitted: it keeps 100 rather than divide by 0.
  ZoomW = ImageWidth > 0 ? static_cast<double>((Width() - 2.0L * m.X) / (ImageWidth / 100.0L)) : 100.0;
  ZoomH = ImageHeight > 0 ? static_cast<double>((Height() - 2.0L * m.Y) / (ImageHeight / 100.0L)) : 100.0;
}

double TImagingView::GetOptimalZoom() {
  if (ImageWidth <= 0 || ImageHeight <= 0) return 100;
  double zw = 100, zh = 100;
  GetFitZooms(zw, zh);
  return std::min(zw, zh);
}

double TImagingView::ChooseAutoZoom(int32_t W, int32_t H, int32_t AvailW, int32_t AvailH, bool Stretch,
                                    bool Shrink) {
  if (W == 0 || H == 0 || AvailW == 0 || AvailH == 0) return 100;
  try {
    const long double ratioW = static_cast<long double>(W) / AvailW, ratioH = static_cast<long double>(H) / AvailH;
    const bool use = ratioW > ratioH ? (W > AvailW ? Shrink : Stretch) : (H > AvailH ? Shrink : Stretch);
    return use ? GetOptimalZoom() : 100;
  } catch (const std::exception&) {
    return 100;
  }
}

void TImagingView::ZoomToFit() {
  if (ImageWidth <= 0 || ImageHeight <= 0) return;
  // Hiding a bar resizes the client area, and the layout that follows may
  // show it again for the old zoom; the new zoom's layout then hides it. A
  // layout running meanwhile (the size message of its own bar calls can
  // bring a fit here) must not show them again with its old numbers.
  ++LayoutRuns;
  if (HasParentWindow()) {
    if (HScrollBarShown) {
      HScrollBarShown = false;
      IMShowScrollBar(WindowHandle(), SB_HORZ, false, GetFlatScrollBars());
    }
    if (VScrollBarShown) {
      VScrollBarShown = false;
      IMShowScrollBar(WindowHandle(), SB_VERT, false, GetFlatScrollBars());
    }
  }
  SetZoom(GetOptimalZoom());
}

void TImagingView::ZoomSelection(bool SameZoom, bool FireEvent) {
  // The box is read before DeSelect empties it.
  const int32_t selX1 = SelX1(), selY1 = SelY1(), selX2 = SelX2(), selY2 = SelY2();
  if (!Selected || selX1 < 0 || selY1 < 0) return;
  const int64_t w = int64_t{selX2} - selX1 + 1, h = int64_t{selY2} - selY1 + 1;
  if (w < 2 || h < 2) return;
  DeSelect();
  const double zoomW = static_cast<double>(Width() / (w / 100.0L));
  const double zoomH = static_cast<double>(Height() / (h / 100.0L));
  double z = std::min(zoomH, zoomW);
  if (FireEvent && OnZoomIn) OnZoomIn(this, z);
  if (SameZoom) {
    SetZoom(z);
  } else {
    SetZoomX(zoomW);
    SetZoomY(zoomH);
  }
  const int64_t x = int64_t{Trunc32(selX1 * (ZoomX / 100.0L))} -
                    (int64_t{GetClientAreaWidth()} - Trunc32(w * (ZoomX / 100.0L))) / 2;
  const int64_t y = int64_t{Trunc32(selY1 * (ZoomY / 100.0L))} -
                    (int64_t{GetClientAreaHeight()} - Trunc32(h * (ZoomY / 100.0L))) / 2;
  SetScrollPosition(ClampTo32(x), ClampTo32(y));
}

// ---- Scroll bars and the wheel ----

void TImagingView::SetScrollBars(TScrollStyle Value) {
  scrollBars_ = Value;
  if (HasParentWindow()) {
    if (!HasVerticalBar(Value)) {
      VScrollBarShown = false;
      IMShowScrollBar(WindowHandle(), SB_VERT, false, GetFlatScrollBars());
    }
    if (!HasHorizontalBar(Value)) {
      HScrollBarShown = false;
      IMShowScrollBar(WindowHandle(), SB_HORZ, false, GetFlatScrollBars());
    }
  }
  Update();
}

void TImagingView::SetFlatScrollBars(bool Value) {
  if (Value == flatScrollBars_) return;
  flatScrollBars_ = Value;
  if (!HasParentWindow()) return;
  const HWND h = WindowHandle();
  if (!Value) {
    UninitializeFlatSB(h);
    return;
  }
  IMSetScrollRange(h, SB_HORZ, 0, kScrollRangeMax, false, true);
  IMSetScrollRange(h, SB_VERT, 0, kScrollRangeMax, false, true);
  InitializeFlatSB(h);
  // Hiding resizes the client area; the layout that follows shows again,
  // now flat, the bars the image needs.
  HScrollBarShown = false;
  VScrollBarShown = false;
  IMShowScrollBar(h, SB_HORZ, false, true);
  IMShowScrollBar(h, SB_VERT, false, true);
}

void TImagingView::WMHScroll(TMessage& Message) {
  TIMView::WMHScroll(Message);
  HScrollAction(static_cast<int32_t>(Message.WParam & 0xFFFF), static_cast<int32_t>((Message.WParam >> 16) & 0xFFFF));
}

void TImagingView::WMVScroll(TMessage& Message) {
  TIMView::WMVScroll(Message);
  VScrollAction(static_cast<int32_t>(Message.WParam & 0xFFFF), static_cast<int32_t>((Message.WParam >> 16) & 0xFFFF));
}

void TImagingView::HScrollAction(int32_t Action, int32_t Position) {
  int32_t maxX = 0, maxY = 0;
  GetMaxViewXY(maxX, maxY);
  int32_t target = ViewX;
  if (ScrollTarget(Action, Position, *HScrollBarParams, ZoomX, GetClientAreaWidth(), ViewX, maxX, HScrollUnit,
                   target))
    SetViewX(target);
}

void TImagingView::VScrollAction(int32_t Action, int32_t Position) {
  int32_t maxX = 0, maxY = 0;
  GetMaxViewXY(maxX, maxY);
  int32_t target = ViewY;
  if (ScrollTarget(Action, Position, *VScrollBarParams, ZoomY, GetClientAreaHeight(), ViewY, maxY, VScrollUnit,
                   target))
    SetViewY(target);
}

void TImagingView::WMMouseWheel(TMessage& Message) {
  TIMView::WMMouseWheel(Message);
  const int32_t delta = HiWordSigned(static_cast<intptr_t>(Message.WParam));
  // The message carries the mouse in screen coordinates.
  const TPoint p = ScreenToClient(TPoint{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)});
  DoMouseWheelScroll(delta, p.X, GetKeyState(VK_CONTROL) < 0, p.Y);
}

void TImagingView::DoMouseWheelScroll(int32_t Delta, int32_t X, bool Ctrl, int32_t Y) {
  const TIMMouseWheelParams& w = *MouseWheelParams;
  if (w.WheelAction == 0 || AutoFit) return;
  // Turned away from the user (positive delta) goes back: up, left, out.
  int32_t e = Delta > 0 ? -1 : 1;
  if (w.InvertDirection) e = -e;
  if (w.WheelAction == 1) {
    int32_t maxX = 0, maxY = 0;
    GetMaxViewXY(maxX, maxY);
    const bool horizontal = Ctrl || (maxX > 0 && maxY == 0);
    const double zoom = horizontal ? ZoomX : ZoomY;
    const int32_t client = horizontal ? GetClientAreaWidth() : GetClientAreaHeight();
    const int64_t step =
        w.WheelVariation == 0
            ? int64_t{w.WheelAmount} * std::max<int64_t>(Trunc32(zoom / 100.0L), 1)
            : std::max<int64_t>(Near32(static_cast<long double>(client) * w.WheelAmount / 100.0L), 1);
    if (horizontal)
      SetViewX(ClampTo32(ViewX + e * step));
    else
      SetViewY(ClampTo32(ViewY + e * step));
  } else if (w.WheelAction == 2) {
    const long double change =
        w.WheelVariation == 0
            ? static_cast<long double>(w.WheelAmount)
            : static_cast<long double>(std::max(Near32(static_cast<long double>(w.WheelAmount) * ZoomX / 100.0L), 1));
    double next = static_cast<double>(ZoomX + e * change);
    if (next > ZoomX && OnZoomIn)
      OnZoomIn(this, next);
    else if (next < ZoomX && OnZoomOut)
      OnZoomOut(this, next);
    if (w.ZoomAtCursor)
      ZoomAt(X, Y, next, false);
    else
      SetZoom(next);
  }
}

// ---- Layout ----
// Update lays the view out in these steps, each of which leaves the view
// consistent for the next.

namespace {

// Nothing is laid out while blocked, designed, without a window or parent
// (unless the view paints offscreen, at its own size), or while the
// component is loading, reading or being destroyed (loading, designing and
// destroying are flags of the component state).
bool CanLayOut(TImagingView& v) {
  if (v.UpdateBlockCount > 0 || v.ComponentState() != 0) return false;
  return (v.WindowHandle() != 0 && v.Parent() != nullptr) || v.OffscreenPaint;
}

// The image size follows the layers; a bigger image lowers a zoom that
// would pass the zoomed-side cap (equal zooms stay equal). True when the
// zoom changed.
bool FollowLayers(TImagingView& v) {
  for (auto& layer : v.Layers) layer->MaskAlpha.reset();
  v.SyncLayers();
  const double oldZoomX = v.ZoomX, oldZoomY = v.ZoomY;
  CapZooms(v);
  return v.ZoomX != oldZoomX || v.ZoomY != oldZoomY;
}

// The margin automatic fitting leaves around the image: the frame of the
// cropped styles and the shadows, else the control's border.
TPoint FitMargin(TImagingView& v) {
  switch (v.GetBackgroundStyle()) {
    case imbsCropped: return TPoint{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    case imbsCropShadow: return TPoint{5, 5};
    case imbsSoftShadow: return TPoint{9, 9};
    default: return TPoint{(v.Width() - v.GetClientAreaWidth()) / 2, (v.Height() - v.GetClientAreaHeight()) / 2};
  }
}

// Automatic fitting (AutoStretch, AutoShrink, AutoFit) chooses the zoom
// that fits the client area; true when it changed the zoom.
bool FitAutomatically(TImagingView& v) {
  if (!(v.AutoStretch || v.AutoShrink || v.AutoFit) || v.ImageWidth <= 0 || v.ImageHeight <= 0) {
    v.UpdateZoomFactors();
    return false;
  }
  const double oldX = v.ZoomX, oldY = v.ZoomY;
  const TPoint m = FitMargin(v);
  double zoom = 100;
  if (v.ImageWidth > 1 || v.ImageHeight > 1)
    zoom = v.ChooseAutoZoom(v.ImageWidth, v.ImageHeight, v.GetClientAreaWidth() - 2 * m.X,
                            v.GetClientAreaHeight() - 2 * m.Y, v.AutoStretch || v.AutoFit, v.AutoShrink || v.AutoFit);
  if (!(zoom >= 1)) zoom = 1;
  v.ZoomX = v.ZoomY = zoom;
  CapZooms(v);
  v.UpdateZoomFactors();
  v.UpdateVisibleSourceRect();
  v.UpdateZoomMaps();
  v.DelayZoomCountdown = 0;
  v.DelayDisplayCountdown = 0;
  return v.ZoomX != oldX || v.ZoomY != oldY;
}

// The selection mask and the alpha channel follow the bitmap's size.
void FollowBitmapSize(TImagingView& v) {
  TIMBitmap* bitmap = v.IMBitmap;
  if (bitmap == nullptr) return;
  const int32_t bw = bitmap->Width(), bh = bitmap->Height();
  if (bw == v.LastBitmapWidth && bh == v.LastBitmapHeight) return;
  v.LastBitmapWidth = bw;
  v.LastBitmapHeight = bh;
  TIMMask* mask = v.SelectionMask.get();
  if (mask && (mask->Width != bw || mask->Height != bh)) {
    if (v.Selected) {
      mask->ChangeSize(bw, bh);
      mask->RecheckFull();
      mask->RecalcBounds();
    } else {
      mask->AllocateMask(bw, bh, v.SelectionMaskDepth);
    }
  }
  if (bitmap->HasAlphaBitmap()) {
    TIMBitmap* alpha = bitmap->GetAlphaBitmap();
    if (alpha && (alpha->Width() != bw || alpha->Height() != bh))
      bitmap->AttachAlphaBitmap(TIMBitmap::CreateAsAlpha(bw, bh, imInMemory));
  }
}

// The origin held within its limits (DoViewChange(0) when lowered).
void LimitOrigin(TImagingView& v, int32_t maxX, int32_t maxY) {
  bool lowered = false;
  if (v.ViewX > maxX) {
    v.ViewX = std::max(maxX, 0);
    lowered = true;
  }
  if (v.ViewY > maxY) {
    v.ViewY = std::max(maxY, 0);
    lowered = true;
  }
  if (lowered) v.DoViewChange(0);
}

// One scroll bar: shown with its range, page and position while the origin
// can move, else hidden (or disabled when the bars are always visible).
// Showing or hiding a bar sends the size message at once, whose handler may
// zoom and lay the view out anew (a host keeping the picture fitted does):
// then the numbers of this layout are stale, and it stops at once rather
// than show a bar the newer layout hid. False when it stopped.
bool ShowScrollBar(TImagingView& v, uint32_t run, int32_t which, int32_t maxOrigin, int32_t client, int32_t origin,
                   bool& shown, double& unit) {
  const HWND h = v.WindowHandle();
  const bool flat = v.GetFlatScrollBars();
  auto current = [&] { return v.LayoutRuns == run; };
  if (maxOrigin < 1) {
    if (v.ScrollBarsAlwaysVisible) {
      IMEnableScrollBar(h, static_cast<uint32_t>(which), ESB_DISABLE_BOTH, flat);
      IMShowScrollBar(h, which, true, flat);
    } else if (shown) {
      shown = false;
      IMShowScrollBar(h, which, false, flat);
    }
    return current();
  }
  shown = true;
  unit = static_cast<double>((static_cast<long double>(client) + maxOrigin) / kScrollUnits);
  IMSetScrollRange(h, which, 0, kScrollRangeMax, false, flat);
  if (!current()) return false;
  IMSetScrollPage(h, which, Trunc32(client / static_cast<long double>(unit)), true, flat);
  if (!current()) return false;
  IMSetScrollPos(h, which, Trunc32(origin / static_cast<long double>(unit)), false, flat);
  IMEnableScrollBar(h, static_cast<uint32_t>(which), ESB_ENABLE_BOTH, flat);
  IMShowScrollBar(h, which, true, flat);
  return current();
}

// False when a newer layout took over while the bars changed.
bool ShowScrollBars(TImagingView& v, uint32_t run, int32_t maxX, int32_t maxY, int32_t clientWidth,
                    int32_t clientHeight) {
  try {
    if (HasHorizontalBar(v.GetScrollBars()) &&
        !ShowScrollBar(v, run, SB_HORZ, maxX, clientWidth, v.ViewX, v.HScrollBarShown, v.HScrollUnit))
      return false;
    if (HasVerticalBar(v.GetScrollBars()) &&
        !ShowScrollBar(v, run, SB_VERT, maxY, clientHeight, v.ViewY, v.VScrollBarShown, v.VScrollUnit))
      return false;
  } catch (const std::exception&) {
    // A bar the window system refuses leaves the layout as it is.
  }
  return true;
}

// The display rectangle, and the visible source and tables that follow
// from it, so that the conversions are right as soon as Update returns;
// everything is painted again.
void RefreshLayout(TImagingView& v) {
  v.UpdateDisplayRect();
  v.UpdateVisibleSourceRect();
  v.UpdateZoomMaps();
  v.BackBufferDirty = true;
  v.FullRepaint = true;
  if (v.HasParentWindow()) v.Invalidate();
}

}  // namespace

void TImagingView::Update() {
  if (!CanLayOut(*this)) return;
  // A nested run keeps the outer run's flag.
  const bool outerInUpdate = InUpdate;
  InUpdate = true;
  const uint32_t run = ++LayoutRuns;
  bool zoomChanged = FollowLayers(*this);
  zoomChanged = FitAutomatically(*this) || zoomChanged;
  // A fit or a cap that leaves the zoom as it was is no change.
  if (zoomChanged) DoViewChange(1);
  FollowBitmapSize(*this);
  if (HasParentWindow()) {
    const int32_t cw = GetClientAreaWidth(), ch = GetClientAreaHeight();
    LastUpdateClientWidth = cw;
    LastUpdateClientHeight = ch;
    int32_t maxX = 0, maxY = 0;
    GetMaxViewXY(maxX, maxY);
    LimitOrigin(*this, maxX, maxY);
    const bool barsSet = ShowScrollBars(*this, run, maxX, maxY, cw, ch);
    // Bars that appeared or disappeared changed the client area: lay out
    // once more for the new size, and only once (unless a newer layout
    // already did, for the size and zoom in force now).
    if (barsSet && (GetClientAreaWidth() != cw || GetClientAreaHeight() != ch) && !InNestedUpdate) {
      InNestedUpdate = true;
      Update();
      InNestedUpdate = false;
    }
  }
  RefreshLayout(*this);
  LaidOutClientWidth = GetClientAreaWidth();
  LaidOutClientHeight = GetClientAreaHeight();
  LaidOutImageWidth = ImageWidth;
  LaidOutImageHeight = ImageHeight;
  // A linked navigator follows (with several layers, their composition).
  if (Navigator != nullptr) {
    if (GetLayerCount() > 1 || NavigatorComposition)
      ShowNavigatorPicture();
    else
      Navigator->Update();
    UpdateNavigator();
  }
  InUpdate = outerInUpdate;
}
