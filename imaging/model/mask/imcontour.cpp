#include "imaging/model/mask/imcontour.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "platform/sysutils.h"

namespace {

bool Similar(const TIMRGB& a, const TIMRGB& b, int32_t tolerance) {
  return std::abs(a.Red - b.Red) <= tolerance && std::abs(a.Green - b.Green) <= tolerance &&
         std::abs(a.Blue - b.Blue) <= tolerance;
}

// The visited pixels of a seed fill, one bit each, with their bounding box.
struct TRegion {
  int32_t width = 0;
  int32_t height = 0;
  int64_t rowBytes = 0;
  std::vector<uint8_t> bits;
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = std::numeric_limits<int32_t>::max();
  int32_t maxX = -1, maxY = -1;

  bool Test(int32_t x, int32_t y) const {
    return (bits[static_cast<size_t>(rowBytes * y + x / 8)] & (0x80 >> (x & 7))) != 0;
  }
  void Set(int32_t x, int32_t y) {
    bits[static_cast<size_t>(rowBytes * y + x / 8)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  bool Empty() const { return maxX < 0; }
};

template <class T>
void AllocateOrRaise(std::vector<T>& v, long double count) {
  if (count > static_cast<long double>(std::numeric_limits<ptrdiff_t>::max() / 4)) throw EOutOfMemory("Out of memory");
  try {
    v.assign(static_cast<size_t>(count), T{});
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

struct TSeedSpan {
  int32_t y, xLeft, xRight, dy;
};

// Scan-line seed fill with a stack of spans (Heckbert): each span is
// remembered with the direction to continue in; leaks past a parent span's
// ends are pushed back toward the parent's row.
TRegion FillRegion(TIMBitmap& bitmap, int32_t x, int32_t y, int32_t tolerance) {
  TRegion r;
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (x < 0 || y < 0 || x >= w || y >= h || bitmap.IsEmpty()) return r;
  r.width = w;
  r.height = h;
  r.rowBytes = w / 8 + 1;
  AllocateOrRaise(r.bits, static_cast<long double>(r.rowBytes) * h);
  const TIMRGB clicked = bitmap.GetPixelAsRGB(x, y);
  auto inside = [&](int32_t px, int32_t py) {
    return !r.Test(px, py) && Similar(bitmap.GetPixelAsRGB(px, py), clicked, tolerance);
  };
  std::vector<TSeedSpan> stack;
  stack.reserve(static_cast<size_t>(2) * static_cast<size_t>(w));
  stack.push_back({y, x, x, 1});
  stack.push_back({y + 1, x, x, -1});
  while (!stack.empty()) {
    const TSeedSpan s = stack.back();
    stack.pop_back();
    const int64_t row64 = static_cast<int64_t>(s.y) + s.dy;
    if (row64 < 0 || row64 >= h) continue;
    const int32_t row = static_cast<int32_t>(row64);
    const int32_t x1 = s.xLeft, x2 = s.xRight, dy = s.dy;
    int32_t px = x1;
    while (px >= 0 && inside(px, row)) {
      r.Set(px, row);
      --px;
    }
    int32_t left = x1;
    bool runAtStart = false;
    if (px < x1) {
      left = px + 1;
      if (left < x1) stack.push_back({row, left, x1 - 1, -dy});
      px = x1 + 1;
      runAtStart = true;
    }
    for (;;) {
      if (runAtStart) {
        while (px < w && inside(px, row)) {
          r.Set(px, row);
          ++px;
        }
        stack.push_back({row, left, px - 1, dy});
        if (px > x2 + 1) stack.push_back({row, x2 + 1, px - 1, -dy});
      }
      // Skip to the next similar, unvisited pixel within the parent span.
      ++px;
      while (px <= x2 && !inside(px, row)) ++px;
      if (px > x2) break;
      left = px;
      runAtStart = true;
    }
  }
  return r;
}

// Direction j: offset and chain code (codes count counter-clockwise from
// east in steps of 45 degrees, y growing downwards).
constexpr int32_t kDirX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
constexpr int32_t kDirY[8] = {0, -1, 0, 1, -1, -1, 1, 1};
constexpr int32_t kDirCode[8] = {0, 2, 4, 6, 1, 3, 5, 7};
constexpr int32_t kCodeX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int32_t kCodeY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

}  // namespace

void MagicWandFill(TIMBitmap& bitmap, int32_t x, int32_t y, bool dilate, int32_t tolerance, TIMMask& mask,
                   int32_t maskValue) {
  TRegion r = FillRegion(bitmap, x, y, tolerance);
  if (r.Empty()) return;
  for (int32_t py = r.minY; py <= r.maxY; ++py)
    for (int32_t px = r.minX; px <= r.maxX; ++px) {
      if (!r.Test(px, py)) continue;
      if (!dilate) {
        mask.SetPixel(px, py, maskValue);
        continue;
      }
      for (int32_t ny = std::max(py - 1, 0); ny <= std::min(py + 1, r.height - 1); ++ny)
        for (int32_t nx = std::max(px - 1, 0); nx <= std::min(px + 1, r.width - 1); ++nx)
          mask.SetPixel(nx, ny, maskValue);
    }
}

void MagicWandSelectColor(TIMBitmap& bitmap, int32_t x, int32_t y, int32_t tolerance, TIMMask& mask,
                          int32_t maskValue) {
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (x < 0 || y < 0 || x >= w || y >= h || bitmap.IsEmpty()) return;
  const TIMRGB clicked = bitmap.GetPixelAsRGB(x, y);
  for (int32_t py = 0; py < h; ++py)
    for (int32_t px = 0; px < w; ++px)
      if (Similar(bitmap.GetPixelAsRGB(px, py), clicked, tolerance)) mask.SetPixel(px, py, maskValue);
}

std::vector<TPoint> MagicWandOutline(TIMBitmap& bitmap, int32_t x, int32_t y, bool dilate, int32_t tolerance) {
  std::vector<TPoint> points;
  TRegion r = FillRegion(bitmap, x, y, tolerance);
  if (r.Empty()) return points;

  // 1. The region in its bounding box, grown within the box when asked.
  const int64_t boxW = static_cast<int64_t>(r.maxX) - r.minX + 1, boxH = static_cast<int64_t>(r.maxY) - r.minY + 1;
  std::vector<uint8_t> box;
  AllocateOrRaise(box, static_cast<long double>(boxW) * boxH);
  auto boxAt = [&](int64_t c, int64_t rr) -> uint8_t& { return box[static_cast<size_t>(rr * boxW + c)]; };
  for (int64_t rr = 0; rr < boxH; ++rr)
    for (int64_t c = 0; c < boxW; ++c) {
      if (!r.Test(static_cast<int32_t>(c + r.minX), static_cast<int32_t>(rr + r.minY))) continue;
      if (!dilate) {
        boxAt(c, rr) = 1;
        continue;
      }
      for (int64_t nr = std::max<int64_t>(rr - 1, 0); nr <= std::min<int64_t>(rr + 1, boxH - 1); ++nr)
        for (int64_t nc = std::max<int64_t>(c - 1, 0); nc <= std::min<int64_t>(c + 1, boxW - 1); ++nc)
          boxAt(nc, nr) = 1;
    }

  // 2. A grid four times finer with a margin of two cells on every side.
  const int64_t gridW = boxW * 4 + 4, gridH = boxH * 4 + 4;
  std::vector<uint8_t> grid;
  AllocateOrRaise(grid, static_cast<long double>(gridW) * gridH);
  auto cell = [&](int64_t c, int64_t rr) -> uint8_t& { return grid[static_cast<size_t>(rr * gridW + c)]; };
  auto cellOr0 = [&](int64_t c, int64_t rr) -> uint8_t {
    return (c < 0 || rr < 0 || c >= gridW || rr >= gridH) ? 0 : grid[static_cast<size_t>(rr * gridW + c)];
  };
  for (int64_t rr = 0; rr < boxH; ++rr)
    for (int64_t c = 0; c < boxW; ++c)
      if (boxAt(c, rr))
        for (int64_t gr = rr * 4 + 2; gr <= rr * 4 + 5; ++gr)
          for (int64_t gc = c * 4 + 2; gc <= c * 4 + 5; ++gc) cell(gc, gr) = 1;
  box.clear();
  box.shrink_to_fit();

  // 3. Boundary cells: every empty cell with a filled cell beside, above or
  // below it (diagonal neighbours do not count).
  for (int64_t rr = 0; rr < gridH; ++rr)
    for (int64_t c = 0; c < gridW; ++c)
      if (cell(c, rr) == 0 && (cellOr0(c - 1, rr) == 1 || cellOr0(c + 1, rr) == 1 || cellOr0(c, rr - 1) == 1 ||
                               cellOr0(c, rr + 1) == 1))
        cell(c, rr) = 3;

  // 4. Start at the boundary cell nearest to the top-left corner of the
  // boundary's bounding box, the first in row order on a tie.
  int64_t bx1 = gridW, by1 = gridH;
  for (int64_t rr = 0; rr < gridH; ++rr)
    for (int64_t c = 1; c < gridW; ++c)
      if (cell(c, rr) == 3) {
        bx1 = std::min(bx1, c);
        by1 = std::min(by1, rr);
      }
  if (bx1 == gridW) return points;
  int64_t sc = -1, sr = -1, best = std::numeric_limits<int64_t>::max();
  for (int64_t rr = 0; rr < gridH; ++rr)
    for (int64_t c = 1; c < gridW; ++c)
      if (cell(c, rr) == 3) {
        const int64_t d = (c - bx1) * (c - bx1) + (rr - by1) * (rr - by1);
        if (d < best) {
          best = d;
          sc = c;
          sr = rr;
        }
      }
  cell(sc, sr) = 2;

  // 5. Follow the boundary, keeping the current direction while it holds
  // and otherwise taking the first direction of the table that does.
  std::vector<uint8_t> codes;
  int64_t cc = sc, cr = sr;
  int32_t dir = 4;
  for (;;) {
    if (cellOr0(cc + kDirX[dir], cr + kDirY[dir]) == 3) {
      cc += kDirX[dir];
      cr += kDirY[dir];
      cell(cc, cr) = 2;
      codes.push_back(static_cast<uint8_t>(kDirCode[dir]));
    }
    int32_t j = 0;
    while (j < 8 && cellOr0(cc + kDirX[j], cr + kDirY[j]) != 3) ++j;
    if (j == 8) break;
    cc += kDirX[j];
    cr += kDirY[j];
    cell(cc, cr) = 2;
    codes.push_back(static_cast<uint8_t>(kDirCode[j]));
    dir = j;
  }
  // 6. Close the loop when the start is one step away.
  for (int32_t j = 0; j < 8; ++j)
    if (cc + kDirX[j] == sc && cr + kDirY[j] == sr) {
      codes.push_back(static_cast<uint8_t>(kDirCode[j]));
      break;
    }

  // 7. The start and every point where the direction changes, then 8. back
  // from grid cells to pixel corners.
  int64_t px = sc - 1 + static_cast<int64_t>(r.minX) * 4;
  int64_t py = sr - 1 + static_cast<int64_t>(r.minY) * 4;
  auto emit = [&]() { points.push_back(TPoint{static_cast<int32_t>(px / 4), static_cast<int32_t>(py / 4)}); };
  emit();
  uint8_t prev = codes.empty() ? 0 : codes[0];
  for (uint8_t code : codes) {
    if (code != prev) emit();
    prev = code;
    px += kCodeX[code];
    py += kCodeY[code];
  }
  return points;
}
