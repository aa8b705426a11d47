// fuzz-link: qrcl_imaging_model
// Embedded ICC profiles come from image files: opening one, reading its tag
// texts and converting a few pixels through it must never crash or hang.
#include <cstddef>
#include <cstdint>

#include "imaging/model/colour/imicc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIMICC profile;
  profile.LoadFromBuffer(data, static_cast<int64_t>(size));
  if (!profile.IsValid()) return 0;
  static TIMICC srgb;
  static const bool srgbLoaded = (srgb.LoadSystemSRGB(), true);
  (void)srgbLoaded;
  const uint8_t pixels[16] = {0, 0, 0, 0, 255, 255, 255, 255, 10, 200, 30, 90, 128, 128, 128, 128};
  uint8_t out[16] = {};
  for (int32_t format : {crfBGR, crfCMYKStored, crfGray, crfCIELab, crfYCbCr, crfRGB16LE}) {
    profile.Transform(srgb, format, crfBGR, 0, 0, pixels, out, 2);
  }
  return 0;
}
