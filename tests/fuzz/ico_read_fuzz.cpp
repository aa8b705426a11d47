// fuzz-link: qrcl_imaging_io
// Icon files: any bytes must load or be refused safely; what loads must
// save as icons of the sizes and depths the first bytes pick and load again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec_fuzz_support.h"
#include "imaging/io/ico/icofilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  if (size < 3) return 0;
  TMemoryStream stream;
  InputToStream(stream, data + 3, size - 3);
  IsIcoStream(stream);
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> mask;
  TIOParamsVals params;
  params.IcoImageIndex = data[0] & 7;
  if (data[0] & 8) params.IcoBackground = TIMRGB{1, 2, 3};
  FuzzProgress progress;
  ReadIcoStream(stream, bitmap, params, (data[0] & 16) != 0, mask, progress.Record, false);
  if (progress.Abort != 0 || bitmap.IsEmpty()) return 0;
  if (mask && (mask->Width != bitmap.GetWidth() || mask->Height != bitmap.GetHeight())) __builtin_trap();
  // Saving runs the colour quantizer, whose cost grows with the image:
  // small images exercise every writer path at a useful rate.
  if (static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight() > 4096) return 0;

  static const int32_t kDepths[8] = {0, 1, 4, 8, 24, 32, 7, 32};
  const std::vector<int32_t> bits = {kDepths[data[1] & 7], kDepths[(data[1] >> 3) & 7]};
  const std::vector<TIOIcoSize> sizes = {{1 + (data[2] & 31), 1 + (data[2] >> 5)}, {16, 16}};
  TMemoryStream saved;
  FuzzProgress writing;
  WriteIcoStream(saved, bitmap, params, bits, sizes, writing.Record);
  if (writing.Abort != 0) __builtin_trap();
  saved.SetPosition(0);
  if (!IsIcoStream(saved)) __builtin_trap();
  TIMBitmap again;
  std::unique_ptr<TIMMask> againMask;
  TIOParamsVals againParams;
  FuzzProgress reading;
  ReadIcoStream(saved, again, againParams, false, againMask, reading.Record, false);
  if (reading.Abort != 0 || again.GetWidth() != sizes[0].Width || again.GetHeight() != sizes[0].Height) __builtin_trap();
  return 0;
}
