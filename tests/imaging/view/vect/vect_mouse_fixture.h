// A vector control on a shown form, driven by the test driver on the manual
// clock, for the mouse editing tests: a 400 x 300 picture at 100 % with no
// offset, so that client and bitmap coordinates agree.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/vect/imvect.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/vect/vect_test_support.h"
#include "tests/support/geometry_values.h"

inline std::array<int32_t, 4> Box(const TIMVItemRecord& r) { return {r.X1, r.Y1, r.X2, r.Y2}; }
// Points as pairs GoogleTest compares and prints.
inline std::vector<std::pair<int32_t, int32_t>> Pairs(const std::vector<TPoint>& points) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (const TPoint& p : points) v.emplace_back(p.X, p.Y);
  return v;
}

struct VectMouse : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(640, 480);
  // With an owner, so that temporary cursors show.
  std::unique_ptr<TImagingVect> view = std::make_unique<TImagingVect>(&form);

  void SetUp() override {
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, 400, 300);
    view->SetParent(&form);
    session.pump();
    ASSERT_TRUE(view->IMBitmap->AllocateImage(400, 300, im24RGB));
    view->IMBitmap->FillWithValue(0x406080);
    view->ImageWidth = 400;
    view->ImageHeight = 300;
    view->SetObjAntialias(false);
    Repaint();
    ASSERT_EQ(view->ImageOffsetX, 0);
    ASSERT_EQ(view->ImageOffsetY, 0);
    ASSERT_EQ(view->ShownWidth, 400);
  }
  void Repaint() {
    view->Update();
    session.pump();
  }
  void Mode(std::initializer_list<TIMVInteractionItems> items) { view->SetVectInteract(TIMVInteractions(items)); }
  ObjectHandle Add(const TIMVItemRecord& r) { return view->AppendObject(r); }
  TIMVItemRecord& Obj(ObjectHandle h) { return *view->GetRecord(h); }
  // A drag long after the last press (never the end of a double click).
  void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int steps = 4) {
    session.clock().Advance(1000);
    driver.mouseDown(*view, x1, y1);
    for (int i = 1; i <= steps; ++i)
      driver.mouseMove(*view, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    driver.mouseUp(*view, x2, y2);
  }
  // Runs f with the key held.
  template <class F>
  void Holding(uint16_t vk, F f) {
    driver.keyDown(vk);
    f();
    driver.keyUp(vk);
  }
  // Clicks far apart in time, so that none is taken for a double click.
  void Click(int32_t x, int32_t y) {
    session.clock().Advance(1000);
    driver.click(*view, x, y);
  }
  // The window's pixels, row by row.
  std::vector<uint8_t> Surface() {
    const TBitmap& s = surface(*view);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < s.Height(); ++y) {
      const uint8_t* row = s.ScanLine(y);
      bytes.insert(bytes.end(), row, row + 3 * s.Width());
    }
    return bytes;
  }
};
