#include "imaging/io/gif/writerimage.h"

#include "imaging/model/colour/imcolorreduce.h"

TIMBitmap* OneBitWorkImage(TIMBitmap& Source, std::unique_ptr<TIMBitmap>& Owned, TIMRGB& Color0, TIMRGB& Color1) {
  Color0 = TIMRGB{0, 0, 0};
  Color1 = TIMRGB{255, 255, 255};
  if (Source.GetPixelFormat() == im1g) return &Source;
  TIMRGB c0, c1;
  Owned = TwoColorBitmap(Source, c0, c1);
  if (Owned) {
    Color0 = c0;
    Color1 = c1;
    return Owned.get();
  }
  return WorkImageIn(Source, im1g, Owned);
}

TIMBitmap* WorkImageIn(TIMBitmap& Source, TIMPixelFormatKind Format, std::unique_ptr<TIMBitmap>& Owned) {
  if (Source.GetPixelFormat() == Format) return &Source;
  Owned = TIMBitmap::CreateSized(Source.Width(), Source.Height(), Format);
  Owned->ConvertPixelFormat(Source);
  return Owned.get();
}
