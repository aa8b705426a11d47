// Blend operations: the layer blend modes that combine a source pixel with a
// destination pixel when images are drawn over each other, and the alpha mix
// that follows them. Each mode is defined exactly in 8-bit integer
// arithmetic (soft light in floating point), so renders are reproducible.
#pragma once

#include <cstdint>

#include "imaging/model/core/imdefs.h"

// Values above boHueLightness are accepted and leave the destination as it
// is. Modes up to boStamp work on each channel alone with one formula; the
// channel-only and HSL modes work on the whole pixel.
enum TIMBlendOperation : uint8_t {
  boCopy = 0,
  boAdd = 1,
  boDifference = 2,
  boDivide = 3,
  boMultiply = 4,
  boOr = 5,
  boAnd = 6,
  boXor = 7,
  boLighten = 8,
  boDarken = 9,
  boAverage = 10,
  boScreen = 11,
  boNegation = 12,
  boExclusion = 13,
  boOverlay = 14,
  boHardLight = 15,
  boSoftLight = 16,
  boSoftLightAlt = 17,
  boColorDodge = 18,
  boColorBurn = 19,
  boInverseDodge = 20,
  boInverseBurn = 21,
  boSoftDodge = 22,
  boSoftBurn = 23,
  boReflect = 24,
  boGlow = 25,
  boFreeze = 26,
  boHeat = 27,
  boSubtract256 = 28,
  boCosineSum = 29,
  boStamp = 30,
  boRedOnly = 31,
  boGreenOnly = 32,
  boBlueOnly = 33,
  boHue = 34,
  boSaturation = 35,
  boColor = 36,
  boHueLightness = 37,
};
constexpr int kBlendOperationCount = 38;

// The new value of one channel for the per-channel modes (boCopy ..
// boStamp), s the source and d the destination channel (0..255). Every mode
// stays within 0..255 for byte inputs. Modes outside that range give d.
// boCosineSum reads CosineRamp, which is filled at start-up.
int32_t BlendChannel(TIMBlendOperation op, int32_t s, int32_t d);

// Dest := op(Source, Dest).
void ApplyBlendOperation(const TIMRGB& source, TIMRGB& dest, TIMBlendOperation op);
// The same on 3-byte pixels in memory (blue, green, red).
void ApplyBlendOperation(const uint8_t* source, uint8_t* dest, TIMBlendOperation op);

// Moves a destination channel toward v by alpha a (0..255): d + floor((v - d)
// x a / 256). The division is by 256, so a fully opaque pixel may land one
// step short of v; renders depend on that exact rule.
constexpr uint8_t MixAlpha(int32_t d, int32_t v, int32_t a) {
  // An arithmetic shift floors negative products.
  return static_cast<uint8_t>(d + (((v - d) * a) >> 8));
}
