// TIMBitmap::RenderScaledTo and its wrappers: clipping of the two
// rectangles, the filtered path through a resampled copy, the caches of
// destination rows and source maps, and the choice of the row renderer.
#include "imaging/model/render/imrender.h"

#include <algorithm>
#include <cmath>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/render/imrender_filtered.h"
#include "platform/sysutils.h"

double RenderContrastFactor(int32_t contrast) {
  const double c = contrast;
  return c < 0 ? 1 - std::sqrt(-c) / 10 : c / 10 + 1;
}

int64_t RenderContrastFixed(int32_t contrast) {
  constexpr long double kLimit = static_cast<long double>(int64_t{1} << 30);
  long double k = std::trunc(static_cast<long double>(RenderContrastFactor(contrast)) * 65536.0L);
  return static_cast<int64_t>(std::clamp(k, -kLimit, kLimit));
}

uint8_t RenderAdjustChannel8(int32_t v, int32_t offset, int64_t k) {
  // |k| <= 2^30 and |v + offset - 128| < 2^32: the product fits 63 bits.
  const int64_t centred = static_cast<int64_t>(v) + offset - 128;
  const int64_t r = (k * centred) / 65536 + 128;
  return ClampToByte(r);
}

uint8_t RenderAdjustChannel16(int32_t w, int32_t offset, double factor) {
  const long double x =
      (static_cast<long double>(w) + offset - 32768.0L) * static_cast<long double>(factor) + 32768.0L;
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 65536.0L) return 255;
  return static_cast<uint8_t>(static_cast<int64_t>(x) / 256);
}

namespace {

int32_t Limit(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// A kept row table is used only while it still names every row of dest:
// reallocation or a new TBitmap moves the rows.
bool RowTableFits(const std::vector<uint8_t*>& table, TIMBitmap& dest, int32_t destHeight) {
  if (table.size() != static_cast<size_t>(destHeight) || destHeight == 0) return false;
  return table.front() == dest.RowPointer(0) && table.back() == dest.RowPointer(destHeight - 1);
}

// A kept map is used only while it covers positions first .. last and every
// entry there names a pixel of the source; otherwise it is made again.
bool MapFits(const std::vector<int32_t>& map, int32_t first, int32_t last, int32_t sourceLength) {
  if (first < 0 || static_cast<size_t>(last) >= map.size()) return false;
  for (int32_t i = first; i <= last; ++i)
    if (map[static_cast<size_t>(i)] < 0 || map[static_cast<size_t>(i)] >= sourceLength) return false;
  return true;
}

// Entry i: ClampInt(trunc(i x ratio + start), 0, sourceLength - 1).
std::vector<int32_t> BuildMap(int32_t count, double ratio, int32_t start, int32_t sourceLength) {
  std::vector<int32_t> map(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    map[static_cast<size_t>(i)] =
        ClampInt(TruncClamp32(static_cast<long double>(i * ratio + start)), 0, sourceLength - 1);
  return map;
}

}  // namespace

void TIMBitmap::RenderScaledTo(TIMBitmap& dest, std::vector<uint8_t*>& rowTable, std::vector<int32_t>& columnMap,
                               std::vector<int32_t>& rowMap, const TIMClipRect* clipRect, int32_t dstX,
                               int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t srcX, int32_t srcY,
                               int32_t srcWidth, int32_t srcHeight, bool enableAlpha, bool reuseRows,
                               int32_t transparency, TResampleFilter filter, bool freeCaches, uint8_t blendOp) {
  // Rows of this image are only read here: temporary-file rows are never
  // written back.
  TAccessScope readOnly(*this, 1);
  TIMBitmap* alpha = TIMBitmapRows::Alpha(*this);
  std::unique_ptr<TAccessScope> alphaReadOnly;
  if (alpha) alphaReadOnly = std::make_unique<TAccessScope>(*alpha, 1);

  // The renderers write 3-byte pixels: any other destination, or drawing an
  // image into itself, would corrupt rows.
  if (&dest == this || dest.GetPixelFormat() != im24RGB || dest.IsEmpty()) return;
  const int32_t sourceWidth = GetWidth(), sourceHeight = GetHeight();
  if (IsEmpty() || sourceWidth <= 0 || sourceHeight <= 0) return;
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  const int32_t destWidth = dest.GetWidth(), destHeight = dest.GetHeight();
  if (dstY > destHeight - 1 || dstX > destWidth - 1) return;

  const double yratio = static_cast<double>(srcHeight) / dstHeight;
  const double xratio = static_cast<double>(srcWidth) / dstWidth;

  // Clip against dest, one axis at a time: the part hidden before 0 moves
  // the source start by what it covers, the part past the end shortens the
  // source by what it covers.
  int64_t sX = srcX, sY = srcY, sW = srcWidth, sH = srcHeight;
  int64_t dX = dstX, dY = dstY, dW = dstWidth, dH = dstHeight;
  auto clipAxis = [](int64_t& d, int64_t& dLength, int64_t& s, int64_t& sLength, int64_t limit, double ratio) {
    if (d < 0) {
      const int64_t shift = TruncClamp32(static_cast<long double>(-d) * ratio);
      s += shift;
      sLength -= shift;
      dLength += d;
      d = 0;
    }
    if (d + dLength > limit) {
      sLength -= TruncClamp32(static_cast<long double>(d + dLength - limit) * ratio);
      dLength = limit - d;
    }
  };
  clipAxis(dY, dH, sY, sH, destHeight, yratio);
  clipAxis(dX, dW, sX, sW, destWidth, xratio);
  dstX = Limit(ClampTo32(dX), 0, destWidth - 1);
  dstY = Limit(ClampTo32(dY), 0, destHeight - 1);
  dstWidth = Limit(ClampTo32(dW), 0, destWidth);
  dstHeight = Limit(ClampTo32(dH), 0, destHeight);
  srcX = Limit(ClampTo32(sX), 0, sourceWidth - 1);
  srcY = Limit(ClampTo32(sY), 0, sourceHeight - 1);
  srcWidth = Limit(ClampTo32(sW), 0, sourceWidth);
  srcHeight = Limit(ClampTo32(sH), 0, sourceHeight);
  if (dstWidth == 0 || dstHeight == 0 || srcWidth == 0 || srcHeight == 0) return;
  transparency = Limit(transparency, 0, 255);

  const TIMPixelFormatKind format = GetPixelFormat();
  // A source rectangle of a single pixel has nothing to filter (the
  // resamplers leave their target unwritten for it).
  const bool filterable = srcWidth > 1 || srcHeight > 1;
  if (filter != rfNone && (srcWidth != dstWidth || srcHeight != dstHeight) && (format == im1g || format == im24RGB) &&
      filterable) {
    std::unique_ptr<TIMBitmap> scaled = RenderFilteredCopy(*this, srcX, srcY, srcWidth, srcHeight, dstWidth,
                                                           dstHeight, filter, enableAlpha);
    if (scaled) {
      std::vector<int32_t> freshColumns, freshRows;
      scaled->RenderScaledTo(dest, rowTable, freshColumns, freshRows, clipRect, dstX, dstY, dstWidth, dstHeight, 0,
                             0, dstWidth, dstHeight, enableAlpha, reuseRows, transparency, rfNone, freeCaches,
                             blendOp);
    }
    return;
  }

  TIMRenderRowsParams p;
  p.Dest = &dest;
  p.BlendOp = blendOp;
  p.ReuseRows = reuseRows;
  p.Transparency = transparency;
  p.DstX = dstX;
  p.DstY = dstY;
  p.SrcX = srcX;
  p.SrcY = srcY;

  // Row table: temporary-file storage maps one row at a time, so its rows
  // have no lasting addresses and are asked for row by row instead.
  std::vector<uint8_t*> newRowTable;
  bool rowTableMade = false;
  if (dest.Location() != imTempFile) {
    if (RowTableFits(rowTable, dest, destHeight)) {
      p.RowTable = &rowTable;
    } else {
      rowTable.clear();
      newRowTable.resize(static_cast<size_t>(destHeight));
      for (int32_t y = 0; y < destHeight; ++y) newRowTable[static_cast<size_t>(y)] = dest.RowPointer(y);
      p.RowTable = &newRowTable;
      rowTableMade = true;
    }
  } else {
    rowTable.clear();
  }

  p.YStep = TruncClamp32(static_cast<long double>(srcHeight) / dstHeight * 16384.0L);
  p.XStep = TruncClamp32(static_cast<long double>(srcWidth) / dstWidth * 16384.0L);

  constexpr int32_t kNoClipLow = -2147483646, kNoClipHigh = 2147483646;
  const int32_t clipLeft = clipRect ? clipRect->Left : kNoClipLow;
  const int32_t clipTop = clipRect ? clipRect->Top : kNoClipLow;
  const int32_t clipRight = clipRect ? clipRect->Right : kNoClipHigh;
  const int32_t clipBottom = clipRect ? clipRect->Bottom : kNoClipHigh;
  // The visible end of the destination rectangle; maps cover it whole so
  // that a kept map serves any clip rectangle.
  const int32_t endColumn = std::min(dstX + dstWidth - 1, destWidth - 1);
  const int32_t endRow = std::min(dstY + dstHeight - 1, destHeight - 1);
  // dstX, dstY are inside dest and the ends are too, so these stay inside;
  // a clip rectangle off the destination rectangle leaves First past Last.
  p.FirstColumn = std::max(clipLeft, dstX);
  p.LastColumn = std::min(clipRight, endColumn);
  p.FirstRow = std::max(clipTop, dstY);
  p.LastRow = std::min(clipBottom, endRow);

  TIMBitmap* alphaChannel = TIMBitmapRows::Alpha(*this);
  // An alpha channel of another size than the image (left behind by a size
  // change) cannot be read through the maps safely; it is ignored.
  p.UseAlpha = enableAlpha && alphaChannel && !alphaChannel->AllSet && alphaChannel->GetWidth() == sourceWidth &&
               alphaChannel->GetHeight() == sourceHeight;

  const bool unscaled = p.YStep == 16384 && p.XStep == 16384;
  const bool plainCopy = unscaled && format == im24RGB && transparency >= 255 && !p.UseAlpha && !AdjustColors &&
                         Contrast == 0 && blendOp == 0;
  std::vector<int32_t> newColumnMap, newRowMap;
  bool columnMapMade = false, rowMapMade = false;
  if (plainCopy) {
    // The unscaled copy reads source pixels straight: keep it inside the
    // source when the source rectangle runs past its right or bottom edge.
    p.LastColumn = std::min<int64_t>(p.LastColumn, static_cast<int64_t>(sourceWidth) - 1 - srcX + dstX);
    p.LastRow = std::min<int64_t>(p.LastRow, static_cast<int64_t>(sourceHeight) - 1 - srcY + dstY);
  } else if (p.FirstColumn <= p.LastColumn && p.FirstRow <= p.LastRow) {
    if (MapFits(columnMap, p.FirstColumn - dstX, p.LastColumn - dstX, sourceWidth)) {
      p.ColumnMap = columnMap.data();
    } else {
      columnMap.clear();
      newColumnMap = BuildMap(endColumn - dstX + 1, xratio, srcX, sourceWidth);
      p.ColumnMap = newColumnMap.data();
      columnMapMade = true;
    }
    if (MapFits(rowMap, p.FirstRow - dstY, p.LastRow - dstY, sourceHeight)) {
      p.RowMap = rowMap.data();
    } else {
      rowMap.clear();
      newRowMap = BuildMap(endRow - dstY + 1, yratio, srcY, sourceHeight);
      p.RowMap = newRowMap.data();
      rowMapMade = true;
    }
  }

  if (p.FirstColumn <= p.LastColumn && p.FirstRow <= p.LastRow) {
    const bool withAlpha = transparency < 255 || p.UseAlpha;
    try {
      switch (format) {
        case im24RGB: withAlpha ? RenderRowsRGB24Alpha(p) : RenderRowsRGB24(p); break;
        case im32RGBX: withAlpha ? RenderRowsRGB32Alpha(p) : RenderRowsRGB32(p); break;
        case im1g: withAlpha ? RenderRowsMonoAlpha(p) : RenderRowsMono(p); break;
        case im8g: withAlpha ? RenderRowsGray8Alpha(p) : RenderRowsGray8(p); break;
        case im8p: withAlpha ? RenderRowsPaletteAlpha(p) : RenderRowsPalette(p); break;
        case im16gray: withAlpha ? RenderRowsGray16Alpha(p) : RenderRowsGray16(p); break;
        case im32f: withAlpha ? RenderRowsFloatAlpha(p) : RenderRowsFloat(p); break;
        case imCMYK: withAlpha ? RenderRowsCMYKAlpha(p) : RenderRowsCMYK(p); break;
        case imCIELab: withAlpha ? RenderRowsCIELabAlpha(p) : RenderRowsCIELab(p); break;
        case imRGB48: withAlpha ? RenderRowsRGB48Alpha(p) : RenderRowsRGB48(p); break;
        default: break;
      }
    } catch (const std::exception&) {
      // A failing renderer leaves the rows drawn so far; a repaint goes on.
    }
  }

  if (!freeCaches) {
    if (rowTableMade) rowTable = std::move(newRowTable);
    if (columnMapMade) columnMap = std::move(newColumnMap);
    if (rowMapMade) rowMap = std::move(newRowMap);
  }
}

void TIMBitmap::DrawScaledTo(TIMBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                             int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t transparency,
                             TResampleFilter filter, uint8_t blendOp) {
  std::vector<uint8_t*> rowTable;
  std::vector<int32_t> columnMap, rowMap;
  RenderScaledTo(dest, rowTable, columnMap, rowMap, nullptr, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth,
                 srcHeight, true, false, transparency, filter, true, blendOp);
}

void TIMBitmap::RenderScaledToVcl(TBitmap& dest, std::vector<uint8_t*>& rowTable, std::vector<int32_t>& columnMap,
                                  std::vector<int32_t>& rowMap, const TIMClipRect* clipRect, int32_t dstX,
                                  int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t srcX, int32_t srcY,
                                  int32_t srcWidth, int32_t srcHeight, bool enableAlpha, bool reuseRows,
                                  int32_t transparency, TResampleFilter filter, bool freeCaches, uint8_t blendOp) {
  TIMBitmap wrapper;
  wrapper.WrapVclBitmap(&dest, false);
  RenderScaledTo(wrapper, rowTable, columnMap, rowMap, clipRect, dstX, dstY, dstWidth, dstHeight, srcX, srcY,
                 srcWidth, srcHeight, enableAlpha, reuseRows, transparency, filter, freeCaches, blendOp);
}

void TIMBitmap::DrawScaledToVcl(TBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                                int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t transparency,
                                TResampleFilter filter, uint8_t blendOp) {
  std::vector<uint8_t*> rowTable;
  std::vector<int32_t> columnMap, rowMap;
  RenderScaledToVcl(dest, rowTable, columnMap, rowMap, nullptr, dstX, dstY, dstWidth, dstHeight, srcX, srcY,
                    srcWidth, srcHeight, true, false, transparency, filter, true, blendOp);
}
