#include "imaging/model/imrotate.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/model/imarith.h"
#include "imaging/model/imbitmap_plain.h"
#include "imaging/model/imrotate_shear.h"

namespace {

TPlainPercent Percent(const TIMProgressEvent& onProgress, TObject* sender) {
  if (!onProgress) return nullptr;
  return [&onProgress, sender](int32_t v) { onProgress(sender, v); };
}

// Writes an engine's result back into the bitmap in its own format.
void StoreInPlace(const TPlainImage& result, TIMBitmap& bitmap) {
  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  const std::vector<TIMRGB> palette = SavePalette(bitmap);
  PlainToBitmap(result, bitmap, format, palette.empty() ? nullptr : palette.data());
}

bool IsByteFormat8(TIMBitmap& b) { return b.GetPixelFormat() == im8g || b.GetPixelFormat() == im8p; }

// The bytes of one pixel of `format` filled with `value` as FillWithValue
// reads it (a TColor for colour formats).
std::vector<uint8_t> FillPixel(TIMPixelFormatKind format, TColor value) {
  TIMBitmap one;
  one.FileStorageThreshold = INT64_MAX;
  one.AllocateImage(1, 1, format);
  one.FillWithValue(value);
  const int32_t bytes = (one.GetBitsPerPixel() + 7) / 8;
  const uint8_t* row = one.RowPointer(0);
  return std::vector<uint8_t>(row, row + bytes);
}

void QuarterTurnInto(TIMBitmap& source, TIMBitmap& dest, bool clockwise) {
  const TPlainImage plain = BitmapToPlain(source);
  const std::vector<TIMRGB> palette = SavePalette(source);
  PlainToBitmap(clockwise ? QuarterTurnCW(plain) : QuarterTurnCCW(plain), dest, source.GetPixelFormat(),
                palette.empty() ? nullptr : palette.data());
}

}  // namespace

bool IsMultipleOf90(double Angle) {
  if (!std::isfinite(Angle) || std::trunc(Angle) != Angle) return false;
  return std::fmod(static_cast<long double>(Angle), 90.0L) == 0;
}

void RotateStandard(TIMBitmap& Bitmap, bool Antialias, TObject* Sender, const TIMProgressEvent& OnProgress,
                    const TIMRGB& Background, double Angle) {
  if (Bitmap.IsEmpty()) return;
  const TIMPixelFormatKind format = Bitmap.GetPixelFormat();
  if (format == im24RGB) {
    TPlainImage plain = BitmapToPlain(Bitmap);
    const uint8_t bg[3] = {Background.Blue, Background.Green, Background.Red};
    RotateStandardPlain(plain, Antialias, bg, Angle, Percent(OnProgress, Sender));
    StoreInPlace(plain, Bitmap);
  } else if (format == im1g) {
    const bool set = Background.Red != 0 && Background.Green != 0 && Background.Blue != 0;
    RotateMono(Bitmap, set, OnProgress, Sender, Angle);
  } else if (IsMultipleOf90(Angle)) {
    RotateByQuarterTurns(Bitmap, Angle);
  } else {
    RotateGeneral(Bitmap, RGB(Background.Red, Background.Green, Background.Blue), Sender, OnProgress, Angle);
  }
}

void RotateStandard8(TIMBitmap& Bitmap, bool Antialias, uint8_t Background, TObject* Sender,
                     const TIMProgressEvent& OnProgress, double Angle) {
  if (Bitmap.IsEmpty() || !IsByteFormat8(Bitmap)) return;
  TPlainImage plain = BitmapToPlain(Bitmap);
  RotateStandardPlain(plain, Antialias, &Background, Angle, Percent(OnProgress, Sender));
  StoreInPlace(plain, Bitmap);
}

void RotateMono(TIMBitmap& Bitmap, bool BackgroundSet, const TIMProgressEvent& OnProgress, TObject* Sender,
                double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im1g) return;
  StoreInPlace(RotateTruncatedPlain(BitmapToPlain(Bitmap), BackgroundSet ? 1 : 0, Angle, Percent(OnProgress, Sender)),
               Bitmap);
}

void RotateByte8(TIMBitmap& Bitmap, uint8_t Background, double Angle) {
  if (Bitmap.IsEmpty() || !IsByteFormat8(Bitmap)) return;
  StoreInPlace(RotateTruncatedPlain(BitmapToPlain(Bitmap), Background, Angle, nullptr), Bitmap);
}

void QuarterTurnCW24(TIMBitmap& Source, TIMBitmap& Dest) {
  if (!Source.IsEmpty() && Source.GetBitsPerPixel() == 24) QuarterTurnInto(Source, Dest, true);
}
void QuarterTurnCCW24(TIMBitmap& Source, TIMBitmap& Dest) {
  if (!Source.IsEmpty() && Source.GetBitsPerPixel() == 24) QuarterTurnInto(Source, Dest, false);
}
void QuarterTurnCW8(TIMBitmap& Source, TIMBitmap& Dest) {
  if (!Source.IsEmpty() && Source.GetBitsPerPixel() == 8) QuarterTurnInto(Source, Dest, true);
}
void QuarterTurnCCW8(TIMBitmap& Source, TIMBitmap& Dest) {
  if (!Source.IsEmpty() && Source.GetBitsPerPixel() == 8) QuarterTurnInto(Source, Dest, false);
}

void RotateByQuarterTurns(TIMBitmap& Bitmap, double Angle) {
  if (Bitmap.IsEmpty() || !IsMultipleOf90(Angle)) return;
  const long double q = std::fmod(static_cast<long double>(Angle), 360.0L);
  if (q == 0) return;
  TPlainImage plain = BitmapToPlain(Bitmap);
  if (q == 90 || q == -270) {
    plain = QuarterTurnCCW(plain);
  } else if (q == -90 || q == 270) {
    plain = QuarterTurnCW(plain);
  } else {
    plain = HalfTurn(plain);
  }
  StoreInPlace(plain, Bitmap);
}

void RotateInterpolated(TIMBitmap& Bitmap, TColor Background, TIMRotateQuality Mode, TObject* Sender,
                        const TIMProgressEvent& OnProgress, double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im24RGB || !std::isfinite(Angle)) return;
  const TIMRGB c = ColorToRGBPixel(Background);
  const uint8_t bg[3] = {c.Blue, c.Green, c.Red};
  StoreInPlace(RotateInterpolatedPlain(BitmapToPlain(Bitmap), bg, Mode, Angle, Percent(OnProgress, Sender)), Bitmap);
}

void RotateInterpolated8(TIMBitmap& Bitmap, uint8_t Background, TIMRotateQuality Mode, double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetBitsPerPixel() != 8 || !std::isfinite(Angle)) return;
  StoreInPlace(RotateInterpolatedPlain(BitmapToPlain(Bitmap), &Background, Mode, Angle, nullptr), Bitmap);
}

void RotateGeneral(TIMBitmap& Bitmap, TColor Background, TObject* Sender, const TIMProgressEvent& OnProgress,
                   double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetBitsPerPixel() % 8 != 0 || !std::isfinite(Angle)) return;
  const std::vector<uint8_t> bg = FillPixel(Bitmap.GetPixelFormat(), Background);
  StoreInPlace(RotateGeneralPlain(BitmapToPlain(Bitmap), bg.data(), Angle, Percent(OnProgress, Sender)), Bitmap);
}

void RotateNearest(TIMBitmap& Source, TIMBitmap& Target, TColor Background, double Angle,
                   const TIMProgressEvent& OnProgress, TObject* Sender) {
  if (Source.IsEmpty() || !std::isfinite(Angle)) return;
  const TIMPixelFormatKind format = Source.GetPixelFormat();
  const std::vector<uint8_t> bg = FillPixel(format, Background);
  const std::vector<TIMRGB> palette = SavePalette(Source);
  PlainToBitmap(RotateNearestPlain(BitmapToPlain(Source), bg.data(), Angle, Percent(OnProgress, Sender)), Target,
                format, palette.empty() ? nullptr : palette.data());
}
