#include "platform/testing/manualclock.h"

#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

void ManualClock::Advance(uint32_t Ms) {
  const uint64_t end = now_.load() + Ms;
  for (;;) {
    const std::optional<uint64_t> due = NextTimerDue();
    if (!due || *due > end) break;
    if (*due > now_.load()) now_.store(*due);
    FireNextTimer(now_.load());
    Application().ProcessMessages();
  }
  now_.store(end);
  Application().ProcessMessages();
}

void ManualClock::Jump(uint32_t Ms) {
  now_ += Ms;
  Application().ProcessMessages();
}
