// Creating vector objects with the mouse: the kind whose creation
// interaction comes first, made by a drag (or a click at the template's
// size), the measure-length drag, and the kinds made over several presses,
// whose presses their own files handle.
#include <cstdlib>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/sysutils.h"

namespace {

// A length measure drags a line without making one; of the creation
// interactions it gives way to those ranked before it (up to the memo) and
// wins over the others.
constexpr uint8_t kMeasureLengthRank = 90;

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
  uint8_t kind = 0, rank = 0;
  const bool creates = FirstCreatedKind(VectInteract.bits(), kind, rank);
  const bool measure = VectInteract.contains(viMeasureLength) && (!creates || rank > kMeasureLengthRank);
  if (!measure && !creates) return false;
  if (!measure)
    if (const auto press = KindDesc(kind).PressCreate) return press(*this, Shift, C);
  CreatingKind = measure ? uint8_t{vikLine} : kind;
  if (VectInteract.contains(viMeasureLength)) {
    // The hint shows while the length is measured; what it covered
    // before belongs to an earlier picture.
    HintBackground->SetWidth(1);
    HintVisible = true;
  }
  return true;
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
  if (!sizeable && KindDesc(kind).PressCreate == nullptr) {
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
      const TIMBitmap* picture =
          KindDesc(kind).Picture == TIMVPicture::Always ? GetSharedBitmap(Template.BitmapIndex) : nullptr;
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
  if (const auto live = KindDesc(CreatingKind).DrawLive) live(*this);
}

void TImagingVect::MoveFree(TShiftState Shift, TPoint P) {
  if (const auto move = KindDesc(CreatingKind).MoveBetweenPresses) {
    move(*this, Shift, P);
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
