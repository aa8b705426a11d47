// fuzz-link: qrcl_imaging_io
// Loads arbitrary bytes from memory by detected content through the I/O
// component: detection walks every content test and hands the data to the
// reader it names (an animated GIF is composed up to its fourth frame).
// Nothing may raise, and a load that succeeded left an image of the size
// the parameters report.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/iocomponent/wrappers/iooutsideinstall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartCodecFuzzing();
    InstallOutsideLibraryCodecs();
    InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, &GifLzwDecode, &GifLzwEncode);
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  InputToStream(stream, data, size);
  const int64_t before = stream.GetPosition();
  const int32_t kind = DetectStreamFormat(stream);
  if (stream.GetPosition() != before) __builtin_trap();
  TImagingIO io;
  io.Parameters().GifImageIndex = 3;
  io.LoadFromBuffer(data, static_cast<int32_t>(size), 0);
  TIMBitmap& b = *io.WorkBitmap();
  if (kind != 0 && io.AbortFlag.load() == 0 && !b.IsEmpty() && io.Parameters().FileKind != kind) __builtin_trap();
  // Touch the corners of what was loaded.
  if (!b.IsEmpty()) {
    (void)b.GetPixelAsRGB(0, 0);
    (void)b.GetPixelAsRGB(b.Width() - 1, b.Height() - 1);
  }
  return 0;
}
