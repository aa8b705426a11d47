#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/rasterops.h"
#include "platform/gdi/canvas/regions.h"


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

void TCanvas::FrameRect(const TRect& rect) {
  const TRect r = Rect(std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
                       std::max(rect.Top, rect.Bottom));
  if (r.Left == r.Right || r.Top == r.Bottom) return;
  FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
  if (r.Bottom - r.Top > 1) FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  FillRect(Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1));
  if (r.Right - r.Left > 1) FillRect(Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1));
}

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, rect);
}

TColor TCanvas::Pixels(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= target_.width_ || y >= target_.height_) return -1;
  return target_.GetPixelColor(x, y);
}

void TCanvas::SetPixels(int32_t x, int32_t y, TColor color) {
  if (PtVisible(x, y)) target_.SetPixelColor(x, y, color);
}
