// The vector-object control's object table, its selection list and the
// shared bitmaps that bitmap objects and memos refer to.
#include <algorithm>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/core/imarith.h"
#include "imaging/view/display/imbackgrounds.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/gdi/canvas/appicon.h"
#include "platform/sysutils.h"

// ---- Records ----

TIMVItemRecord* TImagingVect::GetRecord(ObjectHandle hobj) {
  if (hobj == kHandleTemplate) return &Template;
  if (hobj == kHandleNewest) {
    if (ObjectTable.empty()) throw EListError("List index out of bounds (-1)");
    return &ObjectTable.back();
  }
  if (hobj == kHandleAll || hobj == kHandleNoGrip) return nullptr;
  if (hobj < 0 || hobj >= ObjectCount()) throw EListError("List index out of bounds (" + IntToStr(hobj) + ")");
  return &ObjectTable[static_cast<size_t>(hobj)];
}

void TImagingVect::ReserveForAppend() {
  // Both arrays grow on their own whenever their count reaches a multiple of
  // 512 (0 included), to room for count + 522: handles are indexes and stay.
  const size_t n = ObjectTable.size();
  if (n % 512 == 0) ObjectTable.reserve(n + 522);
  const size_t d = DrawOrder.size();
  if (d % 512 == 0) DrawOrder.reserve(d + 522);
}

ObjectHandle TImagingVect::AppendObject(const TIMVItemRecord& Source) { return AppendRecord(Source, true); }

ObjectHandle TImagingVect::AppendRecord(const TIMVItemRecord& Source, bool ShareBitmap) {
  const TIMVTableUse inUse(ObjectTable);
  ReserveForAppend();
  const ObjectHandle h = ObjectCount();
  ObjectTable.emplace_back();
  TIMVItemRecord& r = ObjectTable.back();
  // The plain fields; owned parts start empty and are copied below.
  CopyPlainFields(Source, r);
  DrawOrder.push_back(h);
  r.Shadow = std::make_unique<TIMVSoftShadow>(Source.Shadow ? *Source.Shadow : TIMVSoftShadow{});
  if (TIMVPluginObject* plugin = RecordPlugin(Source)) {
    r.Plugin = plugin->Clone();
    if (r.Plugin) {
      r.Plugin->Owner = this;
      r.Plugin->SetHandle(h);
    }
  }
  if (ShareBitmap && UsesSharedPicture(r))
    ShareBitmapIndex(h, Source.BitmapIndex);
  TIMVItemRecord& d = ObjectTable[static_cast<size_t>(h)];
  switch (KindDesc(d.Kind).Copies) {
    case TIMVCopies::Text:
      d.Text = std::make_unique<std::string>(Source.Text ? *Source.Text : std::string());
      if (Source.Font) d.Font = std::make_unique<TLogFont>(*Source.Font);
      if (!Source.CurvePoints.empty()) d.CurvePoints = Source.CurvePoints;
      break;
    case TIMVCopies::Memo:
      d.Text = StrNewCopy(Source.Text.get());
      if (Source.Font) d.Font = std::make_unique<TLogFont>(*Source.Font);
      if (Source.MemoCharFormats) {
        // One index per text byte (and one spare, as the editor expects).
        const size_t len = d.Text ? d.Text->size() : 0;
        auto idx = std::make_unique<std::vector<int32_t>>(len + 1, 0);
        std::copy_n(Source.MemoCharFormats->begin(), std::min(len, Source.MemoCharFormats->size()), idx->begin());
        d.MemoCharFormats = std::move(idx);
        d.MemoFormats = Source.MemoFormats;
      }
      break;
    case TIMVCopies::Font:
      if (Source.Font) d.Font = std::make_unique<TLogFont>(*Source.Font);
      break;
    case TIMVCopies::None:
      break;
  }
  d.Name = Source.Name;
  // The append rule orders every rectangle but those of lines, rulers,
  // polylines and labelled lines. An angle's rectangle is ordered too; only
  // the placeholder rectangle of an angle being placed is affected, since a
  // placed angle's rectangle is its ordered bounds anyway.
  if (!KindDesc(d.Kind).KeepsEndPoints) OrderRect(d.X1, d.Y1, d.X2, d.Y2);
  if ((KindDesc(d.Kind).RecordParts & kRecPolyline) != 0) {
    d.PolyPoints = Source.PolyPoints;
    d.PolyFrame = Source.PolyFrame;
  } else {
    d.PolyPoints.clear();
    d.PolyFrame = {};
  }
  return h;
}

void TImagingVect::FreeMemoData(TIMVItemRecord& Record) {
  Record.Text.reset();
  Record.MemoCharFormats.reset();
  Record.MemoFormats.clear();
}

void TImagingVect::FreeRecordData(TIMVItemRecord& Record) {
  ReleaseBitmap(Record.BitmapIndex);
  Record.BitmapIndex = -1;
  FreeMemoData(Record);
  FreeRecordParts(Record);
}

void TImagingVect::FreeAllObjects() {
  for (TIMVItemRecord& r : ObjectTable) FreeRecordData(r);
}

void TImagingVect::ClearObjects() {
  CancelInteraction();
  if (ObjAutoUndo) AutoUndoAtPress();
  FreeAllObjects();
  SelectedObjects.clear();
  ObjectTable.clear();
  ObjectTable.shrink_to_fit();
  // The template's picture survives: taken out of its slot, the table
  // emptied, then given back.
  std::unique_ptr<TIMBitmap> kept;
  const int32_t ti = Template.BitmapIndex;
  if (ti >= 0 && ti < SharedBitmapCount()) kept = std::move(SharedBitmaps[static_cast<size_t>(ti)].Bitmap);
  SharedBitmaps.clear();
  Template.BitmapIndex = -1;
  if (kept) SetObjectBitmap(kHandleTemplate, kept.get());
  DrawOrder.clear();
  DrawOrder.shrink_to_fit();
  DoVectorialChanged();
  Update();
}

ObjectHandle TImagingVect::CopyObjectTo(ObjectHandle hobj, TImagingVect& Dest) {
  const TIMVTableUse inUse(ObjectTable);
  TIMVItemRecord& src = *GetRecord(hobj);
  int32_t slot = -1;
  if (UsesSharedPicture(src)) {
    if (TIMBitmap* b = GetSharedBitmap(src.BitmapIndex); b != nullptr && src.BitmapIndex < SharedBitmapCount()) {
      slot = Dest.FreeBitmapSlot();
      TIMVSharedBitmap& s = Dest.SharedBitmaps[static_cast<size_t>(slot)];
      s.Bitmap = std::make_unique<TIMBitmap>();
      s.Bitmap->AssignFrom(*b);
      s.UseCount = 1;
    }
  }
  // Without the shared-bitmap step: the source's index means nothing in Dest.
  const ObjectHandle h = Dest.AppendRecord(src, false);
  Dest.ObjectTable[static_cast<size_t>(h)].BitmapIndex = slot;
  Dest.Update();
  return h;
}

void TImagingVect::RemoveObject(ObjectHandle hobj) {
  if (hobj == kHandleNewest) hobj = ObjectCount() - 1;
  if (hobj < 0 || hobj >= ObjectCount()) return;
  const auto at = std::find(DrawOrder.begin(), DrawOrder.end(), hobj);
  if (at == DrawOrder.end()) return;  // removed already
  // An editor or a gesture working on the object ends first.
  if (TextEditActive == hobj || EditedObject == hobj) EndTextEditing();
  if (PolyHandle == hobj || AngleHandle == hobj) {
    CancelDrag();
    PolyHandle = AngleHandle = -1;
  }
  DrawOrder.erase(at);
  SelectedObjects.erase(std::remove(SelectedObjects.begin(), SelectedObjects.end(), hobj), SelectedObjects.end());
  if (ObjectUnderMouse == hobj) ObjectUnderMouse = -1;
  // The handle stays taken; its record is an empty slot from now on.
  TIMVItemRecord& r = ObjectTable[static_cast<size_t>(hobj)];
  FreeRecordData(r);
  r.Kind = vikNone;
  r.Style = 0;
}

void TImagingVect::CopyObjectsTo(TImagingVect& Dest) {
  const std::vector<ObjectHandle> order = DrawOrder;
  for (ObjectHandle h : order) CopyObjectTo(h, Dest);
}

void TImagingVect::SetObjectFont(ObjectHandle hobj, const TFont& Font) {
  TIMVItemRecord& r = *GetRecord(hobj);
  if (!r.Font) r.Font = std::make_unique<TLogFont>();
  *r.Font = LogFontOf(Font);
  r.PenColor = Font.Color;
  if (hobj != kHandleTemplate) Update();
}

void TImagingVect::SetObjectUserData(ObjectHandle hobj, const void* Data, int32_t Len) {
  TIMVItemRecord& r = *GetRecord(hobj);
  const auto* p = static_cast<const uint8_t*>(Data);
  if (p != nullptr && Len > 0)
    r.UserData.assign(p, p + Len);
  else
    r.UserData.clear();
  if (hobj != kHandleTemplate) Update();
}

void TImagingVect::SetObjectUserDataLen(ObjectHandle hobj, int32_t Len) {
  TIMVItemRecord& r = *GetRecord(hobj);
  r.UserData.resize(Len > 0 ? static_cast<size_t>(Len) : 0);
  if (hobj != kHandleTemplate) Update();
}

TFontStyles TImagingVect::GetObjectFontStyles(ObjectHandle hobj) { return LogFontToStyles(GetRecord(hobj)->Font.get()); }

// ---- Selection ----

void TImagingVect::SelectObject(ObjectHandle hobj) {
  if ((GetRecord(hobj)->Style & visSelectable) != 0) SelectedObjects.push_back(hobj);
}

void TImagingVect::SelectObjectNotify(ObjectHandle hobj) {
  SelectObject(hobj);
  if (OnSelectObject) OnSelectObject(this);
}

bool TImagingVect::IsObjectSelected(ObjectHandle hobj) const {
  return std::find(SelectedObjects.begin(), SelectedObjects.end(), hobj) != SelectedObjects.end();
}

void TImagingVect::DeselectObject(ObjectHandle hobj) {
  auto it = std::find(SelectedObjects.begin(), SelectedObjects.end(), hobj);
  if (it == SelectedObjects.end()) return;
  SelectedObjects.erase(it);
  if (OnSelectObject) OnSelectObject(this);
}

void TImagingVect::DeselectAll() {
  SelectedObjects.clear();
  if (OnSelectObject) OnSelectObject(this);
}

void TImagingVect::DeselectAllAndUpdate() {
  DeselectAll();
  Update();
}

// ---- Shared bitmaps ----

TIMBitmap* TImagingVect::GetSharedBitmap(int32_t Index) {
  if (Index < 0 || Index >= SharedBitmapCount()) return nullptr;
  return SharedBitmaps[static_cast<size_t>(Index)].Bitmap.get();
}

int32_t TImagingVect::FreeBitmapSlot() {
  for (size_t i = 0; i < SharedBitmaps.size(); ++i)
    if (!SharedBitmaps[i].Bitmap) return static_cast<int32_t>(i);
  SharedBitmaps.emplace_back();
  return SharedBitmapCount() - 1;
}

int32_t TImagingVect::FindSameBitmap(TIMBitmap& Bitmap) {
  for (int32_t i = SharedBitmapCount() - 1; i >= 0; --i) {
    TIMBitmap* b = SharedBitmaps[static_cast<size_t>(i)].Bitmap.get();
    if (b != nullptr && SameBitmaps(*b, Bitmap)) return i;
  }
  return -1;
}

void TImagingVect::ReleaseBitmap(int32_t Index) {
  if (Index < 0 || Index >= SharedBitmapCount()) return;
  TIMVSharedBitmap& s = SharedBitmaps[static_cast<size_t>(Index)];
  if (s.UseCount <= 1) {
    s.Bitmap.reset();
    s.UseCount = 0;
  } else {
    --s.UseCount;
  }
}

void TImagingVect::SetObjectBitmap(ObjectHandle hobj, TIMBitmap* Bitmap) {
  TIMVItemRecord& r = *GetRecord(hobj);
  ReleaseBitmap(r.BitmapIndex);
  r.BitmapIndex = -1;
  if (Bitmap == nullptr) return;
  if (ShareBitmaps) {
    const int32_t same = FindSameBitmap(*Bitmap);
    if (same >= 0) {
      ++SharedBitmaps[static_cast<size_t>(same)].UseCount;
      r.BitmapIndex = same;
      return;
    }
  }
  const int32_t slot = FreeBitmapSlot();
  TIMVSharedBitmap& s = SharedBitmaps[static_cast<size_t>(slot)];
  s.Bitmap = std::make_unique<TIMBitmap>();
  s.Bitmap->AssignFrom(*Bitmap);
  s.UseCount = 1;
  GetRecord(hobj)->BitmapIndex = slot;
}

void TImagingVect::ShareBitmapIndex(ObjectHandle hobj, int32_t Index) {
  TIMVItemRecord* r = GetRecord(hobj);
  ReleaseBitmap(r->BitmapIndex);
  if (Index < 0) {
    r->BitmapIndex = Index;
    return;
  }
  // An index that names no slot holding a bitmap would count (or copy) a
  // slot that does not exist: the object gets no bitmap.
  if (GetSharedBitmap(Index) == nullptr) {
    r->BitmapIndex = -1;
    return;
  }
  if (ShareBitmaps) {
    r->BitmapIndex = Index;
    ++SharedBitmaps[static_cast<size_t>(Index)].UseCount;
    return;
  }
  const int32_t slot = FreeBitmapSlot();
  auto copy = std::make_unique<TIMBitmap>();
  copy->AssignFrom(*SharedBitmaps[static_cast<size_t>(Index)].Bitmap);
  SharedBitmaps[static_cast<size_t>(slot)].Bitmap = std::move(copy);
  SharedBitmaps[static_cast<size_t>(slot)].UseCount = 1;
  GetRecord(hobj)->BitmapIndex = slot;
}

void TImagingVect::CompactBitmaps() {
  std::vector<int32_t> newIndex(SharedBitmaps.size(), -1);
  std::vector<TIMVSharedBitmap> packed;
  for (size_t i = 0; i < SharedBitmaps.size(); ++i) {
    if (!SharedBitmaps[i].Bitmap) continue;
    newIndex[i] = static_cast<int32_t>(packed.size());
    packed.push_back(std::move(SharedBitmaps[i]));
  }
  SharedBitmaps = std::move(packed);
  auto renumber = [&](TIMVItemRecord& r) {
    if (r.BitmapIndex >= 0 && static_cast<size_t>(r.BitmapIndex) < newIndex.size())
      r.BitmapIndex = newIndex[static_cast<size_t>(r.BitmapIndex)];
  };
  renumber(Template);
  for (TIMVItemRecord& r : ObjectTable) renumber(r);
}

void TImagingVect::SetObjectIcon(ObjectHandle hobj, uintptr_t IconId, int32_t Width, int32_t Height) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(Width, Height);
  if (HICON icon = LoadImage(0, IconId, IMAGE_ICON, Width, Height, LR_SHARED))
    DrawIconEx(bmp.Canvas().Handle(), 0, 0, icon, Width, Height, 0, 0, DI_NORMAL);
  TIMBitmap image;
  image.AssignFrom(static_cast<TObject*>(&bmp));
  SetObjectBitmap(hobj, &image);
  if (hobj != kHandleTemplate) Update();
}
