#include "imaging/model/render/imrender_filtered.h"

#include "imaging/model/transform/imresample.h"

namespace {
std::unique_ptr<TIMBitmap> NewImage(int32_t width, int32_t height, TIMPixelFormatKind format) {
  auto image = std::make_unique<TIMBitmap>();
  if (!image->AllocateImage(width, height, format)) return nullptr;
  return image;
}
}  // namespace

std::unique_ptr<TIMBitmap> MonoBoxRectangle(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                            int32_t targetWidth, int32_t targetHeight) {
  if (width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1) return nullptr;
  auto gray = NewImage(targetWidth, targetHeight, im24RGB);
  if (!gray) return nullptr;
  MonoBoxToGray24(source, x, y, x + width - 1, y + height - 1, *gray);
  return gray;
}

std::unique_ptr<TIMBitmap> ResampleRectangle(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t targetWidth, int32_t targetHeight, TResampleFilter filter,
                                             bool withAlpha) {
  if (width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1) return nullptr;
  const TIMPixelFormatKind format = source.GetPixelFormat();
  const bool carryAlpha = withAlpha && source.HasAlphaBitmap();

  // The whole source (a fitted picture) is resampled where it lies: a copy
  // of a photograph would double its memory and cost more than the
  // resampling.
  const bool alphaFits = !carryAlpha || (source.GetAlphaBitmap()->GetWidth() == source.GetWidth() &&
                                         source.GetAlphaBitmap()->GetHeight() == source.GetHeight());
  const bool whole =
      x == 0 && y == 0 && width == source.GetWidth() && height == source.GetHeight() && alphaFits;
  std::unique_ptr<TIMBitmap> copy;
  if (!whole) {
    copy = NewImage(width, height, format);
    if (!copy) return nullptr;
    source.CopyRectangleTo(*copy, x, y, 0, 0, width, height);
    if (carryAlpha) {
      TIMBitmap& sourceAlpha = *source.GetAlphaBitmap();
      TIMBitmap* copyAlpha = copy->GetAlphaBitmap();
      if (!copyAlpha || copyAlpha->IsEmpty()) return nullptr;
      sourceAlpha.CopyRectangleTo(*copyAlpha, x, y, 0, 0, width, height);
      copyAlpha->AllSet = sourceAlpha.AllSet;
    }
  }
  TIMBitmap* piece = whole ? &source : copy.get();

  const bool project = filter == rfProjectBW || filter == rfProjectWB;
  const TIMPixelFormatKind resultFormat = format == im1g && project ? im1g : im24RGB;
  auto result = NewImage(targetWidth, targetHeight, resultFormat);
  if (!result) return nullptr;
  if (format == im1g) {
    ResampleKernel1(*piece, *result, filter);
  } else if (format == im24RGB) {
    ResampleFiltered(*piece, *result, filter, {}, nullptr, TResampleGeometry::Areas);
  }
  if (carryAlpha) {
    TIMBitmap* resultAlpha = result->GetAlphaBitmap();
    if (!resultAlpha || resultAlpha->IsEmpty()) return nullptr;
    ResampleKernel8(*piece->GetAlphaBitmap(), *resultAlpha, filter, TResampleGeometry::Areas);
    resultAlpha->AllSet = piece->GetAlphaBitmap()->AllSet;
  }
  return result;
}

std::unique_ptr<TIMBitmap> RenderFilteredCopy(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                              int32_t targetWidth, int32_t targetHeight, TResampleFilter filter,
                                              bool enableAlpha) {
  const bool alphaInUse = enableAlpha && source.HasAlphaBitmap();
  const bool project = filter == rfProjectBW || filter == rfProjectWB;
  std::unique_ptr<TIMBitmap> result;
  if (source.GetPixelFormat() == im1g && width >= targetWidth && !alphaInUse && !project) {
    result = MonoBoxRectangle(source, x, y, width, height, targetWidth, targetHeight);
  } else {
    result = ResampleRectangle(source, x, y, width, height, targetWidth, targetHeight, filter, enableAlpha);
  }
  if (result) {
    result->ChannelOffsetRed = source.ChannelOffsetRed;
    result->ChannelOffsetGreen = source.ChannelOffsetGreen;
    result->ChannelOffsetBlue = source.ChannelOffsetBlue;
    result->ChannelOffsetSpare = source.ChannelOffsetSpare;
    result->AdjustColors = source.AdjustColors;
    result->Contrast = source.Contrast;
  }
  return result;
}
