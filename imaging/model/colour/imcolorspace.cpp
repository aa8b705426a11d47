#include "imaging/model/colour/imcolorspace.h"

#include <algorithm>
#include <cmath>

#include "imaging/model/colour/imcolorrows.h"
#include "platform/sysutils.h"

TIMRGB CmykToRgbFormula(const TIMCMYK& p) {
  TIMRGB out;
  out.Red = static_cast<uint8_t>(p.Cyan * p.Black / 255);
  out.Green = static_cast<uint8_t>(p.Magenta * p.Black / 255);
  out.Blue = static_cast<uint8_t>(p.Yellow * p.Black / 255);
  return out;
}

TIMCMYK RgbToCmykFormula(const TIMRGB& p) {
  int k = std::max({p.Red, p.Green, p.Blue});
  if (k == 0) k = 1;
  TIMCMYK out;
  out.Cyan = static_cast<uint8_t>(p.Red * 255 / k);
  out.Magenta = static_cast<uint8_t>(p.Green * 255 / k);
  out.Yellow = static_cast<uint8_t>(p.Blue * 255 / k);
  out.Black = static_cast<uint8_t>(k);
  return out;
}

TIMRGB CmykToRgb(const TIMCMYK& pixel) {
  TIMRGB out;
  CmykRowToRgb(&pixel, &out, 1);
  return out;
}

TIMCMYK RgbToCmyk(const TIMRGB& pixel) {
  TIMCMYK out;
  RgbRowToCmyk(&pixel, &out, 1);
  return out;
}

namespace {
double ToLinear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LabF(double t) { return t <= 0.008856 ? 7.787 * t + 16.0 / 116.0 : std::cbrt(t); }
uint8_t LowByte(double v) { return static_cast<uint8_t>(static_cast<int64_t>(Trunc(v)) & 0xFF); }
}  // namespace

TIMCIELab RGBToCIELab(const TIMRGB& color) {
  double r = ToLinear(color.Red / 255.0), g = ToLinear(color.Green / 255.0), b = ToLinear(color.Blue / 255.0);
  double x = (0.412453 * r + 0.35758 * g + 0.180423 * b) / 0.95047;
  double y = (0.212671 * r + 0.71516 * g + 0.072169 * b) / 1.0;
  double z = (0.019334 * r + 0.119193 * g + 0.950227 * b) / 1.088883;
  double fy, l;
  if (y <= 0.008856) {
    l = 903.3 * y;
    fy = 7.787 * y + 16.0 / 116.0;
  } else {
    fy = std::cbrt(y);
    l = 116.0 * fy - 16.0;
  }
  double fx = LabF(x), fz = LabF(z);
  TIMCIELab out;
  out.L = LowByte(l * 2.5);
  out.a = static_cast<int8_t>(LowByte(500.0 * (fx - fy)));
  out.b = static_cast<int8_t>(LowByte(200.0 * (fy - fz)));
  return out;
}

TIMRGB CIELabToRGB(const TIMCIELab& lab) {
  long double fy = (lab.L * 0.39215686275L + 16.0L) / 116.0L;
  long double fx = fy + lab.a / 500.0L;
  long double fz = fy - lab.b / 200.0L;
  auto inverse = [](long double f) {
    long double f3 = f * f * f;
    return f3 <= 0.008856L ? (f - 0.13793103448L) / 7.787L : f3;
  };
  long double y = inverse(fy);
  long double x = inverse(fx) * 0.95047L;
  long double z = inverse(fz) * 1.08883L;
  long double r = 3.2406L * x - 1.5372L * y - 0.4986L * z;
  long double g = -0.9689L * x + 1.8758L * y + 0.0415L * z;
  long double b = 0.0557L * x - 0.204L * y + 1.057L * z;
  auto gamma = [](long double c) { return c <= 0.0031308L ? 12.92L * c : 1.055L * std::pow(c, 0.41666666667L) - 0.055L; };
  auto channel = [&](long double c) {
    int32_t v = RoundClamp32(gamma(c) * 255.0L);
    return ClampToByte(v);
  };
  TIMRGB out;
  out.Red = channel(r);
  out.Green = channel(g);
  out.Blue = channel(b);
  return out;
}
