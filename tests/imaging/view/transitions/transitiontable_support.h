// Pictures, frames and a seeded random source for the effect table's tests:
// an old and a new picture that differ at every pixel, a frame that starts
// as the old picture with the engine's stretch mode, and a member run on it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/view/transitions/imtransitiontable.h"
#include "platform/gdi/canvas/graphics.h"

namespace fxtest {

// A w x h pf24bit picture whose pixels all differ from one another (below
// 4096 x 4096) and from the other kind's pixel at the same place: the old
// picture's red byte lies in 0x00..0x3F, the new one's in 0xC0..0xFF.
inline std::unique_ptr<TBitmap> Picture(int32_t w, int32_t h, bool newPicture) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = b->ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t hi = static_cast<uint8_t>(((x >> 8) & 0x0F) | (((y >> 8) & 0x03) << 4));
      p[3 * x] = static_cast<uint8_t>(newPicture ? 255 - (x & 0xFF) : x & 0xFF);
      p[3 * x + 1] = static_cast<uint8_t>(newPicture ? 255 - (y & 0xFF) : y & 0xFF);
      p[3 * x + 2] = static_cast<uint8_t>(newPicture ? 0xC0 | hi : hi);
    }
  }
  return b;
}

inline std::unique_ptr<TBitmap> CopyOf(const TBitmap& source) {
  auto b = std::make_unique<TBitmap>();
  b->Assign(source);
  b->Canvas().StretchBltMode = HALFTONE;
  return b;
}

inline bool SamePixel(const TBitmap& a, const TBitmap& b, int32_t x, int32_t y) {
  return std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) == 0;
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 3 * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// A fixed sequence of uniform draws from a seed (splitmix64, reduced by
// rejection so every value 0..n-1 is equally likely).
inline TEffectRandom SeededRandom(uint64_t seed) {
  auto state = std::make_shared<uint64_t>(seed);
  return [state](int32_t n) -> int32_t {
    if (n <= 0) return 0;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % static_cast<uint64_t>(n);
    for (;;) {
      uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      if (z < limit) return static_cast<int32_t>(z % static_cast<uint64_t>(n));
    }
  };
}

// Runs effect `number` (31..163) once on `frame` with the engine's area
// and scale.
inline void Play(int number, TBitmap& frame, const TBitmap& from, const TBitmap& to, int32_t percent,
                const TEffectRandom& random = {}) {
  EffectTable[static_cast<size_t>(number - 1)].Proc(frame.Canvas(), from, to,
                                                    Rect(0, 0, frame.Width(), frame.Height()), 1, percent, random);
}

}  // namespace fxtest
