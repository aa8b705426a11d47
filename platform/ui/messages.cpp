#include "platform/ui/messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/threads.h"

struct TQueuedMessage {
  uint64_t Sequence = 0;
  TMessage Message;
};

struct TWindowQueue {
  mutable std::mutex Lock;
  std::condition_variable Posted;
  std::deque<TQueuedMessage> Messages;
  uint32_t OwnerThread = 0;
  // Read and written only on the owner thread.
  TWindowHandle::TWndProc WndProc;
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

std::atomic<uint64_t> gSequence{0};

std::shared_ptr<TWindowQueue> FindQueue(HWND Wnd) {
  TWindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto it = registry.Windows.find(Wnd);
  return it == registry.Windows.end() ? nullptr : it->second;
}

std::vector<std::pair<HWND, std::shared_ptr<TWindowQueue>>> ThreadQueues(uint32_t thread) {
  std::vector<std::pair<HWND, std::shared_ptr<TWindowQueue>>> result;
  TWindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  for (const auto& [wnd, queue] : registry.Windows)
    if (queue->OwnerThread == thread) result.emplace_back(wnd, queue);
  return result;
}

}  // namespace
}  // namespace detail

namespace {

std::mutex wakerLock;
std::function<void()> waker;

}  // namespace

void SetPostedMessageWaker(std::function<void()> Waker) {
  std::lock_guard<std::mutex> guard(wakerLock);
  waker = std::move(Waker);
}

bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<TWindowQueue> queue = detail::FindQueue(Wnd);
  if (!queue) return false;
  {
    std::lock_guard<std::mutex> guard(queue->Lock);
    // Numbered under the queue's lock, so each queue stays in number order.
    queue->Messages.push_back(TQueuedMessage{++detail::gSequence, TMessage{Wnd, Msg, WParam, LParam, 0}});
  }
  queue->Posted.notify_all();
  if (queue->OwnerThread != GetCurrentThreadId()) {
    std::lock_guard<std::mutex> guard(wakerLock);
    if (waker) waker();
  }
  return true;
}

bool IsWindow(HWND Wnd) { return Wnd != 0 && detail::FindQueue(Wnd) != nullptr; }

int32_t DispatchThreadMessages(const std::function<void()>& BetweenMessages) {
  const uint64_t last = detail::gSequence.load();
  int32_t handled = 0;
  for (;;) {
    // The oldest message among the thread's windows that was posted before
    // the call began. Windows come and go in handlers, so look again each time.
    std::shared_ptr<TWindowQueue> oldest;
    uint64_t best = UINT64_MAX;
    for (const auto& [wnd, queue] : detail::ThreadQueues(GetCurrentThreadId())) {
      std::lock_guard<std::mutex> guard(queue->Lock);
      if (!queue->Messages.empty() && queue->Messages.front().Sequence <= last &&
          queue->Messages.front().Sequence < best) {
        best = queue->Messages.front().Sequence;
        oldest = queue;
      }
    }
    if (!oldest) return handled;
    TMessage message;
    {
      std::lock_guard<std::mutex> guard(oldest->Lock);
      message = oldest->Messages.front().Message;
      oldest->Messages.pop_front();
    }
    // A copy, so that a handler that destroys its window (and so the
    // procedure's owner) does not pull the procedure from under the call.
    TWindowHandle::TWndProc proc = oldest->WndProc;
    if (proc && IsWindow(message.Wnd)) {
      ++handled;
      proc(message);
    }
    if (BetweenMessages) BetweenMessages();
  }
}

TWindowHandle::TWindowHandle(TWndProc WndProc)
    : ownerThread_(GetCurrentThreadId()), queue_(std::make_shared<TWindowQueue>()) {
  queue_->OwnerThread = ownerThread_;
  queue_->WndProc = std::move(WndProc);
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

void TWindowHandle::SetWndProc(TWndProc WndProc) { queue_->WndProc = std::move(WndProc); }

int32_t TWindowHandle::PumpMessages() {
  int32_t handled = 0;
  // Held here: the procedure may destroy this window object.
  std::shared_ptr<TWindowQueue> queue = queue_;
  for (;;) {
    TMessage message;
    {
      std::lock_guard<std::mutex> guard(queue->Lock);
      if (queue->Messages.empty()) return handled;
      message = queue->Messages.front().Message;
      queue->Messages.pop_front();
    }
    ++handled;
    TWndProc proc = queue->WndProc;
    if (proc) proc(message);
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
