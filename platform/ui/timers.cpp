#include "platform/ui/timers.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/ui/forms.h"

namespace {

struct TTimerList {
  std::vector<TTimer*> Timers;
  uint64_t NextOrder = 0;
};

TTimerList& List() {
  static TTimerList list;
  return list;
}

bool Registered(TTimer* timer) {
  const auto& timers = List().Timers;
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

}  // namespace

TTimer::TTimer() : order_(List().NextOrder++), thread_(GetCurrentThreadId()) {
  List().Timers.push_back(this);
  Restart();
}

TTimer::~TTimer() {
  auto& timers = List().Timers;
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::Restart() { due_ = CurrentClock().NowMs() + interval_; }

void TTimer::SetInterval(uint32_t value) {
  interval_ = value;
  Restart();
}

void TTimer::SetEnabled(bool value) {
  enabled_ = value;
  Restart();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  Restart();
}

namespace {

// The active timer of this thread with the earliest due time, ties by age.
TTimer* Earliest() {
  TTimer* best = nullptr;
  const uint32_t thread = GetCurrentThreadId();
  for (TTimer* t : List().Timers) {
    if (!t->Active() || t->OwnerThread() != thread) continue;
    if (!best || t->NextDue() < best->NextDue() ||
        (t->NextDue() == best->NextDue() && t->CreationOrder() < best->CreationOrder()))
      best = t;
  }
  return best;
}

void Fire(TTimer* timer) {
  // A copy: the handler may replace itself or free the timer.
  TNotifyEvent handler = timer->OnTimer();
  Application().Guard([&] { handler(timer); });
}

}  // namespace

std::optional<uint64_t> NextTimerDue() {
  TTimer* t = Earliest();
  if (!t) return std::nullopt;
  return t->NextDue();
}

bool FireNextTimer(uint64_t limit) {
  TTimer* t = Earliest();
  if (!t || t->due_ > limit) return false;
  t->due_ += t->interval_;
  Fire(t);
  return true;
}

int32_t FireOverdueTimers() {
  const uint64_t now = CurrentClock().NowMs();
  const uint32_t thread = GetCurrentThreadId();
  std::vector<TTimer*> overdue;
  for (TTimer* t : List().Timers)
    if (t->Active() && t->thread_ == thread && t->due_ <= now) overdue.push_back(t);
  std::stable_sort(overdue.begin(), overdue.end(), [](TTimer* a, TTimer* b) {
    return a->due_ != b->due_ ? a->due_ < b->due_ : a->order_ < b->order_;
  });
  int32_t fired = 0;
  for (TTimer* t : overdue) {
    // An earlier handler may have freed, stopped or restarted it.
    if (!Registered(t) || !t->Active() || t->due_ > now) continue;
    t->due_ = now + t->interval_;
    Fire(t);
    ++fired;
  }
  return fired;
}
