// Selections on the display control: the outline records, the selection
// operations in bitmap coordinates and the selection mask built from them.
#include <algorithm>
#include <cmath>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/mask/imcontour.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "imaging/view/display/imlayer.h"
#include "platform/sysutils.h"
#include "platform/ui/timers.h"

using namespace selection_detail;

// ---- Outline records ----

int32_t TImagingView::CreatePolygon(TColor Color1, TColor Color2, bool Sizeable, bool Animated) {
  auto p = std::make_unique<TIMSelectionPolygon>();
  p->Color1 = Color1;
  p->Color2 = Color2;
  p->Sizeable = Sizeable ? 1 : 0;
  p->Animated = Animated ? 1 : 0;
  p->Points.reserve(kPointBlock);
  SelectionPolygons.push_back(std::move(p));
  if (SelectionPolygons.size() == 1 && SelectionTimer && (ComponentState() & csDesigning) == 0)
    SelectionTimer->SetEnabled(true);
  return static_cast<int32_t>(SelectionPolygons.size()) - 1;
}

void TImagingView::ClearPolygon(TIMSelectionPolygon& Polygon) {
  Polygon.Points.clear();
  Polygon.X1 = Polygon.Y1 = Polygon.X2 = Polygon.Y2 = 0;
  if (UpdateLockCount == 0) Paint();
}

void TImagingView::AddPolygonPoint(TIMSelectionPolygon& Polygon, int32_t X, int32_t Y) {
  AppendPoint(Polygon, TPoint{X, Y});
  const auto& pts = Polygon.Points;
  if (!IsBreak(pts.back())) {
    if (pts.size() == 2 && !IsBreak(pts[0])) {
      Polygon.X1 = std::min(pts[0].X, X);
      Polygon.X2 = std::max(pts[0].X, X);
      Polygon.Y1 = std::min(pts[0].Y, Y);
      Polygon.Y2 = std::max(pts[0].Y, Y);
    } else if (pts.size() > 2) {
      Polygon.X1 = std::min(Polygon.X1, X);
      Polygon.X2 = std::max(Polygon.X2, X);
      Polygon.Y1 = std::min(Polygon.Y1, Y);
      Polygon.Y2 = std::max(Polygon.Y2, Y);
    }
  }
  Selected = true;
}

void TImagingView::AddPolygonBreak(TIMSelectionPolygon& Polygon) {
  // A break never widens the box: it is no place in the bitmap.
  if (!Polygon.Points.empty() && !IsBreak(Polygon.Points.back()))
    AppendPoint(Polygon, TPoint{SelectionBreak, SelectionBreak});
}

void TImagingView::RemoveLastPolygon(TIMSelectionPolygon& Polygon) {
  auto& pts = Polygon.Points;
  auto it = std::find_if(pts.rbegin(), pts.rend(), IsBreak);
  if (it == pts.rend()) return;
  pts.erase(std::prev(it.base()), pts.end());
  if (pts.empty()) {
    ClearPolygon(Polygon);
    return;
  }
  RecalcPolygonBox(Polygon);
}

void TImagingView::DropTrailingSeparators(TIMSelectionPolygon& Polygon) {
  auto& pts = Polygon.Points;
  if (pts.empty()) return;
  pts.pop_back();
  while (!pts.empty() && IsBreak(pts.back())) pts.pop_back();
}

bool TImagingView::IsRectanglePolygon(const TIMSelectionPolygon& Polygon) {
  const auto& p = Polygon.Points;
  if (p.size() != 4) return false;
  auto horizontal = [&](size_t a, size_t b) { return p[a].Y == p[b].Y; };
  auto vertical = [&](size_t a, size_t b) { return p[a].X == p[b].X; };
  return (horizontal(0, 1) && vertical(1, 2) && horizontal(2, 3) && vertical(3, 0)) ||
         (vertical(0, 1) && horizontal(1, 2) && vertical(2, 3) && horizontal(3, 0));
}

// ---- Rectangles, points, the magic wand ----

void TImagingView::SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation) {
  // A rectangle without width or height is no request: the selection stays.
  if (X1 == X2 || Y1 == Y2) return;
  SelectRectangle(X1, Y1, X2, Y2, false, false, Operation);
  if (Operation == 0) SelectionMask->Clear();
  UpdateSelectionMask();
  BackBufferDirty = true;
  Paint();
}

void TImagingView::SelectRectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Limit, bool Square,
                                   int32_t Operation) {
  if (X1 == X2 || Y1 == Y2) return;
  X1 = ToBitmapX(*this, X1);
  Y1 = ToBitmapY(*this, Y1);
  X2 = ToBitmapX(*this, X2);
  Y2 = ToBitmapY(*this, Y2);
  EnsureMaskSize(*this);
  const int32_t w = IMBitmap->Width(), h = IMBitmap->Height();
  auto& poly = SelectionPolygon();
  Selected = true;
  if (Operation == 1 && !poly.Points.empty())
    AddPolygonBreak(poly);
  else
    ClearPolygon(poly);
  if (Operation == 0) SelectionMask->Clear();
  const long double ratio = SelectionAspectRatio;
  if (Square && SelectionAspectRatio == -1) {
    Y2 = ClampTo32(int64_t{Y1} + (int64_t{X2} - X1));
  } else if (SelectionAspectRatio > 0 && std::isfinite(SelectionAspectRatio)) {
    Y2 = ClampTo32(int64_t{RoundClamp32((int64_t{X2} - X1) * ratio)} + Y1);
    if (Y2 >= h)
      X2 = RoundClamp32((int64_t{h} - Y1 - 1 + X1 * ratio) / ratio);
    else if (Y2 < 0)
      X2 = RoundClamp32((X1 * ratio - Y1) / ratio);
  }
  if (Limit) LimitRectToImage(X1, Y1, X2, Y2, w, h);
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  X1 = std::clamp(X1, 0, std::max(w - 1, 0));
  Y1 = std::clamp(Y1, 0, std::max(h - 1, 0));
  X2 = std::clamp(X2, 0, w);
  Y2 = std::clamp(Y2, 0, h);
  AddPolygonPoint(poly, X1, Y1);
  AddPolygonPoint(poly, X2, Y1);
  AddPolygonPoint(poly, X2, Y2);
  AddPolygonPoint(poly, X1, Y2);
  ShowSelection(true);
}

void TImagingView::SelectMagicWand(int32_t X, int32_t Y, int32_t Operation) {
  X = ToBitmapX(*this, X);
  Y = ToBitmapY(*this, Y);
  const int32_t w = IMBitmap->Width(), h = IMBitmap->Height();
  if (X < 0 || Y < 0 || X >= w || Y >= h) return;
  EnsureMaskSize(*this);
  auto& poly = SelectionPolygon();
  if (MagicWandMode == 0) {
    std::vector<TPoint> outline = MagicWandOutline(*IMBitmap, X, Y, MagicWandDilate, MagicWandTolerance);
    if (!outline.empty()) {
      Selected = true;
      if (Operation == 1 && !poly.Points.empty()) {
        AddPolygonBreak(poly);
      } else {
        ClearPolygon(poly);
        SelectionMask->Clear();
      }
      for (const TPoint& p : outline) AddPolygonPoint(poly, std::clamp(p.X, 0, w), std::clamp(p.Y, 0, h));
      outline = {};
      if (Operation == 0) SelectionMask->Clear();
      UpdateSelectionMask();
      ShowSelection(true);
    }
  } else {
    if (Operation == 0) {
      ClearPolygon(poly);
      SelectionMask->Clear();
    }
    if (MagicWandMode == 1)
      MagicWandFill(*IMBitmap, X, Y, MagicWandDilate, MagicWandTolerance, *SelectionMask, SelectionMaskValue);
    else
      MagicWandSelectColor(*IMBitmap, X, Y, MagicWandTolerance, *SelectionMask, SelectionMaskValue);
    Selected = !SelectionMask->IsEmpty();
    ShowSelection(true);
  }
  BackBufferDirty = true;
  Paint();
}

void TImagingView::AddSelectionPoint(int32_t X, int32_t Y) {
  AddSelectionPointNoPaint(X, Y);
  BackBufferDirty = true;
  Paint();
}

void TImagingView::AddSelectionPointNoPaint(int32_t X, int32_t Y) {
  X = ToBitmapX(*this, X);
  Y = ToBitmapY(*this, Y);
  X = std::clamp(X, 0, IMBitmap->Width());
  Y = std::clamp(Y, 0, IMBitmap->Height());
  AddPolygonPoint(SelectionPolygon(), X, Y);
  if (UpdateLockCount == 0) Paint();
  ShowSelection(true);
}

void TImagingView::AddSelectionBreak() { AddPolygonBreak(SelectionPolygon()); }

void TImagingView::UpdateSelectionMask() {
  auto& poly = SelectionPolygon();
  SelectionMask->FillPolygons(SelectionMaskValue, poly.Points.data(), static_cast<int32_t>(poly.Points.size()));
  if (SelectionMask->IsEmpty()) {
    Selected = false;
    ClearPolygon(poly);
  }
}

void TImagingView::DeSelect() {
  if (Selected) {
    Selected = false;
    HideSelection(true);
  }
  ClearPolygon(SelectionPolygon());
  SelectionMask->Clear();
  PolygonDrawing = LassoDrawing = RectDragging = EllipseDragging = false;
  GripDragging = imNone;
  SelectionMoving = -1;
  SelectionMaskMoving = false;
  RestoreCursor();
  Update();
}

void TImagingView::EndPolygonSelection(bool KeepMask) {
  if (!PolygonDrawing || LassoDrawing) return;
  DropTrailingSeparators(SelectionPolygon());
  if (!(KeepMask && EnableMultiSelection)) SelectionMask->Clear();
  UpdateSelectionMask();
  Update();
  PolygonDrawing = false;
  DoSelectionChange();
}

// ---- Moving ----

void TImagingView::MoveSelection(int32_t DX, int32_t DY) {
  MoveSelectionBy(DX, DY, GetSelectionOptions().contains(imsoCutBorders));
  UpdateSelectionMask();
  SelectionMaskMoving = false;  // rebuilt already
}

void TImagingView::MoveSelectionBy(int32_t DX, int32_t DY, bool Clip) {
  auto& poly = SelectionPolygon();
  if (IsRectanglePolygon(poly)) {
    // A rectangle's mask is rebuilt from its polygon when the drag ends.
    SelectionMask->Clear();
    SelectionMaskMoving = true;
  } else {
    SelectionMask->MoveContent(DX, DY, Clip);
  }
  if (DX == 0 && DY == 0) return;
  MovePolygon(poly, DX, Clip, IMBitmap->Height(), IMBitmap->Width(), DY);
  DrawSelection(this, true);
}

void TImagingView::MovePolygon(TIMSelectionPolygon& Polygon, int32_t DX, bool Clip, int32_t H, int32_t W,
                               int32_t DY) {
  // The box's right and bottom edges are pixel corners, as every polygon
  // point is: the box fits when it lies in 0..W by 0..H. Without Clip the
  // box stays inside the bitmap; with Clip only a box that would leave it
  // completely is held back (the rest is cut at the border).
  const int64_t x1 = int64_t{Polygon.X1} + DX, x2 = int64_t{Polygon.X2} + DX;
  const int64_t y1 = int64_t{Polygon.Y1} + DY, y2 = int64_t{Polygon.Y2} + DY;
  const bool limitX = !Clip || x2 <= 0 || x1 >= W;
  const bool limitY = !Clip || y2 <= 0 || y1 >= H;
  if (limitX) {
    if (x1 < 0)
      DX = ClampTo32(DX - x1);
    else if (x2 > W)
      DX = ClampTo32(DX - (x2 - W));
  }
  if (limitY) {
    if (y1 < 0)
      DY = ClampTo32(DY - y1);
    else if (y2 > H)
      DY = ClampTo32(DY - (y2 - H));
  }
  if ((limitX && (int64_t{Polygon.X1} + DX < 0 || int64_t{Polygon.X2} + DX > W)) ||
      (limitY && (int64_t{Polygon.Y1} + DY < 0 || int64_t{Polygon.Y2} + DY > H)))
    return;  // larger than the bitmap: it cannot move inside it
  auto moveX = [&](int32_t v) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + DX, 0, W)); };
  auto moveY = [&](int32_t v) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + DY, 0, H)); };
  Polygon.X1 = moveX(Polygon.X1);
  Polygon.X2 = moveX(Polygon.X2);
  Polygon.Y1 = moveY(Polygon.Y1);
  Polygon.Y2 = moveY(Polygon.Y2);
  for (TPoint& p : Polygon.Points) {
    if (IsBreak(p)) continue;
    p.X = moveX(p.X);
    p.Y = moveY(p.Y);
  }
}

// ---- Reading the selection ----

int32_t TImagingView::SelX1() { return AnySelectionDrag(*this) ? SelectionPolygon().X1 : SelectionMask->X1; }
int32_t TImagingView::SelY1() { return AnySelectionDrag(*this) ? SelectionPolygon().Y1 : SelectionMask->Y1; }
int32_t TImagingView::SelX2() { return AnySelectionDrag(*this) ? SelectionPolygon().X2 - 1 : SelectionMask->X2; }
int32_t TImagingView::SelY2() { return AnySelectionDrag(*this) ? SelectionPolygon().Y2 - 1 : SelectionMask->Y2; }

const TPoint* TImagingView::GetSelectionPoints() {
  auto& pts = SelectionPolygon().Points;
  return pts.empty() ? nullptr : pts.data();
}
int32_t TImagingView::GetSelectionPointCount() { return static_cast<int32_t>(SelectionPolygon().Points.size()); }

// ---- Showing and settings ----

void TImagingView::ShowSelection(bool Animate) {
  SelectionPolygon().Visible = 1;
  if (Animate) DrawSelection(this, true);
}

void TImagingView::HideSelection(bool Repaint) {
  SelectionPolygon().Visible = 0;
  if (Repaint && UpdateLockCount == 0) Paint();
}

void TImagingView::SetSelectionAspectRatio(double Value) {
  if (Value == SelectionAspectRatio) return;
  SelectionAspectRatio = Value;
  // A fixed-size selection has no grips.
  TIMSelectionOptions o = GetSelectionOptions();
  if (Value != 0)
    o.insert(imsoSizeable);
  else
    o.erase(imsoSizeable);
  SetSelectionOptions(o);
}

void TImagingView::SetSelectionColor(TColor Value) {
  SelectionColor = Value;
  SelectionPolygon().Color1 = Value;
}

void TImagingView::SetSelectionColor2(TColor Value) {
  SelectionColor2 = Value;
  SelectionPolygon().Color2 = Value;
}

// ---- Events ----

void TImagingView::EnterClientSelectionBase() {
  UserSelectionBase = SelectionBase;
  SelectionBase = imsbClientArea;
  ClientSelectionBase = true;
}

void TImagingView::LeaveClientSelectionBase() {
  if (!ClientSelectionBase) return;
  SelectionBase = UserSelectionBase;
  ClientSelectionBase = false;
}

void TImagingView::SwapSelectionBase() {
  // Outside the mouse handlers SelectionBase already is the user's value.
  if (ClientSelectionBase) std::swap(SelectionBase, UserSelectionBase);
}

void TImagingView::DoBeforeSelectionChange() {
  if (!OnBeforeSelectionChange) return;
  SwapSelectionBase();
  OnBeforeSelectionChange(this);
  SwapSelectionBase();
}

void TImagingView::DoSelectionChanging() {
  if (!OnSelectionChanging) return;
  SwapSelectionBase();
  OnSelectionChanging(this);
  SwapSelectionBase();
}

void TImagingView::DoSelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}
