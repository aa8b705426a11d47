// Colour reduction and the colour and comparison helpers of the writers.
#include "imaging/model/colour/imcolorreduce.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imcontainers.h"
#include "imaging/model/colour/impixelconv.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

void QuantizeToColors(TIMBitmap& Bitmap, int32_t NColors, TIMRGB* Palette, TObject* Sender,
                      const TIMProgressEvent& OnProgress) {
  if (Bitmap.GetPixelFormat() != im24RGB) return;
  const int32_t colours = std::max(NColors, 1);
  std::vector<TIMRGB> own;
  TIMRGB* palette = Palette;
  if (palette == nullptr) {
    own.assign(static_cast<size_t>(colours), TIMRGB{});
    palette = own.data();
  }
  TIMQuantizer quantizer(Bitmap, palette, colours);
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  const long double step = 100.0L / (height + 0.5L);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = Bitmap.RowPointer(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const int32_t index = std::clamp(quantizer.ColorIndex(TIMRGB{p[0], p[1], p[2]}), 0, colours - 1);
      const TIMRGB c = palette[index];
      p[0] = c.Blue;
      p[1] = c.Green;
      p[2] = c.Red;
    }
    if (OnProgress) OnProgress(Sender, TruncClamp32(step * (y + 1)));
  }
}

std::unique_ptr<TIMBitmap> TwoColorBitmap(TIMBitmap& Source, TIMRGB& Color0, TIMRGB& Color1) {
  const int32_t width = Source.GetWidth();
  const int32_t height = Source.GetHeight();
  auto result = TIMBitmap::CreateSized(width, height, im1g);
  if (result->IsEmpty()) return nullptr;
  THash1 hash(13);
  const TIMPixelFormatKind format = Source.GetPixelFormat();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height && hash.KeyCount() <= 2; ++y) {
    PixelRowToRGB24(Source.RowPointer(y), format, Source.Palette(), width, rgb.data());
    uint8_t* bits = result->RowPointer(y);
    std::memset(bits, 0, static_cast<size_t>(result->RowLength()));
    for (int32_t x = 0; x < width; ++x) {
      const TIMRGB c{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
      if (hash.AddKey(c.Red * 65536 + c.Green * 256 + c.Blue)) {
        if (hash.KeyCount() == 1) Color0 = c;
        else Color1 = c;
      }
      if (!(c == Color0)) bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  if (hash.KeyCount() != 2) return nullptr;
  auto gray = [](const TIMRGB& c) {
    return Round(static_cast<long double>(c.Red * GrayWeightRed + c.Green * GrayWeightGreen +
                                          c.Blue * GrayWeightBlue) / 100.0L);
  };
  if (gray(Color1) < gray(Color0)) {
    InvertBitmapBits(*result);
    std::swap(Color0, Color1);
  }
  return result;
}

int32_t NearestPaletteIndex(const TIMRGB* Palette, int32_t Count, int32_t Color) {
  const int32_t r = (Color >> 16) & 255;
  const int32_t g = (Color >> 8) & 255;
  const int32_t b = Color & 255;
  int32_t best = 1000;
  int32_t index = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t d = std::abs(r - Palette[i].Red) + std::abs(g - Palette[i].Green) + std::abs(b - Palette[i].Blue);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

void InvertBytes(void* Buffer, int64_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  for (int64_t i = 0; i < Count; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

void InvertBitmapBits(TIMBitmap& Bitmap) {
  const int32_t height = Bitmap.GetHeight();
  const int32_t rowLength = Bitmap.GetRowLength();
  // Every byte, also the last one of a row of odd length.
  for (int32_t y = 0; y < height; ++y) InvertBytes(Bitmap.RowPointer(y), rowLength);
}

namespace detail {
namespace {

bool SameRows(TIMBitmap& a, TIMBitmap& b) {
  const int32_t length = a.GetRowLength();
  // Rows of another length cannot be equal, and comparing over A's length
  // would read past B's rows.
  if (length != b.GetRowLength()) return false;
  // Only the bytes that hold pixels count: the padding at the end of a row
  // is whatever the allocation left there, and a copy need not bring it.
  const int64_t bits = int64_t(a.GetWidth()) * a.GetBitsPerPixel();
  const size_t used = static_cast<size_t>(std::min<int64_t>(length, (bits + 7) / 8));
  const int32_t tailBits = static_cast<int32_t>(bits % 8);
  const uint8_t tailMask = tailBits == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - tailBits));
  std::vector<uint8_t> row(used);
  for (int32_t y = 0; y < a.GetHeight(); ++y) {
    if (used == 0) break;
    // Copied out: with temporary-file storage both rows cannot be mapped at once
    // when A and B are the same image.
    std::memcpy(row.data(), a.RowPointer(y), used);
    const uint8_t* other = b.RowPointer(y);
    if (std::memcmp(row.data(), other, used - 1) != 0) return false;
    if (((row[used - 1] ^ other[used - 1]) & tailMask) != 0) return false;
  }
  return true;
}

}  // namespace
}  // namespace detail

bool SameBitmaps(TIMBitmap& A, TIMBitmap& B) {
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight()) return false;
  // Equal bytes in another format are another image (im8p and im8g,
  // im24RGB and imCIELab share their row layouts).
  if (A.GetPixelFormat() != B.GetPixelFormat()) return false;
  if (A.HasAlphaBitmap() != B.HasAlphaBitmap()) return false;
  if (!detail::SameRows(A, B)) return false;
  if (A.HasAlphaBitmap() && !detail::SameRows(*A.GetAlphaBitmap(), *B.GetAlphaBitmap())) return false;
  return true;
}
