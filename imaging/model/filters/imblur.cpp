// Gaussian blur of gray images and the soft shadow.
#include "imaging/model/filters/imblur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/filters/imsharpen.h"
#include "platform/sysutils.h"

TGaussianKernel BuildGaussianKernel(double Radius) {
  TGaussianKernel k;
  long double w[201];
  long double sum = 0.0L;
  for (int32_t i = -100; i <= 100; ++i) {
    const long double t = static_cast<long double>(i) / Radius;
    w[i + 100] = std::exp(-(t * t) / 2.0L);
    sum += w[i + 100];
  }
  for (int32_t i = 0; i < 201; ++i) k.Weights[i] = static_cast<int32_t>(Round(w[i] * 65536.0L / sum));
  k.HalfWidth = 100;
  while (k.HalfWidth > 1 && k.At(k.HalfWidth) == 0 && k.At(-k.HalfWidth) == 0) --k.HalfWidth;
  return k;
}

void ConvolveGaussRow(const uint8_t* Source, uint8_t* Dest, int32_t Count, const TGaussianKernel& Kernel) {
  const int32_t r = Kernel.HalfWidth;
  for (int32_t x = 0; x < Count; ++x) {
    int64_t sum = 32768;
    for (int32_t j = -r; j <= r; ++j) {
      const int32_t at = std::clamp(x + j, 0, Count - 1);
      sum += int64_t{Kernel.At(j)} * Source[at];
    }
    Dest[x] = static_cast<uint8_t>(std::clamp<int64_t>(sum >> 16, 0, 255));
  }
}

void GaussianBlurGray(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, double Radius) {
  if (Bitmap.GetPixelFormat() != im8g) return;
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  if (width < 1 || height < 1) return;
  X1 = std::clamp(X1, 0, width - 1);
  X2 = std::clamp(X2, 0, width - 1);
  Y1 = std::clamp(Y1, 0, height - 1);
  Y2 = std::clamp(Y2, 0, height - 1);
  if (!(Radius > 0.0) || X2 < X1 || Y2 < Y1) return;
  const TGaussianKernel kernel = BuildGaussianKernel(Radius);
  const int32_t w = X2 - X1 + 1;
  const int32_t h = Y2 - Y1 + 1;

  // The rectangle is worked on in memory: the column pass would otherwise
  // map every row of a temporary-file image once per column.
  std::vector<uint8_t> area(static_cast<size_t>(w) * h);
  std::vector<uint8_t> line(static_cast<size_t>(std::max(w, h)));
  std::vector<uint8_t> out(line.size());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = Bitmap.RowPointer(Y1 + y) + X1;
    ConvolveGaussRow(row, &area[static_cast<size_t>(y) * w], w, kernel);
  }
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) line[y] = area[static_cast<size_t>(y) * w + x];
    ConvolveGaussRow(line.data(), out.data(), h, kernel);
    for (int32_t y = 0; y < h; ++y) area[static_cast<size_t>(y) * w + x] = out[y];
  }
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(&area[static_cast<size_t>(y) * w], w, Bitmap.RowPointer(Y1 + y) + X1);
}

namespace detail {
namespace {

uint8_t ToByte(long double v) { return static_cast<uint8_t>(std::clamp<int64_t>(TruncClamp32(v), 0, 255)); }

}  // namespace
}  // namespace detail

int32_t ApplySoftShadow(TIMBitmap& Bitmap, int32_t OffsetX, int32_t OffsetY, double Radius, int32_t Intensity,
                        int32_t ShadowColor, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const bool useGauss = Radius != 0.0;
  if (Radius == 0.0) Radius = 2.0;
  const int64_t spread = 2 * int64_t{std::max(std::abs(int64_t{OffsetX}), std::abs(int64_t{OffsetY}))} +
                         TruncClamp32(static_cast<long double>(Radius) * 5.0L);
  const int32_t margin = static_cast<int32_t>(std::clamp<int64_t>(spread, 1, INT32_MAX / 4));
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  if (width < 1 || height < 1) return margin;

  TIMBitmap* alpha = Bitmap.GetAlphaBitmap();
  if (alpha == nullptr) return margin;
  alpha->AllSet = false;
  TIMBitmap before;
  before.AssignFrom(*alpha);

  auto clampX = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, width - 1)); };
  auto clampY = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, height - 1)); };
  const int32_t half = margin / 2;
  const int32_t bx1 = clampX(int64_t{X1} - half);
  const int32_t by1 = clampY(int64_t{Y1} - half);
  const int32_t bx2 = clampX(int64_t{X2} + half);
  const int32_t by2 = clampY(int64_t{Y2} + half);
  if (useGauss) GaussianBlurGray(*alpha, bx1, by1, bx2, by2, Radius);
  else Convolve3x3Gray(*alpha, FilterPreset(kFilterPresetBlur), bx1, by1, bx2 + 1, by2 + 1);
  if (OffsetX != 0 || OffsetY != 0) alpha->MoveRectangle(bx1, by1, bx2, by2, bx1 + OffsetX, by1 + OffsetY, 0.0);

  const int32_t wx1 = clampX(int64_t{X1} - margin);
  const int32_t wy1 = clampY(int64_t{Y1} - margin);
  const int32_t wx2 = clampX(int64_t{X2} + margin);
  const int32_t wy2 = clampY(int64_t{Y2} + margin);
  const int32_t intensity = std::clamp(Intensity, 0, 100);
  const TIMPixelFormatKind format = Bitmap.GetPixelFormat();
  const uint8_t shadow[3] = {static_cast<uint8_t>(ShadowColor), static_cast<uint8_t>(ShadowColor >> 8),
                             static_cast<uint8_t>(ShadowColor >> 16)};  // blue, green, red
  const long double f = 3.0L - intensity / 100.0L * 2.0L;
  if (format != im24RGB && format != im1g) return margin;

  for (int32_t y = wy1; y <= wy2; ++y) {
    uint8_t* row = Bitmap.RowPointer(y);
    const uint8_t* o = before.RowPointer(y);
    uint8_t* a = alpha->RowPointer(y);
    for (int32_t x = wx1; x <= wx2; ++x) {
      const uint8_t ov = o[x];
      const uint8_t av = a[x];
      if (format == im24RGB) {
        uint8_t* p = row + 3 * static_cast<size_t>(x);
        if (ov != 0 || ov == av) {
          if (ov > 0 && ov < 255) {
            // A soft edge of the content: the shadow is laid under the pixel.
            const long double n = av / 255.0L;
            const long double s = ov / 255.0L;
            for (int c = 0; c < 3; ++c) {
              const uint8_t sh = detail::ToByte(n * shadow[c] + (1.0L - n) * p[c]);
              p[c] = detail::ToByte(s * p[c] + (1.0L - s) * sh);
            }
            a[x] = detail::ToByte((s + n * (1.0L - s)) * 255.0L);
          } else {
            a[x] = ov;
          }
        } else {
          p[0] = shadow[0];
          p[1] = shadow[1];
          p[2] = shadow[2];
          if (f != 1.0L) a[x] = detail::ToByte(av / f);
        }
      } else {
        if (ov != 0 || ov == av) a[x] = ov;
        else row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
      }
    }
  }
  return margin;
}
