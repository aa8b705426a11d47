// TIMBitmap::IsGrayscale: whether an image shows only grays.
#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"

bool TIMBitmap::IsGrayscale() {
  const TIMPixelFormatKind format = GetPixelFormat();
  TAccessScope readOnly(*this, 1);
  switch (format) {
    case im8p: {
      const TIMRGB* palette = Palette();
      for (int32_t i = 0; palette && i < GetPaletteCount(); ++i)
        if (palette[i].Red != palette[i].Green || palette[i].Green != palette[i].Blue) return false;
      return true;
    }
    case im24RGB:
      for (int32_t y = 0; y < Height(); ++y) {
        const uint8_t* p = RowPointer(y);
        for (int32_t x = 0; x < Width(); ++x, p += 3)
          if (p[0] != p[1] || p[1] != p[2]) return false;
      }
      return true;
    case imRGB48:
      for (int32_t y = 0; y < Height(); ++y) {
        const uint8_t* p = RowPointer(y);
        for (int32_t x = 0; x < Width(); ++x, p += 6)
          if (std::memcmp(p, p + 2, 2) != 0 || std::memcmp(p + 2, p + 4, 2) != 0) return false;
      }
      return true;
    default:
      return true;
  }
}
