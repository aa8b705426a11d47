// The vector-object control's lifecycle, properties, events and messages.
#include "imaging/view/vect/imvect.h"

#include <algorithm>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/text/imtextedit.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/gdi/canvas/appicon.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/timers.h"

TIMVTextEditorSlot::TIMVTextEditorSlot() = default;

TIMVTextEditorSlot::~TIMVTextEditorSlot() = default;

TIMEdit* TIMVTextEditorSlot::get() {
  if (!edit_) {
    edit_ = std::make_unique<TIMEdit>();
    edit_->SetVisible(false);
  }
  return edit_.get();
}

TImagingVect::TImagingVect(TComponent* AOwner) : TImagingView(AOwner) {
  // The hidden memo editor comes first (the text editor is made when first
  // used), then the control's own state.
  MemoEditor = std::make_unique<TIMTextControl>();
  MemoEditor->SetVisible(false);
  objGripImage_ = std::make_unique<TPicture>();
  EditedObject = -1;
  zoomObjectsWidth_ = true;
  ShareBitmaps = true;
  bitmapResampleFilter_ = rfNone;
  ObjUndoLimit = 1;
  ObjAutoUndo = false;
  objAntialias_ = true;
  SelectOnMouseDown = true;
  ObjUndoMode = imumSeparated;
  ScaleFactor = 1.0;
  mUnit_ = imuPIXELS;
  floatDigits_ = 2;
  floatPrecision_ = 15;
  RecomputeUnitScale();

  // The template: the defaults of its record, an 64 x 64 application icon
  // as its picture and the control font (made Arial) as its font.
  Template.X1 = 0;
  Template.Y1 = 0;
  Template.X2 = 63;
  Template.Y2 = 63;
  Template.Kind = vikNone;
  Template.Shadow = std::make_unique<TIMVSoftShadow>();
  Template.RulerUnit = mUnit_;
  SetObjectIcon(kHandleTemplate, IDI_APPLICATION, 64, 64);
  Canvas().Font.Name = "Arial";
  Template.Font = std::make_unique<TLogFont>(LogFontOf(Canvas().Font));
  SetLogFontFace(*Template.Font, "Arial");
  Template.PenColor = Canvas().Font.Color;

  GripPen = std::make_unique<TPen>();
  GripPen->Color = clBlack;
  GripPen->Style = psSolid;
  GripPen->Mode = pmCopy;
  GripPen->Width = 1;
  GripBrush = std::make_unique<TBrush>();
  GripBrush->Color = 0xBAFFFF;
  GripBrush->Style = bsSolid;
  HintFont = std::make_unique<TFont>();
  HintFont->Color = clBlack;
  HintFont->Style.insert(fsBold);
  HintBrush = std::make_unique<TBrush>();
  HintBrush->Color = 0x60FFFF;
  HintBrush->Style = bsSolid;
  HintBackground = std::make_unique<TBitmap>();
  FastDrawTimer = std::make_unique<TTimer>();
  FastDrawTimer->SetEnabled(false);
  FastDrawTimer->SetInterval(50);
}

TImagingVect::~TImagingVect() {
  DestroyingControl = true;
  EndTextEditing();
  // Objects first (their plug-ins may still look at the control), then the
  // template and the tables.
  for (TIMVItemRecord& r : ObjectTable) FreeRecordParts(r);
  FreeRecordParts(Template);
  ObjectTable.clear();
  DrawOrder.clear();
  SelectedObjects.clear();
  SharedBitmaps.clear();
  ClearObjUndo();
}

// ---- Properties ----

void TImagingVect::SetMUnit(TIMUnits Value) {
  Template.RulerUnit = Value;
  mUnit_ = Value;
  RecomputeUnitScale();
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
}

void TImagingVect::SetFloatDigits(int32_t Value) {
  floatDigits_ = Value;
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
}

void TImagingVect::SetFloatPrecision(int32_t Value) {
  floatPrecision_ = Value;
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
}

void TImagingVect::SetZoomObjectsWidth(bool Value) {
  zoomObjectsWidth_ = Value;
  Update();
}

void TImagingVect::SetBitmapResampleFilter(TResampleFilter Value) {
  bitmapResampleFilter_ = Value;
  Update();
}

void TImagingVect::SetObjAntialias(bool Value) {
  if (Value == objAntialias_) return;
  objAntialias_ = Value;
  Update();
}

void TImagingVect::SetObjGripImage(const TPicture& Value) {
  if (&Value == objGripImage_.get()) return;
  if (const TGraphic* g = Value.Graphic()) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*g);
    objGripImage_->SetGraphic(std::move(copy));
    GripSize = std::max(objGripImage_->Width(), objGripImage_->Height()) / 2;
  } else {
    objGripImage_->SetGraphic(nullptr);
  }
}

void TImagingVect::SetOnTextEditCursorMoved(TNotifyEvent Value) { MemoEditor->OnMouseSelect = std::move(Value); }

TNotifyEvent TImagingVect::GetOnTextEditCursorMoved() const { return MemoEditor->OnMouseSelect; }

uint32_t VectInteractRemovedByView() {
  constexpr uint32_t editing =
      (uint32_t{1} << viEditObjects) | (uint32_t{1} << viMeasureLength) | (uint32_t{1} << viEditPolylinePoints);
  return CreationInteractions() | editing;
}

void TImagingVect::SetMouseInteract(TIMMouseInteract Value) {
  // A gesture of the layer does not outlive a change of the view's modes.
  if (Value.bits() != GetMouseInteract().bits()) CancelInteraction();
  TImagingView::SetMouseInteract(Value);
  if (!Value.empty()) VectInteract = TIMVInteractions(VectInteract.bits() & ~VectInteractRemovedByView());
}

void TImagingVect::SetDpiX(int32_t Value) {
  TImagingView::SetDpiX(Value);
  RecomputeUnitScale();
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
  Update();
}

void TImagingVect::SetDpiY(int32_t Value) {
  TImagingView::SetDpiY(Value);
  RecomputeUnitScale();
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
  Update();
}

void TImagingVect::SetScaleFactor(double Value) {
  ScaleFactor = Value;
  RecomputeUnitScale();
  RefreshMeasureHint(kAngleUnplaced, kAngleUnplaced);
  Update();
}

void TImagingVect::RecomputeUnitScale() { ComputeUnitScale(UnitPerPixelX, UnitPerPixelY, mUnit_); }

// ---- Events ----

void TImagingVect::DoVectorialChanged() {
  ChangedSinceMouseDown = true;
  BeforeChangeFired = false;
  if (OnVectorialChanged) OnVectorialChanged(this);
}

void TImagingVect::DoBeforeVectorialChanged() {
  if (BeforeChangeFired) return;
  if (OnBeforeVectorialChanged) OnBeforeVectorialChanged(this);
  BeforeChangeFired = true;
}

void TImagingVect::DoObjectMoveResize(ObjectHandle hobj, int32_t Grip, int32_t& OffsetX, int32_t& OffsetY) {
  if (OnObjectMoveResize) OnObjectMoveResize(this, hobj, Grip & 0x7F, OffsetX, OffsetY);
}

void TImagingVect::DoObjectClick(ObjectHandle hobj) {
  if (OnObjectClick) OnObjectClick(this, hobj);
}

void TImagingVect::DoObjectDblClick(ObjectHandle hobj) {
  if (OnObjectDblClick) OnObjectDblClick(this, hobj);
}

void TImagingVect::DoObjectOver(ObjectHandle hobj) {
  if (OnObjectOver) OnObjectOver(this, hobj);
}

void TImagingVect::SetDrawObjectsInOnePass(bool Value) {
  DrawObjectsInOnePass = Value;
  Update();
}

void TImagingVect::DoNewObject(ObjectHandle hobj) {
  if (OnNewObject) OnNewObject(this, hobj);
}

void TImagingVect::DoUserSelectObject(ObjectHandle hobj) {
  if (OnUserSelectObject) OnUserSelectObject(this, hobj);
}

void TImagingVect::DoUserDeselectObject(ObjectHandle hobj) {
  if (OnUserDeselectObject) OnUserDeselectObject(this, hobj);
}

// ---- Messages, copying, interaction ----

void TImagingVect::WMSize(TMessage& Message) {
  TImagingView::WMSize(Message);
  CancelInteraction();
  Update();
}

void TImagingVect::Assign(TObject* Source) {
  TImagingView::Assign(Source);
  if (Source == nullptr) {
    CancelInteraction();
    ClearObjects();
    return;
  }
  auto* other = dynamic_cast<TImagingVect*>(Source);
  if (other == nullptr || other == this) return;
  CancelInteraction();
  ClearObjects();
  other->CopyObjectsTo(*this);
  SetScaleFactor(other->ScaleFactor);
  DoVectorialChanged();
  Update();
}

void TImagingVect::CancelInteraction() {
  const bool wasEditing = EditedObject >= 0;
  EndTextEditing();
  CancelDrag();
  Dragging = false;
  if (wasEditing) Update();
}

// ---- Object undo ----

void TImagingVect::AutoUndoAtPress() {
  UndoSaved = ObjAutoUndo;
  if (UndoSaved) SaveUndoStep();
}

void TImagingVect::SaveUndoStep() {
  if (ObjUndoMode == imumSeparated)
    SaveObjUndo();
  else
    GetProcComponent().SaveUndo(imuObject);
}

void TImagingVect::SaveObjUndo() {
  if (ObjUndoLimit <= 0) return;
  auto stream = std::make_unique<TMemoryStream>();
  SaveObjectsToStream(*stream);
  PushObjUndo(std::move(stream));
  if (GetOnSaveUndo()) GetOnSaveUndo()(this, imuObject);
}

void TImagingVect::PushObjUndo(std::unique_ptr<TMemoryStream> Stream) {
  while (!ObjUndoList.empty() && static_cast<int32_t>(ObjUndoList.size()) >= ObjUndoLimit)
    ObjUndoList.erase(ObjUndoList.begin());
  ObjUndoList.push_back(std::move(Stream));
}

void TImagingVect::DropNewestObjUndo() {
  if (!ObjUndoList.empty()) ObjUndoList.pop_back();
}

void TImagingVect::ClearObjUndo() { ObjUndoList.clear(); }
