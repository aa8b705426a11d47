// fuzz-link: qrcl_imaging_view
// The layer record comes back from undo streams: any bytes must load whole,
// or be refused with the layer unchanged; what loads saves and loads again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/imlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;
  TIMLayer layer(nullptr, false, nullptr);
  layer.Bitmap->AllocateImage(2, 2, im8g);
  layer.Name = "kept";
  layer.OffsetX = 17;
  const TGUID guid = layer.Guid;
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!layer.LoadFromStream(stream)) {
    if (layer.Name != "kept" || layer.OffsetX != 17 || std::memcmp(&guid, &layer.Guid, sizeof(guid)) != 0 ||
        layer.Bitmap->Width() != 2)
      __builtin_trap();
    return 0;
  }
  if (layer.Opacity < 0 || layer.Opacity > 255) __builtin_trap();
  TMemoryStream saved;
  layer.SaveToStream(saved, true);
  saved.SetPosition(0);
  TIMLayer again(nullptr, false, nullptr);
  if (!again.LoadFromStream(saved) || again.Name != layer.Name || again.OffsetX != layer.OffsetX) __builtin_trap();
  return 0;
}
