// The pixel-format conversion matrix of TIMBitmap. Every pair goes row by
// row; sources whose conversion the matrix defines "via 24-bit RGB" are read
// into a 24-bit row buffer first, so the caller's source is never changed.
#include "imaging/model/colour/impixelconv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/colour/immono.h"
#include "imaging/model/quant/neurquant.h"

const uint8_t OrderedDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace detail {
namespace {

// trunc(v) when it fits in 64 bits; 0 for NaN, infinities and values
// beyond, as GetPixelAsRGB reads them.
int64_t TruncOrZero(long double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18L) return 0;
  return static_cast<int64_t>(v);  // in range: truncates toward zero
}

}  // namespace
}  // namespace detail

uint8_t FloatToLow8(float v) {
  return static_cast<uint8_t>(detail::TruncOrZero(static_cast<long double>(v) * 255.0L) & 0xFF);
}

uint16_t FloatToLow16(float v) {
  return static_cast<uint16_t>(detail::TruncOrZero(static_cast<long double>(v) * 65535.0L) & 0xFFFF);
}

namespace detail {
namespace {

uint16_t Word(const uint8_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}
void PutWord(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }
float Float(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
bool Bit(const uint8_t* row, int32_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// 24-bit RGB to 16-bit gray with the weights 0.212, 0.713, 0.075 in
// unsigned 32-bit arithmetic.
uint16_t Gray16Of24(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r * 257u * 212u + g * 257u * 713u + b * 257u * 75u) / 1000u);
}

float FloatOf24(int32_t r, int32_t g, int32_t b) {
  return static_cast<float>((r * 0.2126 + g * 0.7152 + b * 0.0722) / 255.0);
}

// The row of a source in any format as 24-bit RGB: the row itself for
// im24RGB, else converted into `scratch`.
const uint8_t* As24(const uint8_t* src, TIMPixelFormatKind format, const TIMRGB* palette, int32_t width,
                    std::vector<uint8_t>& scratch) {
  if (format == im24RGB) return src;
  PixelRowToRGB24(src, format, palette, width, scratch.data());
  return scratch.data();
}

// One destination row from one source row, for every destination but im8p
// and the threshold reduction to im1g (both need the whole image).
void ConvertRow(const uint8_t* s, TIMPixelFormatKind sf, const TIMRGB* palette, uint8_t* d,
                TIMPixelFormatKind df, int32_t width, int32_t y, std::vector<uint8_t>& scratch) {
  switch (df) {
    case im1g: {
      // Ordered dither of a level 0..63.
      auto level = [&](int32_t x) -> int32_t {
        switch (sf) {
          case im8g: return s[x] >> 2;
          case im16gray: return Word(s + 2 * x) >> 10;
          case im32f: return FloatToLow8(Float(s + 4 * x)) >> 2;
          default: {
            const uint8_t* p = s + 3 * x;
            return GrayOfRGB(p[2], p[1], p[0]) >> 2;
          }
        }
      };
      if (sf != im8g && sf != im16gray && sf != im32f) s = As24(s, sf, palette, width, scratch);
      for (int32_t x = 0; x < width; ++x) {
        if (level(x) > OrderedDitherMatrix[x & 7][y & 7]) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      return;
    }
    case im8g:
      switch (sf) {
        case im1g:
          for (int32_t x = 0; x < width; ++x) d[x] = Bit(s, x) ? 255 : 0;
          return;
        case im16gray:
          for (int32_t x = 0; x < width; ++x) d[x] = static_cast<uint8_t>(Word(s + 2 * x) >> 8);
          return;
        case im32f:
          for (int32_t x = 0; x < width; ++x) d[x] = FloatToLow8(Float(s + 4 * x));
          return;
        default: {
          const uint8_t* p = As24(s, sf, palette, width, scratch);
          for (int32_t x = 0; x < width; ++x, p += 3) d[x] = static_cast<uint8_t>(GrayOfRGB(p[2], p[1], p[0]));
          return;
        }
      }
    case im16gray:
      switch (sf) {
        case im1g:
          for (int32_t x = 0; x < width; ++x) PutWord(d + 2 * x, Bit(s, x) ? 65535 : 0);
          return;
        case im8g:
          for (int32_t x = 0; x < width; ++x) PutWord(d + 2 * x, static_cast<uint16_t>(s[x] * 257));
          return;
        case im32f:
          for (int32_t x = 0; x < width; ++x) PutWord(d + 2 * x, FloatToLow16(Float(s + 4 * x)));
          return;
        case imRGB48:
          for (int32_t x = 0; x < width; ++x) {
            const uint32_t r = Word(s + 6 * x);
            const uint32_t g = Word(s + 6 * x + 2);
            const uint32_t b = Word(s + 6 * x + 4);
            PutWord(d + 2 * x, static_cast<uint16_t>((r * 212u + g * 713u + b * 75u) / 1000u));
          }
          return;
        default: {
          const uint8_t* p = As24(s, sf, palette, width, scratch);
          for (int32_t x = 0; x < width; ++x, p += 3) PutWord(d + 2 * x, Gray16Of24(p[2], p[1], p[0]));
          return;
        }
      }
    case im24RGB:
      PixelRowToRGB24(s, sf, palette, width, d);
      return;
    case im32f:
      switch (sf) {
        case im1g:
          for (int32_t x = 0; x < width; ++x) PutFloat(d + 4 * x, Bit(s, x) ? 1.0f : 0.0f);
          return;
        case im8g:
          for (int32_t x = 0; x < width; ++x) PutFloat(d + 4 * x, static_cast<float>(s[x] / 255.0));
          return;
        case im16gray:
          for (int32_t x = 0; x < width; ++x) PutFloat(d + 4 * x, static_cast<float>(Word(s + 2 * x) / 65535.0));
          return;
        case imRGB48:
          for (int32_t x = 0; x < width; ++x) {
            const double r = Word(s + 6 * x);
            const double g = Word(s + 6 * x + 2);
            const double b = Word(s + 6 * x + 4);
            PutFloat(d + 4 * x,
                     static_cast<float>((r * 0.2126 / 256 + g * 0.7152 / 256 + b * 0.0722 / 256) / 255.0));
          }
          return;
        default: {
          const uint8_t* p = As24(s, sf, palette, width, scratch);
          for (int32_t x = 0; x < width; ++x, p += 3) PutFloat(d + 4 * x, FloatOf24(p[2], p[1], p[0]));
          return;
        }
      }
    case imCMYK: {
      const uint8_t* p = As24(s, sf, palette, width, scratch);
      RgbRowToCmyk(reinterpret_cast<const TIMRGB*>(p), reinterpret_cast<TIMCMYK*>(d), width);
      return;
    }
    case imRGB48:
      switch (sf) {
        case im1g:
          for (int32_t x = 0; x < width; ++x) {
            const uint16_t v = Bit(s, x) ? 65535 : 0;
            PutWord(d + 6 * x, v);
            PutWord(d + 6 * x + 2, v);
            PutWord(d + 6 * x + 4, v);
          }
          return;
        case im8g:
        case im16gray:
        case im32f:
          for (int32_t x = 0; x < width; ++x) {
            const uint16_t v = sf == im8g       ? static_cast<uint16_t>(s[x] * 257)
                               : sf == im16gray ? Word(s + 2 * x)
                                                : FloatToLow16(Float(s + 4 * x));
            PutWord(d + 6 * x, v);
            PutWord(d + 6 * x + 2, v);
            PutWord(d + 6 * x + 4, v);
          }
          return;
        default: {
          const uint8_t* p = As24(s, sf, palette, width, scratch);
          for (int32_t x = 0; x < width; ++x, p += 3) {
            PutWord(d + 6 * x, static_cast<uint16_t>(p[2] * 257));
            PutWord(d + 6 * x + 2, static_cast<uint16_t>(p[1] * 257));
            PutWord(d + 6 * x + 4, static_cast<uint16_t>(p[0] * 257));
          }
          return;
        }
      }
    case imCIELab: {
      const uint8_t* p = As24(s, sf, palette, width, scratch);
      for (int32_t x = 0; x < width; ++x, p += 3) {
        const TIMCIELab lab = RGBToCIELab(TIMRGB{p[0], p[1], p[2]});
        d[3 * x] = lab.L;
        d[3 * x + 1] = static_cast<uint8_t>(lab.a);
        d[3 * x + 2] = static_cast<uint8_t>(lab.b);
      }
      return;
    }
    case im32RGBX: {
      const uint8_t* p = As24(s, sf, palette, width, scratch);
      for (int32_t x = 0; x < width; ++x, p += 3) {
        d[4 * x] = p[0];
        d[4 * x + 1] = p[1];
        d[4 * x + 2] = p[2];
        d[4 * x + 3] = 255;
      }
      return;
    }
    default:
      return;
  }
}

// Bytes of a row that hold pixels; the rest of the row is alignment.
size_t UsedRowBytes(TIMPixelFormatKind format, int32_t width) {
  return (static_cast<size_t>(width) * static_cast<size_t>(PixelFormatBits[format]) + 7) / 8;
}

void ClearTail(uint8_t* row, size_t used, int32_t rowLength) {
  if (static_cast<size_t>(rowLength) > used) std::memset(row + used, 0, static_cast<size_t>(rowLength) - used);
}

// im8p destination: palettes and indexes by source format.
void ConvertToPaletteImage(TIMBitmap& src, TIMBitmap& dst) {
  const TIMPixelFormatKind sf = src.GetPixelFormat();
  const int32_t width = src.GetWidth();
  const int32_t height = src.GetHeight();
  TIMRGB* palette = dst.Palette();
  if (palette == nullptr) return;
  auto grayRamp = [&] {
    for (int32_t i = 0; i < 256; ++i) palette[i] = TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                                          static_cast<uint8_t>(i)};
  };
  auto eachRow = [&](auto&& fill) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = src.RowPointer(y);
      uint8_t* d = dst.RowPointer(y);
      fill(s, d);
      ClearTail(d, static_cast<size_t>(width), dst.RowLength());
    }
  };
  switch (sf) {
    case im1g:
      palette[0] = TIMRGB{0, 0, 0};
      palette[1] = TIMRGB{255, 255, 255};
      eachRow([&](const uint8_t* s, uint8_t* d) {
        for (int32_t x = 0; x < width; ++x) d[x] = Bit(s, x) ? 1 : 0;
      });
      break;
    case im8g:
      grayRamp();
      eachRow([&](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, static_cast<size_t>(width)); });
      break;
    case im16gray:
      grayRamp();
      eachRow([&](const uint8_t* s, uint8_t* d) {
        for (int32_t x = 0; x < width; ++x) d[x] = static_cast<uint8_t>(Word(s + 2 * x) >> 8);
      });
      break;
    case im32f:
      grayRamp();
      eachRow([&](const uint8_t* s, uint8_t* d) {
        for (int32_t x = 0; x < width; ++x) d[x] = FloatToLow8(Float(s + 4 * x));
      });
      break;
    case im24RGB:
    case imCMYK:
    case imRGB48:
    case imCIELab:
    case im32RGBX: {
      // The quantizer reads a 24-bit image; other colour formats are
      // converted into a private 24-bit copy first.
      TIMBitmap copy;
      TIMBitmap* rgb = &src;
      if (sf != im24RGB) {
        copy.FileStorageThreshold = dst.FileStorageThreshold;
        if (!copy.AllocateImage(width, height, im24RGB)) return;
        TAccessScope writeOnly(copy, 2);
        std::vector<uint8_t> unused;
        for (int32_t y = 0; y < height; ++y)
          ConvertRow(src.RowPointer(y), sf, src.Palette(), copy.RowPointer(y), im24RGB, width, y, unused);
        rgb = &copy;
      }
      // The palette has 256 entries: more colours cannot be indexed.
      const int32_t colours = std::clamp(dst.QuantizeColors, 1, 256);
      TIMRGB built[256] = {};
      TAccessScope readOnly(*rgb, 1);
      TIMQuantizer quantizer(*rgb, built, colours);
      std::copy(built, built + 256, palette);
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rgb->RowPointer(y);
        uint8_t* d = dst.RowPointer(y);
        for (int32_t x = 0; x < width; ++x, s += 3) {
          const int32_t index = quantizer.ColorIndex(TIMRGB{s[0], s[1], s[2]});
          d[x] = static_cast<uint8_t>(std::clamp(index, 0, 255));
        }
        ClearTail(d, static_cast<size_t>(width), dst.RowLength());
      }
      break;
    }
    default:
      break;
  }
}

void ConvertPixels(TIMBitmap& src, TIMBitmap& dst) {
  const TIMPixelFormatKind sf = src.GetPixelFormat();
  const TIMPixelFormatKind df = dst.GetPixelFormat();
  if (sf == df || sf == imNoFormat || df == imNoFormat) return;
  const int32_t width = src.GetWidth();
  const int32_t height = src.GetHeight();
  if (df == im8p) {
    ConvertToPaletteImage(src, dst);
    return;
  }
  if (df == im1g && dst.MonoReductionMethod != 0) {
    if (dst.MonoReductionMethod == 1) {
      ProgressRecord silent;
      ConvertToBlackWhite(src, dst, kThresholdMean, silent);
    }
    return;
  }
  TAccessScope readOnly(src, 1);
  TAccessScope writeOnly(dst, 2);
  std::vector<uint8_t> scratch(static_cast<size_t>(width) * 3);
  const size_t used = UsedRowBytes(df, width);
  const TIMRGB* palette = src.Palette();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = dst.RowPointer(y);
    if (df == im1g) std::memset(d, 0, static_cast<size_t>(dst.RowLength()));
    ConvertRow(src.RowPointer(y), sf, palette, d, df, width, y, scratch);
    ClearTail(d, used, dst.RowLength());
  }
}

bool VclCanHold(TIMPixelFormatKind f) {
  return f == im1g || f == im8p || f == im8g || f == im24RGB || f == im32RGBX;
}

}  // namespace
}  // namespace detail

void TIMBitmap::ConvertPixelFormat(TIMBitmap& source) {
  if (&source == this) return;
  if (source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight() || location_ == imTBitmap) return;
  if (source.GetPixelFormat() != imNoFormat) detail::ConvertPixels(source, *this);
  if (source.alphaChannel_) {
    alphaChannel_ = std::move(source.alphaChannel_);
    alphaChannel_->isAlphaChannel_ = true;
  }
  ApplyPaletteToVclBitmap();
}

void TIMBitmap::ChangePixelFormat(TIMPixelFormatKind format) {
  if (location_ != imTBitmap) {
    TIMBitmap aside;
    MoveStorageTo(aside);
    isAlphaChannel_ = aside.isAlphaChannel_;
    if (AllocateImage(aside.width_, aside.height_, format) && aside.pixelFormat_ != imNoFormat) {
      ConvertPixelFormat(aside);
    }
    return;
  }

  TBitmap* v = vclBitmap_;
  if (v != nullptr && !v->Empty()) {
    SyncWithVclBitmap();
    // A TBitmap keeps 16-bit gray as 8-bit gray.
    const TIMPixelFormatKind target = format == im16gray ? im8g : format;
    const TIMPixelFormatKind current = pixelFormat_;
    if (current == target) {
      // Nothing to convert.
    } else if (current == im24RGB && target == im1g) {
      // Reduced in place through a second image that wraps the same TBitmap.
      TIMBitmap wrapper;
      wrapper.WrapVclBitmap(v, false);
      ProgressRecord silent;
      if (MonoReductionMethod == 0) OrderedDitherToMono(wrapper, silent);
      else if (MonoReductionMethod == 1) ThresholdToMono(wrapper, kThresholdMean, silent);
    } else if (detail::VclCanHold(target)) {
      // Any other format a TBitmap can hold: converted in a copy and copied
      // back, so the rows always match the format reported.
      TIMBitmap work;
      work.FileStorageThreshold = FileStorageThreshold;
      work.CopyPixelsFrom(*this);
      work.MonoReductionMethod = MonoReductionMethod;
      work.QuantizeColors = QuantizeColors;
      work.ChangePixelFormat(target);
      if (work.CurrentPixelFormat() == target && !work.IsEmpty()) CopyPixelsFrom(work);
    }
  } else if (v != nullptr) {
    if (format == im1g) v->SetPixelFormat(pf1bit);
    else if (format == im24RGB) v->SetPixelFormat(pf24bit);
  }
  const TIMPixelFormatKind known = format < kPixelFormatCount ? format : imNoFormat;
  pixelFormat_ = known;
  bitsPerPixel_ = PixelFormatBits[known];
  channelCount_ = PixelFormatChannels[known];
  if (v != nullptr) rowLength_ = static_cast<int32_t>(v->RowBytes());
  RebuildRowTable();
  // The fields follow what the TBitmap really holds, so rows are never read
  // in a format the TBitmap did not take on.
  SyncWithVclBitmap();
}
