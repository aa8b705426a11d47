// Pan and zoom: a rectangle of a source picture moving and growing from a
// start rectangle to an end rectangle, shown over the whole frame; once it
// reaches past the picture, the part inside is shown centred with its aspect
// on the view's background.
#include <algorithm>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imview.h"
#include "imaging/view/transitions/imtransitions.h"
#include "platform/sysutils.h"

namespace {

// The edge at step s between its start and end values.
int32_t EdgeAt(int32_t start, int32_t end, int32_t s) {
  const double d = (static_cast<double>(start) - end) / kTransitionSteps;
  return TruncClamp32(static_cast<long double>(start) - s * static_cast<long double>(d));
}

// The view's background colour, then, for a display control, its
// background style painted over it (a style may leave pixels alone).
void PaintBackground(TIMTransitionEffects& e) {
  TCanvas& c = e.FrameBitmap->Canvas();
  c.Brush.Color = e.View != nullptr ? e.View->GetBackground() : clBlack;
  c.Brush.Style = bsSolid;
  c.FillRect(TRect{0, 0, e.FrameBitmap->Width(), e.FrameBitmap->Height()});
  if (auto* view = dynamic_cast<TImagingView*>(e.View)) view->PaintBackgroundTo(c);
}

}  // namespace

void FitKeepAspect(int32_t SW, int32_t SH, int32_t BW, int32_t BH, int32_t& X, int32_t& Y, int32_t& DW, int32_t& DH) {
  X = Y = DW = DH = 0;
  // A zero or negative size has no aspect to keep: nothing is drawn.
  if (SW <= 0 || SH <= 0 || BW <= 0 || BH <= 0) return;
  const long double sw = SW, sh = SH, bw = BW, bh = BH;
  if (sw / bw > sh / bh) {
    const double k = static_cast<double>(bw / sw);
    DH = RoundClamp32(sh * k);
    DW = RoundClamp32(sw * k);
  } else {
    const double k = static_cast<double>(bh / sh);
    DW = RoundClamp32(sw * k);
    DH = RoundClamp32(sh * k);
  }
  X = TruncClamp32(bw / 2 - static_cast<long double>(DW) / 2);
  Y = TruncClamp32(bh / 2 - static_cast<long double>(DH) / 2);
}

void PanZoomEffect(TIMTransitionEffects& e, int32_t S) {
  const int32_t s = std::clamp(S, 0, kTransitionSteps);
  TIMBitmap* src = e.PanZoomSource;
  if (src == nullptr || src->Width() <= 0 || src->Height() <= 0) {
    PaintBackground(e);
    return;
  }
  const TRect& p0 = e.PanZoomStart;
  const TRect& p1 = e.PanZoomEnd;
  int32_t l = EdgeAt(p0.Left, p1.Left, s);
  int32_t t = EdgeAt(p0.Top, p1.Top, s);
  const int32_t r = EdgeAt(p0.Right, p1.Right, s);
  const int32_t b = EdgeAt(p0.Bottom, p1.Bottom, s);
  int64_t sw = int64_t(r) - l, sh = int64_t(b) - t;
  // The source ends at the picture's edges on every side: a rectangle that
  // starts inside and reaches past the right or bottom edge is cut there,
  // like one that starts left of or above the picture.
  const auto cut = [](int32_t& origin, int64_t& extent, int32_t limit) {
    bool cutHere = false;
    if (origin < 0) {
      extent += origin;
      origin = 0;
      cutHere = true;
    }
    if (extent > int64_t(limit) - origin) {
      extent = int64_t(limit) - origin;
      cutHere = true;
    }
    return cutHere;
  };
  const bool cutX = cut(l, sw, src->Width());
  const bool clipped = cut(t, sh, src->Height()) || cutX;
  int32_t x = 0, y = 0, dw = e.Width, dh = e.Height;
  if (clipped) {
    FitKeepAspect(static_cast<int32_t>(std::max<int64_t>(sw, 0)), static_cast<int32_t>(std::max<int64_t>(sh, 0)),
                  e.Width, e.Height, x, y, dw, dh);
    PaintBackground(e);
  }
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  src->DrawScaledToVcl(*e.FrameBitmap, x, y, dw, dh, l, t, static_cast<int32_t>(sw), static_cast<int32_t>(sh), 255,
                       rfNone, 0);
}
