#include "imaging/model/transform/imrotate_interp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "platform/mathconst.h"
#include "platform/sysutils.h"

namespace {

// Pixel (x, y) of the raster, or the background outside it.
inline const uint8_t* Fetch(const TPlainImage& image, int64_t x, int64_t y, const uint8_t* background) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return background;
  return image.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Weights of the cubic convolution kernel with a = -1 for offsets -1, 0, 1, 2.
inline void CubicWeights(long double f, long double w[4]) {
  w[0] = -f * (1 - f) * (1 - f);
  w[1] = 1 - 2 * f * f + f * f * f;
  w[2] = f * (1 + f - f * f);
  w[3] = f * f * (f - 1);
}

struct TFrameGeometry {
  int32_t FramedWidth = 0, FramedHeight = 0;  // W', H'
  int32_t OutWidth = 0, OutHeight = 0;        // OW, OH
  long double Cos = 0, Sin = 0;
  long double Scx = 0, Scy = 0, Tcx = 0, Tcy = 0;
};

TFrameGeometry Geometry(int32_t w, int32_t h, double angle, int32_t frame) {
  TFrameGeometry g;
  g.FramedWidth = w + 2 * frame;
  g.FramedHeight = h + 2 * frame;
  const long double theta = static_cast<long double>(angle) * kPi / 180;
  g.Cos = std::cos(theta);
  g.Sin = std::sin(theta);
  const long double c = std::fabs(g.Cos), s = std::fabs(g.Sin);
  g.OutWidth = Nearest32(c * (g.FramedWidth - 1) + s * (g.FramedHeight - 1));
  g.OutHeight = Nearest32(s * (g.FramedWidth - 1) + c * (g.FramedHeight - 1));
  g.Scx = (g.FramedWidth - 1) / 2.0L;
  g.Scy = (g.FramedHeight - 1) / 2.0L;
  g.Tcx = (g.OutWidth - 1) / 2.0L;
  g.Tcy = (g.OutHeight - 1) / 2.0L;
  return g;
}

// The turned picture's raster: the geometry's size, at least 1 x 1.
TPlainImage OutputImage(const TFrameGeometry& g, int32_t bitsPerPixel) {
  return TPlainImage(g.OutWidth < 1 ? 1 : g.OutWidth, g.OutHeight < 1 ? 1 : g.OutHeight, bitsPerPixel);
}

// Nearest-neighbour turning: every target pixel (i, y) takes the source
// pixel (sx, sy) that the truncated inverse mapping gives, through
// put(i, y, sx, sy), when it lies inside srcWidth x srcHeight. The x terms
// are computed once per column and the y terms once per row.
template <class Put>
void MapNearest(const TFrameGeometry& g, const TPlainImage& target, int32_t srcWidth, int32_t srcHeight,
                const TPlainPercent& percent, Put put) {
  std::vector<int64_t> ax(static_cast<size_t>(target.Width)), ay(static_cast<size_t>(target.Width));
  for (int32_t i = 0; i < target.Width; ++i) {
    ax[static_cast<size_t>(i)] = Trunc(g.Scx + g.Cos * (i - g.Tcx));
    ay[static_cast<size_t>(i)] = Trunc(g.Scy + g.Sin * (i - g.Tcx));
  }
  for (int32_t y = 0; y < target.Height; ++y) {
    const int64_t bx = Trunc(g.Sin * (y - g.Tcy));
    const int64_t by = Trunc(g.Cos * (y - g.Tcy));
    for (int32_t i = 0; i < target.Width; ++i) {
      const int64_t sx = ax[static_cast<size_t>(i)] - bx;
      const int64_t sy = ay[static_cast<size_t>(i)] + by;
      if (sx < 0 || sy < 0 || sx >= srcWidth || sy >= srcHeight) continue;
      put(i, y, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
    if (percent) percent(static_cast<int32_t>(Trunc(y * 100.0L / target.Height)));
  }
}

// The source placed at (3, 3) on a background canvas 6 pixels larger.
TPlainImage Framed(const TPlainImage& source, const uint8_t* background) {
  TPlainImage framed(source.Width + 6, source.Height + 6, source.BitsPerPixel);
  framed.Fill(background);
  const size_t bpp = static_cast<size_t>(source.BytesPerPixel());
  for (int32_t y = 0; y < source.Height; ++y) {
    std::memcpy(framed.At(3, y + 3), source.Row(y), bpp * static_cast<size_t>(source.Width));
  }
  return framed;
}

// The turned framed picture without its 3-pixel border; at least 1 x 1.
TPlainImage Unframed(const TPlainImage& turned, const uint8_t* background) {
  const int32_t w = turned.Width - 6 < 1 ? 1 : turned.Width - 6;
  const int32_t h = turned.Height - 6 < 1 ? 1 : turned.Height - 6;
  TPlainImage out(w, h, turned.BitsPerPixel);
  out.Fill(background);
  const size_t bpp = static_cast<size_t>(turned.BytesPerPixel());
  for (int32_t y = 0; y < h && y + 3 < turned.Height; ++y) {
    const int32_t n = turned.Width - 3 < w ? turned.Width - 3 : w;
    if (n > 0) std::memcpy(out.Row(y), turned.At(3, y + 3), bpp * static_cast<size_t>(n));
  }
  return out;
}

// The turn of whole pixels that draws turned layers. Pixels are unit squares:
// the target holds the turned W x H square, Nearest(|cos| W + |sin| H) by
// Nearest(|sin| W + |cos| H), and each target pixel takes the source pixel
// under its centre (the centre mapped back about both pictures' middles,
// then floored). A whole quarter or half turn is therefore exact: W x H
// becomes H x W with every pixel moved, none lost or doubled.
struct TPixelTurn {
  int32_t OutWidth = 1, OutHeight = 1;
  long double Cos = 0, Sin = 0;
};

TPixelTurn PixelTurn(int32_t w, int32_t h, double angle) {
  TPixelTurn t;
  const long double theta = static_cast<long double>(angle) * kPi / 180;
  t.Cos = std::cos(theta);
  t.Sin = std::sin(theta);
  const long double c = std::fabs(t.Cos), s = std::fabs(t.Sin);
  t.OutWidth = std::max<int32_t>(1, RoundClamp32(c * w + s * h));
  t.OutHeight = std::max<int32_t>(1, RoundClamp32(s * w + c * h));
  return t;
}

// Calls put(i, y, sx, sy) for every target pixel whose centre falls on a
// source pixel: with u = i + 1/2 - OW/2 and v = y + 1/2 - OH/2,
// sx = Floor(W/2 + cos u - sin v), sy = Floor(H/2 + sin u + cos v).
template <class Put>
void MapPixelCentres(const TPixelTurn& t, const TPlainImage& target, int32_t srcWidth, int32_t srcHeight,
                     const TPlainPercent& percent, Put put) {
  const long double midX = srcWidth / 2.0L, midY = srcHeight / 2.0L;
  std::vector<long double> colX(static_cast<size_t>(target.Width)), colY(static_cast<size_t>(target.Width));
  for (int32_t i = 0; i < target.Width; ++i) {
    const long double u = i + 0.5L - target.Width / 2.0L;
    colX[static_cast<size_t>(i)] = midX + t.Cos * u;
    colY[static_cast<size_t>(i)] = midY + t.Sin * u;
  }
  for (int32_t y = 0; y < target.Height; ++y) {
    const long double v = y + 0.5L - target.Height / 2.0L;
    const long double rowX = t.Sin * v, rowY = t.Cos * v;
    for (int32_t i = 0; i < target.Width; ++i) {
      const long double fx = std::floor(colX[static_cast<size_t>(i)] - rowX);
      const long double fy = std::floor(colY[static_cast<size_t>(i)] + rowY);
      if (fx < 0 || fy < 0 || fx >= srcWidth || fy >= srcHeight) continue;
      put(i, y, static_cast<int32_t>(fx), static_cast<int32_t>(fy));
    }
    if (percent) percent(static_cast<int32_t>(Trunc(y * 100.0L / target.Height)));
  }
}

}  // namespace

void SampleBilinear(const TPlainImage& image, long double x, long double y, const uint8_t* background, uint8_t* out) {
  const int64_t ix = Trunc(x), iy = Trunc(y);
  const long double fx = x - std::floor(x), fy = y - std::floor(y);
  const uint8_t* p00 = Fetch(image, ix, iy, background);
  const uint8_t* p10 = Fetch(image, ix + 1, iy, background);
  const uint8_t* p01 = Fetch(image, ix, iy + 1, background);
  const uint8_t* p11 = Fetch(image, ix + 1, iy + 1, background);
  const int C = image.BytesPerPixel();
  for (int c = 0; c < C; ++c) {
    const long double top = p00[c] + (p10[c] - p00[c]) * fx;
    const long double bottom = p01[c] + (p11[c] - p01[c]) * fx;
    const int64_t v = Trunc(top + (bottom - top) * fy);
    out[c] = ClampToByte(v);
  }
}

void SampleBicubic(const TPlainImage& image, long double x, long double y, const uint8_t* background, uint8_t* out) {
  const int64_t ix = Trunc(x), iy = Trunc(y);
  long double wx[4], wy[4];
  CubicWeights(x - ix, wx);
  CubicWeights(y - iy, wy);
  const int C = image.BytesPerPixel();
  long double sum[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const uint8_t* p = Fetch(image, ix + i - 1, iy + j - 1, background);
      const long double w = wy[j] * wx[i];
      for (int c = 0; c < C; ++c) sum[c] += w * p[c];
    }
  }
  for (int c = 0; c < C; ++c) {
    // An undershoot next to a hard edge is a dark ringing value: it clamps
    // to 0 (taking its magnitude would put bright specks into dark areas).
    // The sixteen weights add up to 1 only within rounding; a sum a hair
    // short of a whole value is that value, so uniform areas stay uniform.
    const int64_t v = Trunc(sum[c] + 1e-7L);
    out[c] = ClampToByte(v);
  }
}

TPlainImage RotateInterpolatedPlain(const TPlainImage& source, const uint8_t* background, TIMRotateQuality mode,
                                    double angle, const TPlainPercent& percent) {
  const TPlainImage framed = Framed(source, background);
  const TFrameGeometry g = Geometry(source.Width, source.Height, angle, 3);
  TPlainImage turned = OutputImage(g, source.BitsPerPixel);
  for (int32_t y = 0; y < turned.Height; ++y) {
    const long double dy = y - g.Tcy;
    for (int32_t i = 0; i < turned.Width; ++i) {
      const long double dx = i - g.Tcx;
      const long double sx = dx * g.Cos - dy * g.Sin + g.Scx;
      const long double sy = dx * g.Sin + dy * g.Cos + g.Scy;
      if (mode == rqBicubic) {
        SampleBicubic(framed, sx, sy, background, turned.At(i, y));
      } else {
        SampleBilinear(framed, sx, sy, background, turned.At(i, y));
      }
    }
    if (percent) percent(static_cast<int32_t>(Trunc(y * 100.0L / turned.Height)));
  }
  return Unframed(turned, background);
}

TPlainImage RotateGeneralPlain(const TPlainImage& source, const uint8_t* background, double angle,
                               const TPlainPercent& percent) {
  const TPlainImage framed = Framed(source, background);
  const TFrameGeometry g = Geometry(source.Width, source.Height, angle, 3);
  TPlainImage turned = OutputImage(g, source.BitsPerPixel);
  turned.Fill(background);
  const size_t bpp = static_cast<size_t>(source.BytesPerPixel());
  MapNearest(g, turned, framed.Width, framed.Height, percent, [&](int32_t i, int32_t y, int32_t sx, int32_t sy) {
    std::memcpy(turned.At(i, y), framed.At(sx, sy), bpp);
  });
  return Unframed(turned, background);
}

TPlainImage RotateNearestPlain(const TPlainImage& source, const uint8_t* background, double angle,
                               const TPlainPercent& percent) {
  const TPixelTurn turn = PixelTurn(source.Width, source.Height, angle);
  TPlainImage target(turn.OutWidth, turn.OutHeight, source.BitsPerPixel);
  const bool mono = source.BitsPerPixel == 1;
  if (mono) {
    if (background[0] != 0) std::memset(target.Pixels.data(), 0xFF, target.Pixels.size());
  } else {
    target.Fill(background);
  }
  const size_t bpp = static_cast<size_t>(source.BytesPerPixel());
  MapPixelCentres(turn, target, source.Width, source.Height, percent,
                  [&](int32_t i, int32_t y, int32_t sx, int32_t sy) {
                    if (mono) {
                      target.SetBit(i, y, source.TestBit(sx, sy));
                    } else {
                      std::memcpy(target.At(i, y), source.At(sx, sy), bpp);
                    }
                  });
  return target;
}
