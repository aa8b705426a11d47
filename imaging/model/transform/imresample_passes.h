// The two separable passes of the kernel resamplers on plain row buffers:
// rows of the source through the horizontal contributor lists into an
// intermediate image of target width and source height, then columns of that
// image through the vertical lists into the target. Integer arithmetic only;
// this is the reference that faster paths must match byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "imaging/model/transform/imresample_filters.h"

// Filters one row of `channels`-byte pixels (channels 1 or 3) into
// lists.Count pixels of dst.
void ResampleRowPass(const uint8_t* src, int channels, const TContributorLists& lists, uint8_t* dst);

// Filters bytes byteBegin .. byteEnd - 1 of target row `row` out of the
// intermediate image (row r starts at inter + r * stride) through vertical
// list `row`; all channels are filtered alike, so a byte is a byte. `acc`
// must hold byteEnd - byteBegin values; dst receives the same byte range.
void ResampleColumnPass(const uint8_t* inter, size_t stride, const TContributorLists& lists, int32_t row,
                        size_t byteBegin, size_t byteEnd, int32_t* acc, uint8_t* dst);

using TResampleRowReader = std::function<const uint8_t*(int32_t y)>;
// Receives pixels x0 .. x1 - 1 of target row y, `channels` bytes each.
using TResampleRowWriter = std::function<void(int32_t y, int32_t x0, int32_t x1, const uint8_t* pixels)>;
// Receives a percentage; only called with a value that differs from the last.
using TResamplePercent = std::function<void(int32_t percent)>;

// Progress of the two passes over a sh-row source into a tw-column target:
// report(done) sends Trunc(done * 100 / (sh + tw + 0.5)) when it differs
// from the last value sent.
class TResampleProgress {
 public:
  TResampleProgress(const TResamplePercent& percent, int32_t sh, int32_t tw);
  void operator()(int64_t done);

 private:
  const TResamplePercent& percent_;
  long double f_;
  int32_t last_ = -1;
};

// The whole two-pass kernel resampling of a sw x sh source into tw x th.
// reader(y) gives source row y as `channels` bytes per pixel; the address may
// change with the next call. Target columns are produced in strips of
// stripPixels columns (all rows of a strip before the next strip), so that the
// column-pass progress comes in column order. Progress, when `percent` is set,
// follows f = 100 / (sh + tw + 0.5): Trunc((y + 1) f) after source row y, then
// Trunc((sh + x + 1) f) after target column x, each only on change.
// The caller has checked that sw, sh, tw, th are at least 1 and that the
// source is not 1 x 1. Raises EOutOfMemory when the intermediate image cannot
// be had.
void ResampleKernelRows(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t th, const TResampleKernel& kernel,
                        const TResampleRowReader& reader, const TResampleRowWriter& writer,
                        const TResamplePercent& percent, int32_t stripPixels = 256);
