#include "imaging/model/core/imarith.h"

#include <cstring>

#include "platform/sysutils.h"

std::array<std::array<uint8_t, 24>, 256> MonoExpandTable{};

void BuildMonoExpandTable() {
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i) {
      uint8_t v = (b & BitMaskTable[i]) ? 255 : 0;
      for (int k = 0; k < 3; ++k) MonoExpandTable[static_cast<size_t>(b)][static_cast<size_t>(3 * i + k)] = v;
    }
}

void ClearMonoExpandTable() {
  for (auto& e : MonoExpandTable) e.fill(0);
}

int32_t CeilToInt(long double x) {
  int64_t t = Trunc(x);
  if (x - static_cast<long double>(t) > 0) ++t;
  if (t < INT32_MIN || t > INT32_MAX) throw EInvalidOp("Invalid floating point operation");
  return static_cast<int32_t>(t);
}

int32_t FloorToInt(long double x) {
  int64_t t = Trunc(x);
  if (x - static_cast<long double>(t) < 0) --t;
  if (t < INT32_MIN || t > INT32_MAX) throw EInvalidOp("Invalid floating point operation");
  return static_cast<int32_t>(t);
}

int32_t RGBToGray(const TIMRGB& c) {
  return (c.Red * GrayWeightRed + c.Green * GrayWeightGreen + c.Blue * GrayWeightBlue) / 100;
}

void ColorToRGBPixel(TColor color, TIMRGB& pixel) {
  TColor c = ColorToRGB(color);
  pixel.Red = GetRValue(c);
  pixel.Green = GetGValue(c);
  pixel.Blue = GetBValue(c);
}

TIMRGB ColorToRGBPixel(TColor color) {
  TIMRGB p;
  ColorToRGBPixel(color, p);
  return p;
}

uint32_t ColorToARGB(TColor color, uint8_t alpha) {
  TColor c = ColorToRGB(color);
  return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

void OrderRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
}

void RGBToHSL(const TIMRGB& color, double& h, double& s, double& l) {
  double r = color.Red / 255.0, g = color.Green / 255.0, b = color.Blue / 255.0;
  double mx = r, mn = r;
  if (g > mx) mx = g;
  if (b > mx) mx = b;
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  l = (mx + mn) / 2;
  if (mx == mn) {
    s = 0;
    h = 0;
    return;
  }
  double d = mx - mn;
  s = l >= 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double sixths;
  // Red is tested first, so a tie of red with another channel takes the red
  // formula, and a tie of green and blue the green one.
  if (mx == r) sixths = (g - b) / d;
  else if (mx != g) sixths = (r - g) / d + 4;
  else sixths = (b - r) / d + 2;
  h = sixths / 6;
  if (h < 0) h += 1;
}

double HueToChannel(double h, double m2, double m1) {
  if (h < 0) h += 1;
  else if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
  return m1;
}

void HSLToRGB(double h, double s, double l, TIMRGB& pixel) {
  if (h < 0) h += 1;
  else if (h > 1) h -= 1;
  s = s < 0 ? 0 : s > 1 ? 1 : s;
  l = l < 0 ? 0 : l > 1 ? 1 : l;
  double r, g, b;
  if (s != 0) {
    double m2 = l > 0.5 ? l + s - l * s : l * (1 + s);
    double m1 = 2 * l - m2;
    r = HueToChannel(h + 1.0 / 3.0, m2, m1);
    g = HueToChannel(h, m2, m1);
    b = HueToChannel(h - 1.0 / 3.0, m2, m1);
  } else {
    r = g = b = l;
  }
  pixel.Red = static_cast<uint8_t>(ClampByte(RoundClamp32(static_cast<long double>(r) * 255)));
  pixel.Green = static_cast<uint8_t>(ClampByte(RoundClamp32(static_cast<long double>(g) * 255)));
  pixel.Blue = static_cast<uint8_t>(ClampByte(RoundClamp32(static_cast<long double>(b) * 255)));
}

void ExpandMonoVclBitmap(const TBitmap& source, TBitmap& dest, ProgressRecord& progress) {
  dest.SetSize(1, 1);
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(source.Width(), source.Height());
  if (source.PixelFormat() != pf1bit) return;
  const int32_t width = source.Width();
  progress.Step = 100.0 / (static_cast<double>(source.Height()) + 0.5);
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* src = source.ScanLine(y);
    uint8_t* dst = dest.ScanLine(y);
    int32_t full = width / 8;
    for (int32_t i = 0; i < full; ++i) std::memcpy(dst + 24 * i, MonoExpandTable[src[i]].data(), 24);
    if (width % 8) std::memcpy(dst + 24 * full, MonoExpandTable[src[full]].data(), static_cast<size_t>(width % 8) * 3);
    progress.Report(int64_t{y} + 1);
  }
}

int32_t ConvertRowBits(const uint8_t* source, uint8_t* dest, int32_t sourceBits, int32_t destBits, int32_t width,
                       const TIMRGB* palette, const TColorIndexFunction& colorIndex) {
  auto nibble = [](const uint8_t* row, int32_t x) -> uint8_t {
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
  };
  auto orNibble = [](uint8_t* row, int32_t x, uint8_t v) {
    row[x >> 1] = static_cast<uint8_t>(row[x >> 1] | ((x & 1) ? (v & 0x0F) : ((v & 0x0F) << 4)));
  };
  auto bit = [](const uint8_t* row, int32_t x) -> uint8_t { return (row[x >> 3] & BitMaskTable[x & 7]) ? 1 : 0; };
  auto putPalette = [&](uint8_t* d, int32_t x, uint8_t index) {
    const TIMRGB& c = palette[index];
    d[3 * x] = c.Blue;
    d[3 * x + 1] = c.Green;
    d[3 * x + 2] = c.Red;
  };
  auto indexOf = [&](const uint8_t* p) { return colorIndex ? colorIndex(TIMRGB{p[0], p[1], p[2]}) : 0; };
  const int64_t w = width < 0 ? 0 : width;
  switch (sourceBits * 100 + destBits) {
    case 2424: std::memcpy(dest, source, static_cast<size_t>(3 * w)); break;
    case 2408:
      for (int32_t x = 0; x < w; ++x) dest[x] = static_cast<uint8_t>(indexOf(source + 3 * x));
      break;
    case 2404:
      for (int32_t x = 0; x < w; ++x) orNibble(dest, x, static_cast<uint8_t>(indexOf(source + 3 * x)));
      break;
    case 3224:
      for (int32_t x = 0; x < w; ++x) std::memcpy(dest + 3 * x, source + 4 * x, 3);
      break;
    case 808: std::memcpy(dest, source, static_cast<size_t>(w)); break;
    case 824:
      for (int32_t x = 0; x < w; ++x) putPalette(dest, x, source[x]);
      break;
    case 801:
      std::memset(dest, 0, static_cast<size_t>((w + 7) / 8));
      for (int32_t x = 0; x < w; ++x) dest[x >> 3] = static_cast<uint8_t>(dest[x >> 3] | ((source[x] & 1) << (7 - (x & 7))));
      break;
    case 404: std::memcpy(dest, source, static_cast<size_t>((w + 1) / 2)); break;
    case 408:
      for (int32_t x = 0; x < w; ++x) dest[x] = nibble(source, x);
      break;
    case 424:
      for (int32_t x = 0; x < w; ++x) putPalette(dest, x, nibble(source, x));
      break;
    case 101: std::memcpy(dest, source, static_cast<size_t>((w + 7) / 8)); break;
    case 104:
      for (int32_t x = 0; x < w; ++x) orNibble(dest, x, bit(source, x));
      break;
    case 108:
      for (int32_t x = 0; x < w; ++x) dest[x] = bit(source, x);
      break;
    case 124:
      for (int32_t x = 0; x < w; ++x) putPalette(dest, x, bit(source, x));
      break;
    default: break;
  }
  switch (destBits) {
    case 1: return static_cast<int32_t>((w + 7) / 8);
    case 4: return static_cast<int32_t>((w + 1) / 2);
    case 8: return static_cast<int32_t>(w);
    case 24: return static_cast<int32_t>(3 * w);
    default: return 0;
  }
}
