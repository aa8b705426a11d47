// fuzz-link: qrcl_imaging_view
// Object files come from disk, from undo steps and from detection: any bytes
// must load into a headless vector control within a small pixel budget or be
// refused with a reason and the control's objects exactly as they were.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "imv_fuzz_support.h"
#include "imaging/view/vect/imvect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartImvFuzz();
  TImagingVect v;
  AddOneBox(v);
  const std::string before = ObjectsShape(v);
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!v.LoadObjectsFromStream(stream)) {
    if (v.LoadError.empty() || ObjectsShape(v) != before) __builtin_trap();
    return 0;
  }
  // What loaded can be worked on: every use count matches its users, the
  // objects can be written again and the written stream reads back.
  if (!UseCountsExact(v)) __builtin_trap();
  double d = 0;
  v.FindObjectAt(3, 3, false, d);
  TMemoryStream again;
  v.SaveObjectsToStream(again);
  again.SetPosition(0);
  const int32_t count = v.ObjectCount();
  if (!v.LoadObjectsFromStream(again) || v.ObjectCount() != count) __builtin_trap();
  return 0;
}
