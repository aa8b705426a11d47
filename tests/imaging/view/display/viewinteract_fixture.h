// A display control on a shown form, driven by the test driver on the
// manual clock, for the interaction tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/support/geometry_values.h"

struct InteractView : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(640, 480);
  // With an owner, so that temporary cursors show.
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>(&form);

  // A w x h control (the client is 4 less: the client edge) showing an
  // iw x ih image of one colour.
  void Show(int32_t w, int32_t h, int32_t iw, int32_t ih, uint32_t rgb = 0x406080) {
    view->SetBounds(0, 0, w, h);
    view->SetParent(&form);
    session.pump();
    ASSERT_TRUE(view->IMBitmap->AllocateImage(iw, ih, im24RGB));
    view->IMBitmap->FillWithValue(rgb);
    view->ImageWidth = iw;
    view->ImageHeight = ih;
    view->Update();
    Repaint();
  }
  // Composes the picture again (the layers' client rectangles come from it).
  void Repaint() {
    view->Invalidate();
    session.pump();
    view->Paint();
  }
  void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int steps = 4) {
    driver.mouseDown(*view, x1, y1);
    for (int i = 1; i <= steps; ++i)
      driver.mouseMove(*view, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    driver.mouseUp(*view, x2, y2);
  }
};
