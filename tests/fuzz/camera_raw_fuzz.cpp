// fuzz-link: qrcl_imaging_io
// Camera raw files from memory through LibRaw and our output stage, with a
// small raw memory budget; the first byte picks the output and the options.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/iocomponent/camera/imcamraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  RawMaxMemoryMB = 64;
  if (size < 1 || size > (1 << 20)) return 0;
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  TIMBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = data[0] & 1;
  params.RawHalfSize = (data[0] >> 1) & 1;
  params.RawDecoderSwitches[1] = (data[0] >> 2) & 1;
  params.RawGetExifThumbnail = (data[0] >> 3) & 1;
  FuzzProgress progress;
  ReadRawStream(stream, bitmap, params, false, progress.Record);
  if (progress.Abort == 0 && !params.RawGetExifThumbnail && bitmap.IsEmpty()) __builtin_trap();
  return 0;
}
