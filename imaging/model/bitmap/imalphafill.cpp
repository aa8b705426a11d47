#include "imaging/model/bitmap/imalphafill.h"

#include "imaging/model/bitmap/imbitmap.h"

void AlphaChannelFilled(TIMBitmap& Image) {
  if (!Image.HasAlphaBitmap()) return;
  TIMBitmap* alpha = Image.GetAlphaBitmap();
  alpha->RecheckFull();
  if (!alpha->AllSet) Image.AllSet = false;
}
