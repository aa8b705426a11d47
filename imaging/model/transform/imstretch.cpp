// TIMBitmap::StretchCopyTo: a rectangle of an image copied, scaled, into an
// im24RGB image together with an alpha channel limited by an opacity, as
// layers are flattened.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/render/imrender_filtered.h"

namespace {

// start + ((offset x step) shr 14), held to 0 .. length - 1. offset and
// step are not negative; a product past 64 bits lies beyond any source.
int32_t MapPosition(int32_t start, int64_t offset, int64_t step, int32_t length) {
  int64_t product = 0;
  if (__builtin_mul_overflow(offset, step, &product)) return length - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(start + (product >> 14), 0, length - 1));
}

struct TStretchGeometry {
  int32_t FirstColumn, LastColumn, FirstRow, LastRow;
  // Source column of each destination column FirstColumn .. LastColumn, and
  // source row of each destination row, or empty for a plain row copy.
  std::vector<int32_t> Columns, Rows;
  int32_t ColumnShift = 0, RowShift = 0;  // plain copy: source = dest + shift

  int32_t SourceColumn(int32_t x) const {
    return Columns.empty() ? x + ColumnShift : Columns[static_cast<size_t>(x - FirstColumn)];
  }
  int32_t SourceRow(int32_t y) const {
    return Rows.empty() ? y + RowShift : Rows[static_cast<size_t>(y - FirstRow)];
  }
};

// The direct copy of `source` into `dest` (both checked by the caller):
// pixels only when writePixels and the source is im1g or im24RGB.
void DirectStretchCopy(TIMBitmap& source, TIMBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth,
                       int32_t dstHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                       int32_t opacity, bool writePixels) {
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  const int32_t sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
  if (sourceWidth <= 0 || sourceHeight <= 0) return;
  const int64_t ystep = static_cast<int64_t>(static_cast<double>(srcHeight) / dstHeight * 16384);
  const int64_t xstep = static_cast<int64_t>(static_cast<double>(srcWidth) / dstWidth * 16384);

  TStretchGeometry g;
  g.FirstColumn = std::max(dstX, 0);
  g.LastColumn = static_cast<int32_t>(std::min<int64_t>(int64_t{dstX} + dstWidth - 1, dest.GetWidth() - 1));
  g.FirstRow = std::max(dstY, 0);
  g.LastRow = static_cast<int32_t>(std::min<int64_t>(int64_t{dstY} + dstHeight - 1, dest.GetHeight() - 1));
  if (g.FirstColumn > g.LastColumn || g.FirstRow > g.LastRow) return;

  TIMBitmap* sourceAlpha = source.HasAlphaBitmap() ? source.GetAlphaBitmap() : nullptr;
  const bool copyAlpha = sourceAlpha && !sourceAlpha->AllSet;
  const bool scaled = xstep != 16384 || ystep != 16384;
  // The source rectangle is the caller's to keep inside the source; one
  // that is not reads clamped positions instead of memory past the rows.
  const bool inside = int64_t{g.FirstColumn} - dstX + srcX >= 0 && int64_t{g.LastColumn} - dstX + srcX < sourceWidth &&
                      int64_t{g.FirstRow} - dstY + srcY >= 0 && int64_t{g.LastRow} - dstY + srcY < sourceHeight;
  if (scaled || !inside || source.GetPixelFormat() == im1g || copyAlpha) {
    for (int32_t x = g.FirstColumn; x <= g.LastColumn; ++x)
      g.Columns.push_back(MapPosition(srcX, x - int64_t{dstX}, xstep, sourceWidth));
    for (int32_t y = g.FirstRow; y <= g.LastRow; ++y)
      g.Rows.push_back(MapPosition(srcY, y - int64_t{dstY}, ystep, sourceHeight));
  } else {
    g.ColumnShift = srcX - dstX;
    g.RowShift = srcY - dstY;
  }

  // Alpha: the source's, limited to the opacity, or the opacity itself.
  if (TIMBitmap* destAlpha = dest.GetAlphaBitmap(); destAlpha && !destAlpha->IsEmpty()) {
    if (copyAlpha) {
      TAccessScope readOnly(*sourceAlpha, 1);
      const int32_t alphaWidth = sourceAlpha->GetWidth(), alphaHeight = sourceAlpha->GetHeight();
      bool anyBelowFull = false;
      for (int32_t y = g.FirstRow; y <= g.LastRow; ++y) {
        const int32_t sy = g.SourceRow(y);
        if (sy >= alphaHeight) continue;  // an alpha channel smaller than its image
        const uint8_t* a = sourceAlpha->RowPointer(sy);
        uint8_t* d = destAlpha->RowPointer(y);
        if (!a || !d) continue;
        for (int32_t x = g.FirstColumn; x <= g.LastColumn; ++x) {
          const int32_t sx = g.SourceColumn(x);
          const uint8_t v = static_cast<uint8_t>(std::min<int32_t>(sx < alphaWidth ? a[sx] : 255, opacity));
          d[x] = v;
          anyBelowFull |= v < 255;
        }
      }
      if (anyBelowFull) destAlpha->AllSet = false;
    } else {
      destAlpha->FillRectangle(g.FirstColumn, g.FirstRow, g.LastColumn, g.LastRow, opacity);
      // The fill leaves AllSet alone; an alpha channel that is no longer
      // opaque everywhere must not claim to be.
      if (opacity < 255) destAlpha->AllSet = false;
    }
  }

  if (!writePixels) return;
  const TIMPixelFormatKind format = source.GetPixelFormat();
  if (format != im1g && format != im24RGB) return;
  for (int32_t y = g.FirstRow; y <= g.LastRow; ++y) {
    const uint8_t* s = source.RowPointer(g.SourceRow(y));
    uint8_t* d = dest.RowPointer(y);
    if (!s || !d) continue;
    if (format == im24RGB && g.Columns.empty()) {
      std::memcpy(d + 3 * static_cast<size_t>(g.FirstColumn), s + 3 * static_cast<size_t>(g.FirstColumn + g.ColumnShift),
                  3 * static_cast<size_t>(g.LastColumn - g.FirstColumn + 1));
      continue;
    }
    for (int32_t x = g.FirstColumn; x <= g.LastColumn; ++x) {
      const int32_t sx = g.SourceColumn(x);
      uint8_t* q = d + 3 * static_cast<size_t>(x);
      if (format == im1g) {
        std::memset(q, TestBit(s, sx) ? 255 : 0, 3);
      } else {
        std::memcpy(q, s + 3 * static_cast<size_t>(sx), 3);
      }
    }
  }
}

}  // namespace

void TIMBitmap::StretchCopyTo(TIMBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                              int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, TResampleFilter filter,
                              int32_t opacity) {
  // Pixels are written as 3 bytes: only an im24RGB destination can take them.
  if (&dest == this || dest.GetPixelFormat() != im24RGB || dest.IsEmpty() || IsEmpty()) return;
  opacity = std::clamp(opacity, 0, 255);
  TAccessScope readOnly(*this, 1);
  try {
    if (filter != rfNone && (dstWidth != srcWidth || dstHeight != srcHeight)) {
      if (dstWidth < 1 || dstHeight < 1) return;
      const TIMPixelFormatKind format = GetPixelFormat();
      std::unique_ptr<TIMBitmap> scaled;
      if (format == im1g && !HasAlphaBitmap() && dstWidth <= srcWidth) {
        scaled = MonoBoxRectangle(*this, srcX, srcY, srcWidth, srcHeight, dstWidth, dstHeight);
      } else {
        scaled = ResampleRectangle(*this, srcX, srcY, srcWidth, srcHeight, dstWidth, dstHeight, filter, true);
      }
      if (!scaled) return;
      // Sources without pixels of their own here give only their alpha.
      DirectStretchCopy(*scaled, dest, dstX, dstY, dstWidth, dstHeight, 0, 0, dstWidth, dstHeight, opacity,
                        format == im1g || format == im24RGB);
      return;
    }
    DirectStretchCopy(*this, dest, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight, opacity, true);
  } catch (const std::exception&) {
    // The copy reports nothing; what was copied so far stays.
  }
}
