// fuzz-link: qrcl_imaging_io
// Targa reading of arbitrary bytes, with and without alpha: failures set the
// abort byte; colour maps, run-length packets and the footer never reach
// outside the data; a mask matches the image; a read that succeeds gives a
// picture.
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/tga/tgacodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (bool ignoreAlpha : {false, true}) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    std::unique_ptr<TIMMask> mask;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    ReadTga(stream, bitmap, params, progress, false, mask, ignoreAlpha);
    CheckDecoded(progress, bitmap, params);
    CheckPictureGiven(progress, bitmap);
    if (mask && (ignoreAlpha || mask->Width != bitmap.Width() || mask->Height != bitmap.Height())) __builtin_trap();
  }
  return 0;
}
