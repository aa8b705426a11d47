// fuzz-link: qrcl_imaging_io
// PSD reading of arbitrary bytes with and without layers: failures set the
// abort byte; resources, layer records, channel planes and PackBits rows
// never reach outside the data; every layer kept has an image; a read that
// succeeds without layers gives the merged picture.
#include <atomic>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/psd/psdcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  for (int pass = 0; pass < 3; ++pass) {
    TMemoryStream stream;
    InputToStream(stream, data, size);
    TIMBitmap bitmap;
    TIOParamsVals params;
    params.IsNativePixelFormat = pass == 2;
    TPsdLayerList layers;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    ReadPsdStream(stream, bitmap, params, progress, pass != 0, pass == 0 ? nullptr : &layers);
    CheckDecoded(progress, bitmap, params);
    if (layers.empty()) CheckPictureGiven(progress, bitmap);
    if (!IsAborting(progress))
      for (const TPsdLayer& layer : layers)
        if (!layer.MaskLayer && layer.Bitmap->IsEmpty()) __builtin_trap();
  }
  return 0;
}
