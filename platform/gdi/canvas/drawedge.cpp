#include "platform/gdi/canvas/drawedge.h"

#include "platform/gdi/canvas/gdidc.h"

namespace {
// Colours of one ring: top-left and bottom-right, by the ring's two bits
// (raised, sunken) and whether it is the outer ring.
struct TRingColours {
  TColor TopLeft, BottomRight;
};

bool RingColours(uint32_t bits, bool outer, TRingColours& out) {
  const bool raised = bits & 1, sunken = bits & 2;
  if (raised == sunken) return false;  // none, or both: nothing drawn
  if (outer)
    out = raised ? TRingColours{cl3DLight, cl3DDkShadow} : TRingColours{clBtnShadow, clBtnHighlight};
  else
    out = raised ? TRingColours{clBtnHighlight, clBtnShadow} : TRingColours{cl3DDkShadow, cl3DLight};
  return true;
}

void Ring(TCanvas& c, const TRect& r, const TRingColours& colours, uint32_t flags) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  const TColor tl = ColorToRGB(colours.TopLeft), br = ColorToRGB(colours.BottomRight);
  // Top and left stop a pixel short of the far corners, which belong to
  // the bottom and right sides.
  if (flags & BF_TOP)
    for (int32_t x = r.Left; x < r.Right - 1; ++x) c.SetPixels(x, r.Top, tl);
  if (flags & BF_LEFT)
    for (int32_t y = r.Top; y < r.Bottom - 1; ++y) c.SetPixels(r.Left, y, tl);
  if (flags & BF_BOTTOM)
    for (int32_t x = r.Left; x < r.Right; ++x) c.SetPixels(x, r.Bottom - 1, br);
  if (flags & BF_RIGHT)
    for (int32_t y = r.Top; y < r.Bottom; ++y) c.SetPixels(r.Right - 1, y, br);
}

TRect Shrink(const TRect& r, uint32_t flags) {
  TRect s = r;
  if (flags & BF_LEFT) ++s.Left;
  if (flags & BF_TOP) ++s.Top;
  if (flags & BF_RIGHT) --s.Right;
  if (flags & BF_BOTTOM) --s.Bottom;
  return s;
}
}  // namespace

bool DrawEdge(HDC dc, TRect* rect, uint32_t edge, uint32_t flags) {
  TCanvas* c = CanvasOfHandle(dc);
  if (c == nullptr || rect == nullptr) return false;
  TRect r = *rect;
  TRingColours colours{};
  if (RingColours(edge & 3, true, colours)) {
    Ring(*c, r, colours, flags);
    r = Shrink(r, flags);
  }
  if (RingColours((edge >> 2) & 3, false, colours)) {
    Ring(*c, r, colours, flags);
    r = Shrink(r, flags);
  }
  if ((flags & BF_MIDDLE) && r.Right > r.Left && r.Bottom > r.Top) {
    const TBrush saved = c->Brush;
    c->Brush.Color = clBtnFace;
    c->Brush.Style = bsSolid;
    c->FillRect(r);
    c->Brush = saved;
  }
  if (flags & BF_ADJUST) *rect = r;
  return true;
}
