#include "imaging/model/bitmap/imbitmap_plain.h"

#include <cstring>

#include "imaging/model/bitmap/imbitmap_rows.h"

namespace {

void WriteRows(const TPlainImage& plain, TIMBitmap& bitmap) {
  TAccessScope writeOnly(bitmap, 2);
  const size_t bytes = plain.Stride();
  for (int32_t y = 0; y < plain.Height; ++y) {
    uint8_t* row = bitmap.RowPointer(y);
    if (row) std::memcpy(row, plain.Row(y), bytes);
  }
  bitmap.ReleaseMappedRows();
}

}  // namespace

TPlainImage BitmapToPlain(TIMBitmap& bitmap) {
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight(), bits = bitmap.GetBitsPerPixel();
  if (bitmap.IsEmpty()) return TPlainImage(0, 0, bits);
  TPlainImage plain(w, h, bits);
  TAccessScope readOnly(bitmap, 1);
  const size_t bytes = plain.Stride();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = bitmap.RowPointer(y);
    if (row) std::memcpy(plain.Row(y), row, bytes);
  }
  bitmap.ReleaseMappedRows();
  return plain;
}

bool PlainToBitmap(const TPlainImage& plain, TIMBitmap& bitmap, TIMPixelFormatKind format, const TIMRGB* palette) {
  if (!bitmap.AllocateImage(plain.Width, plain.Height, format)) return false;
  bitmap.AllSet = false;
  WriteRows(plain, bitmap);
  if (palette && format == im8p) {
    for (int32_t i = 0; i < 256 && i < bitmap.GetPaletteCount(); ++i) bitmap.SetPaletteEntry(i, palette[i]);
  }
  return true;
}

void AttachPlainAlpha(TIMBitmap& image, const TPlainImage& alpha) {
  std::unique_ptr<TIMBitmap> channel = TIMBitmap::CreateAsAlpha(alpha.Width, alpha.Height, image.Location());
  WriteRows(alpha, *channel);
  channel->RecheckFull();
  image.AttachAlphaBitmap(std::move(channel));
}

std::vector<TIMRGB> SavePalette(TIMBitmap& bitmap) {
  std::vector<TIMRGB> palette;
  if (bitmap.GetPixelFormat() != im8p) return palette;
  palette.resize(256);
  for (int32_t i = 0; i < 256; ++i) bitmap.GetPaletteEntry(i, palette[static_cast<size_t>(i)]);
  return palette;
}
