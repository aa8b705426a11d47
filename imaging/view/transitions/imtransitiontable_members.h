// The effect table's members by family, for the table itself: the
// rectangle-copy members (31..76, 146..153) and the region-clipped members
// (77..145, 154..163), each chosen by its effect number.
#pragma once

#include <cstdint>

#include "imaging/view/transitions/imtransitiontable.h"

// Frames the members draw on: the effects assume the area starts at (0, 0)
// and work in 32 bits with up to three times a side (a hundred times a
// pitch), which sides up to 2^24 pixels keep in range; empty or larger
// areas draw nothing.
constexpr int32_t kMaxEffectSide = int32_t{1} << 24;
inline bool FrameFitsEffects(const TRect& Area) {
  const int64_t w = int64_t{Area.Right} - Area.Left, h = int64_t{Area.Bottom} - Area.Top;
  return w > 0 && h > 0 && w <= kMaxEffectSide && h <= kMaxEffectSide;
}

void PaintRectMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                     int32_t Percent);
void PaintRegionMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                       int32_t Percent, const TEffectRandom& Random);
