// giflib reading and writing through memory: the reference side of the GIF
// benchmarks writes its files into a Buffer and reads them back from one.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giflib_memory {

struct Buffer {
  std::vector<uint8_t> Data;
  size_t Pos = 0;
};

// giflib's output function: appends to the Buffer in the file's UserData.
inline int Put(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  b->Data.insert(b->Data.end(), bytes, bytes + count);
  return count;
}

// giflib's input function: reads on from the Buffer's position.
inline int Get(GifFileType* gif, GifByteType* bytes, int count) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), b->Data.size() - b->Pos);
  std::memcpy(bytes, b->Data.data() + b->Pos, n);
  b->Pos += n;
  return static_cast<int>(n);
}

}  // namespace giflib_memory
