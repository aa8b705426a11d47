// The display control's gestures: one object per interaction mode (zoom,
// scroll, each selection shape, and moving, resizing and rotating layers),
// chosen once when the left button goes down and kept until it goes up.
// The mouse handlers (imagingview_interact.cpp) store the positions and
// hand the press, each move with the button held and the release to it.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/view/display/imagingview.h"

// One mouse event as the gestures see it.
struct TIMPointer {
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  int32_t X = 0, Y = 0;  // client coordinates, as received
  TPoint Clamped;        // X, Y held to the current layer's client rectangle
  bool Adding = false;   // Shift adds to the selection
  bool Square = false;   // Alt (or ForceSquareSelection) constrains the shape
};

class TIMGesture {
 public:
  explicit TIMGesture(TImagingView& View) : view(View) {}
  virtual ~TIMGesture() = default;
  TIMGesture(const TIMGesture&) = delete;
  TIMGesture& operator=(const TIMGesture&) = delete;

  // The left button went down (the positions are stored).
  virtual void Press(const TIMPointer& P) { (void)P; }
  // The mouse moved with the left button held.
  virtual void Drag(const TIMPointer& P) { (void)P; }
  // The left button went up, not as a zoom click; true when the selection
  // changed (OnSelectionChange follows).
  virtual bool Release(const TIMPointer& P) {
    (void)P;
    return false;
  }
  // The left button went up, zoom click or not: the gesture's own drag
  // ends (the layer events).
  virtual void Finish() {}

 protected:
  TImagingView& view;
};

// The gesture of `Mode` for a left press at P; nullptr when the mode has
// none (no mode, or resizing only and no grip under the mouse).
std::unique_ptr<TIMGesture> MakeGesture(TImagingView& View, TIMMouseInteract Mode, const TIMPointer& P);

// The client position of the current layer's rotation centre.
TPoint PivotClientPoint(TImagingView& View);
// With Alt (or ForceSquareSelection) a new polygon edge is held to the
// horizontal, the vertical or a diagonal through the last point; `To` as it
// is otherwise, and after a break.
TPoint SnapPolygonEdge(TImagingView& View, TPoint To, bool Square);

// A click with miZoom: in with the left button, out with the right one,
// keeping the clicked image point under the mouse.
void ZoomByClick(TImagingView& View, const TIMPointer& P);
