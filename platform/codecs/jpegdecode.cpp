#include "platform/codecs/jpegdecode.h"

#include <algorithm>
#include <vector>

namespace jpeg_detail {

void ApplyJpegLimits(TJpegDecompressor& dec, const TJpegLimits& limits) {
  dec.SetScanLimit(limits.MaxScans);
  dec.SetMemoryLimit(limits.MemoryLimit);
}

namespace {

// Blocks an arithmetic-coded datastream may hold per byte (a thirty-second
// of a bit a block; see JpegLeastDataBytes).
constexpr int64_t kArithmeticBlocksPerByte = 256;

}  // namespace

int64_t JpegLeastDataBytes(const jpeg_decompress_struct& c) {
  // At most ten components of 8,192 x 8,192 blocks: far inside 64 bits.
  int64_t blocks = 0;
  for (int i = 0; i < c.num_components; ++i)
    blocks += int64_t{c.comp_info[i].width_in_blocks} * int64_t{c.comp_info[i].height_in_blocks};
  if (c.arith_code) return blocks / kArithmeticBlocksPerByte;
  return c.progressive_mode ? blocks / 8 : blocks / 4;
}

TJpegHeaderVerdict CheckJpegHeader(const jpeg_decompress_struct& c, const TJpegLimits& limits) {
  const int64_t width = c.image_width;
  const int64_t height = c.image_height;
  if (width == 0 || height == 0) return TJpegHeaderVerdict::NoPixels;
  if (limits.MaxSide > 0 && (width > limits.MaxSide || height > limits.MaxSide)) return TJpegHeaderVerdict::SideLimit;
  if (!WithinPixelBudget(width, height, limits.PixelBudget)) return TJpegHeaderVerdict::Budget;
  if (limits.DataBytes >= 0 && limits.DataBytes < JpegLeastDataBytes(c)) return TJpegHeaderVerdict::TooShort;
  return TJpegHeaderVerdict::Ok;
}

int CoveringJpegScale(int64_t width, int64_t height, int64_t wantWidth, int64_t wantHeight) {
  if (wantWidth <= 0 || wantHeight <= 0) return 1;
  for (int n = 3; n > 0; --n)
    if ((width >> n) >= wantWidth && (height >> n) >= wantHeight) return 1 << n;
  return 1;
}

TJpegRowsResult ReadJpegRows(TJpegDecompressor& dec, uint32_t maxRows, uint32_t batch,
                             const std::function<JSAMPROW(uint32_t y)>& rowAt,
                             const std::function<bool(uint32_t first, uint32_t count)>& rowsDone) {
  jpeg_decompress_struct& c = dec.Info();
  const uint32_t end = std::min<uint32_t>(maxRows, c.output_height);
  std::vector<JSAMPROW> rows(std::max<uint32_t>(batch, 1));
  TJpegRowsResult result;
  while (c.output_scanline < end) {
    const uint32_t first = c.output_scanline;
    const uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(rows.size()), end - first);
    for (uint32_t i = 0; i < want; ++i) {
      rows[i] = rowAt(first + i);
      if (rows[i] == nullptr) {
        result.End = TJpegRowsEnd::Stopped;
        return result;
      }
    }
    const int got = dec.ReadScanlines(rows.data(), static_cast<int>(want));
    if (got < 0) {
      result.End = TJpegRowsEnd::LibraryError;
      return result;
    }
    if (got == 0) {
      result.End = TJpegRowsEnd::NoProgress;
      return result;
    }
    result.Rows += got;
    if (!rowsDone(first, static_cast<uint32_t>(got))) {
      result.End = TJpegRowsEnd::Stopped;
      return result;
    }
  }
  return result;
}

}  // namespace jpeg_detail
