// The box-split colour quantizer: a 32 x 32 x 32 histogram of the image's
// five-bit colours is cut into boxes, always the box with the largest share
// of the squared error, and each box's mean colour becomes a palette entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/model/core/imdefs.h"

// The rows of a 24-bit image (bytes blue, green, red per pixel) as the
// palette builders read them. Row(y) returns the address of row y (0 = top);
// it need only stay valid until the next call.
struct TIMRgbRowSource {
  int32_t Width = 0;
  int32_t Height = 0;
  std::function<const uint8_t*(int32_t Row)> Row;
};

// One box of the colour cube. Channel index 0 red, 1 green, 2 blue; values in
// five-bit units. Counts are 64-bit so images of any pixel count fit.
struct ColorBox {
  double Score = 0.0;  // squared distance of the box's pixels to its mean / PixelCount
  double Mean[3] = {0.0, 0.0, 0.0};
  int64_t Count = 0;
  int64_t ChannelHist[3][32] = {};
  int32_t Lo[3] = {0, 0, 0};  // first value on each channel
  int32_t Hi[3] = {0, 0, 0};  // one past the last value
};

inline constexpr int32_t kBoxSplitMaxColors = 256;

struct BoxSplitState {
  std::vector<int64_t> Histogram;   // 32768 cells, (r shl 10) or (g shl 5) or b
  std::vector<ColorBox> Boxes;      // room for kBoxSplitMaxColors
  std::vector<uint8_t> InverseMap;  // 32768 cells: palette index of each cell
  int64_t PixelCount = 0;
  int32_t MaxColors = 0;
  int32_t BoxCount = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Runs the whole method on Source and writes Palette entries
// 0..BoxCount-1 (later entries untouched). MaxColors is limited to 1..256.
std::unique_ptr<BoxSplitState> BuildBoxSplitPalette(const TIMRgbRowSource& Source, TIMRGB* Palette,
                                                    int32_t MaxColors);

// The palette index for a colour: one read from the inverse map. A colour in
// no box (only possible for colours absent from the image) gives 0.
int32_t BoxSplitColorIndex(const BoxSplitState& State, const TIMRGB& Color);
