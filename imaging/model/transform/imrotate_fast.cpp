#include "imaging/model/transform/imrotate_fast.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/model/core/imparallel.h"
#include "platform/gdi/canvas/pixelmemory.h"
#include "platform/sysutils.h"

namespace {

// The copy of the pixels is as large as the picture: it comes from pixel
// memory, so that it never splits the heap, and its block is kept for the
// next picture's decoding.
TPixelBlock NewCopyBuffer(size_t bytes) {
  try {
    return AllocatePixelBlock(bytes);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

// Target rows y0 .. y1 - 1 of the turned image (w x h source of B-byte
// pixels, rows `srcStride` apart), walked in tiles 64 pixels wide so that the
// source rows a tile reads stay in the cache.
template <int B>
void TurnRows(const uint8_t* src, size_t srcStride, int32_t w, int32_t h, int turns, uint8_t* const* rows,
              int32_t rowBase, int32_t y0, int32_t y1) {
  const int32_t nw = turns == 2 ? w : h;
  if (turns == 2) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* in = src + static_cast<size_t>(h - 1 - y) * srcStride;
      uint8_t* out = rows[y - rowBase];
      for (int32_t x = 0; x < nw; ++x) {
        std::memcpy(out + static_cast<size_t>(x) * B, in + static_cast<size_t>(w - 1 - x) * B, B);
      }
    }
    return;
  }
  constexpr int32_t kTile = 64;
  for (int32_t tx = 0; tx < nw; tx += kTile) {
    const int32_t tx1 = std::min(nw, tx + kTile);
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* out = rows[y - rowBase];
      if (turns == 1) {
        // Dest(x, y) = Source(W - 1 - y, x): down a source column.
        const uint8_t* in = src + static_cast<size_t>(w - 1 - y) * B;
        for (int32_t x = tx; x < tx1; ++x) {
          std::memcpy(out + static_cast<size_t>(x) * B, in + static_cast<size_t>(x) * srcStride, B);
        }
      } else {
        // Dest(x, y) = Source(y, H - 1 - x): up a source column.
        const uint8_t* in = src + static_cast<size_t>(y) * B;
        for (int32_t x = tx; x < tx1; ++x) {
          std::memcpy(out + static_cast<size_t>(x) * B, in + static_cast<size_t>(h - 1 - x) * srcStride, B);
        }
      }
    }
  }
}

// Target row y goes to rows[y - rowBase].
void TurnRowsAny(int bytes, const uint8_t* src, size_t srcStride, int32_t w, int32_t h, int turns,
                 uint8_t* const* rows, int32_t rowBase, int32_t y0, int32_t y1) {
  switch (bytes) {
    case 1: TurnRows<1>(src, srcStride, w, h, turns, rows, rowBase, y0, y1); break;
    case 2: TurnRows<2>(src, srcStride, w, h, turns, rows, rowBase, y0, y1); break;
    case 3: TurnRows<3>(src, srcStride, w, h, turns, rows, rowBase, y0, y1); break;
    case 4: TurnRows<4>(src, srcStride, w, h, turns, rows, rowBase, y0, y1); break;
    default: TurnRows<6>(src, srcStride, w, h, turns, rows, rowBase, y0, y1); break;
  }
}

constexpr int32_t kRowsPerBand = 32;

}  // namespace

bool TurnBitmapFast(TIMBitmap& bitmap, int turns) {
  if (turns < 1 || turns > 3) return false;
  const int32_t bits = bitmap.GetBitsPerPixel();
  const int32_t bytes = bits / 8;
  if (bits % 8 != 0 || (bytes != 1 && bytes != 2 && bytes != 3 && bytes != 4 && bytes != 6)) return false;
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (bitmap.IsEmpty() || bitmap.Location() == imTempFile) return false;

  // The pixels aside, copied in bands of rows.
  const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(bytes);
  const TPixelBlock copy = NewCopyBuffer(stride * static_cast<size_t>(h));
  std::vector<const uint8_t*> srcRows(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    srcRows[static_cast<size_t>(y)] = bitmap.RowPointer(y);
    if (!srcRows[static_cast<size_t>(y)]) return false;
  }
  ParallelBands((h + kRowsPerBand - 1) / kRowsPerBand, [&](int32_t band) {
    const int32_t y1 = std::min(h, (band + 1) * kRowsPerBand);
    for (int32_t y = band * kRowsPerBand; y < y1; ++y) {
      std::memcpy(copy.get() + stride * static_cast<size_t>(y), srcRows[static_cast<size_t>(y)], stride);
    }
  });

  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  std::vector<TIMRGB> palette;
  if (format == im8p) {
    palette.resize(static_cast<size_t>(bitmap.GetPaletteCount()));
    for (size_t i = 0; i < palette.size(); ++i) bitmap.GetPaletteEntry(static_cast<int32_t>(i), palette[i]);
  }
  const int32_t nw = turns == 2 ? w : h;
  const int32_t nh = turns == 2 ? h : w;
  if (!bitmap.AllocateImage(nw, nh, format)) return true;  // as the reference: left empty
  bitmap.AllSet = false;
  for (size_t i = 0; i < palette.size() && static_cast<int32_t>(i) < bitmap.GetPaletteCount(); ++i) {
    bitmap.SetPaletteEntry(static_cast<int32_t>(i), palette[i]);
  }

  if (bitmap.Location() == imTempFile) {
    // Rows of a file stay valid one at a time: turn each into a buffer.
    std::vector<uint8_t> row(static_cast<size_t>(nw) * static_cast<size_t>(bytes));
    uint8_t* rows[1] = {row.data()};
    for (int32_t y = 0; y < nh; ++y) {
      TurnRowsAny(bytes, copy.get(), stride, w, h, turns, rows, y, y, y + 1);
      uint8_t* out = bitmap.RowPointer(y);
      if (out) std::memcpy(out, row.data(), row.size());
    }
    bitmap.ReleaseMappedRows();
    CountFastEngineRun();
    return true;
  }
  std::vector<uint8_t*> dstRows(static_cast<size_t>(nh));
  for (int32_t y = 0; y < nh; ++y) dstRows[static_cast<size_t>(y)] = bitmap.RowPointer(y);
  ParallelBands((nh + kRowsPerBand - 1) / kRowsPerBand, [&](int32_t band) {
    TurnRowsAny(bytes, copy.get(), stride, w, h, turns, dstRows.data(), 0, band * kRowsPerBand,
                std::min(nh, (band + 1) * kRowsPerBand));
  });
  CountFastEngineRun();
  return true;
}
