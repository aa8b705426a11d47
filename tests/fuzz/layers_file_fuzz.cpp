// fuzz-link: qrcl_imaging_view
// Layers files come from disk and from detection: any bytes must load into a
// headless view within a small pixel budget or be refused with the view's
// layers exactly as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/backend/backend.h"

namespace {

struct TShape {
  std::vector<std::string> Names;
  std::vector<int64_t> Sizes;
  int32_t Current = 0;
  bool operator==(const TShape&) const = default;
};

TShape ShapeOf(TImagingView& view) {
  TShape s;
  for (auto& l : view.Layers) {
    s.Names.push_back(l->Name);
    s.Sizes.push_back(int64_t(l->Bitmap->Width()) << 32 | uint32_t(l->Bitmap->Height()));
  }
  s.Current = view.LayersCurrent;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    InstallBackend(std::make_unique<HeadlessBackend>());
    StartupImagingModel();
    StartupImagingIO();
    return true;
  }();
  (void)started;
  TImagingView view;
  view.LayersPixelBudget = 1 << 16;
  view.IMBitmap->AllocateImage(3, 2, im24RGB);
  view.Layers[0]->Name = "base";
  view.Layers[size_t(view.AddLayer())]->Name = "top";
  const TShape before = ShapeOf(view);
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!view.LoadLayersFromStream(stream)) {
    if (view.LayersLoadError.empty() || !(ShapeOf(view) == before)) __builtin_trap();
    return 0;
  }
  if (view.GetLayerCount() < 1 || view.IMBitmap != view.Layers[size_t(view.LayersCurrent)]->Bitmap) __builtin_trap();
  for (auto& l : view.Layers)
    if (l->Opacity < 0 || l->Opacity > 255) __builtin_trap();
  // What loaded can be worked on: remove every layer again.
  while (view.GetLayerCount() > 1) view.RemoveLayer(view.GetLayerCount() - 1);
  return 0;
}
