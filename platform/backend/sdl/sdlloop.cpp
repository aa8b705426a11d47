#include "platform/backend/sdl/sdlloop.h"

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

// Lock-free, so that a signal handler may set it.
std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestMessageLoopEnd() { endRequested.store(true); }
bool MessageLoopEndRequested() { return endRequested.load(); }

bool RunMessageLoop(Backend& backend, const std::function<bool()>& done) {
  for (;;) {
    if (endRequested.load() || !backend.PollInput() || endRequested.load()) return false;
    Application().ProcessMessages();
    if (done()) return true;
    backend.WaitUntil(NextTimerDue().value_or(std::numeric_limits<uint64_t>::max()));
  }
}
