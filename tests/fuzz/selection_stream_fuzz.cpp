// fuzz-link: qrcl_imaging_view
// Selection streams come back from undo entries kept in temporary files and
// from the stack a layer change fills. The first byte picks the placement
// (0, 1 or 2), the rest is the stream: any bytes must load into a view with
// a small image, or be refused with a reason and the selection exactly as
// it was.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/backend/backend.h"

namespace {

std::vector<uint8_t> Saved(TImagingView& view) {
  TMemoryStream s;
  view.SaveSelectionToStream(s);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    InstallBackend(std::make_unique<HeadlessBackend>());
    StartupImagingModel();
    return true;
  }();
  (void)started;
  if (size < 1) return 0;
  const int32_t placement = data[0] % 3;
  TImagingView view;
  view.IMBitmap->AllocateImage(12, 9, im24RGB);
  view.SelectionBase = imsbBitmap;
  view.AddLayer();  // placement 2 sees a layer offset
  view.CurrentLayer()->OffsetX = 3;
  view.CurrentLayer()->OffsetY = -2;
  view.SelectRect(2, 2, 7, 5, 0);
  const std::vector<uint8_t> before = Saved(view);
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  if (!view.LoadSelectionFromStream(stream, placement)) {
    if (view.SelectionLoadError.empty() || Saved(view) != before) __builtin_trap();
    return 0;
  }
  // What loaded covers the bitmap and can be worked on.
  const TIMMask& m = *view.SelectionMask;
  if (m.Width != view.IMBitmap->Width() || m.Height != view.IMBitmap->Height()) __builtin_trap();
  if (view.Selected == m.IsEmpty()) __builtin_trap();
  view.MoveSelection(1, 1);
  view.SelectRect(0, 0, 3, 3, 1);
  TMemoryStream again;
  view.SaveSelectionToStream(again);
  again.SetPosition(0);
  if (!view.LoadSelectionFromStream(again, 1)) __builtin_trap();
  return 0;
}
