#include "platform/keystate.h"

#include <array>
#include <cstddef>

namespace {

std::array<bool, 256>& KeysDown() {
  static std::array<bool, 256> down{};
  return down;
}

}  // namespace

int16_t GetAsyncKeyState(int32_t Key) {
  if (Key < 0 || Key > 255) return 0;
  return KeysDown()[static_cast<size_t>(Key)] ? static_cast<int16_t>(0x8000) : 0;
}

bool IsKeyDown(uint16_t Key) { return KeysDown()[Key & 0xFF]; }

void SetKeyDown(uint16_t Key, bool Down) { KeysDown()[Key & 0xFF] = Down; }

void ReleaseAllKeys() { KeysDown().fill(false); }
