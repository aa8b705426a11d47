// fuzz-link: qrcl_imaging_io
// The TIFF LZW decoder reads strip bytes from a file: any bytes must give
// rows or a refusal without reading outside them.
#include <cstddef>
#include <cstdint>

#include "imaging/io/tiff/tifflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t rowLength = 1 + data[0] * 7;
  TiffLzwDecoder* state = nullptr;
  for (int r = 0; r < 512; ++r) {
    const uint8_t* row = TiffLzwDecompress(data + 1, static_cast<int64_t>(size - 1), rowLength, state);
    if (row == nullptr) break;
    volatile uint8_t sink = row[rowLength - 1];
    (void)sink;
  }
  TiffLzwDecompress(nullptr, 0, 0, state);
  return 0;
}
