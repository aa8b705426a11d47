#include "imaging/model/transform/imrotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap_plain.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/transform/imrotate_fast.h"
#include "imaging/model/transform/imrotate_shear.h"

namespace {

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

// Writes `src` turned by `turns` quarter turns counter-clockwise (1, 2 or 3)
// into rows of B-byte pixels, walking square tiles so that the column-wise
// side stays in the cache.
template <int B>
void TurnIntoRows(const TPlainImage& src, int turns, uint8_t* const* rows) {
  const int32_t w = src.Width, h = src.Height;
  if (turns == 2) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* in = src.Row(h - 1 - y);
      uint8_t* out = rows[y];
      for (int32_t x = 0; x < w; ++x) std::memcpy(out + static_cast<size_t>(x) * B, in + static_cast<size_t>(w - 1 - x) * B, B);
    }
    return;
  }
  constexpr int32_t kTile = 64;
  for (int32_t ty = 0; ty < w; ty += kTile) {
    const int32_t ty1 = std::min(w, ty + kTile);
    for (int32_t tx = 0; tx < h; tx += kTile) {
      const int32_t tx1 = std::min(h, tx + kTile);
      for (int32_t y = ty; y < ty1; ++y) {
        uint8_t* out = rows[y];
        for (int32_t x = tx; x < tx1; ++x) {
          // Counter-clockwise: Dest(x, y) = Source(W - 1 - y, x); clockwise:
          // Dest(x, y) = Source(y, H - 1 - x).
          const uint8_t* in = turns == 1 ? src.At(w - 1 - y, x) : src.At(y, h - 1 - x);
          std::memcpy(out + static_cast<size_t>(x) * B, in, B);
        }
      }
    }
  }
}

// Turns the bitmap exactly by `turns` quarter turns counter-clockwise
// (taken modulo 4), writing straight into its new storage where the rows
// stay in place (memory or TBitmap), through a turned copy otherwise.
void TurnExactly(TIMBitmap& bitmap, int64_t turns) {
  turns = ((turns % 4) + 4) % 4;
  if (turns == 0 || bitmap.IsEmpty()) return;
  if (FastPathsEnabled() && TurnBitmapFast(bitmap, static_cast<int>(turns))) return;
  const TPlainImage src = BitmapToPlain(bitmap);
  auto turned = [&]() {
    return turns == 1 ? QuarterTurnCCW(src) : turns == 3 ? QuarterTurnCW(src) : HalfTurn(src);
  };
  const int32_t bytes = bitmap.GetBitsPerPixel() / 8;
  if (bitmap.GetBitsPerPixel() % 8 != 0 || bytes > 6 || bitmap.Location() == imTempFile) {
    StoreInPlace(turned(), bitmap);
    return;
  }
  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  const std::vector<TIMRGB> palette = SavePalette(bitmap);
  const int32_t nw = turns == 2 ? src.Width : src.Height;
  const int32_t nh = turns == 2 ? src.Height : src.Width;
  if (!bitmap.AllocateImage(nw, nh, format)) return;
  bitmap.AllSet = false;
  for (size_t i = 0; i < palette.size() && static_cast<int32_t>(i) < bitmap.GetPaletteCount(); ++i) {
    bitmap.SetPaletteEntry(static_cast<int32_t>(i), palette[i]);
  }
  if (bitmap.Location() == imTempFile) {
    StoreInPlace(turned(), bitmap);
    return;
  }
  std::vector<uint8_t*> rows(static_cast<size_t>(nh));
  for (int32_t y = 0; y < nh; ++y) rows[static_cast<size_t>(y)] = bitmap.RowPointer(y);
  switch (bytes) {
    case 1: TurnIntoRows<1>(src, static_cast<int>(turns), rows.data()); break;
    case 2: TurnIntoRows<2>(src, static_cast<int>(turns), rows.data()); break;
    case 3: TurnIntoRows<3>(src, static_cast<int>(turns), rows.data()); break;
    case 4: TurnIntoRows<4>(src, static_cast<int>(turns), rows.data()); break;
    case 6: TurnIntoRows<6>(src, static_cast<int>(turns), rows.data()); break;
    default: StoreInPlace(turned(), bitmap); break;
  }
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
    const int64_t m = ReducedThousandths(Angle);
    if (m % 90000 == 0) {  // whole quarter turns only: no shear
      TurnExactly(Bitmap, m / 90000);
      return;
    }
    TPlainImage plain = BitmapToPlain(Bitmap);
    const uint8_t bg[3] = {Background.Blue, Background.Green, Background.Red};
    RotateStandardPlain(plain, Antialias, bg, Angle, PlainPercent(OnProgress, Sender));
    StoreInPlace(plain, Bitmap);
  } else if (format == im1g) {
    const bool set = Background.Red != 0 && Background.Green != 0 && Background.Blue != 0;
    ProgressRecord progress;
    progress.OnProgress = OnProgress;
    progress.Sender = Sender;
    RotateMono(Bitmap, set, progress, Angle);
  } else if (IsMultipleOf90(Angle)) {
    RotateByQuarterTurns(Bitmap, Angle);
  } else {
    RotateGeneral(Bitmap, RGB(Background.Red, Background.Green, Background.Blue), Sender, OnProgress, Angle);
  }
}

void RotateStandard8(TIMBitmap& Bitmap, bool Antialias, uint8_t Background, TObject* Sender,
                     const TIMProgressEvent& OnProgress, double Angle) {
  if (Bitmap.IsEmpty() || !IsByteFormat8(Bitmap)) return;
  const int64_t m = ReducedThousandths(Angle);
  if (m % 90000 == 0) {
    TurnExactly(Bitmap, m / 90000);
    return;
  }
  TPlainImage plain = BitmapToPlain(Bitmap);
  RotateStandardPlain(plain, Antialias, &Background, Angle, PlainPercent(OnProgress, Sender));
  StoreInPlace(plain, Bitmap);
}

void RotateMono(TIMBitmap& Bitmap, bool BackgroundSet, ProgressRecord& Progress, double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im1g) return;
  StoreInPlace(RotateTruncatedPlain(BitmapToPlain(Bitmap), BackgroundSet ? 1 : 0, Angle,
                                    PlainPercent(Progress.OnProgress, Progress.Sender)),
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
  TurnExactly(Bitmap, static_cast<int64_t>(q / 90));
}

void RotateInterpolated(TIMBitmap& Bitmap, TColor Background, TIMRotateQuality Mode, TObject* Sender,
                        const TIMProgressEvent& OnProgress, double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im24RGB || !std::isfinite(Angle)) return;
  const TIMRGB c = ColorToRGBPixel(Background);
  const uint8_t bg[3] = {c.Blue, c.Green, c.Red};
  StoreInPlace(RotateInterpolatedPlain(BitmapToPlain(Bitmap), bg, Mode, Angle, PlainPercent(OnProgress, Sender)), Bitmap);
}

void RotateInterpolated8(TIMBitmap& Bitmap, uint8_t Background, TIMRotateQuality Mode, double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetBitsPerPixel() != 8 || !std::isfinite(Angle)) return;
  StoreInPlace(RotateInterpolatedPlain(BitmapToPlain(Bitmap), &Background, Mode, Angle, nullptr), Bitmap);
}

void RotateGeneral(TIMBitmap& Bitmap, TColor Background, TObject* Sender, const TIMProgressEvent& OnProgress,
                   double Angle) {
  if (Bitmap.IsEmpty() || Bitmap.GetBitsPerPixel() % 8 != 0 || !std::isfinite(Angle)) return;
  const std::vector<uint8_t> bg = FillPixel(Bitmap.GetPixelFormat(), Background);
  StoreInPlace(RotateGeneralPlain(BitmapToPlain(Bitmap), bg.data(), Angle, PlainPercent(OnProgress, Sender)), Bitmap);
}

void RotateNearest(TIMBitmap& Source, TIMBitmap& Target, TColor Background, double Angle,
                   const TIMProgressEvent& OnProgress, TObject* Sender) {
  if (Source.IsEmpty() || !std::isfinite(Angle)) return;
  const TIMPixelFormatKind format = Source.GetPixelFormat();
  const std::vector<uint8_t> bg = FillPixel(format, Background);
  const std::vector<TIMRGB> palette = SavePalette(Source);
  PlainToBitmap(RotateNearestPlain(BitmapToPlain(Source), bg.data(), Angle, PlainPercent(OnProgress, Sender)), Target,
                format, palette.empty() ? nullptr : palette.data());
}
