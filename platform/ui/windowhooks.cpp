#include "platform/ui/windowhooks.h"

namespace {
TWindowSystemHooks* gHooks = nullptr;
}

void SetWindowSystemHooks(TWindowSystemHooks* hooks) { gHooks = hooks; }
TWindowSystemHooks* WindowSystemHooks() { return gHooks; }
