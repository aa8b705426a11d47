// fuzz-link: qrcl_platform
// Feeds arbitrary bytes to TBitmap's BMP loader: it must either load an image
// whose rows can all be read and written back, or raise EInvalidGraphic
// (or EOutOfMemory), never touch memory outside its buffers.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/gdi/canvas/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  }
  // Touch every pixel of what was loaded, then write it out again.
  uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int64_t i = 0; i < bitmap.RowBytes(); ++i) sum += row[i];
  }
  if (bitmap.Width() > 0 && bitmap.Height() > 0) {
    TColor c = bitmap.GetPixelColor(bitmap.Width() - 1, bitmap.Height() - 1);
    sum += static_cast<uint32_t>(c);
  }
  TMemoryStream out;
  bitmap.SaveToStream(out);
  return static_cast<int>(sum & 0);
}
