#include "imaging/model/render/imblend.h"

#include <gtest/gtest.h>

namespace blend_test {

namespace {
struct ChannelCase {
  TIMBlendOperation op;
  int s, d, expected;
};

// Hand-computed with the integer rules: div truncates, shr floors.
const ChannelCase kChannelCases[] = {
    {boCopy, 200, 100, 200},         {boCopy, 50, 180, 50},
    {boAdd, 200, 100, 255},          {boAdd, 50, 180, 230},
    {boDifference, 200, 100, 100},   {boDifference, 50, 180, 130},
    {boDivide, 200, 100, 0},         {boDivide, 50, 180, 3},
    {boDivide, 0, 77, 77},  // a source of 0 divides by 1
    {boMultiply, 200, 100, 78},      {boMultiply, 50, 180, 35},
    {boMultiply, 255, 255, 254},  // shifted by 8, not divided by 255
    {boOr, 200, 100, 236},           {boOr, 50, 180, 182},
    {boAnd, 200, 100, 64},           {boAnd, 50, 180, 48},
    {boXor, 200, 100, 172},          {boXor, 50, 180, 134},
    {boLighten, 200, 100, 200},      {boLighten, 50, 180, 180},
    {boDarken, 200, 100, 100},       {boDarken, 50, 180, 50},
    {boAverage, 200, 100, 150},      {boAverage, 50, 180, 115},
    {boScreen, 200, 100, 222},       {boScreen, 50, 180, 195},
    {boScreen, 255, 17, 255},        {boScreen, 0, 0, 1},  // 255 - (65025 shr 8)
    {boNegation, 200, 100, 210},     {boNegation, 50, 180, 230},
    {boExclusion, 200, 100, 144},    {boExclusion, 50, 180, 160},
    {boOverlay, 200, 100, 156},      {boOverlay, 50, 180, 135},
    {boHardLight, 200, 100, 189},    {boHardLight, 50, 180, 70},
    {boSoftLight, 200, 100, 133},    {boSoftLight, 50, 180, 147},
    {boSoftLight, 255, 255, 255},    {boSoftLight, 0, 0, 0},
    // Whole-number results, e.g. (85/255)^2 x (1 - 30/255) + 30 x 85 / 255^2
    // = 35/255 exactly: they must not truncate one step low.
    {boSoftLight, 15, 85, 35},       {boSoftLight, 6, 85, 31},
    {boSoftLight, 123, 170, 168},    {boSoftLight, 78, 170, 148},
    {boSoftLightAlt, 200, 100, 134}, {boSoftLightAlt, 50, 180, 147},
    {boColorDodge, 200, 100, 255},   {boColorDodge, 50, 180, 224},
    {boColorDodge, 255, 0, 255},
    {boColorBurn, 200, 100, 57},     {boColorBurn, 50, 180, 0},
    {boColorBurn, 0, 255, 0},
    {boInverseDodge, 200, 100, 255}, {boInverseDodge, 50, 180, 170},
    {boInverseDodge, 0, 255, 255},
    {boInverseBurn, 200, 100, 115},  {boInverseBurn, 50, 180, 0},
    {boInverseBurn, 255, 0, 0},
    {boSoftDodge, 200, 100, 185},    {boSoftDodge, 50, 180, 112},
    {boSoftDodge, 255, 0, 255},
    {boSoftBurn, 200, 100, 156},     {boSoftBurn, 50, 180, 85},
    {boSoftBurn, 0, 255, 255},
    {boReflect, 200, 100, 181},      {boReflect, 50, 180, 158},
    {boReflect, 255, 3, 255},
    {boGlow, 200, 100, 255},         {boGlow, 50, 180, 33},
    {boFreeze, 200, 100, 135},       {boFreeze, 50, 180, 143},
    {boFreeze, 0, 200, 0},
    {boHeat, 200, 100, 225},         {boHeat, 50, 180, 22},
    {boHeat, 200, 0, 0},
    {boSubtract256, 200, 100, 44},   {boSubtract256, 50, 180, 0},
    {boCosineSum, 0, 255, 128},      {boCosineSum, 255, 255, 255},
    {boCosineSum, 128, 0, 64},
    {boStamp, 200, 100, 244},        {boStamp, 50, 180, 24},
    {boStamp, 200, 200, 255},
};
}  // namespace

TEST(BlendOperations, ChannelTable) {
  for (const ChannelCase& c : kChannelCases) {
    EXPECT_EQ(BlendChannel(c.op, c.s, c.d), c.expected) << "op " << int(c.op) << " s " << c.s << " d " << c.d;
  }
}

TEST(BlendOperations, EveryChannelModeStaysInByteRangeAndActsPerChannel) {
  for (int op = 0; op <= boStamp; ++op) {
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) {
        int v = BlendChannel(static_cast<TIMBlendOperation>(op), s, d);
        ASSERT_TRUE(v >= 0 && v <= 255) << "op " << op << " s " << s << " d " << d << " gives " << v;
      }
    // The pixel form applies the same formula to each channel with the
    // same channel of the source.
    TIMRGB src{200, 50, 7};
    TIMRGB dst{100, 180, 250};
    TIMRGB expected{static_cast<uint8_t>(BlendChannel(static_cast<TIMBlendOperation>(op), 200, 100)),
                    static_cast<uint8_t>(BlendChannel(static_cast<TIMBlendOperation>(op), 50, 180)),
                    static_cast<uint8_t>(BlendChannel(static_cast<TIMBlendOperation>(op), 7, 250))};
    ApplyBlendOperation(src, dst, static_cast<TIMBlendOperation>(op));
    EXPECT_EQ(dst, expected) << "op " << op;
  }
}

TEST(BlendOperations, PixelModes) {
  struct PixelCase {
    TIMBlendOperation op;
    TIMRGB s, d, expected;  // blue, green, red
  };
  const TIMRGB red{0, 0, 255};
  const PixelCase cases[] = {
      {boRedOnly, {10, 20, 30}, {40, 50, 60}, {40, 50, 30}},
      {boGreenOnly, {10, 20, 30}, {40, 50, 60}, {40, 20, 60}},
      {boBlueOnly, {10, 20, 30}, {40, 50, 60}, {10, 50, 60}},
      // A gray destination has no saturation: taking only the hue keeps it gray.
      {boHue, red, {128, 128, 128}, {128, 128, 128}},
      // Source hue and saturation at lightness 128/255: m2 = 1, m1 = 1/255.
      {boColor, red, {128, 128, 128}, {1, 1, 255}},
      {boSaturation, red, {128, 128, 128}, {1, 1, 255}},
      // Source hue and lightness 0.5 with the gray's zero saturation:
      // 127.5 rounds half to even.
      {boHueLightness, red, {100, 100, 100}, {128, 128, 128}},
      // Values past the table leave the destination as it is.
      {static_cast<TIMBlendOperation>(38), {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
      {static_cast<TIMBlendOperation>(255), {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
  };
  for (const PixelCase& c : cases) {
    TIMRGB d = c.d;
    ApplyBlendOperation(c.s, d, c.op);
    EXPECT_EQ(d, c.expected) << "op " << int(c.op);
    // The byte form reads and writes blue, green, red in that order.
    uint8_t sb[3] = {c.s.Blue, c.s.Green, c.s.Red};
    uint8_t db[3] = {c.d.Blue, c.d.Green, c.d.Red};
    ApplyBlendOperation(sb, db, c.op);
    EXPECT_EQ((TIMRGB{db[0], db[1], db[2]}), c.expected) << "op " << int(c.op);
  }
}

TEST(BlendOperations, AlphaMixDividesBy256) {
  EXPECT_EQ(MixAlpha(255, 0, 128), 127);  // 255 + floor(-127.5)
  EXPECT_EQ(MixAlpha(0, 255, 255), 254);  // opaque lands one step short
  EXPECT_EQ(MixAlpha(10, 200, 0), 10);
  EXPECT_EQ(MixAlpha(200, 10, 255), 10);  // 200 + floor(-189.26)
  EXPECT_EQ(MixAlpha(90, 90, 77), 90);
}

}  // namespace blend_test
