// fuzz-link: qrcl_imaging_view
// Layers-and-objects files: any bytes load whole into a headless vector
// control, or are refused with its layers and objects as they were.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "imv_fuzz_support.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/vect/imvect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartImvFuzz();
  TImagingVect v;
  v.ObjectsPixelBudget = 1 << 16;
  v.LayersPixelBudget = 1 << 16;
  TIMVItemRecord line;
  line.Kind = vikLine;
  line.X1 = 9;
  v.AppendObject(line);
  v.AddLayer();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!v.LoadLayersAndObjectsFromStream(stream)) {
    if (v.LoadError.empty() || v.GetLayerCount() != 2 || v.ObjectCount() != 1 || v.GetRecord(0)->X1 != 9)
      __builtin_trap();
    return 0;
  }
  if (v.GetLayerCount() < 1 || v.IMBitmap != v.Layers[size_t(v.LayersCurrent)]->Bitmap) __builtin_trap();
  return 0;
}
