// The canvas's copies between bitmaps: nearest-pixel and area-average
// (HALFTONE) scaling, mirroring by negative extents, any ternary raster
// operation, and overlap-safe copies within one bitmap. pixelrules.h states
// the rules they keep.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/rasterops.h"
#include "platform/gdi/canvas/regions.h"

namespace {
// One axis of a copy: the destination range (ascending), the source range
// (ascending) and whether one of the extents was negative (mirror).
struct TAxis {
  int32_t DestStart = 0, DestEnd = 0;
  int32_t SrcStart = 0;
  int64_t Src = 0, Dest = 0;  // extents
  bool Mirror = false;
  // Nearest: source index of destination pixel d.
  int32_t Nearest(int32_t d) const {
    int64_t i = (static_cast<int64_t>(d) - DestStart) * Src / Dest;
    if (Mirror) i = Src - 1 - i;
    return static_cast<int32_t>(SrcStart + i);
  }
};

TAxis MakeAxis(int32_t d1, int32_t d2, int32_t s1, int32_t s2) {
  TAxis a;
  a.DestStart = std::min(d1, d2);
  a.DestEnd = std::max(d1, d2);
  a.SrcStart = std::min(s1, s2);
  a.Dest = static_cast<int64_t>(a.DestEnd) - a.DestStart;
  a.Src = static_cast<int64_t>(std::max(s1, s2)) - a.SrcStart;
  a.Mirror = (d2 < d1) != (s2 < s1);
  return a;
}

// HALFTONE weights of one axis for destination pixels [from, to): for each,
// the source pixels (inside 0 .. limit-1) it overlaps and the overlap
// lengths on the scale where a source pixel is Dest long and a destination
// pixel Src long.
struct TWeights {
  std::vector<size_t> First;  // index into Src/W of each destination pixel, plus the end
  std::vector<int32_t> Index;
  std::vector<int64_t> Weight;
};

TWeights AreaWeights(const TAxis& a, int32_t from, int32_t to, int32_t limit) {
  TWeights w;
  for (int32_t d = from; d < to; ++d) {
    w.First.push_back(w.Index.size());
    int64_t k = static_cast<int64_t>(d) - a.DestStart;
    if (a.Mirror) k = a.Dest - 1 - k;
    const int64_t lo = k * a.Src, hi = lo + a.Src;  // on the common scale
    // Only the source pixels inside the bitmap: a huge source extent over
    // a small bitmap walks no more than the bitmap's pixels.
    const int64_t sFirst = std::max<int64_t>(lo / a.Dest, -int64_t{a.SrcStart});
    const int64_t sEnd = std::min<int64_t>((hi + a.Dest - 1) / a.Dest, int64_t{limit} - a.SrcStart);
    for (int64_t s = sFirst; s < sEnd; ++s) {
      const int64_t overlap = std::min(hi, (s + 1) * a.Dest) - std::max(lo, s * a.Dest);
      const int64_t index = a.SrcStart + s;
      if (overlap <= 0) continue;
      w.Index.push_back(static_cast<int32_t>(index));
      w.Weight.push_back(overlap);
    }
  }
  w.First.push_back(w.Index.size());
  return w;
}

// The HALFTONE rows of one piece: each destination pixel the rounded
// weighted mean of its source pixels, channel by channel.
template <class TSum, class Read, class Put>
void HalftoneRows(const TRect& p, const TWeights& wx, const TWeights& wy, Read& read, Put& put) {
  const size_t n = static_cast<size_t>(p.Right - p.Left);
  std::vector<TSum> sums(n * 3), totals(n);
  for (int32_t y = p.Top; y < p.Bottom; ++y) {
    const size_t yi = static_cast<size_t>(y - p.Top);
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(totals.begin(), totals.end(), 0);
    for (size_t j = wy.First[yi]; j < wy.First[yi + 1]; ++j) {
      const int32_t sy = wy.Index[j];
      const TSum weightY = wy.Weight[j];
      for (size_t xi = 0; xi < n; ++xi)
        for (size_t i = wx.First[xi]; i < wx.First[xi + 1]; ++i) {
          const uint32_t c = read(wx.Index[i], sy);
          const TSum w = weightY * static_cast<TSum>(wx.Weight[i]);
          sums[3 * xi] += w * (c & 0xFF);
          sums[3 * xi + 1] += w * ((c >> 8) & 0xFF);
          sums[3 * xi + 2] += w * ((c >> 16) & 0xFF);
          totals[xi] += w;
        }
    }
    for (size_t xi = 0; xi < n; ++xi) {
      const TSum total = totals[xi];
      if (total == 0) continue;
      auto channel = [&](int k) { return static_cast<uint32_t>((sums[3 * xi + k] + total / 2) / total); };
      put(p.Left + static_cast<int32_t>(xi), y, channel(0) | (channel(1) << 8) | (channel(2) << 16));
    }
  }
}

bool Direct(TPixelFormat f) { return f == pf24bit || f == pf32bit || f == pfDevice; }
}  // namespace

void TCanvas::CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect) {
  BlitFrom(destRect, source.target_, sourceRect, CopyMode);
}

void TCanvas::CopyFromBitmap(const TRect& destRect, const TBitmap& src, const TRect& sourceRect) {
  BlitFrom(destRect, src, sourceRect, CopyMode);
}

void TCanvas::BlitFrom(const TRect& destRect, const TBitmap& src, const TRect& sourceRect, uint32_t rop) {
  const TAxis ax = MakeAxis(destRect.Left, destRect.Right, sourceRect.Left, sourceRect.Right);
  const TAxis ay = MakeAxis(destRect.Top, destRect.Bottom, sourceRect.Top, sourceRect.Bottom);
  const bool usesSource = RopUsesSource(rop);
  if (ax.Dest == 0 || ay.Dest == 0 || (usesSource && (ax.Src == 0 || ay.Src == 0))) return;
  // Positions are mapped through products of the two extents; extents so
  // large that a product could leave 64 bits draw nothing.
  for (const TAxis* a : {&ax, &ay})
    if (static_cast<long double>(a->Src) * static_cast<long double>(a->Dest) > 0x1p61L) return;
  TBitmap& dst = target_;
  std::vector<TRect> pieces;
  VisibleRects(Rect(ax.DestStart, ay.DestStart, ax.DestEnd, ay.DestEnd), pieces);
  if (pieces.empty()) return;
  const bool unscaled = !ax.Mirror && !ay.Mirror && ax.Src == ax.Dest && ay.Src == ay.Dest;

  if (usesSource && unscaled && rop == SRCCOPY && src.pixelFormat_ == dst.pixelFormat_ &&
      PixelFormatStorageBits(src.pixelFormat_) >= 8 && src.colorTable_.size() == dst.colorTable_.size() &&
      std::equal(src.colorTable_.begin(), src.colorTable_.end(), dst.colorTable_.begin(),
                 [](const TRGBQuad& a, const TRGBQuad& b) { return std::memcmp(&a, &b, 3) == 0; }) &&
      (&src != &dst || pieces.size() == 1)) {
    // Whole byte runs between equal layouts. Within one bitmap the rows go
    // in the order that reads every source row before it is written, and
    // memmove keeps each row right.
    const int bytesPerPixel = PixelFormatStorageBits(src.pixelFormat_) / 8;
    const int32_t offX = ax.SrcStart - ax.DestStart, offY = ay.SrcStart - ay.DestStart;
    for (const TRect& p : pieces) {
      const int32_t l = std::max<int32_t>(p.Left, -offX), r = std::min<int32_t>(p.Right, src.width_ - offX);
      const int32_t t = std::max<int32_t>(p.Top, -offY), b = std::min<int32_t>(p.Bottom, src.height_ - offY);
      if (l >= r || t >= b) continue;
      const size_t bytes = static_cast<size_t>(r - l) * static_cast<size_t>(bytesPerPixel);
      const bool upwards = &src == &dst && offY < 0;
      for (int32_t k = 0; k < b - t; ++k) {
        const int32_t y = upwards ? b - 1 - k : t + k;
        std::memmove(dst.ScanLine(y) + static_cast<int64_t>(l) * bytesPerPixel,
                     src.ScanLine(y + offY) + static_cast<int64_t>(l + offX) * bytesPerPixel, bytes);
      }
    }
    return;
  }

  // A copy within one bitmap reads a snapshot of the source rectangle.
  TBitmap snapshot;
  const TBitmap* from = &src;
  int32_t srcLeft = 0, srcTop = 0;  // where `from`'s pixel (0, 0) lies in the source
  if (usesSource && &src == &dst) {
    const int32_t l = std::max(ax.SrcStart, 0), t = std::max(ay.SrcStart, 0);
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(ax.SrcStart + ax.Src, src.width_));
    const int32_t b = static_cast<int32_t>(std::min<int64_t>(ay.SrcStart + ay.Src, src.height_));
    if (l >= r || t >= b) return;
    snapshot.Reallocate(r - l, b - t, src.pixelFormat_, false, false);
    snapshot.colorTable_ = src.colorTable_;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) snapshot.SetRawPixel(x - l, y - t, src.RawPixel(x, y));
    from = &snapshot;
    srcLeft = l;
    srcTop = t;
  }
  const bool fastSrc = Direct(from->pixelFormat_), fastDst = Direct(dst.pixelFormat_);
  const int srcBpp = from->pixelFormat_ == pf32bit ? 4 : 3, dstBpp = dst.pixelFormat_ == pf32bit ? 4 : 3;
  auto read = [&](int32_t x, int32_t y) -> uint32_t {  // x, y in `from`
    if (fastSrc) {
      const uint8_t* p = from->ScanLine(y) + static_cast<int64_t>(x) * srcBpp;
      return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
    }
    return static_cast<uint32_t>(from->GetPixelColor(x, y)) & 0xFFFFFF;
  };
  auto readDest = [&](int32_t x, int32_t y) -> uint32_t {
    if (fastDst) {
      const uint8_t* p = dst.ScanLine(y) + static_cast<int64_t>(x) * dstBpp;
      return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
    }
    return static_cast<uint32_t>(dst.GetPixelColor(x, y)) & 0xFFFFFF;
  };
  auto write = [&](int32_t x, int32_t y, uint32_t c) {
    if (fastDst) {
      uint8_t* p = dst.ScanLine(y) + static_cast<int64_t>(x) * dstBpp;
      p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
      return;
    }
    dst.SetPixelColor(x, y, static_cast<TColor>(c));
  };
  // The pattern of pattern operations: the brush (hatch gaps in the
  // background colour).
  const bool usesPattern = RopUsesPattern(rop);
  const uint32_t brushRgb = static_cast<uint32_t>(ColorToRGB(Brush.Color)) & 0xFFFFFF;
  const uint32_t bkRgb = usesPattern ? static_cast<uint32_t>(ColorToRGB(BkColor())) & 0xFFFFFF : 0;
  auto pattern = [&](int32_t x, int32_t y) -> uint32_t {
    if (Brush.Style == bsSolid || Brush.Style == bsClear) return brushRgb;
    return HatchPixelOn(Brush.Style - bsHorizontal, x, y) ? brushRgb : bkRgb;
  };
  const bool usesDest = RopUsesDest(rop);
  auto put = [&](int32_t x, int32_t y, uint32_t s) {
    if (rop == SRCCOPY) {
      write(x, y, s);
      return;
    }
    const uint32_t p = usesPattern ? pattern(x, y) : 0;
    const uint32_t d = usesDest ? readDest(x, y) : 0;
    write(x, y, ApplyRop3(rop, p, s, d));
  };
  const int32_t fromW = from->width_, fromH = from->height_;
  const bool halftone = usesSource && StretchBltMode == HALFTONE && !unscaled;

  for (const TRect& p : pieces) {
    if (!halftone) {
      for (int32_t y = p.Top; y < p.Bottom; ++y) {
        const int32_t sy = usesSource ? ay.Nearest(y) - srcTop : 0;
        if (usesSource && (sy < 0 || sy >= fromH)) continue;
        for (int32_t x = p.Left; x < p.Right; ++x) {
          uint32_t s = 0;
          if (usesSource) {
            const int32_t sx = ax.Nearest(x) - srcLeft;
            if (sx < 0 || sx >= fromW) continue;
            s = read(sx, sy);
          }
          put(x, y, s);
        }
      }
      continue;
    }
    TAxis bx = ax, by = ay;
    bx.SrcStart -= srcLeft;
    by.SrcStart -= srcTop;
    const TWeights wx = AreaWeights(bx, p.Left, p.Right, fromW);
    const TWeights wy = AreaWeights(by, p.Top, p.Bottom, fromH);
    // A destination pixel's weights sum to at most the product of the two
    // source extents: 64-bit sums hold 255 times that below 2^52, beyond
    // it 128-bit sums do.
    const bool narrow = static_cast<long double>(ax.Src) * static_cast<long double>(ay.Src) < 0x1p52L;
    if (narrow) HalftoneRows<int64_t>(p, wx, wy, read, put);
    else HalftoneRows<__int128>(p, wx, wy, read, put);
  }
}
