// Helpers the codec benchmarks share.
#pragma once
#include <cstdint>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"

// A bitmap of the given size and format kept in memory whatever its size, so
// that the timings never include the temporary-file storage.
inline std::unique_ptr<TIMBitmap> InMemoryBitmap(int32_t width, int32_t height, TIMPixelFormatKind format) {
  std::unique_ptr<TIMBitmap> b = TIMBitmap::CreateSized(width, height, format);
  b->FileStorageThreshold = int64_t{1} << 40;
  b->SetLocation(imInMemory);
  return b;
}

// The next value of a small linear congruential generator: the fixtures'
// noise, the same in every run.
inline uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed;
}
