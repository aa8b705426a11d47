// fuzz-link: qrcl_imaging_io
// AVI files from memory: open, then decode the first and the last frame.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/iocomponent/ffmpeg/imavi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TAviFrameReader reader;
  const int32_t frames = reader.OpenStream(stream);
  if (frames <= 0) return 0;
  TIMBitmap bitmap;
  TIOParamsVals params;
  reader.ReadFrame(0, bitmap, params);
  reader.ReadFrame(frames - 1, bitmap, params);
  if (reader.ReadFrame(frames, bitmap, params)) __builtin_trap();
  return 0;
}
