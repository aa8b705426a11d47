#include "imaging/model/filters/imsharpen_fast.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/core/imparallel.h"
#include "platform/sysutils.h"

namespace {

// Bands of at least 16 rows and about 64K pixels: smaller work is not worth
// handing to another thread.
int32_t RowsPerBand(int32_t width) { return std::max<int32_t>(16, 65536 / std::max(1, width)); }

}  // namespace

bool SharpenRectFast(TIMBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t intensity,
                     int32_t neighbourhood, const TPlainPercent& percent) {
  if (bitmap.IsEmpty() || bitmap.GetPixelFormat() != im24RGB || bitmap.Location() == imTempFile) return false;
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, w);
  y2 = std::min(y2, h);
  if (x1 >= x2 || y1 >= y2) return true;

  // The unchanged image, which every result is computed from.
  const size_t stride = static_cast<size_t>(w) * 3;
  std::vector<uint8_t*> rows(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    rows[static_cast<size_t>(y)] = bitmap.RowPointer(y);
    if (!rows[static_cast<size_t>(y)]) return false;
  }
  std::vector<uint8_t> source(stride * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) std::memcpy(source.data() + stride * static_cast<size_t>(y), rows[static_cast<size_t>(y)], stride);
  auto src = [&](int32_t y) { return source.data() + stride * static_cast<size_t>(y); };

  // A window larger than the image is clipped anyway; a half-width of 0 or
  // less leaves every window empty, and the mean is then 0.
  const int32_t half = std::min(neighbourhood / 2, std::max(w, h));
  const bool narrow = half < 2047;
  const int32_t ye = y2 - 1;
  const long double rowsDone = ye - y1 + 0.5L;
  const int32_t rowsPerBand = RowsPerBand(x2 - x1);
  const int32_t bands = (y2 - y1 + rowsPerBand - 1) / rowsPerBand;

  ParallelBands(
      bands,
      [&](int32_t band) {
        const int32_t b0 = y1 + band * rowsPerBand, b1 = std::min(y2, b0 + rowsPerBand);
        // colSum: per column and channel, the sum over the window's rows;
        // prefix sums over it and over the centre row give any run of columns.
        std::vector<int64_t> colSum(stride, 0), colPrefix(stride + 3, 0), rowPrefix(stride + 3, 0);
        int32_t top = 0, bottom = -1;  // rows currently in colSum
        for (int32_t y = b0; y < b1; ++y) {
          uint8_t* out = rows[static_cast<size_t>(y)];
          const uint8_t* centre = src(y);
          if (half <= 0) {
            for (int32_t x = x1; x < x2; ++x) {
              for (int c = 0; c < 3; ++c) {
                const int64_t v = centre[static_cast<size_t>(x) * 3 + c];
                out[static_cast<size_t>(x) * 3 + c] = ClampToByte((v * intensity + 10 * v) / 10);
              }
            }
            continue;
          }
          const int32_t wy0 = std::max(0, y - half), wy1 = std::min(h - 1, y + half);
          if (bottom < top || wy0 > bottom || wy1 < top) {
            std::fill(colSum.begin(), colSum.end(), 0);
            top = wy0;
            bottom = wy0 - 1;
          }
          while (top < wy0) {
            const uint8_t* r = src(top++);
            for (size_t i = 0; i < stride; ++i) colSum[i] -= r[i];
          }
          while (bottom < wy1) {
            const uint8_t* r = src(++bottom);
            for (size_t i = 0; i < stride; ++i) colSum[i] += r[i];
          }
          for (size_t i = 0; i < stride; ++i) {
            colPrefix[i + 3] = colPrefix[i] + colSum[i];
            rowPrefix[i + 3] = rowPrefix[i] + centre[i];
          }
          const int64_t rowsIn = wy1 - wy0;
          for (int32_t x = x1; x < x2; ++x) {
            const int32_t wx0 = std::max(0, x - half), wx1 = std::min(w - 1, x + half);
            const int64_t count = static_cast<int64_t>(wx1 - wx0) * rowsIn;
            const size_t a = static_cast<size_t>(wx0) * 3, b = static_cast<size_t>(wx1 + 1) * 3;
            for (int c = 0; c < 3; ++c) {
              const size_t i = static_cast<size_t>(x) * 3 + static_cast<size_t>(c);
              const int64_t v = centre[i];
              int64_t mean = 0;
              if (count > 0) {
                // The window without its centre row and centre column.
                const int64_t sum = (colPrefix[b + c] - colPrefix[a + c]) - (rowPrefix[b + c] - rowPrefix[a + c]) -
                                    colSum[i] + v;
                // Sums of windows up to 4095 pixels square fit 32 bits,
                // whose division is the cheaper one; both give the same
                // quotient of non-negative numbers.
                mean = narrow ? static_cast<int64_t>(static_cast<uint32_t>(sum) / static_cast<uint32_t>(count))
                              : sum / count;
              }
              out[i] = ClampToByte(((v - mean) * intensity + 10 * v) / 10);
            }
          }
        }
      },
      [&](int32_t band) {
        if (!percent) return;
        const int32_t b0 = y1 + band * rowsPerBand, b1 = std::min(y2, b0 + rowsPerBand);
        for (int32_t y = b0; y < b1; ++y) {
          const int64_t p = Trunc((y - y1 + 1) * 100 / rowsDone);
          percent(static_cast<int32_t>(std::min<int64_t>(p, 100)));
        }
      });
  CountFastEngineRun();
  return true;
}
