// TIMBitmap: single-pixel access, the colour of any pixel, and fills.
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/colour/imcolorspace.h"
#include "platform/sysutils.h"

namespace {
// trunc(v x scale) kept to its low bits, as the float formats are read: no
// clamping; a value too large for any integer (or NaN) reads as 0.
uint32_t FloatToLowBits(float v, long double scale) {
  long double x = static_cast<long double>(v) * scale;
  if (!std::isfinite(x) || std::fabs(x) >= 9.2e18L) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x)));
}

uint16_t LoadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
}  // namespace

void PixelRowToRGB24(const uint8_t* s, TIMPixelFormatKind format, const TIMRGB* palette, int32_t width, uint8_t* d) {
  for (int32_t x = 0; x < width; ++x, d += 3) {
    TIMRGB c;
    switch (format) {
      case im1g: {
        uint8_t v = TestBit(s, x) ? 255 : 0;
        c = TIMRGB{v, v, v};
        break;
      }
      case im8p:
        if (palette) c = palette[s[x]];
        break;
      case im8g: c = TIMRGB{s[x], s[x], s[x]}; break;
      case im16gray: {
        auto v = static_cast<uint8_t>(LoadU16(s + 2 * x) >> 8);
        c = TIMRGB{v, v, v};
        break;
      }
      case im24RGB: c = TIMRGB{s[3 * x], s[3 * x + 1], s[3 * x + 2]}; break;
      case im32f: {
        float f;
        std::memcpy(&f, s + 4 * x, 4);
        auto v = static_cast<uint8_t>(FloatToLowBits(f, 255.0L));
        c = TIMRGB{v, v, v};
        break;
      }
      case imCMYK: c = CmykToRgb(TIMCMYK{s[4 * x], s[4 * x + 1], s[4 * x + 2], s[4 * x + 3]}); break;
      case imRGB48:
        c.Red = static_cast<uint8_t>(LoadU16(s + 6 * x) >> 8);
        c.Green = static_cast<uint8_t>(LoadU16(s + 6 * x + 2) >> 8);
        c.Blue = static_cast<uint8_t>(LoadU16(s + 6 * x + 4) >> 8);
        break;
      case imCIELab:
        c = CIELabToRGB(TIMCIELab{s[3 * x], static_cast<int8_t>(s[3 * x + 1]), static_cast<int8_t>(s[3 * x + 2])});
        break;
      case im32RGBX: c = TIMRGB{s[4 * x], s[4 * x + 1], s[4 * x + 2]}; break;
      default: break;
    }
    d[0] = c.Blue;
    d[1] = c.Green;
    d[2] = c.Red;
  }
}

// ---- Single pixels -----------------------------------------------------------------------------

void TIMBitmap::SetPixel8(int32_t x, int32_t y, uint8_t value) {
  RowPointer(y)[x] = value;
  if (value != 255) AllSet = false;
}

uint16_t TIMBitmap::GetPixel16(int32_t x, int32_t y) { return LoadU16(RowPointer(y) + 2 * static_cast<ptrdiff_t>(x)); }

void TIMBitmap::SetPixel16(int32_t x, int32_t y, uint16_t value) {
  std::memcpy(RowPointer(y) + 2 * static_cast<ptrdiff_t>(x), &value, 2);
  if (value != 65535) AllSet = false;
}

float TIMBitmap::GetPixelFloat(int32_t x, int32_t y) {
  float v;
  std::memcpy(&v, RowPointer(y) + 4 * static_cast<ptrdiff_t>(x), 4);
  return v;
}

void TIMBitmap::SetPixelFloat(int32_t x, int32_t y, float value) {
  std::memcpy(RowPointer(y) + 4 * static_cast<ptrdiff_t>(x), &value, 4);
  if (!(value >= 1.0f)) AllSet = false;
}

uint32_t TIMBitmap::GetPixel32(int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, RowPointer(y) + 4 * static_cast<ptrdiff_t>(x), 4);
  return v;
}

void TIMBitmap::SetPixel32(int32_t x, int32_t y, uint32_t value) {
  std::memcpy(RowPointer(y) + 4 * static_cast<ptrdiff_t>(x), &value, 4);
}

TIMRGB TIMBitmap::GetPixel24(int32_t x, int32_t y) {
  const uint8_t* p = RowPointer(y) + 3 * static_cast<ptrdiff_t>(x);
  return TIMRGB{p[0], p[1], p[2]};
}

void TIMBitmap::SetPixel24(int32_t x, int32_t y, const TIMRGB& value) {
  uint8_t* p = RowPointer(y) + 3 * static_cast<ptrdiff_t>(x);
  p[0] = value.Blue;
  p[1] = value.Green;
  p[2] = value.Red;
}

void TIMBitmap::GetPixel48(int32_t x, int32_t y, uint16_t& red, uint16_t& green, uint16_t& blue) {
  const uint8_t* p = RowPointer(y) + 6 * static_cast<ptrdiff_t>(x);
  red = LoadU16(p);
  green = LoadU16(p + 2);
  blue = LoadU16(p + 4);
}

void TIMBitmap::SetPixel48(int32_t x, int32_t y, uint16_t red, uint16_t green, uint16_t blue) {
  uint8_t* p = RowPointer(y) + 6 * static_cast<ptrdiff_t>(x);
  std::memcpy(p, &red, 2);
  std::memcpy(p + 2, &green, 2);
  std::memcpy(p + 4, &blue, 2);
  if (red != 65535 || green != 65535 || blue != 65535) AllSet = false;
}

TIMRGB TIMBitmap::GetPixelAsRGB(int32_t x, int32_t y) {
  TIMPixelFormatKind f = GetPixelFormat();
  if (f == imNoFormat) return TIMRGB{};
  const uint8_t* row = RowPointer(y);
  uint8_t out[3];
  if (f == im1g) {
    uint8_t v = TestBit(row, x) ? 255 : 0;
    return TIMRGB{v, v, v};
  }
  const int32_t bytes = PixelFormatBits[f] / 8;
  PixelRowToRGB24(row + static_cast<ptrdiff_t>(x) * bytes, f, palette_.get(), 1, out);
  // im8p reads its index at offset 0 of the pointer passed.
  return TIMRGB{out[0], out[1], out[2]};
}

// ---- Fills -------------------------------------------------------------------------------------

void TIMBitmap::FillWithValue(double value) { FillRows(0, 0, 0, 0, value, true); }

void TIMBitmap::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double value) {
  FillRows(x1, y1, x2, y2, value, false);
}

void TIMBitmap::FillRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double value, bool wholeImage) {
  const TIMPixelFormatKind f = GetPixelFormat();
  if (f == imNoFormat || IsEmpty()) return;
  // Colour values are TColor numbers (system colours have the high bit set),
  // so only the low 32 bits of the integer part count.
  const auto v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Trunc(value))));
  if (wholeImage) {
    x1 = 0;
    y1 = 0;
    x2 = width_ - 1;
    y2 = height_ - 1;
  } else {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > width_ - 1) x2 = width_ - 1;
    if (y2 > height_ - 1) y2 = height_ - 1;
    if (x2 < x1 || y2 < y1) return;
  }
  const TIMRGB color = ColorToRGBPixel(v);
  const bool white = color.Red == 255 && color.Green == 255 && color.Blue == 255;
  const int32_t count = x2 - x1 + 1;

  // One pixel's bytes, repeated over the run.
  std::vector<uint8_t> pixel;
  switch (f) {
    case im8p:
    case im8g: pixel = {static_cast<uint8_t>(v)}; break;
    case im16gray: {
      auto w = static_cast<uint16_t>(v);
      pixel.resize(2);
      std::memcpy(pixel.data(), &w, 2);
      break;
    }
    case im24RGB: pixel = {color.Blue, color.Green, color.Red}; break;
    case im32f: {
      float fv = wholeImage ? static_cast<float>(value) : static_cast<float>(v);
      pixel.resize(4);
      std::memcpy(pixel.data(), &fv, 4);
      break;
    }
    case imCMYK: {
      TIMCMYK c = RgbToCmyk(color);
      pixel = {c.Cyan, c.Magenta, c.Yellow, c.Black};
      break;
    }
    case imRGB48: {
      uint16_t w[3] = {static_cast<uint16_t>(color.Red * 257), static_cast<uint16_t>(color.Green * 257),
                       static_cast<uint16_t>(color.Blue * 257)};
      pixel.resize(6);
      std::memcpy(pixel.data(), w, 6);
      break;
    }
    case imCIELab: {
      TIMCIELab lab = RGBToCIELab(color);
      pixel = {lab.L, static_cast<uint8_t>(lab.a), static_cast<uint8_t>(lab.b)};
      break;
    }
    case im32RGBX: pixel = {color.Blue, color.Green, color.Red}; break;
    default: break;
  }
  std::vector<uint8_t> run;
  if (f != im1g) {
    const size_t stride = f == im32RGBX ? 4 : pixel.size();
    run.resize(static_cast<size_t>(count) * stride);
    for (int32_t i = 0; i < count; ++i) std::memcpy(run.data() + static_cast<size_t>(i) * stride, pixel.data(), pixel.size());
  }
  // A whole-image fill overwrites every pixel of a row, so temporary-file
  // rows need not be read first (im32RGBX keeps its fourth byte: read).
  const bool overwrite = wholeImage && f != im32RGBX;
  TAccessScope access(*this, overwrite ? 2 : Access);
  for (int32_t y = y1; y <= y2; ++y) {
    uint8_t* row = RowPointer(y);
    switch (f) {
      case im1g:
        if (wholeImage) {
          std::memset(row, v != 0 ? 0xFF : 0x00, static_cast<size_t>(rowLength_));
        } else {
          for (int32_t x = x1; x <= x2; ++x) SetBitValue(row, x, v != 0);
        }
        break;
      case im8p:
      case im8g:
        if (wholeImage) std::memset(row, static_cast<uint8_t>(v), static_cast<size_t>(rowLength_));
        else std::memset(row + x1, static_cast<uint8_t>(v), static_cast<size_t>(count));
        break;
      case im32RGBX:
        for (int32_t x = x1; x <= x2; ++x) std::memcpy(row + 4 * static_cast<ptrdiff_t>(x), pixel.data(), 3);
        break;
      default:
        std::memcpy(row + static_cast<ptrdiff_t>(x1) * static_cast<ptrdiff_t>(pixel.size()), run.data(), run.size());
        break;
    }
  }
  if (!wholeImage) return;
  switch (f) {
    case im1g: AllSet = v != 0; break;
    case im8p:
    case im8g: AllSet = v == 255; break;
    case im16gray: AllSet = v == 65535; break;
    case im32f: AllSet = value == 1.0; break;
    default: AllSet = white; break;
  }
}
