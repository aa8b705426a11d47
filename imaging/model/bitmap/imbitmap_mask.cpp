// TIMBitmap exchange with TIMMask: the transparency a reader collects in a
// mask becomes an alpha channel, and an alpha channel a mask for a writer.
#include <algorithm>
#include <cstring>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"

void TIMBitmap::CopyFromMask(TIMMask* mask) {
  if (!mask) {
    FillWithValue(255);
    return;
  }
  if (!mask->Bits() || (mask->BitsPerPixel != 1 && mask->BitsPerPixel != 8)) return;
  if (!AllocateImage(mask->Width, mask->Height, mask->BitsPerPixel == 1 ? im1g : im8g)) return;
  const size_t bytes = static_cast<size_t>(std::min(RowLength(), mask->RowLength));
  for (int32_t y = 0; y < mask->Height; ++y) {
    uint8_t* row = RowPointer(y);
    if (row) std::memcpy(row, mask->RowPointer(y), bytes);
  }
  AllSet = mask->AllSet;
}

void TIMBitmap::CopyToMask(TIMMask& mask) {
  const TIMPixelFormatKind format = GetPixelFormat();
  const int32_t w = GetWidth(), h = GetHeight();
  if (IsEmpty()) return;
  if (format == im1g || format == im8g) {
    mask.AllocateMask(w, h, format == im1g ? 1 : 8);
    const size_t bytes = static_cast<size_t>(std::min(RowLength(), mask.RowLength));
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = RowPointer(y);
      if (row) std::memcpy(mask.RowPointer(y), row, bytes);
    }
    mask.RecalcBounds();
    mask.AllSet = AllSet;
  } else if (format == im24RGB) {
    mask.AllocateMask(w, h, 8);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = RowPointer(y);
      if (!row) continue;
      uint8_t* m = mask.RowPointer(y);
      for (int32_t x = 0; x < w; ++x)
        m[x] = static_cast<uint8_t>(
            (row[3 * x + 2] * GrayWeightRed + row[3 * x + 1] * GrayWeightGreen + row[3 * x] * GrayWeightBlue) / 100);
    }
    mask.RecalcBounds();
  }
}
