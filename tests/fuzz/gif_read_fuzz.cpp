// fuzz-link: qrcl_imaging_io
// GIF reading of arbitrary bytes at frame index 0 and at a later frame:
// failures set the abort byte, a mask matches the frame, and no sub-block
// walk runs past the data or forever.
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/giflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (int32_t index : {0, 2}) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    params.GifImageIndex = index;
    params.GifLzwDecompress = GifLzwDecode;
    params.IsNativePixelFormat = size > 0 && (data[size - 1] & 1);
    std::unique_ptr<TIMMask> mask;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    int32_t count = 0;
    GifReadStream(stream, bitmap, count, params, progress, false, mask, false);
    CheckDecoded(progress, bitmap, params);
    if (mask && !bitmap.IsEmpty() && (mask->Width != bitmap.Width() || mask->Height != bitmap.Height()))
      __builtin_trap();
    if (count < 0 || params.GifImageCount != count) __builtin_trap();
  }
  return 0;
}
