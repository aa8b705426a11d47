// A display control that counts the layouts and polygon ends it is asked
// for, for the display control's tests.
#pragma once

#include "imaging/view/display/imagingview.h"

class CountingView : public TImagingView {
 public:
  using TImagingView::TImagingView;
  void Update() override {
    ++updates;
    TImagingView::Update();
  }
  void EndPolygonSelection(bool KeepMask) override {
    ++polygonEnds;
    lastKeepMask = KeepMask;
  }
  int updates = 0;
  int polygonEnds = 0;
  bool lastKeepMask = false;
};
