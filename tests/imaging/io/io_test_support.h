// Helpers of the I/O component tests: the processing tests' display control,
// here with a resolution, an optional window and an optional parent.
#pragma once

#include <memory>

#include "imaging/model/imattach.h"
#include "imaging/view/display/imview.h"
#include "platform/ui/messages.h"
#include "tests/imaging/model/proc_test_support.h"

namespace iotest {

using proctest::Make;
using proctest::MakeVcl;

class FakeView : public proctest::FakeView {
 public:
  int32_t GetDpiX() override { return dpiX; }
  int32_t GetDpiY() override { return dpiY; }
  void SetDpiX(int32_t Value) override { dpiX = Value; }
  void SetDpiY(int32_t Value) override { dpiY = Value; }
  HWND GetWindowHandle() override { return window ? window->Handle() : 0; }
  bool HasParentWindow() override { return hasParent; }

  int32_t dpiX = 0;
  int32_t dpiY = 0;
  std::unique_ptr<TWindowHandle> window;
  bool hasParent = false;
};

// A view that lends `bitmap` to the component, with a window when asked.
inline void AttachLendingView(TIMAttachedComponent& io, FakeView& view, TIMBitmap* bitmap, bool withWindow,
                              bool withParent) {
  view.im = bitmap;
  if (withWindow) view.window = std::make_unique<TWindowHandle>();
  view.hasParent = withParent;
  io.SetAttachedImaging(&view);
}

}  // namespace iotest
