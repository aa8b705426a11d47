// fuzz-link: qrcl_platform
// PNG decoding of arbitrary bytes: every failure is an EInvalidGraphic, never
// a crash or an allocation past the pixel budget.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/gdi/canvas/pngimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeInput<TPngImage, EInvalidGraphic>(data, size, [](const TPngImage&, const TBitmap&) {});
  return 0;
}
