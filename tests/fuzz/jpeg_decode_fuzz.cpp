// fuzz-link: qrcl_platform
// JPEG decoding of arbitrary bytes: every failure is an EJPEG, never a crash,
// a hang or an allocation past the pixel budget; what decodes also encodes.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/gdi/canvas/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeInput<TJPEGImage, EJPEG>(data, size, [](const TJPEGImage&, const TBitmap& bitmap) {
    if (int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
      std::vector<uint8_t> out;
      EncodeJpeg(bitmap, 75, out);
    }
  });
  return 0;
}
