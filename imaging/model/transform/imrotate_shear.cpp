#include "imaging/model/transform/imrotate_shear.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/model/core/imarith.h"
#include "platform/mathconst.h"
#include "platform/sysutils.h"

namespace {

// Copies pixel (sx, sy) of `src` to (dx, dy) of `dst`, both of one depth.
inline void CopyPixel(const TPlainImage& src, int32_t sx, int32_t sy, TPlainImage& dst, int32_t dx, int32_t dy) {
  if (src.BitsPerPixel == 1) {
    dst.SetBit(dx, dy, src.TestBit(sx, sy));
  } else {
    std::memcpy(dst.At(dx, dy), src.At(sx, sy), static_cast<size_t>(src.BytesPerPixel()));
  }
}

}  // namespace

namespace {

// Dest(x, y) = Source(map(x, y)) for whole-byte pixels of B bytes, walked in
// square tiles so that the column-wise side stays in the cache.
template <int B, bool Clockwise>
void QuarterTurnBytes(const TPlainImage& src, TPlainImage& dst) {
  constexpr int32_t kTile = 64;
  const int32_t w = src.Width, h = src.Height;  // dest is h x w
  for (int32_t ty = 0; ty < w; ty += kTile) {
    const int32_t ty1 = std::min(w, ty + kTile);
    for (int32_t tx = 0; tx < h; tx += kTile) {
      const int32_t tx1 = std::min(h, tx + kTile);
      for (int32_t y = ty; y < ty1; ++y) {
        uint8_t* out = dst.Row(y);
        for (int32_t x = tx; x < tx1; ++x) {
          const uint8_t* in = Clockwise ? src.At(y, h - 1 - x) : src.At(w - 1 - y, x);
          std::memcpy(out + static_cast<size_t>(x) * B, in, B);
        }
      }
    }
  }
}

template <bool Clockwise>
void QuarterTurnAny(const TPlainImage& src, TPlainImage& dst) {
  const int32_t w = src.Width, h = src.Height;
  switch (src.BitsPerPixel) {
    case 8: QuarterTurnBytes<1, Clockwise>(src, dst); return;
    case 16: QuarterTurnBytes<2, Clockwise>(src, dst); return;
    case 24: QuarterTurnBytes<3, Clockwise>(src, dst); return;
    case 32: QuarterTurnBytes<4, Clockwise>(src, dst); return;
    case 48: QuarterTurnBytes<6, Clockwise>(src, dst); return;
    default:
      for (int32_t y = 0; y < w; ++y) {
        for (int32_t x = 0; x < h; ++x) {
          if (Clockwise) {
            CopyPixel(src, y, h - 1 - x, dst, x, y);
          } else {
            CopyPixel(src, w - 1 - y, x, dst, x, y);
          }
        }
      }
  }
}

}  // namespace

TPlainImage QuarterTurnCW(const TPlainImage& source) {
  TPlainImage dest(source.Height, source.Width, source.BitsPerPixel);
  QuarterTurnAny<true>(source, dest);
  return dest;
}

TPlainImage QuarterTurnCCW(const TPlainImage& source) {
  TPlainImage dest(source.Height, source.Width, source.BitsPerPixel);
  QuarterTurnAny<false>(source, dest);
  return dest;
}

TPlainImage HalfTurn(const TPlainImage& source) {
  const int32_t w = source.Width, h = source.Height;
  TPlainImage dest(w, h, source.BitsPerPixel);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) CopyPixel(source, w - 1 - x, h - 1 - y, dest, x, y);
  }
  return dest;
}

TShearSizes ShearRotateSizes(int32_t width, int32_t height, long double degrees) {
  const long double theta = degrees * kPi / 180;
  const long double t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
  const long double s = std::fabs(std::sin(theta));
  TShearSizes z;
  z.W1 = Nearest32(height * t + width + 1);
  z.D1 = Nearest32((z.W1 - width) * s);
  z.H2 = Nearest32(z.W1 * s + height + 1);
  z.D2 = Nearest32((z.H2 - height - z.D1) * t);
  z.H3 = z.H2 - 2 * z.D1;
  z.W3 = Nearest32(z.H3 * t + z.W1 + 1 - 2 * z.D2);
  return z;
}

namespace {

template <int C>
TPlainImage ShearRotateT(const TPlainImage& src, long double degrees, bool antialias, const uint8_t* bg,
                         const TPlainPercent& percent) {
  const int32_t W = src.Width, H = src.Height;
  const long double theta = degrees * kPi / 180;
  const bool positive = theta > 0;
  const long double t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
  const long double s = std::fabs(std::sin(theta));
  const TShearSizes z = ShearRotateSizes(W, H, degrees);
  const int32_t W1 = z.W1, D1 = z.D1, H3 = z.H3, D2 = z.D2, W3 = z.W3;
  const long double step = 100.0L / (static_cast<long double>(H) + W1 + H3);
  auto report = [&](int64_t done) {
    if (percent) percent(static_cast<int32_t>(Trunc(done * step)));
  };

  // Blends p (weight a) with q into out, channel by channel.
  auto blend = [](const uint8_t* p, const uint8_t* q, int32_t a, int32_t b, uint8_t* out) {
    for (int c = 0; c < C; ++c) out[c] = ShearBlend(p[c], q[c], a, b);
  };

  // First pass: rows of the source shifted right into A (W1 x H).
  TPlainImage A(W1, H, 8 * C);
  for (int32_t y = 0; y < H; ++y) {
    const long double f = positive ? t * y : t * (H - y);
    const int32_t n = Nearest32(f);
    uint8_t* row = A.Row(y);
    const uint8_t* in = src.Row(y);
    for (int32_t x = 0; x < W1; ++x) std::memcpy(row + static_cast<size_t>(x) * C, bg, C);
    if (antialias) {
      const int32_t a = static_cast<int32_t>(Trunc((f - n) * 4096));
      const int32_t b = 4096 - a;
      const uint8_t* p = bg;
      for (int32_t x = 0; x < W; ++x) {
        const int32_t dx = n + x;
        const uint8_t* q = in + static_cast<size_t>(x) * C;
        if (dx >= 0 && dx < W1) blend(p, q, a, b, row + static_cast<size_t>(dx) * C);
        p = q;
      }
      if (a > 0 && n + W < W1 && n + W >= 0) blend(p, bg, a, b, row + static_cast<size_t>(n + W) * C);
    } else {
      for (int32_t x = 0; x < W; ++x) {
        const int32_t dx = n + x;
        if (dx >= 0 && dx < W1) std::memcpy(row + static_cast<size_t>(dx) * C, in + static_cast<size_t>(x) * C, C);
      }
    }
    report(y);
  }

  // Second pass: columns of A shifted down into B (W1 x H3).
  TPlainImage B(W1, H3, 8 * C);
  for (int32_t x = 0; x < W1; ++x) {
    const long double g = positive ? s * (W1 - x) : s * x;
    const int32_t n = Nearest32(g);
    const int32_t a = Nearest32((g - n) * 4096);
    const int32_t b = 4096 - a;
    const int32_t d = n - D1;
    for (int32_t y = 0; y < H3; ++y) std::memcpy(B.At(x, y), bg, C);
    const uint8_t* p = bg;
    for (int32_t y = 0; y < H; ++y) {
      const int32_t ty = y + d;
      if (ty < 0 || ty >= H3) continue;
      const uint8_t* q = A.At(x, y);
      if (antialias) {
        blend(p, q, a, b, B.At(x, ty));
        p = q;
      } else {
        std::memcpy(B.At(x, ty), q, C);
      }
    }
    if (antialias && a > 0 && d + H < H3 && d + H >= 0) blend(p, bg, a, b, B.At(x, d + H));
    report(static_cast<int64_t>(H) + x);
  }

  // Third pass: rows of B shifted right into the result (W3 x H3).
  TPlainImage out(W3, H3, 8 * C);
  out.Fill(bg);
  for (int32_t y = 0; y < H3; ++y) {
    const long double h = positive ? t * y : t * (H3 - y);
    const int32_t n = Nearest32(h);
    const int32_t a = Nearest32((h - n) * 4096);
    const int32_t b = 4096 - a;
    const int32_t d = n - D2;
    const uint8_t* p = bg;
    for (int32_t x = 0; x < W1; ++x) {
      const int32_t tx = d + x;
      if (tx < 0 || tx >= W3) continue;
      const uint8_t* q = B.At(x, y);
      if (antialias) {
        blend(p, q, a, b, out.At(tx, y));
        p = q;
      } else {
        std::memcpy(out.At(tx, y), q, C);
      }
    }
    if (antialias && a > 0 && d + W1 < W3 && d + W1 >= 0) blend(p, bg, a, b, out.At(d + W1, y));
    report(static_cast<int64_t>(H) + W1 + y);
  }
  return out;
}

}  // namespace

TPlainImage ShearRotate(const TPlainImage& source, long double degrees, bool antialias, const uint8_t* background,
                        const TPlainPercent& percent) {
  if (source.BitsPerPixel == 24) return ShearRotateT<3>(source, degrees, antialias, background, percent);
  return ShearRotateT<1>(source, degrees, antialias, background, percent);
}

int64_t ReducedThousandths(double angle) {
  if (!std::isfinite(angle)) return 0;
  // Taken through fmod so that huge angles stay in range (fmod is exact, and
  // truncating the remainder equals the remainder of the truncation).
  return static_cast<int64_t>(std::trunc(std::fmod(static_cast<long double>(angle) * 1000, 360000.0L)));
}

void RotateStandardPlain(TPlainImage& image, bool antialias, const uint8_t* background, double angle,
                         const TPlainPercent& percent) {
  if (!std::isfinite(angle)) return;
  long double r = static_cast<long double>(ReducedThousandths(angle)) / 1000;
  TPlainImage turned;
  bool haveTurned = false;
  if (r >= -45 && r <= 45) {
    turned = image;
    haveTurned = true;
  }
  while (r > 45) {
    r -= 90;
    turned = QuarterTurnCCW(image);
    haveTurned = true;
    if (r > 45) image = turned;
  }
  while (r < -45) {
    r += 90;
    turned = QuarterTurnCW(image);
    haveTurned = true;
    if (r < -45) image = turned;
  }
  if (!haveTurned) return;  // cannot happen: one of the branches above ran
  if (r == 0) {
    image = std::move(turned);
    return;
  }
  image = ShearRotate(turned, r, antialias, background, percent);
}

TPlainImage RotateTruncatedPlain(const TPlainImage& source, uint8_t background, double angle,
                                 const TPlainPercent& percent) {
  const int32_t W = source.Width, H = source.Height;
  const bool mono = source.BitsPerPixel == 1;
  // Whole multiples of 90 degrees are exact turns in every case, so that no
  // row or column is lost to the truncated cosine (cos 360 degrees would come
  // out as 0.9999).
  if (std::isfinite(angle) && std::trunc(angle) == angle) {
    const long double q = std::fmod(static_cast<long double>(angle), 360.0L);
    if (q == 0) return source;
    if (q == 90 || q == -270) return QuarterTurnCCW(source);
    if (q == -90 || q == 270) return QuarterTurnCW(source);
    if (q == 180 || q == -180) return HalfTurn(source);
  }
  if (!std::isfinite(angle)) return source;

  const long double phi = -static_cast<long double>(angle) * kPi / 180;
  const long double c = std::trunc(std::cos(phi) * 10000) / 10000;
  const long double s = std::trunc(std::sin(phi) * 10000) / 10000;
  int32_t L = static_cast<int32_t>(Trunc(std::fabs(W * c) + std::fabs(H * s)));
  int32_t M = static_cast<int32_t>(Trunc(std::fabs(W * s) + std::fabs(H * c)));
  // The truncated factors can shrink a tiny raster to nothing; keep a pixel.
  if (L < 1) L = 1;
  if (M < 1) M = 1;
  TPlainImage dest(L, M, source.BitsPerPixel);
  if (!mono) {
    dest.Fill(&background);
  } else if (background != 0) {
    std::memset(dest.Pixels.data(), 0xFF, dest.Pixels.size());
  }

  std::vector<int32_t> px(static_cast<size_t>(L)), py(static_cast<size_t>(L));
  for (int32_t j = 0; j < L; ++j) {
    const long double u = j - (L / 2.0L - 0.5L);
    px[static_cast<size_t>(j)] = static_cast<int32_t>(Trunc(c * u));
    py[static_cast<size_t>(j)] = static_cast<int32_t>(Trunc(-s * u));
  }
  for (int32_t k = 0; k < M; ++k) {
    const long double v = k - (M / 2.0L - 0.5L);
    const int64_t bx = Trunc((W / 2.0L - 0.5L) + s * v);
    const int64_t by = Trunc((H / 2.0L - 0.5L) + c * v);
    for (int32_t j = 0; j < L; ++j) {
      const int64_t sx = bx + px[static_cast<size_t>(j)];
      const int64_t sy = by + py[static_cast<size_t>(j)];
      if (sx < 0 || sx >= W || sy < 0 || sy >= H) continue;
      if (mono) {
        dest.SetBit(j, k, source.TestBit(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
      } else {
        *dest.At(j, k) = *source.At(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      }
    }
    if (percent) percent(static_cast<int32_t>(Trunc(k * 100.0L / M)));
  }
  return dest;
}
