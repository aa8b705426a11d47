// Creating vector objects with the mouse: shapes by dragging or clicking,
// the measure-length drag, angles by three clicks and polylines by clicks
// and drags ended by a double click.
#include <cstdlib>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/sysutils.h"

namespace {

// The creation interactions in the order in which the first one set wins,
// with the kind each makes (a length measure drags a line).
struct CreationMode {
  TIMVInteractionItems Item;
  uint8_t Kind;
};
constexpr CreationMode kCreationModes[] = {
    {viCreateLine, vikLine},         {viCreateLabelledLine, vikLabelledLine}, {viCreateRuler, vikRuler},
    {viCreateBox, vikBox},           {viCreateEllipse, vikEllipse},           {viCreateBitmap, vikBitmap},
    {viCreateText, vikText},         {viCreateMemo, vikMemo},                 {viMeasureLength, vikLine},
    {viCreatePlugin, vikPlugin},
};

// An object under construction covers nothing until its first point.
void StartEmptyBox(TIMVItemRecord& r) {
  constexpr int32_t kFar = 1000000;
  r.X1 = r.Y1 = kFar;
  r.X2 = r.Y2 = -kFar;
}

// The template takes the size of the last object made over several clicks.
void CopyBox(const TIMVItemRecord& from, TIMVItemRecord& to) {
  to.X1 = from.X1;
  to.Y1 = from.Y1;
  to.X2 = from.X2;
  to.Y2 = from.Y2;
}

}  // namespace

// ---- Press ----

bool TImagingVect::PressCreate(TShiftState Shift, TPoint C) {
  for (const CreationMode& m : kCreationModes) {
    if (!VectInteract.contains(m.Item)) continue;
    CreatingKind = m.Kind;
    if (VectInteract.contains(viMeasureLength)) {
      // The hint shows while the length is measured; what it covered
      // before belongs to an earlier picture.
      HintBackground->SetWidth(1);
      HintVisible = true;
    }
    return true;
  }
  const bool doubleClick = (Shift & ssDouble) != 0;
  const bool ctrl = (Shift & ssCtrl) != 0;
  if (VectInteract.contains(viCreateAngle)) {
    if (doubleClick) return true;
    if (CreatingKind != vikAngle) {
      CreatingKind = vikAngle;
      Template.Kind = vikAngle;
      Template.AnglePoints[0] = TPoint{ScreenToImageX(C.X), ScreenToImageY(C.Y)};
      Template.AnglePoints[1] = Template.AnglePoints[2] = TPoint{kAngleUnplaced, kAngleUnplaced};
      StartEmptyBox(Template);
      AngleHandle = AppendObject(Template);
      // The press that starts an angle keeps its undo step: the object is
      // made over several presses, and its step is the one before them.
      ChangedSinceMouseDown = true;
      DeselectAllAndUpdate();
    } else {
      TIMVItemRecord& r = *GetRecord(AngleHandle);
      const int32_t placed = PlacedAngleCount(r.AnglePoints);
      if (placed < 1 || placed > 2) {
        CreatingKind = 0;
        Update();
        return true;
      }
      const TPoint& from = r.AnglePoints[placed - 1];
      if (ctrl) {
        SnapTo45(ImageToScreenX(from.X), ImageToScreenY(from.Y), C.X, C.Y);
        DragStart() = C;
      }
      r.AnglePoints[placed] = TPoint{ScreenToImageX(C.X), ScreenToImageY(C.Y)};
      if (placed == 2) {
        AngleBounds(r.AnglePoints, r.X1, r.Y1, r.X2, r.Y2);
        FinishMultiClickObject(AngleHandle);
      }
    }
    Update();
    return true;
  }
  if (VectInteract.contains(viCreatePolyline)) {
    if (CreatingKind == vikPolyline) {
      if (ctrl) {
        SnapTo45(LastPolyPoint.X, LastPolyPoint.Y, C.X, C.Y);
        DragStart() = C;
      }
      EraseXorFeedback();
      LastPolyPoint = C;
      AddPolylinePoint(PolyHandle, ScreenToImageX(C.X), ScreenToImageY(C.Y));
      if (doubleClick) FinishMultiClickObject(PolyHandle);
      Update();
    } else {
      CreatingKind = vikPolyline;
      Template.Kind = vikPolyline;
      StartEmptyBox(Template);
      ChangedSinceMouseDown = true;
      PolyHandle = AppendObject(Template);
      LastPolyPoint = C;
      AddPolylinePoint(PolyHandle, ScreenToImageX(C.X), ScreenToImageY(C.Y));
      DeselectAllAndUpdate();
      Update();
    }
    return true;
  }
  return false;
}

void TImagingVect::FinishMultiClickObject(ObjectHandle h) {
  CopyBox(*GetRecord(h), Template);
  SelectObjectNotify(h);
  DoVectorialChanged();
  // The object is kept by the undo step of the press that started it; the
  // step of this press holds it half made and is dropped.
  ChangedSinceMouseDown = false;
  DoNewObject(h);
  CreatingKind = 0;
}

// ---- Move ----

void TImagingVect::MoveCreating(TShiftState Shift, TPoint P) {
  Dragging = true;
  const bool ctrl = (Shift & ssCtrl) != 0;
  const bool sizeable = (Template.Style & visSizeable) != 0;
  const uint8_t kind = CreatingKind;
  if (!sizeable && kind != vikPolyline && kind != vikAngle) {
    // The object is made at the template's size where the mouse lets go.
    DragStart() = P;
    CurrentPos = P;
    return;
  }
  switch (KindDesc(kind).Gesture) {
    case TIMVGesture::Line: {
      TPoint q = VectInteract.contains(viMeasureLength) ? LastMouse : P;
      EraseXorFeedback();
      AutoScrollAtBorder();
      if (ctrl) SnapTo45(DragStart().X, DragStart().Y, q.X, q.Y);
      CurrentPos = q;
      XorLine(DragStart(), CurrentPos);
      break;
    }
    case TIMVGesture::Rect:
    case TIMVGesture::Ellipse: {
      EraseXorFeedback();
      AutoScrollAtBorder();
      if (ctrl) {
        // A square (circle) along the larger of the two offsets.
        const int64_t dx = int64_t{P.X} - DragStart().X, dy = int64_t{P.Y} - DragStart().Y;
        const int64_t t = std::llabs(dx) > std::llabs(dy) ? dx : dy;
        CurrentPos = TPoint{ClampTo32(DragStart().X + t), ClampTo32(DragStart().Y + t)};
      } else {
        CurrentPos = P;
      }
      if (KindDesc(kind).Gesture == TIMVGesture::Ellipse)
        XorEllipse(DragStart(), CurrentPos);
      else
        XorRect(DragStart(), CurrentPos);
      break;
    }
    case TIMVGesture::PictureRect: {
      EraseXorFeedback();
      AutoScrollAtBorder();
      CurrentPos = P;
      const TIMBitmap* picture = kind == vikBitmap ? GetSharedBitmap(Template.BitmapIndex) : nullptr;
      const bool keepAspect = (Shift & ssAlt) != 0 || ForceSquareSelection || Template.KeepAspect != 0;
      if (keepAspect && picture != nullptr && picture->Width() > 0) {
        const long double ratio = static_cast<long double>(picture->Height()) / picture->Width();
        CurrentPos.Y = TruncClamp32(ratio * (static_cast<long double>(CurrentPos.X) - DragStart().X) + DragStart().Y);
      }
      XorRect(DragStart(), CurrentPos);
      break;
    }
    case TIMVGesture::Live:
      MoveLive(Shift, P);
      break;
    case TIMVGesture::Freehand:
      // A drag draws a freehand polyline.
      EraseXorFeedback();
      LastMouse = P;
      AddPolylinePoint(PolyHandle, ScreenToImageX(P.X), ScreenToImageY(P.Y));
      LastPolyPoint = P;
      Update();
      break;
    case TIMVGesture::None:
      break;
  }
}

void TImagingVect::MoveLive(TShiftState Shift, TPoint P) {
  AutoScrollAtBorder();
  if ((Shift & ssCtrl) != 0) SnapTo45(DragStart().X, DragStart().Y, P.X, P.Y);
  CurrentPos = P;
  // Drawn over a fresh picture at each move, not as an outline.
  RepaintNow();
  if (CreatingKind == vikRuler)
    DrawLiveRuler();
  else
    DrawLiveAngle();
}

void TImagingVect::MoveFree(TShiftState Shift, TPoint P) {
  const bool ctrl = (Shift & ssCtrl) != 0;
  if (CreatingKind == vikPolyline) {
    // The rubber line from the last point to the mouse.
    EraseXorFeedback();
    AutoScrollAtBorder();
    if (ctrl) SnapTo45(LastPolyPoint.X, LastPolyPoint.Y, LastMouse.X, LastMouse.Y);
    XorLine(LastPolyPoint, LastMouse);
    return;
  }
  if (CreatingKind == vikAngle) {
    MoveLive(Shift, P);
    return;
  }
  double d = 0;
  const ObjectHandle h = FindObjectAt(ScreenToImageX(P.X), ScreenToImageY(P.Y), false, d);
  if (h >= 0) DoObjectOver(h);
  if (VectInteract.contains(viEditPolylinePoints) || VectInteract.contains(viEditObjects))
    UpdateGripCursor(Shift, LastMouse.X, LastMouse.Y);
}

// ---- Release ----

void TImagingVect::ReleaseCreate() {
  const TPoint a = DragStart();
  const int32_t bx = ScreenToImageX(a.X), by = ScreenToImageY(a.Y);
  if (CurrentPos.X == a.X && CurrentPos.Y == a.Y) {
    // A click: the template's size with its top-left corner there.
    const int64_t w = int64_t{Template.X2} - Template.X1, h = int64_t{Template.Y2} - Template.Y1;
    Template.X1 = bx;
    Template.Y1 = by;
    Template.X2 = ClampTo32(bx + w);
    Template.Y2 = ClampTo32(by + h);
  } else {
    Template.X1 = bx;
    Template.Y1 = by;
    Template.X2 = ScreenToImageX(CurrentPos.X);
    Template.Y2 = ScreenToImageY(CurrentPos.Y);
  }
  Template.Kind = CreatingKind;
  // The hint went on after the outline: it comes off first.
  if (VectInteract.contains(viMeasureLength)) {
    HideMeasureHint();
    HintVisible = false;
  }
  EraseXorFeedback();
  if (VectInteract.contains(viMeasureLength)) {
    if (OnDragLenEnd) OnDragLenEnd(this, LastMeasure);
    return;
  }
  DoBeforeVectorialChanged();
  const ObjectHandle h = AppendObject(Template);
  DeselectAllAndUpdate();
  DoNewObject(h);
  SelectObjectNotify(h);
  ChangedSinceMouseDown = true;
  const uint8_t kind = GetRecord(h)->Kind;
  if (KindDesc(kind).Editor != TIMVEditor::None) {
    EditedObject = h;
    StartTextEdit();
  } else {
    DoVectorialChanged();
  }
}
