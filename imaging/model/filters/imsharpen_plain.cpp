#include "imaging/model/filters/imsharpen_plain.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sysutils.h"

namespace {

// The rectangle clipped to the raster; false when nothing is left.
bool ClipRect(const TPlainImage& image, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, image.Width);
  y2 = std::min(y2, image.Height);
  return x1 < x2 && y1 < y2;
}

}  // namespace

void SharpenPlain(TPlainImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t intensity,
                  int32_t neighbourhood, const TPlainPercent& percent) {
  if (image.BitsPerPixel != 24 || !ClipRect(image, x1, y1, x2, y2)) return;
  const int32_t w = image.Width, h = image.Height;
  // A window larger than the raster is clipped anyway; a negative half-width
  // leaves every window empty, like 0.
  int32_t half = neighbourhood / 2;
  half = std::min(half, std::max(w, h));
  const TPlainImage source = image;
  const int32_t ye = y2 - 1;
  const long double rows = ye - y1 + 0.5L;

  for (int32_t y = y1; y <= ye; ++y) {
    const int32_t wy0 = std::max(0, y - half), wy1 = std::min(h - 1, y + half);
    uint8_t* out = image.Row(y);
    for (int32_t x = x1; x < x2; ++x) {
      const int32_t wx0 = std::max(0, x - half), wx1 = std::min(w - 1, x + half);
      int64_t count = static_cast<int64_t>(wx1 - wx0) * (wy1 - wy0);
      int64_t sum[3] = {0, 0, 0};
      if (half > 0 && count > 0) {
        for (int32_t yy = wy0; yy <= wy1; ++yy) {
          if (yy == y) continue;
          const uint8_t* row = source.Row(yy);
          for (int32_t xx = wx0; xx <= wx1; ++xx) {
            if (xx == x) continue;
            const uint8_t* p = row + static_cast<size_t>(xx) * 3;
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
          }
        }
      } else {
        count = 0;
      }
      const uint8_t* v = source.Row(y) + static_cast<size_t>(x) * 3;
      for (int c = 0; c < 3; ++c) {
        const int64_t mean = count != 0 ? sum[c] / count : 0;
        // Trunc((v - mean) * intensity / 10 + v), exactly: one quotient
        // truncated toward zero.
        const int64_t value = ((v[c] - mean) * intensity + 10 * static_cast<int64_t>(v[c])) / 10;
        out[static_cast<size_t>(x) * 3 + c] = ClampToByte(value);
      }
    }
    if (percent) {
      const int64_t p = Trunc((y - y1 + 1) * 100 / rows);
      percent(static_cast<int32_t>(std::min<int64_t>(p, 100)));
    }
  }
}

void Convolve3x3GrayPlain(TPlainImage& image, const Kernel3x3& kernel, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2) {
  if (image.BitsPerPixel != 8 || !ClipRect(image, x1, y1, x2, y2)) return;
  const int32_t w = image.Width, h = image.Height;
  const int64_t divisor = kernel.Divisor == 0 ? 1 : kernel.Divisor;
  // One table per coefficient, so no pixel needs a multiplication.
  std::vector<int64_t> table(9 * 256);
  for (int k = 0; k < 9; ++k) {
    for (int v = 0; v < 256; ++v) table[static_cast<size_t>(k) * 256 + v] = static_cast<int64_t>(kernel.Coefficients[k]) * v;
  }
  const TPlainImage source = image;
  for (int32_t y = y1; y < y2; ++y) {
    const uint8_t* rows[3] = {source.Row(std::max(0, y - 1)), source.Row(y), source.Row(std::min(h - 1, y + 1))};
    uint8_t* out = image.Row(y);
    for (int32_t x = x1; x < x2; ++x) {
      const int32_t cols[3] = {std::max(0, x - 1), x, std::min(w - 1, x + 1)};
      int64_t sum = 0;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) sum += table[static_cast<size_t>(r * 3 + c) * 256 + rows[r][cols[c]]];
      }
      out[x] = ClampToByte(std::llabs(sum) / divisor);
    }
  }
}
