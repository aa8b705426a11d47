// The reduction a build decodes a JPEG source at. libjpeg decodes a picture
// at 1/2, 1/4 or 1/8 of each side for a fraction of the memory and time,
// and a build needs of its picture only the thumbnail and the display image
// scaled from it; the reduction is the one that still covers both, with a
// margin (see DecodeScaleFor).
#pragma once

#include <cstdint>
#include <vector>

// A box an output is fitted into (a limit of 0 or less is no limit on that
// side), as FitIntoBox takes it.
struct TOutputBox {
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
};

// The denominator (1, 2, 4 or 8) of the reduction a JPEG of width x height
// (as stored) is decoded at when the outputs fitted into `boxes` are made
// from it, after a quarter turn when `turnsQuarter`: the largest at which
// the decoded picture still measures kDecodeMargin times each output on
// both sides. 1 when an output is the picture itself (it fits its box
// unscaled) or when there is no box.
int32_t DecodeScaleFor(int32_t width, int32_t height, bool turnsQuarter, const std::vector<TOutputBox>& boxes);
