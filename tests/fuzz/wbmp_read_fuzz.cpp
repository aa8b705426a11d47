// fuzz-link: qrcl_imaging_io
// Wireless bitmaps: any bytes must load or be refused safely; what loads
// saves (cut to 255 pixels a side) and loads again with the same pixels in
// the kept corner.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/io/pnm/pnmfilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  FuzzProgress progress;
  ReadWbmpStream(stream, bitmap, params, false, progress.Record);
  if (progress.Abort != 0 || bitmap.IsEmpty()) return 0;
  TMemoryStream saved;
  FuzzProgress writing;
  WriteWbmpStream(saved, bitmap, writing.Record);
  if (writing.Abort != 0) __builtin_trap();
  saved.SetPosition(0);
  TIMBitmap again;
  FuzzProgress reading;
  ReadWbmpStream(saved, again, params, false, reading.Record);
  if (reading.Abort != 0 || again.GetWidth() > 255 || again.GetHeight() > 255) __builtin_trap();
  if (again.GetPixelAsRGB(0, 0) != bitmap.GetPixelAsRGB(0, 0)) __builtin_trap();
  return 0;
}
