// Small pieces the BMP, ICO, CUR, PNM, WBMP and raw-pixel codecs share:
// reads that zero-fill what the stream does not hold, little-endian fields,
// the parameters' palette, the pixel budget and the image rows cleared
// before decoding (no stale memory may reach an image).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/io/bmpfam_params_stub.h"
#include "imaging/model/imbitmap.h"
#include "imaging/model/imdefs.h"
#include "imaging/model/improgress.h"
#include "platform/classes.h"

namespace codec_detail {

// Bytes from the position to the end (0 when the stream cannot tell).
inline int64_t BytesLeft(TStream& s) {
  const int64_t left = s.GetSize() - s.GetPosition();
  return left > 0 ? left : 0;
}

// Reads up to `count` bytes; the part the stream does not deliver is zeroed.
// Returns the bytes actually read.
inline int64_t ReadZeroFilled(TStream& s, void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t got = s.Read(buffer, count);
  if (got < 0) got = 0;
  if (got < count) std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(count - got));
  return got;
}

inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// The parameters' palette: freed, or replaced by `count` entries (zeroed).
inline void FreeParamsPalette(TIOParamsVals& params) {
  params.Palette.reset();
  params.ColorMapCount = 0;
}
inline TIMRGB* NewParamsPalette(TIOParamsVals& params, int32_t count) {
  params.Palette = std::make_unique<TIMRGB[]>(static_cast<size_t>(count > 0 ? count : 1));
  params.ColorMapCount = count;
  return params.Palette.get();
}

// A look-up table of 256 colours: the parameters' palette padded with
// black, so that any index a file holds finds a colour.
struct TPaletteTable {
  TIMRGB Entries[256] = {};
  explicit TPaletteTable(const TIOParamsVals& params) {
    const int32_t n = params.ColorMapCount < 256 ? params.ColorMapCount : 256;
    for (int32_t i = 0; i < n && params.Palette; ++i) Entries[i] = params.Palette[i];
  }
};

// Largest image a reader allocates, in pixels (2^28: 768 MiB at 24 bits),
// so that a header cannot make us reserve memory no real file needs. Fuzz
// targets lower it.
inline int64_t CodecPixelBudget = int64_t{1} << 28;
inline bool WithinPixelBudget(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= CodecPixelBudget && height <= CodecPixelBudget &&
         width * height <= CodecPixelBudget;
}

// Allocates and clears every byte of every row (alignment included); false
// when the image cannot be had.
inline bool AllocateCleared(TIMBitmap& bitmap, int32_t width, int32_t height, TIMPixelFormatKind format) {
  if (!WithinPixelBudget(width, height)) return false;
  if (!bitmap.AllocateImage(width, height, format)) return false;
  const int32_t rowLength = bitmap.GetRowLength();
  for (int32_t y = 0; y < height; ++y) std::memset(bitmap.RowPointer(y), 0, static_cast<size_t>(rowLength));
  return true;
}

inline void SetAborting(ProgressRecord& progress) {
  if (progress.Aborting) *progress.Aborting = 1;
}
inline bool IsAborting(const ProgressRecord& progress) {
  return progress.Aborting != nullptr && *progress.Aborting != 0;
}

}  // namespace codec_detail
