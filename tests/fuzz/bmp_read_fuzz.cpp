// fuzz-link: qrcl_imaging_io
// Bitmap files: any bytes must load or be refused without touching memory
// outside the image; what loads must save in the depth and header the first
// byte picks and load again at the same size.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/io/bmp/bmpfilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  if (size < 1) return 0;
  const uint8_t knob = data[0];
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> mask;
  TIOParamsVals params;
  params.IsNativePixelFormat = knob & 1;
  FuzzProgress progress;
  const bool headerless = (knob & 2) != 0;
  const int32_t dataSize = (knob & 4) ? static_cast<int32_t>(size - 1) : 0;
  ReadBmpStream(stream, bitmap, dataSize, (knob & 8) != 0, mask, headerless, false, progress.Record, params);
  if (progress.Abort != 0 || bitmap.IsEmpty()) return 0;
  if (mask && (mask->Width != bitmap.GetWidth() || mask->Height != bitmap.GetHeight())) __builtin_trap();
  // Saving runs the colour quantizer, whose cost grows with the image:
  // small images exercise every writer path at a useful rate.
  if (static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight() > 4096) return 0;

  static const int32_t kBits[4][2] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}};
  TIOParamsVals out;
  out.BitsPerSample = kBits[(knob >> 4) & 3][0];
  out.SamplesPerPixel = kBits[(knob >> 4) & 3][1];
  out.BmpVersion = (knob >> 6) & 3;
  out.BmpCompression = (knob >> 3) & 1;
  TMemoryStream saved;
  FuzzProgress writing;
  WriteBmpStream(saved, bitmap, out, true, writing.Record);
  if (writing.Abort != 0) return 0;
  saved.SetPosition(0);
  TIMBitmap again;
  std::unique_ptr<TIMMask> againMask;
  TIOParamsVals againParams;
  FuzzProgress reading;
  ReadBmpStream(saved, again, 0, false, againMask, false, false, reading.Record, againParams);
  if (reading.Abort != 0 || again.GetWidth() != bitmap.GetWidth() || again.GetHeight() != bitmap.GetHeight())
    __builtin_trap();
  return 0;
}
