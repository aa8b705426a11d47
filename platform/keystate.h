// The keys and mouse buttons held down now, by virtual key code: the window
// system's input records each press and release here, and code without
// windows asks (the model's primary-button test).
#pragma once

#include <cstdint>

// Virtual key codes of the mouse buttons.
constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_MBUTTON = 0x04;

// Bit 15 set while the key is down; 0 for a code outside 0..255.
int16_t GetAsyncKeyState(int32_t Key);
// The state of Key (its low byte) as the input reports it.
bool IsKeyDown(uint16_t Key);
void SetKeyDown(uint16_t Key, bool Down);
// Every key up.
void ReleaseAllKeys();
