#include "gallery/DecodeScale.h"

#include <algorithm>

#include "base/profile.h"
#include "platform/codecs/jpegdecode.h"

namespace {

// How many times each output's side the decoded picture must measure.
// libjpeg's reduction keeps each 8 x 8 block's low frequencies only; a
// Lanczos3 resampler shrinking that by less than half leaves it in the
// output, which then differs visibly from the one made of the whole
// picture (at 1.0 to 1.5 times: up to 50 to 100 levels at sharp lights,
// 29 to 42 dB PSNR), while from twice the output's size the resampler does
// at least the last 2:1 step itself and the outputs stay close (42 to
// 49 dB for photographs, 37 dB at the worst, city lights at night, before
// JPEG coding; bench/decode_scale.sh measures it). Good downscalers keep
// such a stage of their own for the same reason.
constexpr int64_t kDecodeMargin = 2;

}  // namespace

int32_t DecodeScaleFor(int32_t width, int32_t height, bool turnsQuarter, const std::vector<TOutputBox>& boxes) {
  if (boxes.empty() || width <= 0 || height <= 0) return 1;
  const int32_t turnedWidth = turnsQuarter ? height : width, turnedHeight = turnsQuarter ? width : height;
  int scale = 8;
  for (const TOutputBox& box : boxes) {
    // The picture is scaled only past a positive limit; unscaled, an output
    // is every pixel of the picture.
    const bool tooWide = box.MaxWidth > 0 && turnedWidth > box.MaxWidth;
    const bool tooHigh = box.MaxHeight > 0 && turnedHeight > box.MaxHeight;
    if (!tooWide && !tooHigh) return 1;
    int32_t outWidth = 0, outHeight = 0;
    FitIntoBox(turnedWidth, turnedHeight, box.MaxWidth, box.MaxHeight, outWidth, outHeight);
    // The output as the picture is stored, before it is turned.
    const int64_t wantWidth = int64_t{std::max(turnsQuarter ? outHeight : outWidth, 1)} * kDecodeMargin;
    const int64_t wantHeight = int64_t{std::max(turnsQuarter ? outWidth : outHeight, 1)} * kDecodeMargin;
    scale = std::min(scale, jpeg_detail::CoveringJpegScale(width, height, wantWidth, wantHeight));
  }
  return scale;
}
