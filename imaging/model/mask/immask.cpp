// TIMMask storage, pixels, fills, polygons, moves and merging.
#include "imaging/model/mask/immask.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitrun.h"
#include "platform/sysutils.h"

namespace {
// Largest row in bits: rows and blocks are addressed with 32-bit lengths.
constexpr int64_t kMaxRowBits = (int64_t{1} << 31) - 32;

int64_t MaskRowLength(int32_t width, int32_t bitsPerPixel) {
  return ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}
}  // namespace

TIMMask::TIMMask() : pixelBitmap_(std::make_unique<TBitmap>()) {
  BitmapInfo.biBitCount = 1;
  pixelBitmap_->SetPixelFormat(pf24bit);
  pixelBitmap_->SetSize(1, 1);
}

TIMMask::~TIMMask() {
  pixelBitmap_.reset();
  FreeBits();
}

void TIMMask::AllocateMask(int32_t width, int32_t height, int32_t bitsPerPixel) {
  FreeBits();
  EmptyBox();
  AllSet = false;
  if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8)) return;
  if (static_cast<int64_t>(width) * bitsPerPixel > kMaxRowBits) throw EOutOfMemory("Out of memory");
  const int64_t row = MaskRowLength(width, bitsPerPixel);
  const long double bytes = static_cast<long double>(row) * height;
  if (bytes > static_cast<long double>(std::numeric_limits<ptrdiff_t>::max() / 2))
    throw EOutOfMemory("Out of memory");
  const size_t size = static_cast<size_t>(row) * static_cast<size_t>(height);
  bits_.reset(new (std::nothrow) uint8_t[size]());
  if (!bits_) throw EOutOfMemory("Out of memory");
  Width = width;
  Height = height;
  BitsPerPixel = bitsPerPixel;
  RowLength = static_cast<int32_t>(row);
}

void TIMMask::FreeBits() {
  scaled_.clear();
  scaled_.shrink_to_fit();
  ScaledWidth = ScaledHeight = 0;
  scaledRowLength_ = 0;
  bits_.reset();
  Width = Height = BitsPerPixel = RowLength = 0;
}

void TIMMask::ChangeSize(int32_t newWidth, int32_t newHeight) {
  if (BitsPerPixel == 0) return;
  if (newWidth <= 0 || newHeight <= 0) {
    FreeBits();
    EmptyBox();
    return;
  }
  std::unique_ptr<uint8_t[]> old = std::move(bits_);
  const int32_t oldWidth = Width, oldHeight = Height, oldBits = BitsPerPixel, oldRowLength = RowLength;
  const bool oldAllSet = AllSet;
  const int32_t bx1 = X1, by1 = Y1, bx2 = X2, by2 = Y2;
  try {
    AllocateMask(newWidth, newHeight, oldBits);
  } catch (...) {
    bits_ = std::move(old);
    Width = oldWidth;
    Height = oldHeight;
    BitsPerPixel = oldBits;
    RowLength = oldRowLength;
    X1 = bx1;
    Y1 = by1;
    X2 = bx2;
    Y2 = by2;
    AllSet = oldAllSet;
    throw;
  }
  X1 = bx1;
  Y1 = by1;
  X2 = bx2;
  Y2 = by2;
  AllSet = oldAllSet;
  const int32_t rows = std::min(oldHeight, newHeight);
  const size_t bytes = static_cast<size_t>(std::min(oldRowLength, RowLength));
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = old.get() + static_cast<ptrdiff_t>(oldRowLength) * (oldHeight - 1 - y);
    std::memcpy(RowPointer(y), src, bytes);
  }
  if (!IsEmpty()) {
    X1 = std::min(X1, newWidth - 1);
    X2 = std::min(X2, newWidth - 1);
    Y1 = std::min(Y1, newHeight - 1);
    Y2 = std::min(Y2, newHeight - 1);
  }
}

void TIMMask::ExtendBox(int32_t x, int32_t y) {
  X1 = std::min(X1, x);
  X2 = std::max(X2, x);
  Y1 = std::min(Y1, y);
  Y2 = std::max(Y2, y);
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, Width - 1);
  Y2 = std::min(Y2, Height - 1);
}

void TIMMask::SetPixel(int32_t x, int32_t y, int32_t value) {
  if (x < 0 || y < 0 || x >= Width || y >= Height || !bits_) return;
  if (value != 0) ExtendBox(x, y);
  uint8_t* row = RowPointer(y);
  if (BitsPerPixel == 1) {
    if (value == 0) AllSet = false;
    SetBitValue(row, x, value != 0);
  } else {
    if (value != 255) AllSet = false;
    row[x] = static_cast<uint8_t>(value);
  }
}

int32_t TIMMask::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height || !bits_) return 0;
  const uint8_t* row = RowPointer(y);
  if (BitsPerPixel == 1) return TestBit(row, x) ? 1 : 0;
  return row[x];
}

void TIMMask::FillWithValue(int32_t value) {
  if (bits_) std::memset(bits_.get(), static_cast<uint8_t>(value), static_cast<size_t>(RowLength) * Height);
  AllSet = value == 255;
}

void TIMMask::Clear() {
  FillWithValue(0);
  EmptyBox();
}

int32_t TIMMask::FillSpan(int32_t value, int32_t x1, int32_t x2, int32_t y) {
  // A row outside the mask is not written: clamping it into the first or
  // last row would paint pixels the caller never asked for.
  if (!bits_ || y < 0 || y >= Height) return 0;
  if (x1 < 0) x1 = 0;
  if (x2 >= Width) x2 = Width - 1;
  uint8_t* row = RowPointer(y);
  if (BitsPerPixel == 1) {
    if (value != 1) AllSet = false;
    if (x2 < x1) return 0;
    for (int32_t x = x1; x <= x2; ++x) SetBitValue(row, x, value == 1);
    return x2 - x1 + 1;
  }
  if (value != 255) AllSet = false;
  if (x2 >= x1) std::memset(row + x1, static_cast<uint8_t>(value), static_cast<size_t>(x2 - x1 + 1));
  return x2 - x1 + 1;
}

namespace {
struct TPolyEdge {
  int64_t x0;     // x at the lower end (smaller y)
  int64_t ylow;   // y of the lower end
  int64_t yhigh;  // y of the upper end; the edge covers rows ylow .. yhigh - 1
  int64_t dx;     // signed x difference
  int64_t dy;     // positive y difference
  int64_t x;      // x at the current row
};

// x of the edge k rows above its lower end: x0 + dx x k / dy taken to the
// nearest integer, an exact half staying toward x0. This is where the
// integer stepping (q := dx div dy with a doubled error term kept within
// +-dy) lands after k steps, computed directly so that rows above the mask
// need not be stepped through.
int64_t EdgeXAt(const TPolyEdge& e, int64_t k) {
  if (e.dx == 0 || k == 0) return e.x0;
  const __int128 num = static_cast<__int128>(2) * e.dx * k;
  const __int128 den = static_cast<__int128>(2) * e.dy;
  __int128 off;
  if (e.dx > 0) {
    // ceil((2 dx k - dy) / (2 dy))
    __int128 n = num - e.dy;
    off = n >= 0 ? (n + den - 1) / den : -((-n) / den);
  } else {
    // floor((2 dx k + dy) / (2 dy))
    __int128 n = num + e.dy;
    off = n >= 0 ? n / den : -((-n + den - 1) / den);
  }
  return e.x0 + static_cast<int64_t>(off);
}

bool SlopeLess(const TPolyEdge& a, const TPolyEdge& b) {
  return static_cast<__int128>(a.dx) * b.dy < static_cast<__int128>(b.dx) * a.dy;
}

int32_t ClampToSpan(int64_t v, int32_t width) {
  if (v < -1) return -1;
  if (v > width) return width;
  return static_cast<int32_t>(v);
}
}  // namespace

void TIMMask::FillPolygon(int32_t value, const TPoint* points, int32_t count) {
  const int32_t ox1 = X1, oy1 = Y1, ox2 = X2, oy2 = Y2;
  if (count < 0 || points == nullptr) count = 0;
  if (value != 0) {
    int64_t bx1 = X1, by1 = Y1, bx2 = X2, by2 = Y2;
    for (int32_t i = 0; i < count; ++i) {
      bx1 = std::min<int64_t>(bx1, points[i].X);
      bx2 = std::max<int64_t>(bx2, static_cast<int64_t>(points[i].X) - 1);
      by1 = std::min<int64_t>(by1, points[i].Y);
      by2 = std::max<int64_t>(by2, static_cast<int64_t>(points[i].Y) - 1);
    }
    X1 = static_cast<int32_t>(bx1);
    Y1 = static_cast<int32_t>(by1);
    X2 = static_cast<int32_t>(std::max<int64_t>(bx2, std::numeric_limits<int32_t>::min()));
    Y2 = static_cast<int32_t>(std::max<int64_t>(by2, std::numeric_limits<int32_t>::min()));
  }
  X1 = std::max(X1, 0);
  X2 = std::min(X2, Width - 1);
  Y1 = std::max(Y1, 0);
  Y2 = std::min(Y2, Height - 1);

  int64_t written = 0;
  if (count >= 2 && bits_) {
    int64_t ymin = points[0].Y, ymax = points[0].Y;
    for (int32_t i = 1; i < count; ++i) {
      ymin = std::min<int64_t>(ymin, points[i].Y);
      ymax = std::max<int64_t>(ymax, points[i].Y);
    }
    // The edge table holds only the rows the mask has.
    const int64_t rowStart = std::max<int64_t>(ymin, 0);
    const int64_t rowEnd = std::min<int64_t>(ymax - 1, Height - 1);
    if (rowStart <= rowEnd) {
      std::vector<TPolyEdge> edges;
      std::vector<std::vector<int32_t>> buckets(static_cast<size_t>(rowEnd - rowStart + 1));
      for (int32_t i = 0; i < count; ++i) {
        const TPoint& p = points[i];
        const TPoint& q = points[(i + 1) % count];
        if (p.Y == q.Y) continue;
        const TPoint& lo = p.Y < q.Y ? p : q;
        const TPoint& hi = p.Y < q.Y ? q : p;
        if (hi.Y <= rowStart || lo.Y > rowEnd) continue;
        TPolyEdge e{lo.X, lo.Y, hi.Y, static_cast<int64_t>(hi.X) - lo.X, static_cast<int64_t>(hi.Y) - lo.Y, lo.X};
        const int64_t first = std::max<int64_t>(lo.Y, rowStart);
        edges.push_back(e);
        // Pushed on the front of its bucket, as a linked bucket would hold it.
        auto& bucket = buckets[static_cast<size_t>(first - rowStart)];
        bucket.insert(bucket.begin(), static_cast<int32_t>(edges.size() - 1));
      }
      std::vector<int32_t> active;
      for (int64_t y = rowStart; y <= rowEnd; ++y) {
        // Leave edges that end here; move the others to this row.
        std::erase_if(active, [&](int32_t idx) { return edges[static_cast<size_t>(idx)].yhigh <= y; });
        for (int32_t idx : active) {
          TPolyEdge& e = edges[static_cast<size_t>(idx)];
          e.x = EdgeXAt(e, y - e.ylow);
        }
        // Crossing edges (a self-intersecting outline) swap places here, so
        // pairs stay left-right and the even-odd rule holds.
        std::stable_sort(active.begin(), active.end(), [&](int32_t a, int32_t b) {
          return edges[static_cast<size_t>(a)].x < edges[static_cast<size_t>(b)].x;
        });
        for (int32_t idx : buckets[static_cast<size_t>(y - rowStart)]) {
          TPolyEdge& e = edges[static_cast<size_t>(idx)];
          e.x = EdgeXAt(e, y - e.ylow);
          auto pos = active.begin();
          while (pos != active.end()) {
            const TPolyEdge& o = edges[static_cast<size_t>(*pos)];
            if (o.x > e.x || (o.x == e.x && !SlopeLess(o, e))) break;
            ++pos;
          }
          active.insert(pos, idx);
        }
        for (size_t k = 0; k + 1 < active.size(); k += 2) {
          const int64_t a = edges[static_cast<size_t>(active[k])].x;
          const int64_t b = edges[static_cast<size_t>(active[k + 1])].x;
          if (b - 1 >= a) {
            int32_t n = FillSpan(value, ClampToSpan(a, Width), ClampToSpan(b - 1, Width), static_cast<int32_t>(y));
            if (n > 0) written += n;
          }
        }
      }
    }
  }
  if (written == 0) {
    // Nothing was written: the box stays what it was, so an emptied mask
    // stays empty and set pixels stay covered.
    X1 = ox1;
    Y1 = oy1;
    X2 = ox2;
    Y2 = oy2;
  }
}

void TIMMask::FillPolygons(int32_t value, const TPoint* points, int32_t count) {
  if (count > 0 && points != nullptr) {
    int32_t start = 0;
    for (int32_t i = 0; i <= count; ++i) {
      if (i == count || points[i].X == kPolygonSeparator) {
        FillPolygon(value, points + start, i - start);
        start = i + 1;
      }
    }
  }
  RecheckFull();
}

void TIMMask::RecalcBounds() {
  EmptyBox();
  if (!bits_) return;
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* row = RowPointer(y);
    int32_t first = -1, last = -1;
    if (BitsPerPixel == 1) {
      for (int32_t x = 0; x < Width; ++x)
        if (TestBit(row, x)) {
          if (first < 0) first = x;
          last = x;
        }
    } else {
      for (int32_t x = 0; x < Width; ++x)
        if (row[x]) {
          if (first < 0) first = x;
          last = x;
        }
    }
    if (first >= 0) {
      ExtendBox(first, y);
      ExtendBox(last, y);
    }
  }
}

void TIMMask::RecheckFull() {
  if (BitsPerPixel != 1 && BitsPerPixel != 8) {
    AllSet = true;
    return;
  }
  bool full = true;
  for (int32_t y = 0; y < Height && full; ++y) {
    const uint8_t* row = RowPointer(y);
    if (BitsPerPixel == 8) {
      for (int32_t x = 0; x < Width && full; ++x) full = row[x] == 255;
    } else {
      const int32_t whole = Width / 8;
      for (int32_t i = 0; i < whole && full; ++i) full = row[i] == 255;
      for (int32_t x = whole * 8; x < Width && full; ++x) full = TestBit(row, x) != 0;
    }
  }
  AllSet = full;
}

void TIMMask::MoveContent(int32_t& dx, int32_t& dy, bool clip) {
  if (IsEmpty()) RecalcBounds();
  if (IsEmpty() || !bits_) return;
  int64_t bx1 = X1, by1 = Y1, bx2 = X2, by2 = Y2;
  int64_t mx = dx, my = dy;
  if (clip) {
    if (mx + bx1 < 0) bx1 = -mx;
    if (my + by1 < 0) by1 = -my;
    if (mx + bx2 >= Width) bx2 = Width - 1 - mx;
    if (my + by2 >= Height) by2 = Height - 1 - my;
  } else {
    if (mx + bx1 < 0) mx = -bx1;
    if (mx + bx2 >= Width) mx = Width - 1 - bx2;
    if (my + by1 < 0) my = -by1;
    if (my + by2 >= Height) my = Height - 1 - by2;
    dx = static_cast<int32_t>(mx);
    dy = static_cast<int32_t>(my);
  }
  if (mx == 0 && my == 0) return;
  if (bx2 < bx1 || by2 < by1) {
    // Nothing of the box stays inside.
    Clear();
    return;
  }
  const int32_t x1 = static_cast<int32_t>(bx1), y1 = static_cast<int32_t>(by1);
  const int32_t x2 = static_cast<int32_t>(bx2), y2 = static_cast<int32_t>(by2);
  const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  const int32_t ddx = static_cast<int32_t>(mx), ddy = static_cast<int32_t>(my);
  const size_t blockSize = static_cast<size_t>(RowLength) * Height;
  if (BitsPerPixel == 1) {
    const int32_t tempRow = (w + 7) / 8;
    std::vector<uint8_t> temp(static_cast<size_t>(tempRow) * h);
    for (int32_t r = 0; r < h; ++r)
      CopyBitRun(temp.data() + static_cast<size_t>(tempRow) * r, RowPointer(y1 + r), 0, x1, w, RowLength);
    std::memset(bits_.get(), 0, blockSize);
    for (int32_t r = 0; r < h; ++r)
      CopyBitRun(RowPointer(y1 + r + ddy), temp.data() + static_cast<size_t>(tempRow) * r, x1 + ddx, 0, w, tempRow);
  } else {
    std::vector<uint8_t> aside(bits_.get(), bits_.get() + blockSize);
    std::memset(bits_.get(), 0, blockSize);
    auto asideRow = [&](int32_t y) { return aside.data() + static_cast<ptrdiff_t>(RowLength) * (Height - 1 - y); };
    for (int32_t y = y1; y <= y2; ++y) {
      const int32_t ty = y + ddy;
      if (ty < 0 || ty >= Height) continue;
      const uint8_t* src = asideRow(y);
      uint8_t* dst = RowPointer(ty);
      for (int32_t x = x1; x <= x2; ++x) {
        const int32_t tx = x + ddx;
        if (tx >= 0 && tx < Width) dst[tx] = src[x];
      }
    }
  }
  X1 = std::clamp(x1 + ddx, 0, Width - 1);
  X2 = std::clamp(x2 + ddx, 0, Width - 1);
  Y1 = std::clamp(y1 + ddy, 0, Height - 1);
  Y2 = std::clamp(y2 + ddy, 0, Height - 1);
}

namespace {
// Bytes of one pixel that a 1-bit mask copies between two images of the
// same format; 0 for formats it does not copy (1-bit images go bit by bit).
int32_t MergeBytesPerPixel(TIMPixelFormatKind f) {
  switch (f) {
    case im8p:
    case im8g: return 1;
    case im16gray: return 2;
    case im24RGB:
    case imCIELab: return 3;
    case im32f:
    case imCMYK: return 4;
    case imRGB48: return 6;
    default: return 0;
  }
}

// d + floor((s - d) x m / 256): an arithmetic shift floors toward minus
// infinity.
inline uint8_t BlendByte(int32_t d, int32_t s, int32_t m) { return static_cast<uint8_t>(d + (((s - d) * m) >> 8)); }
}  // namespace

void TIMMask::MergeThroughMask(TIMBitmap& dest, TIMBitmap& source, bool destIsCropped, bool sourceIsCropped,
                               bool mergeAlpha) {
  if (IsEmpty() || !bits_) return;
  int32_t x1 = std::max(X1, 0), y1 = std::max(Y1, 0);
  int32_t x2 = std::min(X2, Width - 1), y2 = std::min(Y2, Height - 1);
  const int32_t sw = source.GetWidth(), sh = source.GetHeight();
  const int32_t dw = dest.GetWidth(), dh = dest.GetHeight();
  if (sourceIsCropped) {
    x2 = X1 + std::min({X2 - X1, sw - 1, dw - 1});
    y2 = Y1 + std::min({Y2 - Y1, sh - 1, dh - 1});
    x2 = std::min(x2, Width - 1);
    y2 = std::min(y2, Height - 1);
  }
  if (x2 < x1 || y2 < y1) return;
  const int32_t sox = sourceIsCropped ? X1 : 0, soy = sourceIsCropped ? Y1 : 0;
  const int32_t dox = destIsCropped ? X1 : 0, doy = destIsCropped ? Y1 : 0;
  // Columns whose source and destination pixels both exist.
  const int32_t cx1 = std::max({x1, sox, dox});
  const int32_t cx2 = std::min({x2, sw - 1 + sox, dw - 1 + dox});
  const int32_t cy1 = std::max({y1, soy, doy});
  const int32_t cy2 = std::min({y2, sh - 1 + soy, dh - 1 + doy});
  if (cx2 < cx1 || cy2 < cy1) return;

  const TIMPixelFormatKind sf = source.GetPixelFormat();
  const TIMPixelFormatKind df = dest.GetPixelFormat();
  if (&source != &dest && sf == df) {
    const int32_t bpp = MergeBytesPerPixel(sf);
    for (int32_t y = cy1; y <= cy2; ++y) {
      const uint8_t* m = RowPointer(y);
      const uint8_t* s = source.RowPointer(y - soy);
      uint8_t* d = dest.RowPointer(y - doy);
      if (!s || !d) continue;
      for (int32_t x = cx1; x <= cx2; ++x) {
        const int32_t sx = x - sox, dx = x - dox;
        if (BitsPerPixel == 1) {
          if (!TestBit(m, x)) continue;
          if (sf == im1g) SetBitValue(d, dx, TestBit(s, sx) != 0);
          else if (bpp > 0)
            std::memcpy(d + static_cast<ptrdiff_t>(dx) * bpp, s + static_cast<ptrdiff_t>(sx) * bpp,
                        static_cast<size_t>(bpp));
        } else {
          const int32_t mv = m[x];
          if (sf == im24RGB) {
            for (int c = 0; c < 3; ++c) d[3 * dx + c] = BlendByte(d[3 * dx + c], s[3 * sx + c], mv);
          } else if (sf == im8g || sf == im8p) {
            d[dx] = BlendByte(d[dx], s[sx], mv);
          } else if (sf == im1g) {
            if (mv != 0) SetBitValue(d, dx, TestBit(s, sx) != 0);
          }
        }
      }
    }
  }

  if (!mergeAlpha) return;
  TIMBitmap* destAlpha = dest.GetAlphaBitmap();
  if (!destAlpha) return;
  TIMBitmap* srcAlpha = source.HasAlphaBitmap() ? source.GetAlphaBitmap() : nullptr;
  if (srcAlpha == destAlpha) srcAlpha = nullptr;
  for (int32_t y = cy1; y <= cy2; ++y) {
    const uint8_t* m = RowPointer(y);
    const uint8_t* sa = srcAlpha ? srcAlpha->RowPointer(y - soy) : nullptr;
    uint8_t* da = destAlpha->RowPointer(y - doy);
    if (!da) continue;
    for (int32_t x = cx1; x <= cx2; ++x) {
      const int32_t a = sa ? sa[x - sox] : 255;
      if (BitsPerPixel == 1) {
        da[x - dox] = TestBit(m, x) ? static_cast<uint8_t>(a) : 0;
      } else {
        const int32_t mv = m[x];
        da[x - dox] = mv != 0 ? static_cast<uint8_t>(std::min(a, mv)) : 0;
      }
    }
  }
  destAlpha->AllSet = false;
}
