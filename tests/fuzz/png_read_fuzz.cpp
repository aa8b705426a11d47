// fuzz-link: qrcl_imaging_io
// PNG reading of arbitrary bytes, with and without the native pixel formats:
// failures set the abort byte, never a crash, a leak or a read past the
// data; a read that succeeds gives a picture.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/png/pngcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (uint8_t native : {0, 1}) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    params.IsNativePixelFormat = native;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    ReadPngStream(stream, bitmap, params, progress, false);
    CheckDecoded(progress, bitmap, params);
    CheckPictureGiven(progress, bitmap);
  }
  return 0;
}
