#include "imaging/io/metafile/metaimport.h"

#include <cstring>

#include "imaging/io/iodefaults.h"
#include "imaging/io/iofilekinds.h"

namespace {
// a x b div c in 64 bits, held to int32 (c > 0).
int32_t ScaleDiv(int64_t a, int64_t b, int64_t c) {
  const int64_t v = a * b / c;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

void Paint(const TMetafile& metafile, TBitmap& dib, TColor color) {
  TCanvas& canvas = dib.Canvas();
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(Rect(0, 0, dib.Width(), dib.Height()));
  canvas.Draw(0, 0, metafile);
}
}  // namespace

void RasterizeMetafile(TMetafile& metafile, int32_t Width, int32_t Height, bool WithAlpha, TColor Background,
                       TIMBitmap& workBitmap, TIOParamsVals& Params, int32_t& AbortFlag) {
  AbortFlag = 0;
  if (Width == 0 || Height == 0) return;
  Params.ResetMetadata();
  int64_t mw = metafile.Width(), mh = metafile.Height();
  // The own size is checked before it divides.
  if (Width >= 0 && Height >= 0) {
    mw = Width, mh = Height;
  } else if (Width < 0 && Height >= 0) {
    mw = mh == 0 ? 0 : ScaleDiv(mw, Height, mh);
    mh = Height;
  } else if (Width >= 0 && Height < 0) {
    mh = mw == 0 ? 0 : ScaleDiv(mh, Width, mw);
    mw = Width;
  }
  if (mw <= 0 || mh <= 0) {
    AbortFlag = 1;
    return;
  }
  const int64_t cap = MetafileMaxSize < 1 ? 8000 : MetafileMaxSize;  // before start-up: the default
  if (mw > cap || mh > cap) {
    if (mh > mw) {
      mw = ScaleDiv(mw, cap, mh);
      mh = cap;
    } else {
      mh = ScaleDiv(mh, cap, mw);
      mw = cap;
    }
    if (mw < 1) mw = 1;
    if (mh < 1) mh = 1;
  }
  // The capped size goes into the metafile too, so that the whole picture
  // is scaled into the raster rather than its top-left corner cut out.
  metafile.SetWidth(static_cast<int32_t>(mw));
  metafile.SetHeight(static_cast<int32_t>(mh));
  TBitmap dib;
  dib.SetPixelFormat(pf24bit);
  dib.SetSize(static_cast<int32_t>(mw), static_cast<int32_t>(mh));

  Params.FileName.clear();
  Params.FileKind = metafile.Enhanced() ? ioEMF : ioWMF;
  Params.BitsPerSample = 8;
  Params.SamplesPerPixel = 3;
  Params.Width = dib.Width();
  Params.Height = dib.Height();
  Params.SetDpiX(DefaultDpiX);
  Params.SetDpiY(DefaultDpiY);
  Params.FreePalette();

  Paint(metafile, dib, Background);
  if (!workBitmap.AllocateImage(dib.Width(), dib.Height(), im24RGB)) {
    AbortFlag = 1;
    return;
  }
  for (int32_t y = 0; y < dib.Height(); ++y)
    std::memcpy(workBitmap.RowPointer(y), dib.ScanLine(y), static_cast<size_t>(dib.Width()) * 3);
  workBitmap.DiscardAlpha(false, 0);

  if (!WithAlpha) return;
  Paint(metafile, dib, kMetafileKeyColor);
  TIMBitmap* alpha = workBitmap.GetAlphaBitmap();
  if (alpha == nullptr) return;
  for (int32_t y = 0; y < dib.Height(); ++y) {
    const uint8_t* s = dib.ScanLine(y);
    uint8_t* a = alpha->RowPointer(y);
    for (int32_t x = 0; x < dib.Width(); ++x, s += 3) a[x] = (s[0] == 1 && s[1] == 2 && s[2] == 3) ? 0 : 255;
  }
  alpha->RecheckFull();
}

void ImportMetafileStream(TStream& stream, int32_t Width, int32_t Height, bool WithAlpha, TColor Background,
                          TIMBitmap& workBitmap, TIOParamsVals& Params, int32_t& AbortFlag) {
  TMetafile metafile;
  metafile.LoadFromStream(stream);
  RasterizeMetafile(metafile, Width, Height, WithAlpha, Background, workBitmap, Params, AbortFlag);
}
