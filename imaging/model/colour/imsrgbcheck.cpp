#include "imaging/model/colour/imsrgbcheck.h"

#include <cstdlib>
#include <vector>

#include "imaging/model/colour/imicc.h"

namespace {

std::vector<uint8_t> ProbePixels() {
  std::vector<uint8_t> bgr;
  for (int v = 0; v < 256; ++v) bgr.insert(bgr.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r) bgr.insert(bgr.end(), {uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51)});
  return bgr;
}

}  // namespace

bool IsSrgbInEffect(TIMICC& Profile, TIMICC& Srgb, int32_t InFormat) {
  const std::vector<uint8_t> probe = ProbePixels();
  std::vector<uint8_t> in;
  int64_t count = static_cast<int64_t>(probe.size() / 3);
  if (InFormat == crfGray) {
    count = 256;
    for (int v = 0; v < 256; ++v) in.push_back(static_cast<uint8_t>(v));
  } else {
    in = probe;
  }
  std::vector<uint8_t> out(static_cast<size_t>(count) * 3);
  if (!Profile.Transform(Srgb, InFormat, crfBGR, 0, 0, in.data(), out.data(), count)) return true;
  for (size_t i = 0; i < out.size(); ++i)
    if (std::abs(int{out[i]} - int{probe[i]}) > 1) return false;
  return true;
}
