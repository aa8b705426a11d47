#include "imaging/view/display/imview.h"

#include <algorithm>
#include <limits>

TIMView::TIMView() {
  ControlStyle |= csOpaque;
  if (!NewStyleControls()) ControlStyle |= csFramed;
  SetCtl3D(true);
}

TIMView::~TIMView() {
  // Always the entry that is first now: a callback may remove itself (or
  // others) while it runs, and none is called twice.
  while (!callbacks_.empty()) {
    const TCallbackEntry first = callbacks_.front();
    if (*first.Callback) (*first.Callback)(this, true);
    RemoveBitmapChangeCallback(first.Handle);
  }
}

int32_t TIMView::AddBitmapChangeCallback(TIMBitmapChangeCallback Callback) {
  if (nextCallbackHandle_ == std::numeric_limits<int32_t>::max()) return -1;
  const int32_t handle = nextCallbackHandle_++;
  callbacks_.push_back({handle, std::make_shared<const TIMBitmapChangeCallback>(std::move(Callback))});
  return handle;
}

void TIMView::RemoveBitmapChangeCallback(int32_t Handle) {
  if (Handle < 0) return;
  auto found = std::find_if(callbacks_.begin(), callbacks_.end(),
                            [Handle](const TCallbackEntry& e) { return e.Handle == Handle; });
  if (found != callbacks_.end()) callbacks_.erase(found);
}

std::vector<int32_t> TIMView::BitmapChangeCallbackHandles() const {
  std::vector<int32_t> handles;
  handles.reserve(callbacks_.size());
  for (const TCallbackEntry& e : callbacks_) handles.push_back(e.Handle);
  return handles;
}

std::shared_ptr<const TIMBitmapChangeCallback> TIMView::FindCallback(int32_t Handle) const {
  for (const TCallbackEntry& e : callbacks_)
    if (e.Handle == Handle) return e.Callback;
  return nullptr;
}

void TIMView::NotifyBitmapChange() {
  // The handles as they stand now: a callback that removes another entry
  // must not make the walk skip a neighbour or run past the end.
  const std::vector<int32_t> handles = BitmapChangeCallbackHandles();
  const std::weak_ptr<bool> alive = AliveToken();
  for (int32_t handle : handles) {
    const auto callback = FindCallback(handle);
    if (!callback || !*callback) continue;
    (*callback)(this, false);
    if (alive.expired()) return;
  }
}

void TIMView::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  RecreateWnd();
}

void TIMView::SetCtl3D(bool Value) {
  if (Ctl3D() == Value) return;
  TCustomControl::SetCtl3D(Value);
  RecreateWnd();
}

void TIMView::SetDpiX(int32_t Value) {
  if (Value != 0) DpiX = Value;
}

void TIMView::SetDpiY(int32_t Value) {
  if (Value != 0) DpiY = Value;
}

void TIMView::SetDpi(int32_t X, int32_t Y) {
  SetDpiX(X);
  SetDpiY(Y);
}

void TIMView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) {
    if (NewStyleControls() && Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TIMView::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TIMView::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  if (OnMouseLeave) OnMouseLeave(this);
}
