#include "imaging/model/transform/imresample_fast.h"

#include <algorithm>
#include <cstring>

#include "platform/sysutils.h"

namespace {

constexpr int32_t kFractionBits = 17;
constexpr int32_t kFractionOne = 1 << kFractionBits;  // 131072

int32_t ToIndex(long double v, int32_t last) {
  int64_t i = Trunc(v);
  if (i < 0) i = 0;
  if (i > last) i = last;
  return static_cast<int32_t>(i);
}

// Blends a toward b by frac / 2^17, the product shifted right (floor).
inline uint8_t LinearMix(int32_t a, int32_t b, int32_t frac) {
  return static_cast<uint8_t>(a + (((b - a) * frac) >> kFractionBits));
}

// The linear engine on C bytes per pixel; `enlargeBoth` forces the
// interpolating branch on both axes (the 1-bit engine's rule).
template <int C>
TPlainImage FastLinearT(const TPlainImage& src, int32_t tw, int32_t th, bool enlargeBoth,
                        const TPlainPercent& percent) {
  const int32_t sw = src.Width, sh = src.Height;
  const long double xs = static_cast<long double>(tw) / sw;
  const long double ys = static_cast<long double>(th) / sh;
  const bool growX = enlargeBoth || xs > 1;
  const bool growY = enlargeBoth || ys > 1;
  const long double steps = sh + th + 0.5L;

  std::vector<int32_t> left(static_cast<size_t>(tw)), right(static_cast<size_t>(tw)), frac(static_cast<size_t>(tw));
  for (int32_t i = 0; i < tw; ++i) {
    const long double f = i / xs;
    const int64_t l = Trunc(f);
    left[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(l, sw - 1));
    frac[static_cast<size_t>(i)] = static_cast<int32_t>(Trunc((f - l) * kFractionOne));
    right[static_cast<size_t>(i)] = ToIndex(std::min(i + 1, tw - 1) / xs + 1e-10L, sw - 1);
  }

  TPlainImage inter(tw, sh, 8 * C);
  for (int32_t y = 0; y < sh; ++y) {
    const uint8_t* in = src.Row(y);
    uint8_t* out = inter.Row(y);
    for (int32_t i = 0; i < tw; ++i) {
      const int32_t l = left[static_cast<size_t>(i)];
      if (growX) {
        const uint8_t* a = in + static_cast<size_t>(l) * C;
        const uint8_t* b = in + static_cast<size_t>(std::min(l + 1, sw - 1)) * C;
        for (int c = 0; c < C; ++c) out[static_cast<size_t>(i) * C + c] = LinearMix(a[c], b[c], frac[static_cast<size_t>(i)]);
      } else {
        const int32_t r = std::max(l, right[static_cast<size_t>(i)]);
        int64_t sum[C] = {};  // a box may span more than 2^23 pixels
        for (int32_t x = l; x <= r; ++x) {
          for (int c = 0; c < C; ++c) sum[c] += in[static_cast<size_t>(x) * C + c];
        }
        for (int c = 0; c < C; ++c) out[static_cast<size_t>(i) * C + c] = static_cast<uint8_t>(sum[c] / (r - l + 1));
      }
    }
    if (percent) percent(static_cast<int32_t>(Trunc(y * 100 / steps)));
  }

  TPlainImage dst(tw, th, 8 * C);
  const size_t bytes = static_cast<size_t>(tw) * C;
  std::vector<int64_t> sum(bytes);
  for (int32_t j = 0; j < th; ++j) {
    uint8_t* out = dst.Row(j);
    if (growY) {
      const long double g = j / ys;
      const int32_t r = ToIndex(g, sh - 1);
      const int32_t w = static_cast<int32_t>(Trunc((g - Trunc(g)) * kFractionOne));
      const uint8_t* a = inter.Row(r);
      const uint8_t* b = inter.Row(std::min(r + 1, sh - 1));
      for (size_t k = 0; k < bytes; ++k) out[k] = LinearMix(a[k], b[k], w);
    } else {
      const int32_t r0 = ToIndex(j / ys, sh - 1);
      const int32_t r1 = std::max(r0, ToIndex(std::min(j + 1, th - 1) / ys, sh - 1));
      std::fill(sum.begin(), sum.end(), 0);
      for (int32_t r = r0; r <= r1; ++r) {
        const uint8_t* in = inter.Row(r);
        for (size_t k = 0; k < bytes; ++k) sum[k] += in[k];
      }
      const int32_t n = r1 - r0 + 1;
      for (size_t k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(sum[k] / n);
    }
    if (percent) percent(static_cast<int32_t>(Trunc((static_cast<int64_t>(sh) + j) * 100 / steps)));
  }
  return dst;
}

// A 1-bit raster as one byte per pixel, 0 or 255.
TPlainImage BitsToBytes(const TPlainImage& src) {
  TPlainImage out(src.Width, src.Height, 8);
  for (int32_t y = 0; y < src.Height; ++y) {
    uint8_t* row = out.Row(y);
    for (int32_t x = 0; x < src.Width; ++x) row[x] = src.TestBit(x, y) ? 255 : 0;
  }
  return out;
}

// One gray byte per pixel spread to blue, green and red.
TPlainImage GrayTo24(const TPlainImage& gray) {
  TPlainImage out(gray.Width, gray.Height, 24);
  for (int32_t y = 0; y < gray.Height; ++y) {
    const uint8_t* in = gray.Row(y);
    uint8_t* row = out.Row(y);
    for (int32_t x = 0; x < gray.Width; ++x) std::memset(row + static_cast<size_t>(x) * 3, in[x], 3);
  }
  return out;
}

}  // namespace

TPlainImage StretchNearestPlain(const TPlainImage& source, int32_t tw, int32_t th, const TPlainPercent& percent) {
  const int32_t sw = source.Width, sh = source.Height;
  TPlainImage dst(tw, th, source.BitsPerPixel);
  const long double rx = static_cast<long double>(sw) / tw;
  const long double ry = static_cast<long double>(sh) / th;
  std::vector<int32_t> col(static_cast<size_t>(tw));
  for (int32_t i = 0; i < tw; ++i) col[static_cast<size_t>(i)] = ToIndex(rx * i, sw - 1);
  const size_t bpp = static_cast<size_t>(source.BytesPerPixel());
  int32_t last = -1;
  for (int32_t j = 0; j < th; ++j) {
    const int32_t sy = ToIndex(ry * j, sh - 1);
    if (source.BitsPerPixel == 1) {
      for (int32_t i = 0; i < tw; ++i) dst.SetBit(i, j, source.TestBit(col[static_cast<size_t>(i)], sy));
    } else {
      const uint8_t* in = source.Row(sy);
      uint8_t* out = dst.Row(j);
      for (int32_t i = 0; i < tw; ++i) {
        std::memcpy(out + static_cast<size_t>(i) * bpp, in + static_cast<size_t>(col[static_cast<size_t>(i)]) * bpp, bpp);
      }
    }
    if (percent) {
      const int32_t v = static_cast<int32_t>(Trunc(j * 100 / (th + 0.5L)));
      if (v != last) {
        last = v;
        percent(v);
      }
    }
  }
  return dst;
}

TPlainImage FastLinearPlain(const TPlainImage& source, int32_t tw, int32_t th, const TPlainPercent& percent) {
  if (tw == source.Width && th == source.Height) return source;
  if (source.BitsPerPixel == 24) return FastLinearT<3>(source, tw, th, false, percent);
  return FastLinearT<1>(source, tw, th, false, percent);
}

TPlainImage FastLinearMonoPlain(const TPlainImage& source, int32_t tw, int32_t th) {
  if (tw == source.Width && th == source.Height) return source;
  if (tw >= source.Width || th >= source.Height) {
    return GrayTo24(FastLinearT<1>(BitsToBytes(source), tw, th, true, nullptr));
  }
  return MonoBoxToGray24Plain(source, 0, 0, source.Width - 1, source.Height - 1, tw, th);
}

TPlainImage MonoBoxToGray24Plain(const TPlainImage& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t tw, int32_t th) {
  TPlainImage dst(tw, th, 24);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, source.Width - 1);
  y2 = std::min(y2, source.Height - 1);
  if (x2 < x1 || y2 < y1) return dst;
  const long double fx = static_cast<long double>(x2 - x1 + 1) / tw;
  const long double fy = static_cast<long double>(y2 - y1 + 1) / th;
  // Box ends clipped to the rectangle (for the whole source, to the image).
  auto clip = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); };
  for (int32_t i = 0; i < th; ++i) {
    const int32_t r0 = clip(y1 + Trunc(fy * i - fy / 2), y1, y2);
    const int32_t r1 = clip(y1 + Trunc(Trunc(fy) / 2.0L + fy * i), y1, y2);
    uint8_t* out = dst.Row(i);
    for (int32_t j = 0; j < tw; ++j) {
      const int32_t c0 = clip(x1 + Trunc(fx * j - fx / 2), x1, x2);
      const int32_t c1 = clip(x1 + Trunc(fx / 2 + fx * j), x1, x2);
      int64_t set = 0, total = 0;
      for (int32_t y = r0; y <= r1; ++y) {
        for (int32_t x = c0; x <= c1; ++x) {
          set += source.TestBit(x, y) ? 1 : 0;
          ++total;
        }
      }
      const uint8_t v = static_cast<uint8_t>(total != 0 ? 255 * set / total : 0);
      std::memset(out + static_cast<size_t>(j) * 3, v, 3);
    }
  }
  return dst;
}

TPlainImage ProjectPlain(const TPlainImage& source, int32_t tw, int32_t th, bool whiteOnBlack,
                         const TPlainPercent& percent) {
  const int32_t sw = source.Width, sh = source.Height;
  const bool mono = source.BitsPerPixel == 1;
  TPlainImage dst(tw, th, 1);
  const long double rx = static_cast<long double>(sw) / tw;
  const long double ry = static_cast<long double>(sh) / th;
  std::vector<int32_t> col(static_cast<size_t>(tw));
  for (int32_t i = 0; i < tw; ++i) col[static_cast<size_t>(i)] = ToIndex(rx * i, sw - 1);
  auto light = [&](int32_t x, int32_t y) {
    if (mono) return source.TestBit(x, y);
    const uint8_t* p = source.At(x, y);
    return p[0] > 128 && p[1] > 128 && p[2] > 128;
  };
  auto dark = [&](int32_t x, int32_t y) {
    if (mono) return !source.TestBit(x, y);
    const uint8_t* p = source.At(x, y);
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  };
  for (int32_t j = 0; j < th; ++j) {
    const int32_t r0 = j == 0 ? 0 : ToIndex(ry * (j - 1), sh - 1);
    const int32_t r1 = j == 0 ? 0 : ToIndex(ry * j, sh - 1);
    for (int32_t k = 0; k < tw; ++k) {
      const int32_t c0 = k == 0 ? 0 : col[static_cast<size_t>(k) - 1];
      const int32_t c1 = k == 0 ? 0 : col[static_cast<size_t>(k)];
      bool hit = false;
      for (int32_t y = r0; y <= r1 && !hit; ++y) {
        for (int32_t x = c0; x <= c1 && !hit; ++x) hit = whiteOnBlack ? light(x, y) : dark(x, y);
      }
      dst.SetBit(k, j, whiteOnBlack ? hit : !hit);
    }
    if (percent) percent(static_cast<int32_t>(Trunc(j * 100 / (th + 0.5L))));
  }
  return dst;
}
