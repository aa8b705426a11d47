#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

uint64_t SteadyClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::Wait(uint32_t Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

namespace {
SteadyClock gSteady;
std::atomic<Clock*> gClock{nullptr};
std::atomic<uint64_t> gTickOrigin{0};
}  // namespace

Clock& CurrentClock() {
  Clock* clock = gClock.load();
  return clock ? *clock : gSteady;
}

void SetCurrentClock(Clock* clock) { gClock.store(clock); }

uint32_t GetTickCount() { return static_cast<uint32_t>(CurrentClock().NowMs() + gTickOrigin.load()); }

void SetTickCountOrigin(uint64_t Origin) { gTickOrigin.store(Origin); }
