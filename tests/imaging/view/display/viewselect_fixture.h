// A display control on a headless form for the selection tests: a view of
// 100 x 100 client pixels (plus the border) showing a fresh image, selection
// operations in bitmap coordinates unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/timers.h"

struct SelectionView : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(400, 300);
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>();

  // A view of w x h on the form showing a black image of iw x ih at zoom 100.
  void Show(int32_t w, int32_t h, int32_t iw, int32_t ih) {
    view->SetBounds(0, 0, w, h);
    view->SetParent(&form);
    session.pump();
    SetImage(iw, ih);
    view->SelectionBase = imsbBitmap;
  }
  void SetImage(int32_t iw, int32_t ih) {
    ASSERT_TRUE(view->IMBitmap->AllocateImage(iw, ih, im24RGB));
    view->ImageWidth = iw;
    view->ImageHeight = ih;
    view->Update();
    session.pump();
  }
  // The current layer drawn plainly at the view's origin, as the
  // compositor records it (the mask outline is drawn over this rectangle).
  void MarkLayerDrawn() {
    TIMLayer& l = *view->CurrentLayer();
    l.DrawnRect = {view->ImageOffsetX, view->ImageOffsetY, view->ShownWidth, view->ShownHeight,
                   view->VisibleSource.X, view->VisibleSource.Y, view->VisibleSource.Width,
                   view->VisibleSource.Height};
  }
  std::vector<std::pair<int32_t, int32_t>> Points() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const TPoint& p : view->SelectionPolygon().Points) out.emplace_back(p.X, p.Y);
    return out;
  }
  // Set pixels of the mask, counted.
  int64_t MaskCount() {
    int64_t n = 0;
    const TIMMask& m = *view->SelectionMask;
    for (int32_t y = 0; y < m.Height; ++y)
      for (int32_t x = 0; x < m.Width; ++x) n += m.GetPixel(x, y) != 0;
    return n;
  }
};
