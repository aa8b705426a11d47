#include "imaging/model/filters/imsharpen.h"

#include <cstring>

#include "imaging/model/bitmap/imbitmap_plain.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/filters/imsharpen_fast.h"

namespace {

// Writes rows y1 .. y2 - 1 of the raster back into the bitmap (same size).
void StoreRows(const TPlainImage& plain, TIMBitmap& bitmap, int32_t y1, int32_t y2) {
  if (y1 < 0) y1 = 0;
  if (y2 > plain.Height) y2 = plain.Height;
  for (int32_t y = y1; y < y2; ++y) {
    uint8_t* row = bitmap.RowPointer(y);
    if (row) std::memcpy(row, plain.Row(y), plain.Stride());
  }
  bitmap.ReleaseMappedRows();
}

}  // namespace

void SharpenRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Intensity,
                 int32_t Neighbourhood, const TIMProgressEvent& OnProgress, TObject* Sender) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im24RGB) return;
  TPlainPercent percent;
  if (OnProgress) percent = [&](int32_t v) { OnProgress(Sender, v); };
  if (FastPathsEnabled() && SharpenRectFast(Bitmap, X1, Y1, X2, Y2, Intensity, Neighbourhood, percent)) return;
  TPlainImage plain = BitmapToPlain(Bitmap);
  SharpenPlain(plain, X1, Y1, X2, Y2, Intensity, Neighbourhood, percent);
  StoreRows(plain, Bitmap, Y1, Y2);
}

void Convolve3x3Gray(TIMBitmap& Bitmap, const Kernel3x3& Kernel, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im8g) return;
  TPlainImage plain = BitmapToPlain(Bitmap);
  Convolve3x3GrayPlain(plain, Kernel, X1, Y1, X2, Y2);
  StoreRows(plain, Bitmap, Y1, Y2);
}
