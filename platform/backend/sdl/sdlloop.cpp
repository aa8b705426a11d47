#include "platform/backend/sdl/sdlloop.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "platform/backend/sdl/sdlbackend.h"
#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

std::unique_ptr<Backend> MakeBackend(const std::string& name) {
  std::string chosen = name;
  if (chosen.empty()) {
    const char* env = std::getenv("QRCL_BACKEND");
    chosen = env && *env ? env : "headless";
  }
  if (chosen == "headless") return std::make_unique<HeadlessBackend>();
  if (chosen == "sdl") return std::make_unique<SdlBackend>();
  throw std::runtime_error("unknown window backend \"" + chosen + "\" (headless or sdl)");
}

namespace {

// Lock-free, so that a signal handler may set and read them.
std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void SetMessageLoopWakeDescriptor(int Fd) { wakeFd.store(Fd); }

void WakeMessageLoop() {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up: nothing is lost.
  [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

void RequestMessageLoopEnd() {
  endRequested.store(true);
  WakeMessageLoop();
}
bool MessageLoopEndRequested() { return endRequested.load(); }

bool RunMessageLoop(Backend& backend, const std::function<bool()>& done) {
  for (;;) {
    if (endRequested.load() || !backend.PollInput() || endRequested.load()) return false;
    Application().ProcessMessages();
    if (done()) return true;
    backend.WaitUntil(NextTimerDue().value_or(std::numeric_limits<uint64_t>::max()));
  }
}
