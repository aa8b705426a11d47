// The processing component's colour operations: colour-count reduction,
// clearing, gray conversion, filling and canvas resizing.
#include <string>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/colour/imgrayfill.h"
#include "imaging/model/colour/immono.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// The reduction shared by ConvertTo and ConvertToPalette, after the frame's
// preparation and undo step.
void ReduceColours(TImagingProc& proc, TIMBitmap& image, int32_t colours, TIMRGB* palette, uint8_t dither) {
  if (colours < 3) {
    ProgressRecord progress;
    progress.OnProgress = proc.OnProgress;
    progress.Sender = &proc;
    if (dither == 0) OrderedDitherToMono(image, progress);
    else ThresholdToMono(image, kThresholdMean, progress);
    if (palette != nullptr) {
      palette[0] = TIMRGB{0, 0, 0};
      palette[1] = TIMRGB{255, 255, 255};
    }
  } else if (colours <= 1024) {
    QuantizeToColors(image, colours, palette, &proc, proc.OnProgress);
  }
}

}  // namespace
}  // namespace detail

void TImagingProc::ConvertTo(int32_t NColors, uint8_t DitherMethod) {
  if (!PrepareBitmap(TIMPixelFormatSet{im24RGB}) || WorkingBitmap()->IsEmpty()) return;
  if (AutoUndo) SaveUndoCaptioned("ConvertTo " + IntToStr(NColors), imuImage);
  detail::ReduceColours(*this, *WorkingBitmap(), NColors, nullptr, DitherMethod);
  RefreshTarget();
  FireFinishWork();
}

void TImagingProc::ConvertToPalette(int32_t NColors, TIMRGB* Palette, uint8_t DitherMethod) {
  if (NColors == 0) return;
  if (!PrepareBitmap(TIMPixelFormatSet{im24RGB}) || WorkingBitmap()->IsEmpty()) return;
  if (AutoUndo) SaveUndoCaptioned("ConvertToPalette", imuImage);
  detail::ReduceColours(*this, *WorkingBitmap(), NColors, Palette, DitherMethod);
  RefreshTarget();
  FireFinishWork();
}

void TImagingProc::Clear() {
  if (!PrepareBitmap(TIMPixelFormatSet{}) || WorkingBitmap()->IsEmpty()) return;
  if (AutoUndo) SaveUndoCaptioned("Clear", imuImage);
  WorkingBitmap()->FillWithValue(static_cast<double>(GetBackground()));
  RefreshTarget();
  FireFinishWork();
}

void TImagingProc::ConvertToGray() {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TIMBitmap* work = nullptr;
  TIMMask* mask = nullptr;
  if (!BeginAreaProcessing(TIMPixelFormatSet{}, x1, y1, x2, y2, "ConvertToGray", work, mask)) return;
  GrayAreaRect(*work, x1, y1, x2, y2, OnProgress, this);
  EndAreaProcessing(work, mask);
  FireFinishWork();
}

void TImagingProc::Fill(const TIMRGB& Color) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TIMBitmap* work = nullptr;
  TIMMask* mask = nullptr;
  if (!BeginAreaProcessing(TIMPixelFormatSet{}, x1, y1, x2, y2, "Fill", work, mask)) return;
  FillAreaRect(*work, x1, y1, x2, y2, Color, OnProgress, this);
  EndAreaProcessing(work, mask);
  FireFinishWork();
}

void TImagingProc::ImageResize(int32_t NewWidth, int32_t NewHeight, uint8_t HorizAlign, uint8_t VertAlign,
                               int32_t FillAlpha) {
  if (!PrepareBitmap(TIMPixelFormatSet{}) || WorkingBitmap()->IsEmpty()) return;
  TIMBitmap& image = *WorkingBitmap();
  // A side of 0 (or, unusable as well, a negative one) or the current size
  // changes nothing: no undo step and no event.
  if (NewWidth <= 0 || NewHeight <= 0) return;
  if (NewWidth == image.GetWidth() && NewHeight == image.GetHeight()) return;
  if (AutoUndo) {
    SaveUndoCaptioned("ImageResize " + IntToStr(NewWidth) + "," + IntToStr(NewHeight), imuImage);
  }
  if (image.GetWidth() < 2 && image.GetHeight() < 2) Clear();
  if (FillAlpha < 255) image.GetAlphaBitmap();
  image.ResizeCanvas(NewWidth, NewHeight, static_cast<double>(GetBackground()), FillAlpha, HorizAlign, VertAlign);
  RefreshTarget();
  FireFinishWork();
}
