// Test images and written documents shared by the PostScript and PDF
// writer tests.
#pragma once

#include <string>

#include "../codec_test_support.h"
#include "imaging/io/ioparams.h"

// A 1-bit image with a pattern of runs (a set bit white).
inline std::unique_ptr<TIMBitmap> MakeMono(int32_t w, int32_t h) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(w, h, im1g);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t x = 0; x < w; ++x) {
      const bool white = ((x / 3 + y / 2) % 3) != 0 || x == y;
      if (white) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      else row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  return b;
}

inline std::unique_ptr<TIMBitmap> MakeColour(int32_t w, int32_t h) {
  return MakeRgb(w, h, [](int32_t x, int32_t y) {
    return x < 4 ? PaletteColour(x + y) : Rgb(static_cast<uint8_t>(11 * x), static_cast<uint8_t>(29 * y + 5),
                                              static_cast<uint8_t>(200 - 7 * x));
  });
}

inline std::string TextOf(TMemoryStream& s) {
  const Bytes b = BytesOf(s);
  return std::string(b.begin(), b.end());
}

// What `write` (WritePsStream or WritePdfStream) puts out for the image;
// the abort flag afterwards goes to `abortFlag` when given.
template <class Writer>
std::string WrittenBy(Writer write, TIMBitmap& image, TIOParamsVals& params, int* abortFlag) {
  TMemoryStream s;
  TestProgress progress;
  write(s, image, params, progress.Record);
  if (abortFlag != nullptr) *abortFlag = progress.Flag();
  return TextOf(s);
}
