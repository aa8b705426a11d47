// The pixel budget: the largest image any decoder of this program makes,
// 2^28 pixels (16384 squared, a 1 GiB 32-bit image). A header claiming more
// is far more likely damaged than meant, so every reader compares the size a
// file claims with it before it allocates anything. It lives in the runtime
// layer so that the decoders here (BMP, icons) and the imaging library's
// readers share the one number; the imaging model passes it on through its
// definitions header.
#pragma once

#include <cstdint>

inline constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// True when a width x height image stays within `budget` pixels. Negative
// sizes never do; an empty image always does. No product is formed, so any
// two 64-bit sizes can be asked about.
constexpr bool WithinPixelBudget(int64_t width, int64_t height, int64_t budget = kMaxImagePixels) {
  if (width < 0 || height < 0 || budget < 0) return false;
  if (width == 0 || height == 0) return true;
  return width <= budget / height;
}
