// fuzz-link: qrcl_imaging_io
// TIFF files and EXIF blocks come from anywhere: every input must decode or
// be refused through the abort flag, read as a whole file, as a structure
// at an offset (the EXIF case) and as its second image in thumbnail mode.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/io/tiff/tiffstrips.h"
#include "imaging/model/imbitmap.h"
#include "imaging/model/immask.h"
#include "imaging/model/imstartup.h"

namespace {
void ReadOnce(TStream& s, int64_t start, TTiffReadOptions options) {
  s.SetPosition(start);
  options.MaxPixels = int64_t{1} << 22;
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  TTiffDirectories dirs;
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> owned;
  TIMMask* mask = nullptr;
  GuardReader(progress, [&] {
    LoadTiffDirectories(s, options, dirs, progress);
    if (!dirs.Empty) DecodeTiffImage(s, dirs, options, bitmap, owned, mask, progress);
  });
  if (abortFlag == 0 && !options.ParamsOnly && !bitmap.IsEmpty() &&
      (bitmap.Width() != dirs.Vars.ImageWidth || bitmap.Height() != dirs.Vars.ImageLength))
    if (dirs.Vars.ImageWidth > 0) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;
  TMemoryStream s;
  InputToStream(s, data, size);
  TTiffReadOptions plain;
  plain.NativePixelFormat = (size & 1) != 0;
  ReadOnce(s, 0, plain);
  // The same bytes as an EXIF block six bytes into a larger buffer.
  TMemoryStream shifted;
  shifted.WriteBuffer("Exif\0\0", 6);
  if (size > 0) shifted.WriteBuffer(data, static_cast<int64_t>(size));
  TTiffReadOptions exif;
  exif.Relative = true;
  exif.ParamsOnly = true;
  exif.NoAlpha = true;
  ReadOnce(shifted, 6, exif);
  exif.ParamsOnly = false;
  exif.Thumbnail = true;
  exif.ImageIndex = 1;
  ReadOnce(shifted, 6, exif);
  return 0;
}
