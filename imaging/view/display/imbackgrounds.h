// The shaded backgrounds of the parameter dialogs (gray stripes and a gray
// gradient with noise), the bell-shaped ramp behind them, and the font
// styles of a logical font description.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/text/fonts.h"  // TFontStyles
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/logfont.h"  // TLogFont

// Bold from weight 700, italic, underline and strike-out from the flags;
// empty for nullptr.
TFontStyles LogFontToStyles(const TLogFont* logFont);

// n values of a Gaussian bell over t = -1 .. 1 - 2 / n, scaled so that the
// largest is `high`: values[i] = w[i] / max(w) x (high - low) + low with
// w = exp(-(spread x t)^2 / 2) / (spread x sqrt(2 pi)). Empty for n <= 0.
void GaussianRamp(int32_t n, int32_t low, int32_t high, double spread, std::vector<double>& values);

// The bitmap becomes width x height, pf24bit; row y is gray 240, 251, 255 or
// 251 for y mod 4 = 0..3.
void FillStripedBackground(TBitmap& bitmap, int32_t width, int32_t height);
// The bitmap becomes width x height, pf24bit: a horizontal gray bell from 160
// at the edges to 208 in the middle, lifted by a random offset 0..10 that
// changes at random intervals. The noise is the same on every run.
void FillNoiseBackground(TBitmap& bitmap, int32_t width, int32_t height);
