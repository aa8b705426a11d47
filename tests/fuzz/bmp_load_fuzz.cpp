// fuzz-link: qrcl_platform
// Feeds arbitrary bytes to TBitmap's BMP loader: it must either load an image
// whose rows can all be read and written back, or raise EInvalidGraphic
// (or EOutOfMemory), never touch memory outside its buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/gdi/canvas/graphics.h"

namespace {

// Past this many pixels a loaded picture is only looked at in its first and
// last rows, and not written out: the loader's own paths are the same for
// every size, and touching every pixel of large pictures would only slow the
// search. A row costs its own work however narrow it is (its address, its
// padding, its loop), so rows count at least 32 pixels: 1-pixel-wide
// run-length pictures of 2 million rows held the search to a dozen runs a
// second.
constexpr int64_t kFuzzPixels = int64_t{1} << 18;
constexpr int64_t kLeastRowPixels = 32;

uint32_t TouchRow(TBitmap& bitmap, int32_t y) {
  uint32_t sum = 0;
  const uint8_t* row = bitmap.ScanLine(y);
  for (int64_t i = 0; i < bitmap.RowBytes(); ++i) sum += row[i];
  return sum;
}

}  // namespace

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
  const int64_t cost = std::max<int64_t>(bitmap.Width(), kLeastRowPixels) * bitmap.Height();
  const bool large = cost > kFuzzPixels;
  uint32_t sum = 0;
  if (large) {
    sum += TouchRow(bitmap, 0) + TouchRow(bitmap, bitmap.Height() - 1);
  } else {
    for (int32_t y = 0; y < bitmap.Height(); ++y) sum += TouchRow(bitmap, y);
  }
  if (bitmap.Width() > 0 && bitmap.Height() > 0) {
    TColor c = bitmap.GetPixelColor(bitmap.Width() - 1, bitmap.Height() - 1);
    sum += static_cast<uint32_t>(c);
  }
  if (large) return static_cast<int>(sum & 0);
  TMemoryStream out;
  bitmap.SaveToStream(out);
  return static_cast<int>(sum & 0);
}
