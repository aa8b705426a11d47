// fuzz-link: qrcl_imaging_view
// Object files come from disk, from undo steps and from detection: any bytes
// must load into a headless vector control within a small pixel budget or be
// refused with a reason and the control's objects exactly as they were.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "imv_fuzz_support.h"
#include "imaging/view/vect/imvect.h"

namespace {

std::string Shape(TImagingVect& v) {
  std::string s = std::to_string(v.ObjectCount()) + "/" + std::to_string(v.SharedBitmapCount());
  for (const TIMVItemRecord& r : v.ObjectTable) s += "," + std::to_string(r.Kind) + ":" + std::to_string(r.X1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartImvFuzz();
  TImagingVect v;
  v.ObjectsPixelBudget = 1 << 16;
  TIMVItemRecord box;
  box.Kind = vikBox;
  box.X2 = 5;
  v.AppendObject(box);
  const std::string before = Shape(v);
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!v.LoadObjectsFromStream(stream)) {
    if (v.LoadError.empty() || Shape(v) != before) __builtin_trap();
    return 0;
  }
  // What loaded can be worked on: every use count matches its users, the
  // objects can be written again and the written stream reads back.
  for (int32_t i = 0; i < v.SharedBitmapCount(); ++i) {
    int32_t users = v.Template.BitmapIndex == i ? 1 : 0;
    for (const TIMVItemRecord& r : v.ObjectTable) users += r.BitmapIndex == i ? 1 : 0;
    if (v.SharedBitmaps[size_t(i)].Bitmap && v.SharedBitmaps[size_t(i)].UseCount != users) __builtin_trap();
  }
  double d = 0;
  v.FindObjectAt(3, 3, false, d);
  TMemoryStream again;
  v.SaveObjectsToStream(again);
  again.SetPosition(0);
  const int32_t count = v.ObjectCount();
  if (!v.LoadObjectsFromStream(again) || v.ObjectCount() != count) __builtin_trap();
  return 0;
}
