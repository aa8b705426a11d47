// The I/O component's entry to the parameters dialog. The dialog belongs to
// a library above this one, which installs the hook; without it the
// component answers false.
#include <mutex>
#include <utility>

#include "imaging/iocomponent/imagingio.h"

namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}
TShowPreviewsDialogHook& Hook() {
  static TShowPreviewsDialogHook hook;
  return hook;
}

}  // namespace

TShowPreviewsDialogHook SetShowPreviewsDialogHook(TShowPreviewsDialogHook NewHook) {
  std::lock_guard<std::mutex> guard(HookLock());
  return std::exchange(Hook(), std::move(NewHook));
}

bool TImagingIO::ShowPreviewsDialog(TIOPreviewPages Pages) {
  if (OnDoPreviews) {
    bool handled = false;
    OnDoPreviews(this, handled);
    if (handled) return true;
  }
  TShowPreviewsDialogHook show;
  {
    std::lock_guard<std::mutex> guard(HookLock());
    show = Hook();
  }
  if (!show) return false;
  if (!PrepareBitmap(TIMPixelFormatSet{})) return false;
  TIMBitmap& bitmap = *WorkBitmap();
  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  if (format != im24RGB && format != im1g) bitmap.SetPixelFormat(im24RGB);
  const bool ok = show(*this, Pages);
  RefreshTarget();
  return ok;
}
