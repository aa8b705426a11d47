// fuzz-link: qrcl_imaging_io
// DICOM reading of arbitrary bytes, every frame index: failures set the
// abort byte; element lengths, offset tables, fragments, RLE segments and
// native pixel data never reach outside the data.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/dicom/dicomcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (int frame : {0, 2}) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    params.TiffImageIndex = frame;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    ReadDicomStream(stream, params, bitmap, progress, false);
    if (!IsAborting(progress) && !bitmap.IsEmpty() && params.Width > 0 &&
        (bitmap.Width() > 65535 || bitmap.Height() > 65535))
      __builtin_trap();
  }
  return 0;
}
