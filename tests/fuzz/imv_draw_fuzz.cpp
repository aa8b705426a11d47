// fuzz-link: qrcl_imaging_view
// Whatever an object file loads is drawn: any bytes that load into a small
// vector control on a headless form are painted with every object selected
// (grips, polyline handles), per object or in one pass, at 100 % or zoomed,
// without crashing, hanging or reading outside a bitmap. The input's size
// picks the drawing mode, so the seeds' files stay as they are.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "imv_fuzz_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "platform/ui/forms.h"

namespace {

// One form and one control for the whole run, never freed: the window
// system outlives every input, and a control made and parented per input
// would cost a window each time.
TImagingVect& HostView() {
  static TImagingVect* view = [] {
    auto* f = new TForm();
    f->SetBounds(0, 0, 200, 200);
    f->Show();
    Application().ProcessMessages();
    auto* v = new TImagingVect();
    v->ObjectsPixelBudget = 1 << 14;
    v->SetBorderStyle(bsNone);
    v->SetBounds(0, 0, 64, 48);
    v->SetParent(f);
    v->IMBitmap->AllocateImage(48, 40, im24RGB);
    v->IMBitmap->FillWithValue(0xC0C0C0);
    return v;
  }();
  return *view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartImvFuzz();
  TImagingVect& v = HostView();
  v.DeselectAll();
  v.ClearObjects();
  v.SetZoom(100);
  v.SetVectInteract(TIMVInteractions{});
  v.SetDrawObjectsInOnePass(false);
  TMemoryStream stream;
  InputToStream(stream, data, size);
  if (!v.LoadObjectsFromStream(stream)) return 0;
  const unsigned mode = static_cast<unsigned>(size % 8);
  v.SetDrawObjectsInOnePass((mode & 1) != 0);
  // The one-pass mode runs only without the flat interface.
  const bool flat = GdiPlusEnabled();
  SetGdiPlusEnabled((mode & 1) == 0);
  if (mode & 2) v.SetZoom(250);
  if (mode & 4) {
    TIMVInteractions edit;
    edit.insert(viEditPolylinePoints);
    v.SetVectInteract(edit);
  }
  for (ObjectHandle h = 0; h < v.ObjectCount(); ++h)
    if (!v.IsObjectSelected(h)) v.SelectObject(h);
  // Drawing leaves the objects as they were: the alpha pass lends the
  // colours to its grays and must give them back; only the AND mode's
  // thin pen is stored.
  std::vector<std::array<int64_t, 9>> before;
  for (const TIMVItemRecord& r : v.ObjectTable)
    before.push_back({r.X1, r.Y1, r.X2, r.Y2, r.Kind, r.PenColor, r.BrushColor, r.LabelBrushColor,
                      r.MemoBorderColor});
  v.Update();
  Application().ProcessMessages();
  if (static_cast<size_t>(v.ObjectCount()) != before.size()) __builtin_trap();
  for (size_t i = 0; i < before.size(); ++i) {
    const TIMVItemRecord& r = v.ObjectTable[i];
    const std::array<int64_t, 9> after{r.X1, r.Y1, r.X2, r.Y2, r.Kind, r.PenColor, r.BrushColor, r.LabelBrushColor,
                                       r.MemoBorderColor};
    if (after != before[i]) __builtin_trap();
    if (r.AndMode != 0 && (r.Style & visVisible) != 0 && r.PenWidth != 1) __builtin_trap();
  }
  SetGdiPlusEnabled(flat);
  return 0;
}
