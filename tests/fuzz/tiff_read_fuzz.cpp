// fuzz-link: qrcl_imaging_io
// TIFF files and EXIF blocks come from anywhere: every input must decode or
// be refused through the abort flag, read as a whole file, as a structure
// at an offset (the EXIF case: tags only, then the thumbnail) and as the
// first SubIFD of its first image.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/imstartup.h"

namespace {
void ReadOnce(TStream& s, int64_t start, bool thumbnail, bool noAlpha, bool relative, bool paramsOnly,
              int32_t index, int32_t subIndex, bool native) {
  s.SetPosition(start);
  TIOParamsVals params;
  params.SetAllImageIndexes(index);
  params.TiffSubIndex = subIndex;
  params.IsNativePixelFormat = native ? 1 : 0;
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  TIMBitmap bitmap;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  ReadTiff(&bitmap, s, count,
           {.Thumbnail = thumbnail, .NoAlpha = noAlpha, .Relative = relative, .ParamsOnly = paramsOnly}, mask,
           progress, params);
  if (abortFlag == 0 && !paramsOnly && !bitmap.IsEmpty() &&
      (bitmap.Width() != params.Width || bitmap.Height() != params.Height) && params.Width > 0)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, nullptr, nullptr);
    TiffPixelBudget = int64_t{1} << 22;
    return true;
  }();
  (void)started;
  TMemoryStream s;
  InputToStream(s, data, size);
  ReadOnce(s, 0, false, false, false, false, 0, -1, (size & 1) != 0);
  ReadOnce(s, 0, false, true, false, false, 0, 0, true);
  // The same bytes as an EXIF block six bytes into a larger buffer.
  TMemoryStream shifted;
  shifted.WriteBuffer("Exif\0\0", 6);
  if (size > 0) shifted.WriteBuffer(data, static_cast<int64_t>(size));
  ReadOnce(shifted, 6, false, true, true, true, 0, -1, false);
  ReadOnce(shifted, 6, true, true, true, false, 1, -1, false);
  return 0;
}
