// fuzz-link: qrcl_platform
// PNG decoding of arbitrary bytes: every failure is an EInvalidGraphic, never
// a crash or an allocation past the pixel budget.
#include <cstdint>

#include "platform/classes.h"
#include "platform/pngimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  TPngImage png;
  png.PixelBudget = int64_t{1} << 22;
  try {
    png.LoadFromStream(stream);
    TBitmap bitmap;
    png.DecodeTo(bitmap);
    if (bitmap.Width() != png.Width() || bitmap.Height() != png.Height()) __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
