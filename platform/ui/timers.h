// Timers on the window thread, run by the platform clock. A timer is active
// while it is enabled, has an interval above 0 and an OnTimer handler; each
// change of Interval, Enabled or OnTimer starts its period anew from now.
//
// Two ways to let time pass, which the hand-moved test clock offers:
// - step by step (FireNextTimer up to a limit): every due time in order, a
//   timer due every 100 ms fires 5 times in 500 ms, each at its own time;
// - at once (FireOverdueTimers, also what ProcessMessages does): each timer
//   that is overdue fires once, however many periods passed, and its next
//   period starts from now, as coalesced timer messages do.
// A handler may change or free any timer, its own included.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/components.h"
#include "platform/ui/controls.h"

class TTimer : public TComponent {
 public:
  TTimer();
  ~TTimer() override;

  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);
  // Clock time of the next firing; meaningless while inactive.
  uint64_t NextDue() const { return due_; }
  uint32_t OwnerThread() const { return thread_; }
  uint64_t CreationOrder() const { return order_; }
  bool Active() const { return enabled_ && interval_ > 0 && onTimer_ != nullptr; }

 private:
  friend bool FireNextTimer(uint64_t limit);
  friend int32_t FireOverdueTimers();
  void Restart();

  uint32_t interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent onTimer_;
  uint64_t due_ = 0;
  uint64_t order_ = 0;
  uint32_t thread_ = 0;
};

// The earliest due time among the calling thread's active timers.
std::optional<uint64_t> NextTimerDue();
// Fires the earliest active timer due at or before `limit` (ties in creation
// order); its next due time is one interval after this one. False when none
// is due by then.
bool FireNextTimer(uint64_t limit);
// Fires every overdue timer once (in due order); each starts a new period
// from now. Returns how many fired.
int32_t FireOverdueTimers();
