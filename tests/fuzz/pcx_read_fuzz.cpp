// fuzz-link: qrcl_imaging_io
// PCX reading of arbitrary bytes: failures set the abort byte; run-length
// data never reads past the image's bytes.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/pcx/pcxcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  PcxReadStream(stream, bitmap, params, stream.GetSize(), progress, false);
  CheckDecoded(progress, bitmap, params);
  return 0;
}
