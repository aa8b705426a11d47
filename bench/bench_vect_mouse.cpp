// bench-link: qrcl_imaging_view qrcl_platform_testing
// Dragging vector objects with the mouse on a 1000 x 760 view of a
// 1000 x 760 picture holding 200 boxes: one mouse move of a drag of all 200
// selected boxes against one of a single selected box. Each move runs the
// handler (the move-resize event and the move of every selected object) and
// the repaint it asks for, which draws every object either way; the ratio
// says what the larger selection adds.
#include <benchmark/benchmark.h>

#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/vect/imvect.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 760;
constexpr int32_t kBoxes = 200;

struct Scene {
  Session session;
  Driver driver{session};
  std::unique_ptr<TImagingVect> view;

  explicit Scene(int32_t selected) {
    TForm& form = session.hostForm(1100, 860);
    view = std::make_unique<TImagingVect>(&form);
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, kWidth, kHeight);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(kWidth, kHeight, im24RGB);
    view->IMBitmap->FillWithValue(0x406080);
    view->ImageWidth = kWidth;
    view->ImageHeight = kHeight;
    // 20 x 10 boxes of 30 x 30 pixels, 45 pixels apart.
    for (int32_t i = 0; i < kBoxes; ++i) {
      TIMVItemRecord r;
      r.Kind = vikBox;
      r.X1 = 40 + (i % 20) * 45;
      r.Y1 = 40 + (i / 20) * 45;
      r.X2 = r.X1 + 30;
      r.Y2 = r.Y1 + 30;
      r.PenWidth = 2;
      r.BrushStyle = bsSolid;
      r.BrushColor = 0x80C0FF;
      const ObjectHandle h = view->AppendObject(r);
      if (h < selected) view->SelectObject(h);
    }
    view->SetVectInteract(TIMVInteractions{viEditObjects});
    view->Update();
    session.pump();
  }
};

// Back and forth by four pixels, from the middle of the first box.
void DragMoves(benchmark::State& state, int32_t selected) {
  Scene scene(selected);
  TPoint at{55, 55};
  scene.driver.mouseDown(*scene.view, at.X, at.Y);
  if (scene.view->DraggedGrip != 3 || scene.view->SelectedObjectCount() != selected) {
    state.SkipWithError("the press did not take the selection");
    return;
  }
  int32_t dx = 4;
  for (auto _ : state) {
    at.X += dx;
    dx = -dx;
    scene.driver.mouseMove(*scene.view, at.X, at.Y);
  }
  scene.driver.mouseUp(*scene.view, at.X, at.Y);
  benchmark::DoNotOptimize(scene.view->GetRecord(0)->X1);
}

void BM_DragMouseMove200Selected(benchmark::State& state) { DragMoves(state, kBoxes); }
BENCHMARK(BM_DragMouseMove200Selected)->Unit(benchmark::kMillisecond);

void BM_DragMouseMove1Selected(benchmark::State& state) { DragMoves(state, 1); }
BENCHMARK(BM_DragMouseMove1Selected)->Unit(benchmark::kMillisecond);

}  // namespace
