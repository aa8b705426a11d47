#include "platform/backend/sdl/sdlloop.h"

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

bool RunMessageLoop(Backend& backend, const std::function<bool()>& done) {
  for (;;) {
    if (!backend.PollInput()) return false;
    Application().ProcessMessages();
    if (done()) return true;
    backend.WaitUntil(NextTimerDue().value_or(std::numeric_limits<uint64_t>::max()));
  }
}
