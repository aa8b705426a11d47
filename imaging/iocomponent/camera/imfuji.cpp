#include "imaging/iocomponent/camera/imfuji.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "imaging/model/bitmap/imbitmap.h"

namespace {

template <typename Sample>
void Unrotate(TIMBitmap& bitmap, TIMPixelFormatKind format) {
  const int64_t W = bitmap.Width(), H = bitmap.Height();
  if (W < 1 || H < 1 || bitmap.CurrentPixelFormat() != format) return;
  auto px = [&](int64_t y, int64_t x) {
    return reinterpret_cast<Sample*>(bitmap.RowPointer(static_cast<int32_t>(y))) + 3 * x;
  };
  auto black = [&](int64_t x) {
    const Sample* p = px(0, x);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  };
  int64_t L = 0;
  while (L < W && black(L)) ++L;
  int64_t R = 0;
  for (int64_t x = W - 1; x >= 1; --x)
    if (!black(x)) {
      R = x;
      break;
    }
  const int64_t N = 2 * (W - L) - 4;
  // Sizes that are not positive (a black or tiny first row) leave the image.
  if (N <= 0 || R <= 0 || N * R > kIOPixelBudget || 2 * R * N > kIOPixelBudget) return;
  std::vector<Sample> T(static_cast<size_t>(N * R * 3), 0);
  for (int64_t y = 0; y < H; ++y)
    for (int64_t x = 0; x < W; ++x) {
      const int64_t t = y + x - R + 5;
      const int64_t u = (x - y + R - 1) / 2;  // truncates toward zero
      if (t >= 0 && t < N && u >= 0 && u < R) std::memcpy(&T[(t * R + u) * 3], px(y, x), 3 * sizeof(Sample));
    }
  TIMBitmap out;
  if (!out.AllocateImage(static_cast<int32_t>(2 * R), static_cast<int32_t>(N), format)) return;
  for (int32_t y = 0; y < out.Height(); ++y) std::memset(out.RowPointer(y), 0, static_cast<size_t>(out.RowLength()));
  std::vector<Sample> row(static_cast<size_t>(2 * R * 3), 0);
  auto at = [&](int64_t k, int64_t m) { return &T[(k * R + m) * 3]; };
  for (int64_t k = 1; k < N; ++k) {
    for (int64_t m = 1; m < 2 * R; ++m) {
      Sample* d = &row[m * 3];
      if ((k + m) % 2 == 0) {
        std::memcpy(d, at(k, m / 2), 3 * sizeof(Sample));
      } else if (k - 1 < N - 2 && m - 1 < 2 * R - 2) {
        const int64_t o = k % 2;
        const int64_t a = m / 2 - o, b = m / 2 + 1 - o;
        if (a < 0 || b >= R) continue;
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<Sample>((uint32_t(at(k - 1, m / 2)[c]) + at(k + 1, m / 2)[c] + at(k, a)[c] +
                                      at(k, b)[c]) >> 2);
      }
    }
    std::memcpy(out.RowPointer(static_cast<int32_t>(k - 1)), row.data(), row.size() * sizeof(Sample));
  }
  bitmap.AssignFrom(out);
}

}  // namespace

void FujiUnrotate48(TIMBitmap& Bitmap) { Unrotate<uint16_t>(Bitmap, imRGB48); }
void FujiUnrotate24(TIMBitmap& Bitmap) { Unrotate<uint8_t>(Bitmap, im24RGB); }
