#include "platform/backend/backend.h"

#include "platform/clock.h"
#include "platform/ui/compose.h"

void Backend::FormShown(TCustomForm& form) {
  if (!created_[&form]) {
    CreateNative(form);
    created_[&form] = true;
  }
  ShowNative(form, true);
}

void Backend::FormHidden(TCustomForm& form) { ShowNative(form, false); }

void Backend::FormPainted(TCustomForm& form) {
  TBitmap picture;
  ComposeWindowImage(form, picture);
  Present(form, picture);
}

void Backend::FormDestroyed(TCustomForm& form) {
  if (created_.erase(&form)) DestroyNative(form);
}

void HeadlessBackend::Present(TCustomForm& form, const TBitmap& picture) {
  auto& slot = pictures_[&form];
  if (!slot) slot = std::make_unique<TBitmap>();
  slot->Assign(picture);
}

void HeadlessBackend::DestroyNative(TCustomForm& form) { pictures_.erase(&form); }

void HeadlessBackend::WaitUntil(uint64_t DeadlineMs) {
  Clock& clock = CurrentClock();
  const uint64_t now = clock.NowMs();
  if (DeadlineMs > now) clock.Wait(static_cast<uint32_t>(std::min<uint64_t>(DeadlineMs - now, UINT32_MAX)));
}

const TBitmap* HeadlessBackend::Presented(const TCustomForm& form) const {
  auto it = pictures_.find(&form);
  return it == pictures_.end() ? nullptr : it->second.get();
}

namespace {
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
}  // namespace

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
  if (!backend) backend = std::make_unique<HeadlessBackend>();
  std::unique_ptr<Backend> old = std::move(Installed());
  Installed() = std::move(backend);
  SetWindowSystemHooks(Installed().get());
  return old;
}

Backend& CurrentBackend() {
  if (!Installed()) InstallBackend(nullptr);
  return *Installed();
}
