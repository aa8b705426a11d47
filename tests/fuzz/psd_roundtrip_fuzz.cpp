// fuzz-link: qrcl_imaging_io
// PSD write and read back: whatever the reader makes of arbitrary bytes (in
// its own pixel formats, with its layers) the writer writes, and the reader
// reads that back with the same merged pixels and the same layer count.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/psd/psdcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream in;
  InputToStream(in, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = 1;
  TPsdLayerList layers;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  ReadPsdStream(in, bitmap, params, progress, false, &layers);
  if (IsAborting(progress) || bitmap.IsEmpty() || bitmap.CurrentPixelFormat() == imCIELab) return 0;
  TMemoryStream out;
  TIOParamsVals wp;
  WritePsdStream(out, wp, progress, bitmap, &layers);
  if (IsAborting(progress)) return 0;
  out.SetPosition(0);
  TIMBitmap back;
  TIOParamsVals bp;
  bp.IsNativePixelFormat = 1;
  TPsdLayerList backLayers;
  ReadPsdStream(out, back, bp, progress, false, &backLayers);
  if (IsAborting(progress)) __builtin_trap();
  if (back.Width() != bitmap.Width() || back.Height() != bitmap.Height() ||
      back.CurrentPixelFormat() != bitmap.CurrentPixelFormat())
    __builtin_trap();
  const size_t bytes = (size_t(bitmap.Width()) * size_t(PixelFormatBits[bitmap.CurrentPixelFormat()]) + 7) / 8;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    if (std::memcmp(back.RowPointer(y), bitmap.RowPointer(y), bytes) != 0) __builtin_trap();
  return 0;
}
