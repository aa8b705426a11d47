// fuzz-link: qrcl_imaging_io
// Cursor files: any bytes must load or be refused without touching memory
// outside the image; the mask always matches the image.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/io/ico/icofilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  if (size < 1) return 0;
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  IsCurStream(stream);
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> mask;
  TIOParamsVals params;
  params.CurImageIndex = data[0] & 3;
  FuzzProgress progress;
  ReadCurStream(stream, bitmap, params, (data[0] & 4) != 0, mask, progress.Record, (data[0] & 8) != 0);
  if (mask && !bitmap.IsEmpty() && (mask->Width != bitmap.GetWidth() || mask->Height != bitmap.GetHeight()))
    __builtin_trap();
  return 0;
}
