// fuzz-link: qrcl_imaging_io
// PNM files: any bytes must pass the content test and load or be refused
// safely; what loads must save by the rule the first byte picks and load
// again at the same size.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/io/pnm/pnmfilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  if (size < 1) return 0;
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  IsPnmStream(stream);
  TIMBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = data[0] & 1;
  FuzzProgress progress;
  ReadPnmStream(stream, bitmap, params, false, progress.Record);
  if (progress.Abort != 0 || bitmap.IsEmpty()) return 0;
  // Saving runs the colour quantizer, whose cost grows with the image:
  // small images exercise every writer path at a useful rate.
  if (static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight() > 4096) return 0;

  static const int32_t kRules[4][2] = {{1, 1}, {8, 1}, {16, 3}, {8, 3}};
  params.BitsPerSample = kRules[(data[0] >> 1) & 3][0];
  params.SamplesPerPixel = kRules[(data[0] >> 1) & 3][1];
  TMemoryStream saved;
  FuzzProgress writing;
  WritePnmStream(saved, bitmap, params, writing.Record);
  if (writing.Abort != 0) return 0;
  saved.SetPosition(0);
  // The content test looks at the first 64 KiB: a header within them passes.
  int64_t commentBytes = 0;
  for (int i = 0; i < params.PxmComments.Count(); ++i) commentBytes += 4 + params.PxmComments[i].size();
  if (commentBytes < 60000 && !IsPnmStream(saved)) __builtin_trap();
  TIMBitmap again;
  TIOParamsVals againParams;
  FuzzProgress reading;
  ReadPnmStream(saved, again, againParams, false, reading.Record);
  if (reading.Abort != 0 || again.GetWidth() != bitmap.GetWidth() || again.GetHeight() != bitmap.GetHeight())
    __builtin_trap();
  return 0;
}
