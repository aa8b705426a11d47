#include "platform/ui/extctrls.h"

#include <algorithm>

#include "platform/gdi/canvas/drawedge.h"

// ---- TImage -----------------------------------------------------------------------------

TImage::TImage() {
  TabStop = false;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this] { Invalidate(); };
}

TRect TImage::DestRect() const {
  const int32_t pw = picture_.Width(), ph = picture_.Height();
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  int64_t w = pw, h = ph;
  if (Stretch && pw > 0 && ph > 0) {
    w = cw;
    h = ch;
    if (Proportional) {
      if (pw <= cw && ph <= ch) {
        w = pw;
        h = ph;
      } else if (int64_t{cw} * ph <= int64_t{ch} * pw) {
        w = cw;
        h = int64_t{ph} * cw / pw;
      } else {
        h = ch;
        w = int64_t{pw} * ch / ph;
      }
    }
  }
  int64_t x = 0, y = 0;
  if (Center) {
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return TRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
               static_cast<int32_t>(y + h)};
}

void TImage::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), Parent() ? Parent()->Color : Color);
  const TGraphic* graphic = picture_.Graphic();
  if (!graphic || graphic->Empty()) return;
  canvas.StretchDraw(DestRect(), *graphic);
}

// ---- TPanel -----------------------------------------------------------------------------

TPanel::TPanel() {
  ParentColor = false;
  TabStop = false;
  ControlStyle |= csAcceptsControls | csOpaque;
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetColor(TColor value) {
  if (Color == value) return;
  Color = value;
  Invalidate();
}

void TPanel::SetParentBackground(bool value) {
  if (ParentBackground == value) return;
  ParentBackground = value;
  Invalidate();
}

namespace {

uint32_t BevelEdge(TPanelBevel bevel) {
  switch (bevel) {
    case bvLowered: return BDR_SUNKENOUTER;
    case bvRaised: return BDR_RAISEDINNER;
    default: return 0;
  }
}

}  // namespace

void TPanel::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  PlainFill(canvas, r, ParentBackground && Parent() ? Parent()->Color : Color);
  const int32_t width = std::max(BevelWidth, 0);
  for (TPanelBevel bevel : {BevelOuter, BevelInner}) {
    if (bevel == bvNone) continue;
    for (int32_t i = 0; i < width; ++i) {
      if (bevel == bvSpace)
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      else
        r = PlainEdge(canvas, r, BevelEdge(bevel));
    }
  }
  PlainText(canvas, TRect{r.Left + 2, r.Top, r.Right - 2, r.Bottom}, caption_, Font, Alignment, true, Enabled());
}
