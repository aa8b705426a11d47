// Sharpening of im24RGB bitmaps and the 3 x 3 integer convolution of im8g
// bitmaps, over a rectangle of the bitmap.
#pragma once

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/filters/imsharpen_plain.h"

// Sharpens columns X1 .. X2 - 1 and rows Y1 .. Y2 - 1 of an im24RGB Bitmap
// (clipped to it; other formats untouched): each channel is pushed away from
// the mean of its window by Intensity / 10 of the difference. Pixels outside
// the rectangle and the alpha channel are kept. Progress after each row.
void SharpenRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Intensity,
                 int32_t Neighbourhood, const TIMProgressEvent& OnProgress = {}, TObject* Sender = nullptr);

// 3 x 3 convolution of an im8g Bitmap over columns X1 .. X2 - 1 and rows
// Y1 .. Y2 - 1 (clipped); any other format is left untouched.
void Convolve3x3Gray(TIMBitmap& Bitmap, const Kernel3x3& Kernel, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
