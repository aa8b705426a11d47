// A colour sample laid on white by its alpha, as browsers and image editors
// show a semi-transparent picture on a white page.
#pragma once

#include <cstdint>

// The stored sample value c (0..255, not multiplied by alpha) at opacity
// a/255 over white: a x c + (1 - a) x 255, rounded to the nearest value.
// The blend works on the stored values, not in linear light. The exact
// quotient never ends in one half (255 is odd), so there is no tie to round.
inline uint8_t SampleOnWhite(uint8_t c, uint8_t a) {
  return static_cast<uint8_t>((uint32_t{a} * c + (255u - a) * 255u + 127u) / 255u);
}
