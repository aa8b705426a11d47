// Globally unique identifiers: random (version 4) GUIDs and their registry
// text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
#pragma once

#include <cstdint>
#include <string>

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
};

// Random bits from the kernel (getrandom, else /dev/urandom) with the
// version-4 and variant bits set. Raises EOSError when no randomness is to be
// had.
TGUID CreateGuid();
// 38 characters: braces, upper-case hexadecimal, hyphens after 8, 4, 4, 4.
std::string GUIDToString(const TGUID& guid);
std::string CreateGuidString();
