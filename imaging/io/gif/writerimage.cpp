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
  Owned = ConvertedCopy(Source, Format);
  return Owned.get();
}

std::unique_ptr<TIMBitmap> ConvertedCopy(TIMBitmap& Source, TIMPixelFormatKind Format) {
  auto copy = TIMBitmap::CreateSized(Source.Width(), Source.Height(), Format);
  if (!copy) return copy;
  // The conversion takes the source's alpha channel over: it is set aside
  // and given back, and the copy gets one of its own.
  std::unique_ptr<TIMBitmap> alpha = Source.AttachAlphaBitmap(nullptr);
  copy->ConvertPixelFormat(Source);
  if (alpha) {
    auto own = std::make_unique<TIMBitmap>();
    own->AssignFrom(*alpha);
    own->AllSet = alpha->AllSet;
    copy->AttachAlphaBitmap(std::move(own));
    Source.AttachAlphaBitmap(std::move(alpha));
  }
  return copy;
}
