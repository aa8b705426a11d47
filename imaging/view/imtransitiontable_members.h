// The effect table's members by family, for the table itself: the
// rectangle-copy members (31..76, 146..153) and the region-clipped members
// (77..145, 154..163), each chosen by its effect number.
#pragma once

#include <cstdint>

#include "imaging/view/imtransitiontable.h"

void PaintRectMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                     int32_t Percent);
void PaintRegionMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                       int32_t Percent, const TEffectRandom& Random);
