// fuzz-link: qrcl_gallery
// Colour profiles embedded in source pictures (JPEG APP2 markers, PNG iCCP
// chunks) come from the files: reading them, converting CMYK rows and whole
// pictures through them must never crash or hang.
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "fuzz_support.h"
#include "gallery/PictureColours.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/gdi/canvas/pngimage.h"

namespace {

template <class Image>
void Convert(const uint8_t* data, size_t size) {
  std::unique_ptr<TSourceColours> colours;
  DecodeInput<Image, EInvalidGraphic>(
      data, size, [&colours](const Image&, TBitmap& bitmap) { colours->ToSrgb(bitmap); },
      [&colours](Image& image) {
        colours = std::make_unique<TSourceColours>(image.IccProfile());
        if constexpr (std::is_same_v<Image, TJPEGImage>) {
          image.CmykToBgr = [&colours](const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
            return colours->CmykRowToBgr(cmyk, bgr, width, inverted);
          };
        }
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) Convert<TPngImage>(data, size);
  else Convert<TJPEGImage>(data, size);
  return 0;
}
