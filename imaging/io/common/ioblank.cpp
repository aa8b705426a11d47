#include "imaging/io/common/ioblank.h"

#include <cstring>

#include "imaging/io/common/ioerrors.h"

void AllocateBlankImage(TIMBitmap& bitmap, int32_t width, int32_t height, TIMPixelFormatKind format) {
  if (!bitmap.AllocateImage(width, height, format)) FailRead(kIOTagAlloc);
  // Storage of the same size and format is kept, and with it the alpha
  // channel and the all-set mark of the picture before.
  bitmap.DiscardAlpha(false, 0);
  bitmap.AllSet = false;
  const auto rowLength = static_cast<size_t>(bitmap.GetRowLength());
  for (int32_t y = 0; y < bitmap.GetHeight(); ++y) std::memset(bitmap.RowPointer(y), 0, rowLength);
}
