#include "imaging/io/tiff/tiffstrips.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/io/common/impackbits.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/tiff/faxcodec.h"
#include "imaging/io/tiff/tiffjpeg.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitrun.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/imutils.h"
#include "platform/codecs/inflate.h"
#include "platform/sysutils.h"



// The inflater over one strip: inflates blocks of rows into a buffer that
// stays in cache and hands rows out of it, never inflating more than the
// strip's rows (no zip bomb); once the data end, fail or ask for a
// dictionary every further byte reads as zero. Bytes after the end of the
// zlib data are ignored.
struct TTiffStripState::Inflater {
  Inflater(const uint8_t* data, int64_t size, int64_t rowBytes, int32_t rows)
      : rowBytes(std::max<int64_t>(rowBytes, 0)), rowsLeft(rows) {
    z.Input(data, std::max<int64_t>(size, 0));
    // About 256 KiB of whole rows, at least one, at most the strip.
    const int64_t perBlock = std::clamp<int64_t>((int64_t{1} << 18) / std::max<int64_t>(this->rowBytes, 1), 1,
                                                 std::max(rows, 1));
    capacity = perBlock * this->rowBytes;
    block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity) + 1);
  }

  // The next row's RowBytes bytes, inside the block.
  const uint8_t* NextRow() {
    if (at + rowBytes > have) Refill();
    const uint8_t* row = block.get() + at;
    at += rowBytes;
    return row;
  }

 private:
  // Inflates a new block (whole blocks are used up before the next one);
  // what the data cannot give is zero.
  void Refill() {
    // The last block holds only the rows the strip has left.
    const int64_t want = std::min(capacity, std::max<int64_t>(rowsLeft, 1) * rowBytes);
    rowsLeft -= want / std::max<int64_t>(rowBytes, 1);
    int64_t produced = 0;
    if (want > 0) z.Inflate(block.get(), want, produced);
    if (produced < want) std::memset(block.get() + produced, 0, static_cast<size_t>(want - produced));
    have = want;
    at = 0;
  }

  TInflater z;
  int64_t rowBytes;
  int64_t rowsLeft;  // rows of the strip not yet inflated
  std::unique_ptr<uint8_t[]> block;
  int64_t capacity = 0;
  int64_t have = 0;
  int64_t at = 0;
};

TTiffStripState::~TTiffStripState() { FreeLzw(); }

void TTiffStripState::FreeLzw() {
  if (LzwState != nullptr && LzwProc != nullptr) LzwProc(nullptr, 0, 0, LzwState);
  LzwState = nullptr;
}

int64_t TiffRowBytes(int32_t Samples, int32_t Width, int32_t BitsPerSample) {
  return (int64_t{Samples} * Width * BitsPerSample + 7) / 8;
}

void TTiffStripState::Start(uint8_t* data, int64_t size, int64_t rowBytes, int32_t width, int32_t samples) {
  Data = data;
  Size = size;
  Input = Consumed = BitPos = 0;
  Inflate.reset();
  NextRow = 0;
  FreeLzw();
  // Room for the 4-bit split (2 x row bytes) and for one byte or word per
  // sample, with slack for whole-word reads.
  const int64_t need = std::max<int64_t>(2 * rowBytes, int64_t{width} * samples * 2) + 16;
  Buffer.assign(static_cast<size_t>(need), 0);
  Reference.assign(static_cast<size_t>((int64_t{width} + 7) / 8 + 4), 0xFF);
  Row = Buffer.data();
}

namespace detail {
namespace {

void PackBitsRow(TTiffStripState& s, uint8_t* row, int64_t rowBytes) {
  int64_t used = 0;
  UnpackBits(s.Data + s.Consumed, std::max<int64_t>(s.Size - s.Consumed, 0), row, rowBytes, &used);
  s.Consumed += used;
}

// Copies up to n bytes at `at` of the strip, the rest zeros.
void CopyClamped(const TTiffStripState& s, int64_t at, uint8_t* dst, int64_t n) {
  const int64_t have = std::clamp<int64_t>(s.Size - at, 0, n);
  if (have > 0) std::memcpy(dst, s.Data + at, static_cast<size_t>(have));
  if (have < n) std::memset(dst + have, 0, static_cast<size_t>(n - have));
}

// Sample `i` of `bits` bits (most significant bit first) of a row of packed
// samples.
uint32_t PackedSample(const uint8_t* buf, int64_t i, int32_t bits) {
  const int64_t bit = i * bits;
  uint32_t v = 0;
  for (int32_t k = 0; k < bits; ++k) {
    const int64_t b = bit + k;
    v = (v << 1) | ((buf[b >> 3] >> (7 - (b & 7))) & 1);
  }
  return v;
}

bool IsGray(const TTIFFVars& v) {
  return v.Photometric == kPhotometricWhiteIsZero || v.Photometric == kPhotometricBlackIsZero;
}

}  // namespace
}  // namespace detail

using namespace detail;

bool DecodeStripRow(int32_t RowIndex, TTiffStripState& S, int64_t RowBytes, int32_t Width, int32_t Samples,
                    int32_t Rows, const TTIFFVars& Vars) {
  const int32_t bits = Vars.BitsPerSample;
  // Whole-byte samples are used where they lie; all others are unpacked.
  const bool wholeBytes = bits == 8 || bits == 16;
  uint8_t* buf = S.Target != nullptr && wholeBytes ? S.Target : S.Buffer.data();
  S.Row = buf;
  const int32_t fillOrder = Vars.FillOrder;
  S.FaxDamage = TFaxDamage::None;
  switch (Vars.Compression) {
    case kCompressionNone:
      if (wholeBytes && S.Input + RowBytes <= S.Size) {
        S.Row = S.Data + S.Input;  // read in place
      } else {
        CopyClamped(S, S.Input, buf, RowBytes);
      }
      S.Input = std::min(S.Input + RowBytes, S.Size);
      break;
    case kCompressionCcittRle:
      if (S.Input < S.Size) {
        S.Input += DecodeRowMH(buf, S.Data + S.Input, S.Size - S.Input, fillOrder, Width, &S.FaxDamage);
        S.Input = std::min(S.Input, S.Size);
      } else {
        std::memset(buf, 0xFF, static_cast<size_t>((int64_t{Width} + 7) / 8));
        S.FaxDamage = TFaxDamage::DataEnd;
      }
      break;
    case kCompressionCcittFax3:
      if (!FaxEolAt(S.Data, S.Size, fillOrder, S.BitPos)) S.FaxDamage = TFaxDamage::BadCode;
      if ((Vars.T4Options & kT4TwoDimensional) == 0)
        S.BitPos = DecodeRow1D(buf, S.Data, S.Size, fillOrder, S.BitPos, Width, &S.FaxDamage);
      else
        S.BitPos = DecodeRow2D(buf, S.Data, S.Size, true, fillOrder, S.BitPos, S.Reference.data(), Width,
                               &S.FaxDamage);
      break;
    case kCompressionCcittFax4:
      S.BitPos = DecodeRow2D(buf, S.Data, S.Size, (Vars.T4Options & 4) != 0, fillOrder, S.BitPos,
                             S.Reference.data(), Width, &S.FaxDamage);
      break;
    case kCompressionLzw: {
      if (Vars.LzwDecompressor == nullptr || RowBytes > INT32_MAX) return false;
      S.LzwProc = Vars.LzwDecompressor;
      uint8_t* out = Vars.LzwDecompressor(S.Data, S.Size, static_cast<int32_t>(RowBytes), S.LzwState);
      if (out == nullptr) return false;
      // Whole-byte samples are used where the decoder left them (the bytes
      // handed out are dropped at its next call).
      if (wholeBytes) {
        S.Row = out;
        return true;
      }
      std::memcpy(buf, out, static_cast<size_t>(RowBytes));
      break;
    }
    case kCompressionAdobeDeflate:
    case kCompressionDeflate:
      // Rows come in order; one asked for further on skips those between.
      if (!S.Inflate || RowIndex < S.NextRow) {
        S.Inflate = std::make_unique<TTiffStripState::Inflater>(S.Data, S.Size, RowBytes, Rows);
        S.NextRow = 0;
      }
      {
        const uint8_t* row = nullptr;
        for (; S.NextRow <= RowIndex; ++S.NextRow) row = S.Inflate->NextRow();
        if (wholeBytes) {
          S.Row = const_cast<uint8_t*>(row);  // read in place
          return true;
        }
        std::memcpy(buf, row, static_cast<size_t>(RowBytes));
      }
      break;
    case kCompressionPackBits:
      PackBitsRow(S, buf, RowBytes);
      break;
    default:
      std::memset(buf, 0, static_cast<size_t>(RowBytes));
      break;
  }
  if (S.Row != buf) return true;
  const int64_t samples = int64_t{Width} * Samples;
  const bool fax = Vars.Compression >= kCompressionCcittRle && Vars.Compression <= kCompressionCcittFax4;
  const int32_t converted = TiffConvertedBits(Vars);
  bool widened = false;
  if (bits == 4) {
    for (int64_t i = RowBytes - 1; i >= 0; --i) {
      const uint8_t b = buf[i];
      buf[2 * i + 1] = b & 0x0F;
      buf[2 * i] = b >> 4;
    }
    widened = true;
  } else if ((bits == 2 || bits == 3 || bits == 5 || bits == 6 || bits == 7 || (bits == 1 && converted == 8)) &&
             !fax) {
    // Backwards, in place: sample i ends at bit (i + 1) x bits.
    for (int64_t i = samples - 1; i >= 0; --i) buf[i] = static_cast<uint8_t>(PackedSample(buf, i, bits));
    widened = true;
  } else if (bits > 8 && bits < 16) {
    // One word per sample in the file's byte order, as 16-bit samples are
    // stored, scaled to the full range (4095 of 12 bits becomes 65535).
    // Backwards, in place: word i starts at byte 2i, at or after the last
    // byte of every sample before it.
    const uint32_t max = (1u << bits) - 1;
    const bool little = Vars.LittleEndian;
    for (int64_t i = samples - 1; i >= 0; --i) {
      const uint32_t w = (PackedSample(buf, i, bits) * 65535u + max / 2) / max;
      buf[2 * i + (little ? 0 : 1)] = static_cast<uint8_t>(w);
      buf[2 * i + (little ? 1 : 0)] = static_cast<uint8_t>(w >> 8);
    }
    return true;
  }
  if (!widened || Vars.Photometric == kPhotometricPalette) return true;
  const int64_t n = bits == 4 ? 2 * RowBytes : samples;
  const int32_t max = (1 << bits) - 1;
  if (IsGray(Vars)) {
    for (int64_t i = 0; i < n; ++i) {
      switch (bits) {
        case 4: buf[i] = static_cast<uint8_t>(buf[i] * 17); break;
        case 2: buf[i] = static_cast<uint8_t>(buf[i] * 85); break;
        case 7: buf[i] = static_cast<uint8_t>(buf[i] * 2); break;
        default: buf[i] = static_cast<uint8_t>(buf[i] * 255 / max); break;  // 1, 3, 5, 6 bits
      }
    }
  } else {
    // Colour samples to the full range of a byte, to the nearest value.
    for (int64_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>((buf[i] * 255 + max / 2) / max);
  }
  return true;
}

int32_t TiffConvertedBits(const TTIFFVars& Vars) {
  const int32_t bits = Vars.BitsPerSample;
  if (Vars.Photometric == kPhotometricPalette) return bits;
  if (bits == 1) return Vars.SamplesPerPixel > 1 ? 8 : 1;
  if (bits < 8) return 8;
  if (bits > 8 && bits < 16) return 16;
  return bits;
}

void UndoHorizontalPredictor(const TTIFFVars& Vars, uint8_t* Row, int32_t Width, int32_t Samples) {
  if (Vars.Predictor != kPredictorHorizontal || Width < 2 || Samples < 1) return;
  if (Vars.Compression != kCompressionLzw && Vars.Compression != kCompressionAdobeDeflate &&
      Vars.Compression != kCompressionDeflate)
    return;
  const int64_t count = int64_t{Width} * Samples;
  if (Vars.BitsPerSample == 8 && (Samples == 3 || Samples == 4)) {
    // The running sums stay in registers rather than being read back.
    uint8_t sum[4] = {Row[0], Row[1], Row[2], Samples == 4 ? Row[3] : uint8_t{0}};
    for (int64_t i = Samples; i < count; i += Samples) {
      for (int32_t c = 0; c < Samples; ++c) {
        sum[c] = static_cast<uint8_t>(sum[c] + Row[i + c]);
        Row[i + c] = sum[c];
      }
    }
  } else if (Vars.BitsPerSample == 8) {
    for (int64_t i = Samples; i < count; ++i) Row[i] = static_cast<uint8_t>(Row[i] + Row[i - Samples]);
  } else if (Vars.BitsPerSample == 16) {
    const bool little = Vars.LittleEndian;
    auto get = [&](int64_t i) {
      return little ? static_cast<uint16_t>(Row[2 * i] | (Row[2 * i + 1] << 8))
                    : static_cast<uint16_t>((Row[2 * i] << 8) | Row[2 * i + 1]);
    };
    for (int64_t i = Samples; i < count; ++i) {
      const uint16_t v = static_cast<uint16_t>(get(i) + get(i - Samples));
      Row[2 * i + (little ? 0 : 1)] = static_cast<uint8_t>(v);
      Row[2 * i + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
    }
  }
}

namespace detail {
namespace {

// The schemes whose data FillOrder 2 turns round.
bool RowsReversed(const TTIFFVars& Vars) {
  if (Vars.FillOrder != kFillOrderLsbFirst) return false;
  switch (Vars.Compression) {
    case kCompressionNone:
    case kCompressionLzw:
    case kCompressionAdobeDeflate:
    case kCompressionDeflate:
    case kCompressionPackBits:
      return true;
    default:
      return false;  // the fax codes read either order; JPEG has none
  }
}

}  // namespace
}  // namespace detail

void TiffUndoFillOrder(const TTIFFVars& Vars, uint8_t* Data, int64_t Size) {
  if (!RowsReversed(Vars)) return;
  for (int64_t i = 0; i < Size; ++i) ReverseBits8(Data[i]);
}

namespace detail {
namespace {

// RGB rows convert by formula: the library's own converter is installed
// and no embedded profile is to be applied.
bool PlainRgbRows(const TTIFFVars& v) {
  return ConvertRowsProc.load() == &ConvertCmykRows &&
         (!IccProfileConversion.load() || v.IccProfiles.InputIccProfile == nullptr ||
          !v.IccProfiles.InputIccProfile->IsValid() || v.IccProfiles.InputIccProfile->Applied.load());
}

// Plain RGB rows into the bitmap, as the row converter would make them:
// red and blue exchanged (src and dst apart).
inline void RgbToBgr(const uint8_t* src, uint8_t* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    dst[3 * i] = src[3 * i + 2];
    dst[3 * i + 1] = src[3 * i + 1];
    dst[3 * i + 2] = src[3 * i];
  }
}

uint16_t Word(const uint8_t* p, bool little) {
  return little ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void PutWord(uint8_t* p, uint16_t v, bool little) {
  p[little ? 0 : 1] = static_cast<uint8_t>(v);
  p[little ? 1 : 0] = static_cast<uint8_t>(v >> 8);
}

// Associated alpha: the colours are stored multiplied by alpha; the
// bitmap keeps them as they are seen where the pixel is opaque, so alpha is
// divided out (to the nearest value). Where alpha is 0 nothing is left to
// divide and the stored value stays. A colour above its alpha is noted
// (ColourAboveAlpha): the reader then takes the mark for a wrong one.
inline uint8_t Unpremultiply8(uint32_t c, uint32_t a) {
  return a == 0 ? static_cast<uint8_t>(c) : static_cast<uint8_t>(std::min<uint32_t>((c * 255 + a / 2) / a, 255));
}
inline uint16_t Unpremultiply16(uint32_t c, uint32_t a) {
  return a == 0 ? static_cast<uint16_t>(c)
                : static_cast<uint16_t>(std::min<uint64_t>((uint64_t{c} * 65535 + a / 2) / a, 65535));
}

// Writes one decoded row (Width pixels) into the destination row at pixel
// xPixel, n pixels (already clipped to the bitmap). `scratch` holds at
// least 4 x Width bytes. The samples are as TiffConvertedBits says.
void ConvertRow(TTIFFVars& v, TIMPixelFormatKind format, const uint8_t* src, uint8_t* dst, int32_t n, int32_t x0,
                int32_t y, int32_t spp, std::vector<uint8_t>& scratch) {
  const int32_t bits = TiffConvertedBits(v);
  const int32_t ph = v.Photometric;
  const bool little = v.LittleEndian;
  TIMMask* mask = v.NoAlpha ? nullptr : v.AlphaMask;
  const bool premultiplied = v.ExtraSamples == kExtraSamplesAssociatedAlpha;
  uint8_t* s = scratch.data();
  const TIMRowIccProfiles* icc = &v.IccProfiles;
  auto convert = [&](const void* from, int32_t fromFormat) {
    ConvertRowsProc.load()(from, fromFormat, dst, crfBGR, n, icc);
  };
  if (format == im1g) return;  // bilevel rows are copied by the caller
  if (ph == kPhotometricRgb && (spp == 3 || spp == 4) && bits == 8 && format == im24RGB) {
    if (spp == 4 && !v.NoAlpha) {
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = src + 4 * i;
        if (premultiplied && mask != nullptr) {
          if (std::max({p[0], p[1], p[2]}) > p[3]) v.ColourAboveAlpha = true;
          dst[3 * i] = Unpremultiply8(p[2], p[3]);
          dst[3 * i + 1] = Unpremultiply8(p[1], p[3]);
          dst[3 * i + 2] = Unpremultiply8(p[0], p[3]);
        } else {
          dst[3 * i] = p[2];
          dst[3 * i + 1] = p[1];
          dst[3 * i + 2] = p[0];
        }
        if (mask != nullptr) mask->SetPixel(x0 + i, y, p[3]);
      }
      return;
    }
    if (spp == 3 && PlainRgbRows(v)) {
      RgbToBgr(src, dst, n);
      return;
    }
    const uint8_t* rgb = src;
    if (spp == 4) {
      for (int32_t i = 0; i < n; ++i) std::memcpy(s + 3 * i, src + 4 * i, 3);
      rgb = s;
    }
    convert(rgb, crfRGB);
    return;
  }
  if (ph == kPhotometricRgb && (spp == 3 || spp == 4) && bits == 16) {
    if (format == imRGB48) {
      auto* d = reinterpret_cast<uint16_t*>(dst);
      for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) d[3 * i + c] = Word(src + 2 * (spp * i + c), little);
      return;
    }
    if (format != im24RGB) return;
    const uint8_t* rgb = src;
    if (spp == 4) {
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = src + 8 * i;
        std::memcpy(s + 6 * i, p, 6);
        if (mask == nullptr) continue;
        const uint16_t a = Word(p + 6, little);
        mask->SetPixel(x0 + i, y, a >> 8);
        if (premultiplied)
          for (int c = 0; c < 3; ++c) {
            const uint16_t w = Word(p + 2 * c, little);
            if (w > a) v.ColourAboveAlpha = true;
            PutWord(s + 6 * i + 2 * c, Unpremultiply16(w, a), little);
          }
      }
      rgb = s;
    }
    convert(rgb, little ? crfRGB16LE : crfRGB16BE);
    return;
  }
  if (ph == kPhotometricRgb && spp == 1 && v.BitsPerSample == 16 && format == im24RGB) {
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t w = Word(src + 2 * i, little);
      dst[3 * i + 2] = static_cast<uint8_t>(((w >> 10) & 31) * 8);
      dst[3 * i + 1] = static_cast<uint8_t>(((w >> 5) & 31) * 8);
      dst[3 * i] = static_cast<uint8_t>((w & 31) * 8);
    }
    return;
  }
  if (IsGray(v) && spp == 1 && bits >= 2 && bits <= 8) {
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t g = ph == kPhotometricWhiteIsZero ? static_cast<uint8_t>(255 - src[i]) : src[i];
      if (format == im8g) {
        dst[i] = g;
      } else if (format == im24RGB) {
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = g;
      }
    }
    return;
  }
  if (IsGray(v) && spp == 2 && (bits == 8 || bits == 16) && format == im24RGB) {
    // Gray and alpha; 16-bit samples keep their high byte.
    for (int32_t i = 0; i < n; ++i) {
      uint8_t g, a;
      if (bits == 8) {
        g = ph == kPhotometricWhiteIsZero ? static_cast<uint8_t>(255 - src[2 * i]) : src[2 * i];
        a = src[2 * i + 1];
        if (premultiplied && mask != nullptr) {
          if (g > a) v.ColourAboveAlpha = true;
          g = Unpremultiply8(g, a);
        }
      } else {
        uint16_t w = Word(src + 4 * i, little);
        if (ph == kPhotometricWhiteIsZero) w = static_cast<uint16_t>(65535 - w);
        const uint16_t wa = Word(src + 4 * i + 2, little);
        if (premultiplied && mask != nullptr) {
          if (w > wa) v.ColourAboveAlpha = true;
          w = Unpremultiply16(w, wa);
        }
        g = static_cast<uint8_t>(w >> 8);
        a = static_cast<uint8_t>(wa >> 8);
      }
      dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = g;
      if (mask != nullptr) mask->SetPixel(x0 + i, y, a);
    }
    return;
  }
  if (IsGray(v) && spp == 1 && bits == 16) {
    // Look@Molli wrote 12-bit data in 16-bit samples.
    const int shift = v.BitsPerSample == 16 && v.Software.compare(0, 15, "Look@Molli v1.1") == 0 ? 4 : 8;
    for (int32_t i = 0; i < n; ++i) {
      uint16_t w = Word(src + 2 * i, little);
      if (ph == kPhotometricWhiteIsZero) w = static_cast<uint16_t>(65535 - w);
      if (format == im16gray) {
        reinterpret_cast<uint16_t*>(dst)[i] = w;
      } else if (format == im24RGB) {
        const uint8_t g = static_cast<uint8_t>(std::min(w >> shift, 255));
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = g;
      }
    }
    return;
  }
  if (ph == kPhotometricSeparated && spp >= 4 && (bits == 8 || (bits == 16 && spp == 4))) {
    const int32_t step = bits == 8 ? spp : 8;
    const int32_t hi = bits == 8 ? 0 : (little ? 1 : 0);
    uint8_t* cmyk = format == imCMYK ? dst : s;
    if (format != imCMYK && format != im24RGB) return;
    for (int32_t i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) cmyk[4 * i + c] = static_cast<uint8_t>(255 - src[step * i + c * (bits / 8) + hi]);
    if (format == im24RGB) convert(cmyk, crfCMYKStored);
    return;
  }
  if (ph == kPhotometricCieLab && spp == 3 && v.BitsPerSample == 8 && format == im24RGB) {
    // TIFF L* runs 0..255 for 0..100; the row layout holds L* x 2.5.
    for (int32_t i = 0; i < n; ++i) {
      s[3 * i] = static_cast<uint8_t>((src[3 * i] * 250 + 127) / 255);
      s[3 * i + 1] = src[3 * i + 1];
      s[3 * i + 2] = src[3 * i + 2];
    }
    convert(s, crfCIELab);
    return;
  }
  if (ph == kPhotometricYCbCr && spp == 3 && v.BitsPerSample == 8 && format == im24RGB) {
    if (v.YCbCrSubsamplingH == 1 && v.YCbCrSubsamplingV == 1) {
      convert(src, crfYCbCr);
      return;
    }
    if (v.YCbCrSubsamplingH != 2 || v.YCbCrSubsamplingV != 1) return;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* unit = src + 4 * (i / 2);
      s[3 * i] = unit[i % 2];
      s[3 * i + 1] = unit[2];
      s[3 * i + 2] = unit[3];
    }
    convert(s, crfYCbCr);
    return;
  }
  if (ph == kPhotometricPalette && bits <= 8) {
    const TIMRGB* map = v.ColorMap.size() >= 256 ? v.ColorMap.data() : nullptr;
    static const TIMRGB kBlack[256] = {};
    if (map == nullptr) {
      // Shorter tables hold 2^bits entries, enough for every index of this depth.
      map = v.ColorMap.size() >= (size_t{1} << bits) ? v.ColorMap.data() : kBlack;
    }
    const int32_t step = spp == 2 ? 2 : spp;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t index = src[step * i];
      if (format == im8p) {
        dst[i] = index;
      } else if (format == im24RGB) {
        std::memcpy(dst + 3 * i, &map[index], 3);
      }
      if (spp == 2 && bits == 8 && mask != nullptr) mask->SetPixel(x0 + i, y, src[2 * i + 1]);
    }
  }
}

int32_t BytesPerPixel(TIMPixelFormatKind f) { return PixelFormatBits[f] / 8; }

// Writes one decoded row of Width pixels to bitmap row y from column
// XPixel, clipped to the bitmap: bilevel rows bit by bit (complemented when
// asked), all others through the conversion of their sample layout.
void PutRow(TTIFFVars& Vars, TIMBitmap& Bitmap, const uint8_t* row, int32_t y, int32_t Width, int32_t XPixel,
            bool complement, std::vector<uint8_t>& scratch, std::vector<uint8_t>& widened) {
  const TIMPixelFormatKind format = Bitmap.CurrentPixelFormat();
  const int32_t spp = Vars.SamplesPerPixel;
  const int32_t n = std::max(0, std::min(Width, Bitmap.Width() - XPixel));
  uint8_t* dst = Bitmap.RowPointer(y);
  if (dst == nullptr || n <= 0) return;
  if (format == im1g) {
    const int32_t bytes = static_cast<int32_t>((int64_t{Width} + 7) / 8);
    if (complement) {
      widened.assign(row, row + bytes);
      for (auto& b : widened) b = static_cast<uint8_t>(~b);
      CopyBitRun(dst, widened.data(), XPixel, 0, n, bytes);
    } else {
      CopyBitRun(dst, row, XPixel, 0, n, bytes);
    }
    return;
  }
  const uint8_t* src = row;
  if (Vars.BitsPerSample == 1 && Vars.Photometric == kPhotometricPalette) {
    // One-bit palette indexes become one byte each before the look-up.
    widened.resize(static_cast<size_t>(Width) * spp);
    for (int64_t k = 0; k < int64_t{Width} * spp; ++k)
      widened[static_cast<size_t>(k)] = (row[k >> 3] >> (7 - (k & 7))) & 1;
    src = widened.data();
  }
  ConvertRow(Vars, format, src, dst + static_cast<ptrdiff_t>(XPixel) * BytesPerPixel(format), n, XPixel, y, spp,
             scratch);
}

// Damaged fax data still give their rows; the first damage is noted with
// the row it was met in, so that the picture is reported as damaged.
void NoteFaxRow(TFaxDamage damage, int32_t y, int32_t height) {
  if (damage == TFaxDamage::None || !LastIODamage().empty()) return;
  const std::string where = std::to_string(y) + " of " + std::to_string(height);
  NoteDamagedData("bad-fax-data",
                  damage == TFaxDamage::BadCode
                      ? "a bad fax code word after row " + where + "; the rows from there on may be wrong"
                      : "the fax data of a strip end after row " + where + "; the rest of the strip is blank",
                  {y, height});
}

void ReportRow(ProgressRecord& p, int32_t& last) {
  ++p.Value;
  if (!p.OnProgress) return;
  const int32_t percent = TruncClamp32(static_cast<long double>(p.Value) * p.Step);
  if (percent != last) {
    last = percent;
    p.OnProgress(p.Sender, percent);
  }
}

}  // namespace
}  // namespace detail

bool TiffRowsConvertible(const TTIFFVars& v) {
  const int32_t bits = v.BitsPerSample;
  const int32_t spp = v.SamplesPerPixel;
  // Every depth from 1 to 16 bits reaches the conversion as bytes or words
  // (TiffConvertedBits) in the layouts below.
  const bool anyDepth = bits >= 1 && bits <= 16;
  const int32_t converted = TiffConvertedBits(v);
  switch (v.Photometric) {
    case kPhotometricWhiteIsZero:
    case kPhotometricBlackIsZero:
      return anyDepth && (spp == 1 || spp == 2);
    case kPhotometricRgb:
      return (bits == 1 && spp == 1) || ((spp == 3 || spp == 4) && anyDepth) || (spp == 1 && bits == 16);
    case kPhotometricPalette:
      return bits >= 1 && bits <= 8 && (spp == 1 || spp == 2);
    case kPhotometricSeparated:
      return anyDepth && ((converted == 8 && spp >= 4) || (converted == 16 && spp == 4));
    case kPhotometricYCbCr:
      return bits == 8 && spp == 3 && v.YCbCrSubsamplingV == 1 &&
             (v.YCbCrSubsamplingH == 1 || v.YCbCrSubsamplingH == 2);
    case kPhotometricCieLab:
      return bits == 8 && spp == 3;
    default:
      return bits == 1 && spp == 1;  // bilevel rows are copied whatever they claim
  }
}

void ConvertStripRows(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                      int32_t Width, uint8_t* StripData, int64_t StripSize, int32_t XPixel) {
  if (Vars.Compression == kCompressionJpeg) {
    ReadJpegStrip(Vars, Bitmap, FirstRow, Progress, Rows, Width, StripData, StripSize, XPixel,
                         Vars.StripOffsets.size() + Vars.TileOffsets.size() <= 1);
    return;
  }
  TiffUndoFillOrder(Vars, StripData, StripSize);
  const TIMPixelFormatKind format = Bitmap.CurrentPixelFormat();
  const int32_t spp = Vars.SamplesPerPixel;
  int64_t rowBytes = TiffRowBytes(spp, Width, Vars.BitsPerSample);
  // YCbCr 2 x 1: a unit of Y0, Y1, Cb, Cr for every two pixels.
  if (Vars.Photometric == kPhotometricYCbCr && spp == 3 && Vars.BitsPerSample == 8 && Vars.YCbCrSubsamplingH == 2 &&
      Vars.YCbCrSubsamplingV == 1)
    rowBytes = 4 * ((int64_t{Width} + 1) / 2);
  TTiffStripState s;
  s.Start(StripData, StripSize, rowBytes, Width, spp);
  std::vector<uint8_t> scratch(static_cast<size_t>(Width) * 8 + 16);
  std::vector<uint8_t> widened;
  const int32_t n = std::max(0, std::min(Width, Bitmap.Width() - XPixel));
  const bool bilevel = format == im1g;
  const bool complement = (Vars.Photometric == kPhotometricWhiteIsZero &&
                           (Vars.Compression == kCompressionNone || Vars.Compression >= kCompressionLzw)) ||
                          (Vars.Photometric == kPhotometricBlackIsZero && Vars.Compression >= kCompressionCcittRle &&
                           Vars.Compression <= kCompressionCcittFax4);
  // Plain 8-bit RGB goes to the bitmap's row in one pass: PackBits decodes
  // straight into it, Deflate and LZW rows are read where their decoder
  // left them; red and blue are exchanged on the way.
  const bool direct = format == im24RGB && spp == 3 && Vars.BitsPerSample == 8 && Vars.Photometric == kPhotometricRgb &&
                      XPixel == 0 && n == Width && PlainRgbRows(Vars) &&
                      (Vars.Compression == kCompressionLzw || Vars.Compression == kCompressionAdobeDeflate ||
                       Vars.Compression == kCompressionDeflate || Vars.Compression == kCompressionPackBits);
  int32_t lastPercent = -1;
  for (int32_t i = 0; i < Rows; ++i) {
    const int32_t y = FirstRow + i;
    if (y >= Bitmap.Height() || y < 0) break;
    // Fax rows past the data come out white (and noted) as in the other
    // fax schemes.
    if (bilevel && (Vars.Compression == kCompressionNone || Vars.Compression == kCompressionPackBits) &&
        std::max(s.Input, s.Consumed) >= StripSize)
      break;
    if (direct) {
      uint8_t* dst = Bitmap.RowPointer(y);
      if (dst != nullptr) {
        s.Target = dst;
        const bool decoded = DecodeStripRow(i, s, rowBytes, Width, spp, Rows, Vars);
        s.Target = nullptr;
        if (!decoded) FailRead("lzw-data");
        const bool differenced = Vars.Predictor == kPredictorHorizontal && Vars.Compression != kCompressionPackBits;
        if (differenced && s.Row != dst) {
          // The running sums and the exchange in one pass, the decoder's row left as it is.
          const uint8_t* src = s.Row;
          uint8_t r = 0, g = 0, b = 0;
          for (int32_t x = 0; x < Width; ++x) {
            r = static_cast<uint8_t>(r + src[3 * x]);
            g = static_cast<uint8_t>(g + src[3 * x + 1]);
            b = static_cast<uint8_t>(b + src[3 * x + 2]);
            dst[3 * x] = b;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = r;
          }
        } else {
          UndoHorizontalPredictor(Vars, s.Row, Width, spp);
          if (s.Row == dst) {
            for (int32_t x = 0; x < Width; ++x) std::swap(dst[3 * x], dst[3 * x + 2]);
          } else {
            RgbToBgr(s.Row, dst, Width);
          }
        }
        ReportRow(Progress, lastPercent);
        CheckAborting(Progress);
        continue;
      }
    }
    if (!DecodeStripRow(i, s, rowBytes, Width, spp, Rows, Vars)) FailRead("lzw-data");
    NoteFaxRow(s.FaxDamage, y, Vars.ImageLength);
    UndoHorizontalPredictor(Vars, s.Row, Width, spp);
    PutRow(Vars, Bitmap, s.Row, y, Width, XPixel, complement, scratch, widened);
    ReportRow(Progress, lastPercent);
    CheckAborting(Progress);
  }
}

void ConvertPlanarRows(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                       int32_t Width, uint8_t* const* Planes, const int64_t* PlaneSizes, int32_t XPixel) {
  const int32_t spp = Vars.SamplesPerPixel;
  const int32_t bits = Vars.BitsPerSample;
  const int32_t converted = TiffConvertedBits(Vars);
  if (converted != 8 && converted != 16)
    FailRead("sample-layout", "planar samples of " + std::to_string(bits) + (bits == 1 ? " bit" : " bits"));
  const int32_t bytes = converted / 8;
  const int64_t rowBytes = TiffRowBytes(1, Width, bits);
  std::vector<TTiffStripState> planes(static_cast<size_t>(spp));
  for (int32_t p = 0; p < spp; ++p) {
    TiffUndoFillOrder(Vars, Planes[p], PlaneSizes[p]);
    planes[static_cast<size_t>(p)].Start(Planes[p], PlaneSizes[p], rowBytes, Width, 1);
  }
  // The planes' samples side by side, as a chunky row of the same image.
  std::vector<uint8_t> row(static_cast<size_t>(Width) * static_cast<size_t>(spp * bytes));
  std::vector<uint8_t> scratch(static_cast<size_t>(Width) * 8 + 16);
  std::vector<uint8_t> widened;
  for (int32_t i = 0; i < Rows; ++i) {
    const int32_t y = FirstRow + i;
    if (y >= Bitmap.Height() || y < 0) break;
    for (int32_t p = 0; p < spp; ++p) {
      TTiffStripState& plane = planes[static_cast<size_t>(p)];
      if (!DecodeStripRow(i, plane, rowBytes, Width, 1, Rows, Vars)) FailRead("lzw-data");
      for (int32_t x = 0; x < Width; ++x)
        std::memcpy(&row[(static_cast<size_t>(x) * spp + p) * bytes], plane.Row + static_cast<ptrdiff_t>(x) * bytes,
                    static_cast<size_t>(bytes));
    }
    UndoHorizontalPredictor(Vars, row.data(), Width, spp);
    PutRow(Vars, Bitmap, row.data(), y, Width, XPixel, false, scratch, widened);
    ++Progress.Value;
    Progress.Report(Progress.Value);
    CheckAborting(Progress);
  }
}
