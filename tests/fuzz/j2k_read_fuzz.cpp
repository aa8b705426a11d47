// fuzz-link: qrcl_imaging_io
// JPEG 2000 reading of arbitrary bytes through OpenJPEG: failures set the
// abort byte; a decoded image has the size the parameters report; a read
// that succeeds gives a picture.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/iocomponent/jp2/jp2codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  ReadJ2k(stream, bitmap, params, progress, false);
  CheckDecoded(progress, bitmap, params);
  CheckPictureGiven(progress, bitmap);
  return 0;
}
