// fuzz-link: qrcl_gallery qrcl_imaging_startup_files
// The gallery reads TIFF pictures through the format table's TIFF row,
// whose reader also tells a file cut before its image directory from other
// damage: every input must give a picture of its stated size or a refusal,
// and a refusal for a file that ends early names a place inside the file.
#include <cstdint>

#include "fuzz_support.h"
#include "gallery/PictureFormats.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/startup/files_startup.h"
#include "platform/gdi/canvas/readfailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingFiles();
    TiffPixelBudget = int64_t{1} << 22;
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  InputToStream(stream, data, size);
  const std::unique_ptr<TGraphic> picture = CreateGraphicForFile("a.tif");
  try {
    picture->LoadFromStream(stream);
    const int32_t width = picture->Width(), height = picture->Height();
    TBitmap bitmap;
    TGraphicReadFailure damage;
    picture->DecodeTo24Bit(bitmap, damage, nullptr);
    if (bitmap.Width() != width || bitmap.Height() != height) __builtin_trap();
  } catch (const EGraphicReadError& e) {
    const TGraphicReadFailure& f = e.Failure();
    if (f.Tag == "truncated" && (f.Numbers.empty() || f.Numbers[0] < 0 || f.Numbers[0] > static_cast<int64_t>(size)))
      __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
