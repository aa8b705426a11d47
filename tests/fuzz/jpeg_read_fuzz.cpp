// fuzz-link: qrcl_imaging_io
// ReadJpegStream on arbitrary bytes: every failure ends in the abort flag,
// never a crash, a hang or an exception; a decode fills the bitmap it
// reports, and damage is noted only for a picture that was made. The first
// byte picks the switches, so scaling, native formats, row limits, the
// damage note and the EXIF-thumbnail path are all reached.
#include <atomic>
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/jpeg/jpegfilt.h"

namespace {
// Decodes above this many pixels are left to the budget test of the reader;
// here they would only slow the search.
constexpr int64_t kFuzzPixels = int64_t{1} << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  TMemoryStream stream;
  InputToStream(stream, data + 1, size - 1);
  TIOParamsVals params;
  params.JpegScale = switches & 3;
  params.Width = 40;
  params.Height = 30;
  params.JpegDCTMethod = (switches >> 2) & 3;
  params.JpegGetExifThumbnail = (switches >> 6) & 1;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  TIMBitmap bitmap;
  ReadJpegStream(stream, bitmap, params, progress,
                 {.ParamsOnly = true, .ReadMetadata = true, .DiscardIccMarkers = true, .ReadIcc = true});
  if (abort != 0 || int64_t{params.Width} * params.Height > kFuzzPixels) return 0;
  stream.SetPosition(0);
  const bool native = (switches >> 4) & 1;
  const int32_t maxRows = (switches >> 5) & 1 ? 7 : -1;
  int32_t rows = ReadJpegStream(stream, bitmap, params, progress,
                                {.NoColorConversion = ((switches >> 7) & 1) != 0,
                                 .ReadMetadata = true,
                                 .InvertCmyk = ((switches >> 3) & 1) != 0,
                                 .DiscardIccMarkers = true,
                                 .ReadIcc = true,
                                 .MaxRows = maxRows,
                                 .NativePixelFormat = native,
                                 .NoteDamage = !native});
  if (rows < 0 || rows > bitmap.Height()) __builtin_trap();
  // Damage is noted only for a picture that was made.
  if (!LastIODamage().empty() && (native || abort != 0 || rows == 0)) __builtin_trap();
  if (abort == 0 && rows > 0 && (bitmap.Width() != params.Width || bitmap.Height() != params.Height)) __builtin_trap();
  return 0;
}
