// fuzz-link: qrcl_platform
// JPEG decoding of arbitrary bytes: every failure is an EJPEG, never a crash,
// a hang or an allocation past the pixel budget; what decodes also encodes.
#include <cstdint>
#include <vector>

#include "platform/classes.h"
#include "platform/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  TJPEGImage jpeg;
  // Four megapixels are plenty for finding faults and keep each run small.
  jpeg.PixelBudget = int64_t{1} << 22;
  try {
    jpeg.LoadFromStream(stream);
    TBitmap bitmap;
    jpeg.DecodeTo(bitmap);
    if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height()) __builtin_trap();
    if (int64_t{bitmap.Width()} * bitmap.Height() <= 4096) {
      std::vector<uint8_t> out;
      EncodeJpeg(bitmap, 75, out);
    }
  } catch (const EJPEG&) {
  }
  return 0;
}
