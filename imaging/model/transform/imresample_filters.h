// Filter kernels of the kernel resamplers and the contributor lists built from
// them: for each target pixel of one pass, the source pixels it reads and their
// fixed-point weights. Works on plain numbers only, so the lists can be built,
// checked and reused independently of any bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sysutils.h"

// A kernel takes the signed distance from the centre (in source pixels, already
// scaled when reducing) and returns the filter's value there. Every kernel
// computes in long double and returns a double; its largest magnitude is 1.
using TResampleKernelFunc = double (*)(double);

// sin(pi x) / (pi x), 1 at 0.
double Sinc(double x);
double TriangleFilter(double x);   // support 1
double HermiteFilter(double x);    // support 1
double BellFilter(double x);       // support 1.5
double BSplineFilter(double x);    // support 2
double Lanczos3Filter(double x);   // support 3
double MitchellFilter(double x);   // support 2, B = C = 1/3
double BoxFilter(double x);        // support 1, 1 on (-0.5, 0.5]
double LinearFilter(double x);     // support 1, signed argument

// Where the passes put the target pixels on the source, and what they read
// past its borders.
enum class TResampleGeometry : uint8_t {
  // The first and last pixels of both sides lie on each other (scale
  // ResampleScale); the borders are mirrored (MirroredSourcePixel).
  Corners,
  // Each pixel is an area of its side: target pixel i has its centre at
  // (i + 1/2) / scale - 1/2 with the plain ratio scale dst / src, as a JPEG
  // decoder's reductions place theirs. Source pixels past the borders are
  // left out and the list's weights are taken as they remain (its weight
  // sum shrinks with them), so nothing is read twice at an edge.
  Areas,
};

struct TResampleKernel {
  TResampleKernelFunc Kernel = nullptr;
  double Support = 0;  // half-width of the kernel's non-zero interval
  TResampleGeometry Geometry = TResampleGeometry::Corners;
};

// Scale of one pass: target pixels per source pixel. With two or more pixels
// on both sides the first and last pixels map onto each other exactly,
// (dst - 1) / (src - 1); a side of length 1 uses the plain ratio dst / src.
long double ResampleScale(int32_t srcLen, int32_t dstLen);
// The scale of a pass of `kernel`: ResampleScale for the corners geometry,
// dst / src for pixel areas.
long double KernelPassScale(const TResampleKernel& kernel, int32_t srcLen, int32_t dstLen);

// One contributor list per target pixel of a pass, stored flat: list i owns
// entries First[i] .. First[i + 1] - 1 of Pixel and Weight. Weights are the
// kernel value times 256 taken to the nearest integer (ties to even); a weight
// of 0 is dropped. WeightSum[i] is the sum of list i's weights.
struct TContributorLists {
  int32_t Count = 0;  // number of lists (target length)
  std::vector<int32_t> First;
  std::vector<int32_t> Pixel;
  std::vector<int32_t> Weight;
  std::vector<int32_t> WeightSum;

  int32_t ListSize(int32_t i) const { return First[static_cast<size_t>(i) + 1] - First[static_cast<size_t>(i)]; }
};

// Most entries a list can hold for this kernel and scale: Trunc(2 * width + 1)
// with width = support (enlarging) or support / scale (reducing).
int64_t ContributorRoom(double support, long double scale);

// Builds the lists of a pass from srcLen source pixels to dstLen target
// pixels (both at least 1). Centres are i / scale in long double. Source
// indices are mirrored at the borders (-j before the start, 2n - 1 - j past
// the end) and then clamped into 0 .. n - 1. A kernel of the pixel-areas
// geometry has its centres at (i + 1/2) / scale - 1/2 and leaves the pixels
// past the borders out instead.
// A list whose every weight rounds to 0 (a reduction beyond about 1/512)
// reads the source pixel nearest to its centre with the full weight 256
// instead, so that extreme reductions sample the image rather than go black.
TContributorLists BuildContributorLists(const TResampleKernel& kernel, long double scale, int32_t srcLen,
                                        int32_t dstLen);
// Lists first .. last - 1 of the same pass (Count = last - first, list k of
// the result being list first + k), each exactly as BuildContributorLists
// builds it, so that parts of a pass can be built apart.
TContributorLists BuildContributorListRange(const TResampleKernel& kernel, long double scale, int32_t srcLen,
                                            int32_t first, int32_t last);

// Source pixel j of a pass over n pixels as the lists name it: mirrored at
// the borders (-j before the start, 2n - 1 - j past the end), then clamped
// into 0 .. n - 1 for kernels wider than the image.
inline int32_t MirroredSourcePixel(int64_t j, int64_t n) {
  int64_t pixel = j;
  if (pixel < 0) {
    pixel = -pixel;
  } else if (pixel >= n) {
    pixel = 2 * n - 1 - pixel;
  }
  if (pixel < 0) pixel = 0;
  if (pixel > n - 1) pixel = n - 1;
  return static_cast<int32_t>(pixel);
}

// The output rule of both passes: T div S toward zero when S is not 0, else
// T taken as an unsigned 32-bit value and shifted right by 8; then clamped to
// 0 .. 255.
inline uint8_t ResampleOutputByte(int32_t total, int32_t weightSum) {
  int32_t v;
  if (weightSum != 0) {
    v = total / weightSum;
  } else {
    v = static_cast<int32_t>(static_cast<uint32_t>(total) >> 8);
  }
  return ClampToByte(v);
}
