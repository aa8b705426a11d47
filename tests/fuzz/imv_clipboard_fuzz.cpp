// fuzz-link: qrcl_imaging_view
// Any program may put a block on the clipboard under "IMAGING VECT": a paste
// of it either adds objects that can be drawn, copied and pasted again, or
// is refused with the control's objects exactly as they were.
#include <cstdint>
#include <cstring>
#include <string>

#include "imv_fuzz_support.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectunit.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartImvFuzz();
  static const bool started = [] {
    StartupIMTextControl();
    StartupImagingVect();
    return true;
  }();
  (void)started;
  ResetClipboard();
  TImagingVect v;
  AddOneBox(v);
  const std::string before = ObjectsShape(v);
  Check(OpenClipboard());
  EmptyClipboard();
  TGlobalHandle block = TGlobalHandle::Alloc(GMEM_MOVEABLE, size);
  if (size > 0) std::memcpy(block.Lock(), data, size), block.Unlock();
  if (SetClipboardData(ObjectsClipboardFormat, block.Handle()) != 0) block.Release();
  CloseClipboard();
  if (!v.PasteObjectsFromClipboard()) {
    Check(ObjectsShape(v) == before);
    Check(v.ObjUndoList.empty());
    ResetClipboard();
    return 0;
  }
  // What was pasted is selected, draws, and copies out into a block that
  // pastes the same number of objects into another control.
  const int32_t pasted = v.ObjectCount() - 1;
  Check(pasted > 0);
  Check(v.SelectedObjectCount() <= pasted);
  Check(UseCountsExact(v));
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(64, 48);
  v.DrawAllObjects(nullptr, false, kHandleTemplate, true, target);
  std::vector<ObjectHandle> all;
  for (int32_t h = 1; h < v.ObjectCount(); ++h) all.push_back(h);
  const std::vector<uint8_t> again = v.EncodeObjectsBlock(all);
  TImagingVect w;
  w.ObjectsPixelBudget = 1 << 16;
  Check(w.PasteObjectsBlock(again.data(), again.size()));
  Check(w.ObjectCount() == pasted);
  ResetClipboard();
  return 0;
}
