// The selection-mask services of the processing component's area frame:
// the box a selection-aware operation works on, and the merge of the
// processed copy back through the mask.
#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/mask/immask.h"

bool TImagingProc::SelectionMaskBox(TIMMask* Mask, TRect& Box) {
  Box = TRect{};
  if (!Mask || Mask->IsEmpty()) return false;
  Box = TRect{Mask->X1, Mask->Y1, Mask->X2 + 1, Mask->Y2 + 1};
  return true;
}

void TImagingProc::MergeThroughMask(TIMBitmap& Work, TIMMask* Mask, const TRect& Box) {
  (void)Box;  // the mask's own box, from which Work was copied
  if (!Mask || !workingBitmap_) return;
  Mask->MergeThroughMask(*workingBitmap_, Work, false, true, false);
  // A changed alpha channel goes back the same way.
  if (Work.HasAlphaBitmap() && !Work.GetAlphaBitmap()->AllSet)
    Mask->MergeThroughMask(*workingBitmap_->GetAlphaBitmap(), *Work.GetAlphaBitmap(), false, true, false);
}
