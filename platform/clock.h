// The time the window thread sees. Timers, double clicks, the tick count and
// the short waits of the window thread (the clipboard retries) read one
// process-wide clock: the steady system clock in a program, a clock moved by
// hand in tests, so that no test sleeps or reads the wall clock.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, never going backwards.
  virtual uint64_t NowMs() const = 0;
  // A wait of the window thread: the steady clock sleeps, a hand-moved clock
  // only moves its time.
  virtual void Wait(uint32_t Ms) = 0;
};

class SteadyClock : public Clock {
 public:
  uint64_t NowMs() const override;
  void Wait(uint32_t Ms) override;
};

// The clock in use; the steady clock unless one was installed.
Clock& CurrentClock();
// Installs `clock` (not owned; nullptr returns to the steady clock).
void SetCurrentClock(Clock* clock);

// The low 32 bits of (clock milliseconds + origin): it wraps after 49.7 days,
// and tests set the origin to bring the wrap near.
uint32_t GetTickCount();
void SetTickCountOrigin(uint64_t Origin);
