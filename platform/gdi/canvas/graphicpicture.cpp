#include "platform/gdi/canvas/graphicpicture.h"

#include <string>

#include "platform/gdi/canvas/bmpdamage.h"
#include "platform/gdi/canvas/icon.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/gdi/metafile/metafile.h"
#include "platform/sysutils.h"

void DrawOnWhite(const TGraphic& graphic, TBitmap& dest, const std::function<void(TCanvas&)>& draw,
                 int64_t budget) {
  const int32_t width = graphic.Width(), height = graphic.Height();
  if (!WithinPixelBudget(width, height, budget))
    throw EGraphicReadError("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels exceeds the " + std::to_string(budget) + " pixels it may be drawn at",
                            TGraphicReadFailure{"", kReadTagDrawBudget, {width, height, budget}, {}});
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(width, height);
  TCanvas& canvas = dest.Canvas();
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(Rect(0, 0, dest.Width(), dest.Height()));
  draw(canvas);
}

const std::vector<uint8_t>& TGraphic::IccProfile() const {
  static const std::vector<uint8_t> none;
  return none;
}

// Any graphic a bitmap can take pixel by pixel, converted to 24 bits.
void TGraphic::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter&) {
  damage = {};
  dest.Assign(*this);
  if (dest.PixelFormat() != pf24bit) dest.SetPixelFormat(pf24bit);
}

// A bitmap read from a file reports what its reader found damaged.
void TBitmap::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) {
  TGraphic::DecodeTo24Bit(dest, damage, cmykToBgr);
  if (!LastBitmapLoadDamage().empty())
    damage = TGraphicReadFailure{"BMP", kReadTagRunLengthCut, {}, "Bitmap image is damaged: " + LastBitmapLoadDamage()};
}

// Straight into `dest`, no second copy of the pixels.
void TJPEGImage::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) {
  CmykToBgr = cmykToBgr;
  DecodeTo(dest, damage);
}

void TIcon::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter&) {
  damage = {};
  DrawOnWhite(*this, dest, [this](TCanvas& canvas) { DrawIcon(canvas, 0, 0, *this); });
}

void TMetafile::DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter&) {
  damage = {};
  DrawOnWhite(*this, dest, [this](TCanvas& canvas) { canvas.Draw(0, 0, *this); }, kMaxMetafilePixels);
}
