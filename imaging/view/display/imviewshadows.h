// The shadows the display control draws beside the picture: the strips
// right of it and below it (three kinds), and a soft blurred shadow all
// round that falls more to the right and downwards.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"

// The strip right of a picture, (X1, Y1)-(X2, Y2) inclusive, W = X2 - X1 + 1
// wide and H = Y2 - Y1 + 1 high. A pixel is darkened by a factor f in
// `Bitmap` when one is given (24 bits) and the pixel lies inside it, else on
// the canvas: each of red, green and blue is multiplied by f and truncated.
//   Kind 1: the canvas brush fills (X1, Y1 + W)-(X2, Y2 + 1).
//   Kind 2: column X1 + i (i = 0..W-1) is darkened by
//           f = exp(-0.1 - t^2 / 6), t = (W - i) / (W / 3), from row Y1 + W
//           down to row Y2 - W + i + 3, so the strip ends in a slant.
//   Kind 3: pixel (X1 + j, Y1 + r), r = 0..H, j = s..W, becomes the gray of
//           the larger of the row level ClampByte(trunc(exp((H - 3r) / H) /
//           e x 255)) and the column level trunc(exp(j / W) / e x 255); the
//           start column s grows by one for every row r > H - W + 1.
// A strip with W <= 0 or H <= 0 draws nothing with kinds 2 and 3. `Color`
// is not used.
void DrawVerticalShadow(TCanvas& Canvas, TBitmap* Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t Kind,
                        TColor Color);
// The strip below a picture, the same with the axes exchanged:
//   Kind 1: fills (X1 + H, Y1)-(X2 + 1, Y2).
//   Kind 2: row Y1 + r (r = 0..H-1), t = (r - H) / (H / 3), from column
//           X1 + H to column X2 - H + r + 1.
//   Kind 3: pixel (X1 + c, Y1 + j), c = 0..W, j = s..H, with the column
//           level ClampByte(trunc(exp((W - 3c) / W) / e x 255)) and the row
//           level trunc(exp(j / H) / e x 255); s grows for every c > W - H + 1.
void DrawHorizontalShadow(TCanvas& Canvas, TBitmap* Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                          uint8_t Kind, TColor Color);

// Darkens a 24-bit bitmap round the rectangle (X1, Y1)-(X2, Y2): a gray mask
// 255 over the rectangle widened by 2 pixels to the right and downwards,
// 0 elsewhere, blurred with radius 2.5; every pixel within 5 pixels of the
// rectangle and outside it (x < X1, x >= X2, y < Y1 or y >= Y2) has each
// byte multiplied by 1 - m / 255 and truncated. Nothing for an empty
// rectangle or a bitmap of another format. `Color` is not used.
void DrawSoftShadow(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color);
