// A clock that only moves when a test moves it.
//   Advance(ms): every timer due within the span fires at its own time, in
//     order, each followed by ProcessMessages; then the clock stands at the
//     end and ProcessMessages runs once more.
//   Jump(ms): the clock moves at once; each overdue timer fires once
//     (coalesced), then ProcessMessages.
//   Wait(ms) (the window thread's short waits): moves the time, fires nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 1000) : now_(startMs) {}
  uint64_t NowMs() const override { return now_.load(); }
  void Wait(uint32_t Ms) override { now_ += Ms; }
  void Advance(uint32_t Ms);
  void Jump(uint32_t Ms);

 private:
  std::atomic<uint64_t> now_;
};
