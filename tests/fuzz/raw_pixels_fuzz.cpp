// fuzz-link: qrcl_imaging_io
// Headerless raw pixels: the first bytes choose the image's size and pixel
// format and the layout parameters (alignment, planes, order, header size);
// the rest is the data, which must fill the image without reading or
// writing outside it. The same data also goes through the I/O component's
// raw-pixel load, which must reach the same verdict and leave the bitmap
// at its size.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/raw/rawpixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  if (size < 6) return 0;
  const int32_t width = 1 + data[0] % 64;
  const int32_t height = 1 + data[1] % 64;
  const auto format = static_cast<TIMPixelFormatKind>(1 + data[2] % 10);
  TIMBitmap bitmap;
  if (!bitmap.AllocateImage(width, height, format)) return 0;
  TIOParamsVals params;
  params.RawRowAlign = static_cast<int8_t>(data[3]);
  params.RawDataPlanar = data[4] & 1;
  params.RawDataBgr = (data[4] >> 1) & 1;
  params.RawHeaderSize = static_cast<int8_t>(data[5]);
  TMemoryStream stream;
  InputToStream(stream, data + 6, size - 6);
  FuzzProgress progress;
  ReadRawPixelStream(stream, bitmap, params, progress.Record);
  if ((params.RawRowAlign <= 0 || params.RawHeaderSize < 0) != (progress.Abort != 0)) __builtin_trap();

  TImagingIO io;
  if (!io.WorkBitmap()->AllocateImage(width, height, format)) return 0;
  io.Parameters().RawRowAlign = params.RawRowAlign;
  io.Parameters().RawDataPlanar = params.RawDataPlanar;
  io.Parameters().RawDataBgr = params.RawDataBgr;
  io.Parameters().RawHeaderSize = params.RawHeaderSize;
  stream.SetPosition(0);
  io.LoadRawPixelsFromStream(stream);
  if (io.AbortFlag.load() != progress.Abort.load()) __builtin_trap();
  if (io.WorkBitmap()->Width() != width || io.WorkBitmap()->Height() != height) __builtin_trap();
  return 0;
}
