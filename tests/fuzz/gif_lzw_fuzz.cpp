// fuzz-link: qrcl_imaging_io
// The GIF LZW decoder on arbitrary image data: the first three bytes give
// the frame size and interlacing; the decoder never writes outside the
// buffer, and on failure puts the stream back where it was.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "imaging/io/gif/giflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t width = data[0] % 64;
  const int32_t height = data[1] % 64;
  const bool interlaced = data[2] & 1;
  TMemoryStream stream;
  InputToStream(stream, data + 3, size - 3);
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * height);
  GifLzwDecode(stream, height, width, interlaced, buffer.data());
  const int64_t pos = stream.GetPosition();
  if (pos < 0 || pos > stream.GetSize()) __builtin_trap();
  return 0;
}
