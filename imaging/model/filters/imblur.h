// Gaussian blur of 8-bit gray images over a rectangle, and the soft shadow
// that blurs an image's alpha channel to cast a coloured, offset shadow
// behind its opaque content.
#pragma once

#include <cstdint>
#include <vector>

class TIMBitmap;

// Integer Gaussian weights k[-100..100] (Weights[i + 100]) summing to about
// 65536, zero beyond HalfWidth (1..100).
struct TGaussianKernel {
  int32_t Weights[201] = {};
  int32_t HalfWidth = 100;
  int32_t At(int32_t i) const { return Weights[i + 100]; }
};

// w[i] = exp(-((i / Radius)^2) / 2), k[i] = nearest integer (halves to even)
// to w[i] x 65536 / sum of w; the half-width shrinks from 100 while both
// outermost weights are 0 (never below 1). Radius must be above 0.
TGaussianKernel BuildGaussianKernel(double Radius);

// One pass over n samples: o[x] = (32768 + sum of k[j] x s[x + j]) shr 16,
// samples past either end repeating the end sample; results are clamped to
// 0..255. Source and Dest may not overlap.
void ConvolveGaussRow(const uint8_t* Source, uint8_t* Dest, int32_t Count, const TGaussianKernel& Kernel);

// Blurs the inclusive rectangle (X1, Y1)-(X2, Y2) of an im8g Bitmap (each
// corner clamped into the image), rows first, then columns; the rectangle's
// edges repeat their pixels, nothing outside it is read or written. Nothing
// for other formats or a Radius not above 0.
void GaussianBlurGray(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, double Radius);

// Casts a shadow of ShadowColor (packed red x 65536 + green x 256 + blue)
// behind the content of the rectangle (X1, Y1)-(X2, Y2): the alpha channel
// (made opaque when missing) is blurred (Gaussian of Radius, or the 3 x 3
// box blur when Radius is 0) and moved by the offset, and pixels the shadow
// reaches take its colour with the alpha weakened by Intensity (0..100;
// 100 keeps the blurred alpha, 0 divides it by 3). im24RGB and im1g images
// are changed; other formats only have their alpha channel blurred and
// moved. Returns the margin used around the rectangle.
int32_t ApplySoftShadow(TIMBitmap& Bitmap, int32_t OffsetX, int32_t OffsetY, double Radius, int32_t Intensity,
                        int32_t ShadowColor, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
