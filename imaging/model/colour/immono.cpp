// One-bit conversion: ordered dither, thresholds, histogram and mean colour.
#include "imaging/model/colour/immono.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/impixelconv.h"

namespace detail {
namespace {

// The image's rows read as 24-bit colour, one at a time.
class TRgbRows {
 public:
  explicit TRgbRows(TIMBitmap& b)
      : bitmap_(b), format_(b.GetPixelFormat()), width_(b.GetWidth()),
        buffer_(format_ == im24RGB ? 0 : static_cast<size_t>(width_) * 3) {}
  const uint8_t* Row(int32_t y) {
    const uint8_t* row = bitmap_.RowPointer(y);
    if (format_ == im24RGB) return row;
    PixelRowToRGB24(row, format_, bitmap_.Palette(), width_, buffer_.data());
    return buffer_.data();
  }

 private:
  TIMBitmap& bitmap_;
  TIMPixelFormatKind format_;
  int32_t width_;
  std::vector<uint8_t> buffer_;
};

// Writes the 1-bit row from one bit per pixel decided by `white(x)`; bits
// past the width are 0.
template <typename F>
void PackRow(uint8_t* row, int32_t width, int32_t rowLength, F white) {
  std::memset(row, 0, static_cast<size_t>(rowLength));
  for (int32_t x = 0; x < width; ++x)
    if (white(x)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

void BeginRows(ProgressRecord& progress, int32_t height) {
  progress.Step = 100.0 / (height + 0.5);
  progress.Value = 0;
}

void RowDone(ProgressRecord& progress) {
  ++progress.Value;
  progress.Report(progress.Value);
}

}  // namespace
}  // namespace detail

void OrderedDitherToMono(TIMBitmap& Bitmap, ProgressRecord& Progress) {
  if (Bitmap.GetPixelFormat() != im24RGB) return;
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  TIMBitmap mono;
  mono.FileStorageThreshold = Bitmap.FileStorageThreshold;
  if (!mono.AllocateImage(width, height, im1g)) return;
  detail::BeginRows(Progress, height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = Bitmap.RowPointer(y);
    detail::PackRow(mono.RowPointer(y), width, mono.RowLength(), [&](int32_t x) {
      const uint8_t* p = src + 3 * static_cast<size_t>(x);
      const int32_t level =
          (p[0] > 250 && p[1] > 250 && p[2] > 250) ? 64 : (GrayOfRGB(p[2], p[1], p[0]) >> 2);
      return level > OrderedDitherMatrix[x & 7][y & 7];
    });
    detail::RowDone(Progress);
  }
  Bitmap.CopyPixelsFrom(mono);
}

void ThresholdToMono(TIMBitmap& Bitmap, int32_t Threshold, ProgressRecord& Progress) {
  if (Bitmap.GetPixelFormat() != im24RGB) return;
  TIMBitmap mono;
  mono.FileStorageThreshold = Bitmap.FileStorageThreshold;
  if (!mono.AllocateImage(Bitmap.GetWidth(), Bitmap.GetHeight(), im1g)) return;
  ConvertToBlackWhite(Bitmap, mono, Threshold, Progress);
  Bitmap.CopyPixelsFrom(mono);
}

int32_t MaximumEntropyThreshold(const std::array<int64_t, 256>& Counts, int64_t Total) {
  if (Total <= 0) return kThresholdMaximumEntropy;
  std::array<long double, 256> p{};
  long double ht = 0.0L;
  for (int i = 0; i < 256; ++i) {
    p[i] = static_cast<long double>(Counts[i]) / static_cast<long double>(Total);
    if (p[i] != 0.0L) ht -= p[i] * std::log(p[i]);
  }
  // The first t of largest psi among those that split the pixels into two
  // non-empty classes. (Starting the best at 0 would find nothing for an
  // image of two gray levels, where every psi is negative, and turn it all
  // white.)
  int32_t threshold = kThresholdMaximumEntropy;
  long double best = -std::numeric_limits<long double>::infinity();
  long double cum = 0.0L;
  long double hb = 0.0L;
  for (int t = 1; t <= 255; ++t) {
    const long double pj = p[t - 1];
    cum += pj;
    if (pj != 0.0L) hb -= pj * std::log(pj);
    if (!(cum > 0.0L && cum < 1.0L)) continue;
    const long double psi = std::log(cum * (1.0L - cum)) + hb / cum + (ht - hb) / (1.0L - cum);
    if (psi > best) {
      best = psi;
      threshold = t;
    }
  }
  return threshold;
}

void ConvertToBlackWhite(TIMBitmap& Source, TIMBitmap& Dest, int32_t Threshold, ProgressRecord& Progress) {
  const TIMPixelFormatKind format = Source.GetPixelFormat();
  if (format == im1g) {
    Dest.CopyPixelsFrom(Source);
    return;
  }
  const int32_t width = Source.GetWidth();
  const int32_t height = Source.GetHeight();
  if (Dest.GetPixelFormat() != im1g || Dest.GetWidth() != width || Dest.GetHeight() != height) return;
  detail::BeginRows(Progress, height);
  int32_t threshold = Threshold;
  if (threshold == kThresholdMaximumEntropy) {
    threshold = MaximumEntropyThreshold(GrayHistogram(Source), int64_t{width} * height);
  } else if (threshold == kThresholdMean) {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    MeanColor(Source, r, g, b);
    threshold = GrayOfRGB(r, g, b);
  }
  detail::TRgbRows rows(Source);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows.Row(y);
    detail::PackRow(Dest.RowPointer(y), width, Dest.RowLength(), [&](int32_t x) {
      const uint8_t* p = src + 3 * static_cast<size_t>(x);
      return GrayOfRGB(p[2], p[1], p[0]) >= threshold;
    });
    detail::RowDone(Progress);
  }
}

std::array<int64_t, 256> GrayHistogram(TIMBitmap& Bitmap) {
  std::array<int64_t, 256> counts{};
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  detail::TRgbRows rows(Bitmap);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = rows.Row(y);
    for (int32_t x = 0; x < width; ++x, p += 3) ++counts[GrayOfRGB(p[2], p[1], p[0]) & 255];
  }
  return counts;
}

void MeanColor(TIMBitmap& Bitmap, int32_t& Red, int32_t& Green, int32_t& Blue) {
  Red = Green = Blue = 0;
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  if (width <= 0 || height <= 0) return;
  int64_t sumR = 0;
  int64_t sumG = 0;
  int64_t sumB = 0;
  detail::TRgbRows rows(Bitmap);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = rows.Row(y);
    int64_t r = 0;
    int64_t g = 0;
    int64_t b = 0;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      b += p[0];
      g += p[1];
      r += p[2];
    }
    sumR += r / width;
    sumG += g / width;
    sumB += b / width;
  }
  Red = static_cast<int32_t>(sumR / height);
  Green = static_cast<int32_t>(sumG / height);
  Blue = static_cast<int32_t>(sumB / height);
}
