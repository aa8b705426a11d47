// Black-and-white (im1g) conversion of images: the ordered 8 x 8 dither and
// the gray threshold (given, the image's mean colour, or maximum entropy),
// with the gray histogram and mean colour they rest on.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/model/core/improgress.h"

class TIMBitmap;

// Thresholds with a meaning of their own.
inline constexpr int32_t kThresholdMean = -1;            // gray of the mean colour
inline constexpr int32_t kThresholdMaximumEntropy = -2;  // maximum-entropy split

// An im24RGB Bitmap becomes im1g by the ordered dither: level 64 for a pixel
// whose three channels are all above 250, else its gray shr 2; white when the
// level is greater than the matrix entry. Other formats are left alone.
// Progress after each row with Step = 100 / (Height + 0.5).
void OrderedDitherToMono(TIMBitmap& Bitmap, ProgressRecord& Progress);

// An im24RGB Bitmap becomes im1g by ConvertToBlackWhite with Threshold.
void ThresholdToMono(TIMBitmap& Bitmap, int32_t Threshold, ProgressRecord& Progress);

// Fills Dest (allocated by the caller as im1g of Source's size): a pixel is
// black (0) when its gray is below the threshold, else white. Threshold -1
// takes the gray of the mean colour, -2 the maximum-entropy threshold; any
// format is read as its colour. An im1g Source is copied unchanged.
void ConvertToBlackWhite(TIMBitmap& Source, TIMBitmap& Dest, int32_t Threshold, ProgressRecord& Progress);

// The threshold that maximum entropy finds for a histogram of Total pixels:
// the first t (1..255) with the largest psi(t); -2 when no t splits the
// pixels into two non-empty classes (a one-level image).
int32_t MaximumEntropyThreshold(const std::array<int64_t, 256>& Counts, int64_t Total);

// Pixel counts of each gray value (any format read as its colour).
std::array<int64_t, 256> GrayHistogram(TIMBitmap& Bitmap);

// Mean colour: per row the channel sums divided by the width (integer
// division), those row means summed and divided by the height.
void MeanColor(TIMBitmap& Bitmap, int32_t& Red, int32_t& Green, int32_t& Blue);
