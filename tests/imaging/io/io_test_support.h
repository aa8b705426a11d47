// Helpers of the I/O component tests: a display control that records what
// the component asks of it, with an optional window and parent.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "imaging/model/imbitmap.h"
#include "imaging/model/imview_iface.h"
#include "platform/messages.h"

namespace iotest {

class FakeView : public TIMView {
 public:
  ~FakeView() override {
    auto copy = callbacks;
    for (auto& [handle, cb] : copy) cb(this, true);
  }
  int32_t AddBitmapChangeCallback(TIMBitmapChangeCallback Callback) override {
    callbacks[next] = std::move(Callback);
    return next++;
  }
  void RemoveBitmapChangeCallback(int32_t Handle) override { callbacks.erase(Handle); }
  TBitmap* GetVclBitmap() override { return vcl; }
  TIMBitmap* GetIMBitmap() override { return im; }
  TColor GetBackground() override { return background; }
  void SetBackground(TColor Value) override { background = Value; }
  void Update() override { updates.fetch_add(1); }
  void ImageChanged() override { changes.fetch_add(1); }
  int32_t GetDpiX() override { return dpiX; }
  int32_t GetDpiY() override { return dpiY; }
  void SetDpiX(int32_t Value) override { dpiX = Value; }
  void SetDpiY(int32_t Value) override { dpiY = Value; }
  HWND GetWindowHandle() override { return window ? window->Handle() : 0; }
  bool HasParentWindow() override { return hasParent; }

  void NotifyChange() {
    auto copy = callbacks;
    for (auto& [handle, cb] : copy) cb(this, false);
  }

  std::map<int32_t, TIMBitmapChangeCallback> callbacks;
  int32_t next = 0;
  TBitmap* vcl = nullptr;
  TIMBitmap* im = nullptr;
  TColor background = 0;
  std::atomic<int> updates{0};
  std::atomic<int> changes{0};
  int32_t dpiX = 0;
  int32_t dpiY = 0;
  std::unique_ptr<TWindowHandle> window;
  bool hasParent = false;
};

}  // namespace iotest
