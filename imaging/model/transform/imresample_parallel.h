// The fast two-pass kernel resampler: the reference passes' arithmetic with
// window kernels, the rows of each pass split over the worker pool. Source
// and target rows are addressed directly, so it serves bitmaps whose rows
// stay in place (memory and class-library storage).
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/model/transform/imresample_filters.h"
#include "imaging/model/transform/imresample_passes.h"

// How source rows are read and target rows written.
enum class TFastRowSource : uint8_t {
  Bytes,  // `channels` bytes per pixel
  Bits,   // 1 bit per pixel, most significant first, set = 255 (channels 1)
};
enum class TFastRowTarget : uint8_t {
  Same,      // `channels` bytes per pixel
  GrayTo24,  // each 1-byte result in all three bytes of a 24-bit pixel
};

// Gives the bytes of ResampleKernelRows (same arguments, same progress values
// in the same order, on the calling thread) from source rows srcRows[0 ..
// sh - 1] into target rows dstRows[0 .. th - 1]. False, with nothing
// written, when the lists exceed what the fast kernels compute exactly; the
// caller then runs the reference. Raises EOutOfMemory when the intermediate
// image cannot be had.
bool ResampleKernelParallel(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                            const TResampleKernel& kernel, const std::vector<const uint8_t*>& srcRows,
                            TFastRowSource srcKind, const std::vector<uint8_t*>& dstRows, TFastRowTarget dstKind,
                            const TResamplePercent& percent);
