// fuzz-link: qrcl_gallery
// Colour profiles embedded in source pictures (JPEG APP2 markers, PNG iCCP
// chunks) come from the files: reading them, converting CMYK rows and whole
// pictures through them, and telling damaged data, must never crash or hang.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "fuzz_support.h"
#include "gallery/PictureColours.h"
#include "platform/jpeg.h"
#include "platform/pngimage.h"

namespace {

template <class Image>
void Convert(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  Image image;
  image.PixelBudget = int64_t{1} << 20;
  try {
    image.LoadFromStream(stream);
    TSourceColours colours(image.IccProfile());
    TBitmap bitmap;
    if constexpr (std::is_same_v<Image, TJPEGImage>) {
      image.CmykToBgr = [&colours](const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
        return colours.CmykRowToBgr(cmyk, bgr, width, inverted);
      };
      std::string warning;
      image.DecodeTo(bitmap, warning);
    } else {
      image.DecodeTo(bitmap);
    }
    colours.ToSrgb(bitmap);
    if (bitmap.Width() != image.Width() || bitmap.Height() != image.Height()) __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) Convert<TPngImage>(data, size);
  else Convert<TJPEGImage>(data, size);
  return 0;
}
