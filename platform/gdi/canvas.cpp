#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdidc.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/regions.h"

namespace {
uint32_t ApplyPenMode(TPenMode mode, uint32_t pen, uint32_t dest) {
  switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return dest;
    case pmNot: return ~dest;
    case pmCopy: return pen;
    case pmNotCopy: return ~pen;
    case pmMergePenNot: return pen | ~dest;
    case pmMaskPenNot: return pen & ~dest;
    case pmMergeNotPen: return ~pen | dest;
    case pmMaskNotPen: return ~pen & dest;
    case pmMerge: return pen | dest;
    case pmNotMerge: return ~(pen | dest);
    case pmMask: return pen & dest;
    case pmNotMask: return ~(pen & dest);
    case pmXor: return pen ^ dest;
    case pmNotXor: return ~(pen ^ dest);
  }
  return pen;
}

uint32_t ApplyCopyMode(uint32_t mode, uint32_t src, uint32_t dest) {
  switch (mode) {
    case cmSrcInvert: return src ^ dest;
    case cmSrcAnd: return src & dest;
    case cmSrcPaint: return src | dest;
    default: return src;
  }
}

// Maps the destination index range of one axis onto source indexes (nearest,
// truncating), mirroring when the two extents have opposite signs.
struct AxisMap {
  int32_t destStart = 0, destEnd = 0;  // destination range, ascending
  int32_t srcStart = 0;                // smallest source index
  int64_t srcExtent = 0, destExtent = 0;
  bool mirror = false;
  int32_t Source(int32_t d) const {
    int64_t i = (static_cast<int64_t>(d - destStart) * srcExtent) / destExtent;
    if (mirror) i = srcExtent - 1 - i;
    return static_cast<int32_t>(srcStart + i);
  }
};

AxisMap MakeAxis(int32_t d1, int32_t d2, int32_t s1, int32_t s2) {
  AxisMap m;
  bool dFlip = d2 < d1, sFlip = s2 < s1;
  m.destStart = std::min(d1, d2);
  m.destEnd = std::max(d1, d2);
  m.srcStart = std::min(s1, s2);
  m.destExtent = static_cast<int64_t>(m.destEnd) - m.destStart;
  m.srcExtent = static_cast<int64_t>(std::max(s1, s2)) - m.srcStart;
  m.mirror = dFlip != sFlip;
  return m;
}
}  // namespace

bool HatchPixelOn(int hatch, int32_t x, int32_t y) {
  switch (hatch) {
    case HS_HORIZONTAL: return (y & 7) == 0;
    case HS_VERTICAL: return (x & 7) == 0;
    case HS_FDIAGONAL: return ((x - y) & 7) == 0;
    case HS_BDIAGONAL: return ((x + y) & 7) == 0;
    case HS_CROSS: return (x & 7) == 0 || (y & 7) == 0;
    default: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
  }
}

TCanvas::TCanvas(TBitmap& target) : target_(target) {}
TCanvas::~TCanvas() { ReleaseCanvasHandle(handle_); }

HDC TCanvas::Handle() {
  if (handle_ == 0) handle_ = CanvasHandle(*this);
  return handle_;
}

void TCanvas::FollowBrush() {
  if (following_ && Brush == followed_) return;
  following_ = true;
  followed_ = Brush;
  const TColor rgb = ColorToRGB(Brush.Color) & 0xFFFFFF;
  bkMode_ = Brush.Style == bsSolid ? OPAQUE : TRANSPARENT;
  bkColor_ = Brush.Style == bsSolid ? rgb : (~rgb & 0xFFFFFF);
}

int TCanvas::BkMode() {
  FollowBrush();
  return bkMode_;
}

TColor TCanvas::BkColor() {
  FollowBrush();
  return bkColor_;
}

void TCanvas::SetBkMode(int mode) {
  FollowBrush();
  bkMode_ = mode;
}

void TCanvas::SetBkColor(TColor color) {
  FollowBrush();
  bkColor_ = color;
}

void TCanvas::SetClipRegion(const TPixelRegion* region) {
  if (region && systemClip_) {
    // A part too complex for the budget draws nothing rather than leaking
    // outside the limit.
    std::optional<TPixelRegion> inside = TPixelRegion::Combine(*region, *systemClip_, RGN_AND);
    clip_ = std::make_unique<TPixelRegion>(inside ? std::move(*inside) : TPixelRegion());
  } else if (region || systemClip_) {
    clip_ = std::make_unique<TPixelRegion>(region ? *region : *systemClip_);
  } else {
    clip_.reset();
  }
  clipSimple_ = !clip_ || clip_->Kind() != COMPLEXREGION;
}

void TCanvas::SetSystemClip(const TPixelRegion* region) {
  systemClip_ = region ? std::make_unique<TPixelRegion>(*region) : nullptr;
  SetClipRegion(nullptr);
}

int TCanvas::IntersectClipRect(const TRect& rect) {
  const TPixelRegion whole = TPixelRegion::FromRect(Rect(0, 0, target_.width_, target_.height_));
  std::optional<TPixelRegion> next = TPixelRegion::Combine(clip_ ? *clip_ : whole, TPixelRegion::FromRect(rect), RGN_AND);
  if (!next) return RGN_ERROR;
  SetClipRegion(&*next);
  return clip_->Kind();
}

int TCanvas::ExcludeClipRect(const TRect& rect) {
  const TPixelRegion whole = TPixelRegion::FromRect(Rect(0, 0, target_.width_, target_.height_));
  std::optional<TPixelRegion> next = TPixelRegion::Combine(clip_ ? *clip_ : whole, TPixelRegion::FromRect(rect), RGN_DIFF);
  if (!next) return RGN_ERROR;
  SetClipRegion(&*next);
  return clip_->Kind();
}

TRect TCanvas::ClipRect() const {
  TRect r = Rect(0, 0, target_.width_, target_.height_);
  if (clip_) {
    const TRect& b = clip_->Box();
    r = Rect(std::max(r.Left, b.Left), std::max(r.Top, b.Top), std::min(r.Right, b.Right), std::min(r.Bottom, b.Bottom));
    if (r.Right <= r.Left || r.Bottom <= r.Top) r = TRect{};
  }
  return r;
}

bool TCanvas::PtVisible(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= target_.width_ || y >= target_.height_) return false;
  if (!clip_) return true;
  const TRect& b = clip_->Box();
  if (x < b.Left || y < b.Top || x >= b.Right || y >= b.Bottom) return false;
  return clipSimple_ || clip_->Contains(x, y);
}

void TCanvas::VisibleRects(const TRect& area, std::vector<TRect>& out) const {
  out.clear();
  const TRect box = ClipRect();
  const TRect a = Rect(std::max(area.Left, box.Left), std::max(area.Top, box.Top), std::min(area.Right, box.Right),
                       std::min(area.Bottom, box.Bottom));
  if (a.Left >= a.Right || a.Top >= a.Bottom) return;
  if (clipSimple_) {
    out.push_back(a);
    return;
  }
  const auto& bands = clip_->Bands();
  auto band = std::upper_bound(bands.begin(), bands.end(), a.Top,
                               [](int32_t v, const TPixelRegion::TBand& b) { return v < b.Bottom; });
  for (; band != bands.end() && band->Top < a.Bottom; ++band) {
    const int32_t top = std::max(band->Top, a.Top), bottom = std::min(band->Bottom, a.Bottom);
    for (size_t i = 0; i + 1 < band->Xs.size(); i += 2) {
      const int32_t l = std::max(band->Xs[i], a.Left), r = std::min(band->Xs[i + 1], a.Right);
      if (l < r) out.push_back(Rect(l, top, r, bottom));
    }
  }
}

void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  if (lockCount_.load() <= 0) return;
  --lockCount_;
  lock_.unlock();
}

void TCanvas::PlotPen(int32_t x, int32_t y, TColor color) {
  if (!PtVisible(x, y)) return;
  uint32_t pen = static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
  uint32_t out = pen;
  if (Pen.Mode != pmCopy) {
    uint32_t dest = static_cast<uint32_t>(target_.GetPixelColor(x, y)) & 0xFFFFFF;
    out = ApplyPenMode(Pen.Mode, pen, dest) & 0xFFFFFF;
  }
  target_.SetPixelColor(x, y, static_cast<TColor>(out));
}

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == bsClear) return;
  std::vector<TRect> pieces;
  VisibleRects(rect, pieces);
  if (pieces.empty()) return;
  const uint32_t raw = target_.EncodeAnyColor(Brush.Color);
  if (Brush.Style == bsSolid) {
    for (const TRect& p : pieces)
      for (int32_t y = p.Top; y < p.Bottom; ++y)
        for (int32_t x = p.Left; x < p.Right; ++x) target_.SetRawPixel(x, y, raw);
    return;
  }
  // Hatched: the lines in the brush colour, the gaps in the background
  // colour only while the background mode is opaque.
  const int hatch = Brush.Style - bsHorizontal;
  const bool opaque = BkMode() == OPAQUE;
  const uint32_t bk = opaque ? target_.EncodeAnyColor(BkColor()) : 0;
  for (const TRect& p : pieces)
    for (int32_t y = p.Top; y < p.Bottom; ++y)
      for (int32_t x = p.Left; x < p.Right; ++x) {
        if (HatchPixelOn(hatch, x, y))
          target_.SetRawPixel(x, y, raw);
        else if (opaque)
          target_.SetRawPixel(x, y, bk);
      }
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  bool hasPen = Pen.Style != psClear && Pen.Mode != pmNop;
  if (!hasPen) {
    FillRect(Rect(x1, y1, x2, y2));
    return;
  }
  FillRect(Rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1));
  // The outline runs on the outermost pixels of the covered area, each pixel
  // once so that XOR-like pen modes stay reversible.
  for (int32_t x = x1; x < x2; ++x) {
    PlotPen(x, y1, Pen.Color);
    if (y2 - 1 != y1) PlotPen(x, y2 - 1, Pen.Color);
  }
  for (int32_t y = y1 + 1; y < y2 - 1; ++y) {
    PlotPen(x1, y, Pen.Color);
    if (x2 - 1 != x1) PlotPen(x2 - 1, y, Pen.Color);
  }
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  int32_t x0 = PenPos.X, y0 = PenPos.Y;
  PenPos = TPoint{x, y};
  if (Pen.Style == psClear) return;
  int64_t dx = std::llabs(static_cast<int64_t>(x) - x0), dy = -std::llabs(static_cast<int64_t>(y) - y0);
  int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int64_t err = dx + dy;
  int32_t w = std::max(Pen.Width, 1);
  int32_t half = (w - 1) / 2;
  int64_t cx = x0, cy = y0;
  // Bresenham's walk; the end point itself is not painted. Points far outside
  // the bitmap are walked too, so the visible part lies where it should.
  while (cx != x || cy != y) {
    for (int32_t oy = 0; oy < w; ++oy)
      for (int32_t ox = 0; ox < w; ++ox) {
        int64_t px = cx - half + ox, py = cy - half + oy;
        if (px >= 0 && py >= 0 && px < target_.width_ && py < target_.height_)
          PlotPen(static_cast<int32_t>(px), static_cast<int32_t>(py), Pen.Color);
      }
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
}

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect) {
  CopyFromBitmap(destRect, source.target_, sourceRect);
}

void TCanvas::CopyFromBitmap(const TRect& destRect, const TBitmap& src, const TRect& sourceRect) {
  AxisMap mx = MakeAxis(destRect.Left, destRect.Right, sourceRect.Left, sourceRect.Right);
  AxisMap my = MakeAxis(destRect.Top, destRect.Bottom, sourceRect.Top, sourceRect.Bottom);
  if (mx.destExtent == 0 || my.destExtent == 0 || mx.srcExtent == 0 || my.srcExtent == 0) return;
  TBitmap& dst = target_;
  std::vector<TRect> pieces;
  VisibleRects(Rect(mx.destStart, my.destStart, mx.destEnd, my.destEnd), pieces);
  if (pieces.empty()) return;
  bool sameLayout = &src != &dst && src.pixelFormat_ == dst.pixelFormat_ &&
                    PixelFormatStorageBits(src.pixelFormat_) >= 8 &&
                    (src.colorTable_.size() == dst.colorTable_.size() &&
                     std::equal(src.colorTable_.begin(), src.colorTable_.end(), dst.colorTable_.begin(),
                                [](const TRGBQuad& a, const TRGBQuad& b) { return std::memcmp(&a, &b, 3) == 0; }));
  bool unscaled = !mx.mirror && !my.mirror && mx.srcExtent == mx.destExtent && my.srcExtent == my.destExtent;
  if (sameLayout && unscaled && CopyMode == cmSrcCopy) {
    // Whole byte runs: the fast path of plain copies between equal layouts.
    const int bytesPerPixel = PixelFormatStorageBits(src.pixelFormat_) / 8;
    bool inside = true;
    for (const TRect& p : pieces) inside = inside && mx.Source(p.Left) >= 0 && mx.Source(p.Right - 1) < src.width_;
    if (inside) {
      for (const TRect& p : pieces) {
        const int32_t sx = mx.Source(p.Left);
        const size_t bytes = static_cast<size_t>(p.Right - p.Left) * static_cast<size_t>(bytesPerPixel);
        for (int32_t y = p.Top; y < p.Bottom; ++y) {
          const int32_t sy = my.Source(y);
          if (sy < 0 || sy >= src.height_) continue;
          std::memmove(dst.ScanLine(y) + static_cast<int64_t>(p.Left) * bytesPerPixel,
                       src.ScanLine(sy) + static_cast<int64_t>(sx) * bytesPerPixel, bytes);
        }
      }
      return;
    }
  }
  // A copy onto itself reads from a snapshot so that overlapping areas come
  // out as the system's blit gives them.
  TBitmap snapshot;
  const TBitmap* from = &src;
  if (&src == &dst) {
    snapshot.Assign(src);
    from = &snapshot;
  }
  for (const TRect& p : pieces)
    for (int32_t y = p.Top; y < p.Bottom; ++y) {
      const int32_t sy = my.Source(y);
      if (sy < 0 || sy >= from->height_) continue;
      for (int32_t x = p.Left; x < p.Right; ++x) {
        const int32_t sx = mx.Source(x);
        if (sx < 0 || sx >= from->width_) continue;
        const uint32_t s = static_cast<uint32_t>(from->GetPixelColor(sx, sy)) & 0xFFFFFF;
        uint32_t out = s;
        if (CopyMode != cmSrcCopy)
          out = ApplyCopyMode(CopyMode, s, static_cast<uint32_t>(dst.GetPixelColor(x, y))) & 0xFFFFFF;
        dst.SetPixelColor(x, y, static_cast<TColor>(out));
      }
    }
}

TColor TCanvas::Pixels(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= target_.width_ || y >= target_.height_) return -1;
  return target_.GetPixelColor(x, y);
}

void TCanvas::SetPixels(int32_t x, int32_t y, TColor color) {
  if (PtVisible(x, y)) target_.SetPixelColor(x, y, color);
}
