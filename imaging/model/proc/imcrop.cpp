// Cropping of the processing component's image to a rectangle or to the
// part that is not fully transparent.
#include <algorithm>
#include <limits>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/filters/imfilters.h"

void TImagingProc::Crop(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  TIMBitmap& image = *WorkingBitmap();
  const int32_t w = image.GetWidth(), h = image.GetHeight();
  if (X1 == 0 && Y1 == 0 && static_cast<int64_t>(X2) + 1 == w && static_cast<int64_t>(Y2) + 1 == h) return;
  if (AutoUndo) SaveUndoCaptioned("Crop", imuImage);
  const int64_t nw = static_cast<int64_t>(X2) - X1 + 1, nh = static_cast<int64_t>(Y2) - Y1 + 1;
  auto part = std::make_unique<TIMBitmap>();
  part->FileStorageThreshold = image.FileStorageThreshold;
  if (nw < 1 || nh < 1 || nw > std::numeric_limits<int32_t>::max() || nh > std::numeric_limits<int32_t>::max() ||
      !part->AllocateImage(static_cast<int32_t>(nw), static_cast<int32_t>(nh), image.GetPixelFormat())) {
    // A rectangle that cannot be allocated leaves nothing of the image.
    image.ReleaseImage(true);
  } else {
    // Parts of the rectangle outside the image are black and transparent.
    part->FillWithValue(0);
    for (int32_t i = 0; i < part->GetPaletteCount() && i < image.GetPaletteCount(); ++i) {
      TIMRGB c;
      image.GetPaletteEntry(i, c);
      part->SetPaletteEntry(i, c);
    }
    image.CopyRectangleTo(*part, X1, Y1, 0, 0, part->GetWidth(), part->GetHeight());
    std::unique_ptr<TIMBitmap> alpha;
    if (image.HasAlphaBitmap()) {
      alpha = TIMBitmap::CreateAsAlpha(part->GetWidth(), part->GetHeight(), image.Location());
      alpha->FillWithValue(0);
      image.GetAlphaBitmap()->CopyRectangleTo(*alpha, X1, Y1, 0, 0, alpha->GetWidth(), alpha->GetHeight());
      alpha->RecheckFull();
    }
    image.CopyPixelsFrom(*part);
    if (alpha) image.AttachAlphaBitmap(std::move(alpha));
  }
  RefreshTarget();
  FireFinishWork();
}

void TImagingProc::CropToOpaqueArea() {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  TRect r;
  OpaqueBounds(*WorkingBitmap(), r);
  // No undo step of its own; AutoUndo gets its value back however the crop
  // ends.
  struct TRestore {
    bool& flag;
    bool value;
    ~TRestore() { flag = value; }
  } restore{AutoUndo, AutoUndo};
  AutoUndo = false;
  CropToRect(r);
}
