// fuzz-link: qrcl_imaging_io
// Paint Shop Pro reading of arbitrary bytes: failures set the abort byte;
// blocks, chunks, channels and layers never reach outside the file; a mask
// matches the image.
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/psp/pspcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (bool paramsOnly : {true, false}) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    std::unique_ptr<TIMMask> mask;
    FuzzProgress progress;
    ReadPsp(stream, bitmap, params, progress.Record, paramsOnly, mask);
    if (paramsOnly) {
      if (!bitmap.IsEmpty()) __builtin_trap();
      continue;
    }
    CheckDecoded(progress.Record, bitmap, params);
    if (mask && (mask->Width != bitmap.Width() || mask->Height != bitmap.Height())) __builtin_trap();
  }
  return 0;
}
