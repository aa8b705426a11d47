// Resolution steps that loads run after the reader: unset resolutions take
// the library default, and with AutoAdjustDPI the image is resampled so that
// its pixels become square.
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/model/transform/imresample.h"

void TImagingIO::ResetUnsetDpi() {
  if (parameters_->DpiX < 2) parameters_->SetDpiX(DefaultDpiX);
  if (parameters_->DpiY < 2) parameters_->SetDpiY(DefaultDpiY);
}

void TImagingIO::EqualizeDpi() {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  TIOParamsVals& p = *parameters_;
  const int32_t dpiX = p.DpiX;
  const int32_t dpiY = p.DpiY;
  if (dpiX == dpiY || dpiX <= 0 || dpiY <= 0) return;
  if (workingBitmap_->GetWidth() <= 0 || workingBitmap_->GetHeight() <= 0) return;
  // The parameters' size (as read), not the bitmap's, is scaled.
  int64_t w = p.Width;
  int64_t h = p.Height;
  const bool stretchHeight = h < w;
  // Trunc (H / DpiY x DpiX) or Trunc (W / DpiX x DpiY), in extended precision.
  const long double scaled = stretchHeight ? static_cast<long double>(h) / dpiY * dpiX
                                           : static_cast<long double>(w) / dpiX * dpiY;
  // A file's resolutions must not multiply an allocation: the new size
  // stays within the readers' pixel budget, else the image is left as read.
  if (!(scaled >= 1.0L) || scaled > static_cast<long double>(kIOPixelBudget)) return;
  (stretchHeight ? h : w) = static_cast<int64_t>(Trunc(scaled));
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || w * h > kIOPixelBudget) return;
  const auto newW = static_cast<int32_t>(w);
  const auto newH = static_cast<int32_t>(h);

  std::unique_ptr<TIMBitmap> alphaCopy;
  if (workingBitmap_->HasAlphaBitmap()) {
    alphaCopy = std::make_unique<TIMBitmap>();
    alphaCopy->AssignFrom(*workingBitmap_->GetAlphaBitmap());
  }
  auto target = std::make_unique<TIMBitmap>();
  if (FilteredAdjustDPI) {
    if (!target->AllocateImage(newW, newH, im24RGB)) return;
    if (workingBitmap_->GetPixelFormat() != im24RGB) workingBitmap_->SetPixelFormat(im24RGB);
    ResampleFiltered(*workingBitmap_, *target, rfFastLinear);
  } else {
    if (!target->AllocateImage(newW, newH, workingBitmap_->GetPixelFormat())) return;
    StretchNearest(*workingBitmap_, *target);
  }
  workingBitmap_->AssignFrom(*target);
  target.reset();
  if (alphaCopy) StretchNearest(*alphaCopy, *workingBitmap_->GetAlphaBitmap());

  // The resolution written into a later file must be the one of the new
  // pixels: DpiX/DpiY and the EXIF resolution change together. The view is
  // told by the load's own resolution step.
  if (stretchHeight) {
    p.DpiY = dpiX;
    p.ExifYResolution = dpiX;
    p.Height = newH;
  } else {
    p.DpiX = dpiY;
    p.ExifXResolution = dpiY;
    p.Width = newW;
  }
}
