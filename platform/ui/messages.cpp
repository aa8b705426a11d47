#include "platform/ui/messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/threads.h"

struct TWindowQueue {
  mutable std::mutex Lock;
  std::condition_variable Posted;
  std::deque<TMessage> Messages;
};

namespace detail {
namespace {

struct TWindowRegistry {
  std::mutex Lock;
  std::unordered_map<HWND, std::shared_ptr<TWindowQueue>> Windows;
  HWND NextHandle = 0x1000;
};

TWindowRegistry& Registry() {
  static TWindowRegistry registry;
  return registry;
}

std::shared_ptr<TWindowQueue> FindQueue(HWND Wnd) {
  TWindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto it = registry.Windows.find(Wnd);
  return it == registry.Windows.end() ? nullptr : it->second;
}

}  // namespace
}  // namespace detail

bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<TWindowQueue> queue = detail::FindQueue(Wnd);
  if (!queue) return false;
  {
    std::lock_guard<std::mutex> guard(queue->Lock);
    queue->Messages.push_back(TMessage{Wnd, Msg, WParam, LParam});
  }
  queue->Posted.notify_all();
  return true;
}

bool IsWindow(HWND Wnd) { return Wnd != 0 && detail::FindQueue(Wnd) != nullptr; }

TWindowHandle::TWindowHandle(TWndProc WndProc)
    : ownerThread_(GetCurrentThreadId()), wndProc_(std::move(WndProc)), queue_(std::make_shared<TWindowQueue>()) {
  detail::TWindowRegistry& registry = detail::Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // Handles are never reused, so a message meant for a destroyed window
  // cannot reach a new one.
  handle_ = registry.NextHandle;
  registry.NextHandle += 4;
  registry.Windows.emplace(handle_, queue_);
}

TWindowHandle::~TWindowHandle() {
  detail::TWindowRegistry& registry = detail::Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  registry.Windows.erase(handle_);
}

void TWindowHandle::SetWndProc(TWndProc WndProc) { wndProc_ = std::move(WndProc); }

int32_t TWindowHandle::PumpMessages() {
  int32_t handled = 0;
  for (;;) {
    TMessage message;
    {
      std::lock_guard<std::mutex> guard(queue_->Lock);
      if (queue_->Messages.empty()) return handled;
      message = queue_->Messages.front();
      queue_->Messages.pop_front();
    }
    ++handled;
    if (wndProc_) wndProc_(message);
  }
}

bool TWindowHandle::WaitMessage(uint32_t TimeoutMs) {
  std::unique_lock<std::mutex> lock(queue_->Lock);
  return queue_->Posted.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                                 [this] { return !queue_->Messages.empty(); });
}

int32_t TWindowHandle::QueuedCount() const {
  std::lock_guard<std::mutex> guard(queue_->Lock);
  return static_cast<int32_t>(queue_->Messages.size());
}
