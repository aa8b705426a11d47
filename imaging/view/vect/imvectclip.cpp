// Copying, cutting and pasting vector objects through the clipboard under
// "IMAGING VECT". The block is an IMV object stream of the chosen objects
// with only the pictures they use, so that it pastes into any vector
// control; any program may put anything under the name, and a block is
// read like a stored file: whole, checked, and refused without a change.
#include <algorithm>
#include <cstring>

#include "imaging/io/common/imstreams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectfile.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/vect/imvectunit.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"

namespace detail {
namespace {

// Whether an object lies exactly where another of the same kind lies.
bool SamePlace(const TIMVItemRecord& A, const TIMVItemRecord& B, int32_t D) {
  return A.Kind == B.Kind && int64_t{A.X1} + D == B.X1 && int64_t{A.Y1} + D == B.Y1 && int64_t{A.X2} + D == B.X2 &&
         int64_t{A.Y2} + D == B.Y2;
}

int32_t Shifted(int32_t V, int32_t D) { return ClampTo32(int64_t{V} + D); }

}  // namespace
}  // namespace detail

std::vector<uint8_t> TImagingVect::EncodeObjectsBlock(const std::vector<ObjectHandle>& Handles) {
  // The objects in drawing order, each once, and the pictures they use,
  // numbered afresh in the order first met.
  std::vector<ObjectHandle> chosen;
  for (const ObjectHandle h : DrawOrder)
    if (std::find(Handles.begin(), Handles.end(), h) != Handles.end()) chosen.push_back(h);
  std::vector<int32_t> slotOf(static_cast<size_t>(SharedBitmapCount()), -1);
  std::vector<TIMVStreamSlot> slots;
  for (const ObjectHandle h : chosen) {
    const TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
    TIMBitmap* picture =
        UsesSharedPicture(r) && r.BitmapIndex < SharedBitmapCount() ? GetSharedBitmap(r.BitmapIndex) : nullptr;
    if (picture == nullptr) continue;
    int32_t& slot = slotOf[static_cast<size_t>(r.BitmapIndex)];
    if (slot < 0) {
      slot = static_cast<int32_t>(slots.size());
      slots.push_back({picture, 0});
    }
    ++slots[static_cast<size_t>(slot)].Count;
  }
  TMemoryStream stream;
  WriteObjectsStream(stream, slots, chosen, slotOf);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(bytes, bytes + stream.GetSize());
}

bool TImagingVect::CopyObjectsToClipboard() {
  if (SelectedObjects.empty() || ObjectsClipboardFormat == 0) return false;
  std::vector<ObjectHandle> selected;
  for (ObjectHandle h : SelectedObjects) selected.push_back(h == kHandleNewest ? ObjectCount() - 1 : h);
  const std::vector<uint8_t> block = EncodeObjectsBlock(selected);
  if (!OpenClipboardRetry()) return false;
  EmptyClipboard();
  bool put = false;
  TGlobalHandle global = TGlobalHandle::Alloc(GMEM_MOVEABLE | GMEM_DDESHARE, block.size());
  if (global) {
    if (uint8_t* bytes = global.Lock()) {
      std::memcpy(bytes, block.data(), block.size());
      global.Unlock();
      // The clipboard owns the block once it took it.
      put = SetClipboardData(ObjectsClipboardFormat, global.Handle()) != 0;
      if (put) global.Release();
    }
  }
  CloseClipboard();
  return put;
}

bool TImagingVect::CutObjectsToClipboard() {
  if (!CopyObjectsToClipboard()) return false;
  CancelInteraction();
  SaveUndoStep();
  DoBeforeVectorialChanged();
  const std::vector<ObjectHandle> selected = SelectedObjects;
  for (ObjectHandle h : selected) RemoveObject(h);
  DeselectAll();
  DoVectorialChanged();
  Update();
  return true;
}

bool TImagingVect::PasteObjectsFromClipboard() {
  if (ObjectsClipboardFormat == 0 || !IsClipboardFormatAvailable(ObjectsClipboardFormat)) return false;
  if (!OpenClipboardRetry()) return false;
  // The block is copied out first: pasting runs events, and the clipboard
  // is not held open meanwhile.
  std::vector<uint8_t> block;
  const HGLOBAL global = GetClipboardData(ObjectsClipboardFormat);
  if (const uint8_t* bytes = GlobalLock(global)) {
    const size_t size = GlobalSize(global);
    if (size <= static_cast<size_t>(kMaxObjectsBlock)) block.assign(bytes, bytes + size);
    GlobalUnlock(global);
  }
  CloseClipboard();
  return PasteObjectsBlock(block.data(), block.size());
}

bool TImagingVect::PasteObjectsBlock(const uint8_t* Data, size_t Size) {
  const TIMVTableUse inUse(ObjectTable);
  if (Data == nullptr || Size < 4 || Size > static_cast<size_t>(kMaxObjectsBlock)) return false;
  TIMVFileObjects pasted;
  TIMMemStream stream(Data, static_cast<int64_t>(Size));
  if (!ReadObjectsStream(*this, stream, pasted).empty() || pasted.Records.empty()) return false;

  // Pasted over their originals (or over an earlier paste) the objects move
  // on by a step, so that the copy shows beside them.
  int32_t d = 0;
  for (int32_t tries = 0; tries < kPasteMaxSteps; ++tries) {
    bool over = false;
    for (const TIMVItemRecord& p : pasted.Records)
      for (const ObjectHandle h : DrawOrder)
        over = over || detail::SamePlace(p, ObjectTable[static_cast<size_t>(h)], d);
    if (!over) break;
    d += kPasteStep;
  }

  CancelInteraction();
  SaveUndoStep();
  DoBeforeVectorialChanged();
  DeselectAll();
  for (TIMVItemRecord& r : pasted.Records) {
    r.X1 = detail::Shifted(r.X1, d), r.Y1 = detail::Shifted(r.Y1, d);
    r.X2 = detail::Shifted(r.X2, d), r.Y2 = detail::Shifted(r.Y2, d);
    for (TPoint& a : r.AnglePoints)
      if (a.X != kAngleUnplaced) a.X = detail::Shifted(a.X, d), a.Y = detail::Shifted(a.Y, d);
    // The picture goes through this control's own slots (shared with an
    // equal one already there when ShareBitmaps is on).
    const int32_t slot = r.BitmapIndex;
    const ObjectHandle h = AppendRecord(r, false);
    ObjectTable[static_cast<size_t>(h)].UserData = std::move(r.UserData);
    if (UsesSharedPicture(r) && slot >= 0 && slot < static_cast<int32_t>(pasted.Slots.size()) &&
        pasted.Slots[static_cast<size_t>(slot)].Bitmap)
      SetObjectBitmap(h, pasted.Slots[static_cast<size_t>(slot)].Bitmap.get());
    SelectObject(h);
  }
  if (OnSelectObject) OnSelectObject(this);
  DoVectorialChanged();
  Update();
  return true;
}
