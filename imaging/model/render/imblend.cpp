#include "imaging/model/render/imblend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"

int32_t BlendChannel(TIMBlendOperation op, int32_t s, int32_t d) {
  // Operands are bytes, so every product below fits in 17 bits and the
  // shifts act on non-negative values.
  switch (op) {
    case boCopy: return s;
    case boAdd: return ClampByte(d + s);
    case boDifference: return std::abs(d - s);
    case boDivide: return d / std::max(s, 1);
    case boMultiply: return (s * d) >> 8;
    case boOr: return d | s;
    case boAnd: return d & s;
    case boXor: return d ^ s;
    case boLighten: return std::max(d, s);
    case boDarken: return std::min(d, s);
    case boAverage: return (d + s) >> 1;
    case boScreen: return 255 - (((255 - d) * (255 - s)) >> 8);
    case boNegation: return 255 - std::abs(255 - s - d);
    case boExclusion: return d + s - (s * d) / 128;
    case boOverlay: return d >= 128 ? 255 - (((255 - s) * (255 - d)) >> 7) : (s * d) >> 7;
    case boHardLight: return s >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (s * d) >> 7;
    case boSoftLight: {
      // Extended precision: in double, results that are whole numbers (15
      // over 85 gives exactly 35) come out a last bit short and truncate one
      // step low; the 64-bit mantissa keeps every byte pair exact.
      const long double c = s / 255.0L, e = d / 255.0L;
      const long double v =
          c >= 0.5L ? std::sqrt(e) * (2 * c - 1) + 2 * e * (1 - c) : e * e * (1 - 2 * c) + 2 * c * e;
      return ClampByte(static_cast<int32_t>(v * 255));  // v is within 0..1: the cast truncates safely
    }
    case boSoftLightAlt: {
      const int32_t m = (s * d) >> 8;
      const int32_t t = 255 - (((255 - d) * (255 - s)) >> 8) - m;
      return m + ((d * t) >> 8);
    }
    case boColorDodge: return s == 255 ? 255 : std::min((d * 256) / (255 - s), 255);
    case boColorBurn: return s == 0 ? 0 : std::max(255 - ((255 - d) * 256) / s, 0);
    case boInverseDodge: return d == 255 ? 255 : std::min((s * 256) / (255 - d), 255);
    case boInverseBurn: return d == 0 ? 0 : std::max(255 - ((255 - s) * 256) / d, 0);
    case boSoftDodge:
      if (s + d < 256) return s == 255 ? 255 : std::min((d * 128) / (255 - s), 255);
      return std::max(255 - ((255 - s) * 128) / d, 0);  // d >= 1 here
    case boSoftBurn:
      if (s + d < 256) return d == 255 ? 255 : std::min((s * 128) / (255 - d), 255);
      return std::max(255 - ((255 - d) * 128) / s, 0);  // s >= 1 here
    case boReflect: return s == 255 ? 255 : std::min((d * d) / (255 - s), 255);
    case boGlow: return d == 255 ? 255 : std::min((s * s) / (255 - d), 255);
    case boFreeze: return s == 0 ? 0 : std::max(255 - ((255 - d) * (255 - d)) / s, 0);
    case boHeat: return d == 0 ? 0 : std::max(255 - ((255 - s) * (255 - s)) / d, 0);
    case boSubtract256: return ClampByte(d + s - 256);
    case boCosineSum: return std::min(CosineRamp[static_cast<size_t>(s & 255)] + CosineRamp[static_cast<size_t>(d & 255)], 255);
    case boStamp: return ClampByte(d + 2 * s - 256);
    default: return d;
  }
}

void ApplyBlendOperation(const TIMRGB& source, TIMRGB& dest, TIMBlendOperation op) {
  if (op <= boStamp) {
    dest.Blue = static_cast<uint8_t>(BlendChannel(op, source.Blue, dest.Blue));
    dest.Green = static_cast<uint8_t>(BlendChannel(op, source.Green, dest.Green));
    dest.Red = static_cast<uint8_t>(BlendChannel(op, source.Red, dest.Red));
    return;
  }
  switch (op) {
    case boRedOnly: dest.Red = source.Red; return;
    case boGreenOnly: dest.Green = source.Green; return;
    case boBlueOnly: dest.Blue = source.Blue; return;
    case boHue:
    case boSaturation:
    case boColor:
    case boHueLightness: {
      double hs, ss, ls, hd, sd, ld;
      RGBToHSL(source, hs, ss, ls);
      RGBToHSL(dest, hd, sd, ld);
      if (op == boHue) HSLToRGB(hs, sd, ld, dest);
      else if (op == boSaturation) HSLToRGB(hd, ss, ld, dest);
      else if (op == boColor) HSLToRGB(hs, ss, ld, dest);
      else HSLToRGB(hs, sd, ls, dest);
      return;
    }
    default: return;
  }
}

void ApplyBlendOperation(const uint8_t* source, uint8_t* dest, TIMBlendOperation op) {
  const TIMRGB s{source[0], source[1], source[2]};
  TIMRGB d{dest[0], dest[1], dest[2]};
  ApplyBlendOperation(s, d, op);
  dest[0] = d.Blue;
  dest[1] = d.Green;
  dest[2] = d.Red;
}
