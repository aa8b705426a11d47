// PNG writing through the libpng wrapper.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/png/pngcodec.h"
#include "platform/codecs/pnglib.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

using namespace pnglib;

namespace pngwrite_detail {

[[noreturn]] void Fail() { throw EInvalidGraphic("Error on creating PNG"); }

struct TWriterHold {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TWriterHold() { DestroyWriter(Png, Info); }
};

// libpng 1.6 refuses the whole file for one bad keyword: 1..79 characters
// with at least one printable Latin-1 character.
bool UsableKeyword(const std::string& key) {
  if (key.empty() || key.size() > 79) return false;
  for (unsigned char c : key)
    if ((c > 32 && c < 127) || c > 160) return true;
  return false;
}

png_uint_32 DpiToPpm(int32_t dpi) {
  const int64_t v = Round(static_cast<long double>(dpi) * 100 / 2.54L);
  return v < 0 ? 0 : (v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<png_uint_32>(v));
}

int32_t IndexIn(TIMQuantizer& q, const TIMRGB& c, const TIMRGB* palette, int32_t count) {
  const int32_t i = q.ColorIndex(c);
  if (i >= 0 && i < count) return i;
  return NearestPaletteIndex(palette, count, c.Red * 65536 + c.Green * 256 + c.Blue);
}

// Whether an 8-bit mask holds a value other than 0 and 255 in the picture's
// area (a 1-bit mask never does).
bool HasPartialAlpha(TIMMask& mask, int32_t width, int32_t height) {
  if (mask.BitsPerPixel != 8) return false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = mask.RowPointer(y);
    for (int32_t x = 0; x < width; ++x)
      if (row[x] != 0 && row[x] != 255) return true;
  }
  return false;
}

// What the rows are made from and how they are written: the work image
// (the caller's or a converted copy), the file's colour type and depth, and
// for palette and gray output the quantizer's colours.
struct TPngLayout {
  std::unique_ptr<TIMBitmap> Owned;
  TIMBitmap* Work = nullptr;
  TIMPixelFormatKind Format = im24RGB;
  bool PartialMask = false;
  std::array<TIMRGB, 256> Palette{};
  std::unique_ptr<TIMQuantizer> Quantizer;
  int32_t PaletteCount = 0;
  bool PaletteOut = false;
  bool GrayOut = false;
};

// One bit per sample gives a two-level image; one sample keeps palette and
// gray bitmaps as they are; everything else is written from 24-bit RGB.
void ChooseWorkImage(TIMBitmap& Bitmap, bool single, int32_t bits, TPngLayout& l) {
  l.Work = &Bitmap;
  const TIMPixelFormatKind source = Bitmap.GetPixelFormat();
  if (single && bits == 1) {
    TIMRGB c0, c1;
    l.Work = OneBitWorkImage(Bitmap, l.Owned, c0, c1);
  } else if (!single || (source != im8p && source != im8g && source != im16gray)) {
    l.Work = WorkImageIn(Bitmap, im24RGB, l.Owned);
  }
  l.Format = l.Work->GetPixelFormat();
}

// Colour type and depth. One sample with a partial mask is a palette of 255
// colours behind a transparent entry; without a mask gray levels or a
// palette as the quantizer finds; more samples RGB, with alpha for a
// partial mask.
void ChooseColorType(bool single, int32_t bits, TPngLayout& l, TWriteHeader& h) {
  if (single && bits == 1) {
    h.ColorType = PNG_COLOR_TYPE_GRAY;
    h.BitDepth = 1;
    l.GrayOut = true;
  } else if (single) {
    if (l.PartialMask) {
      l.Quantizer = std::make_unique<TIMQuantizer>(*l.Work, l.Palette.data(), 255);
      h.ColorType = PNG_COLOR_TYPE_PALETTE;
      h.BitDepth = 8;
      l.PaletteOut = true;
      l.PaletteCount = 256;
    } else {
      l.Quantizer = std::make_unique<TIMQuantizer>(*l.Work, l.Palette.data(), 256);
      h.BitDepth = bits;
      if (l.Quantizer->IsGray) {
        h.ColorType = PNG_COLOR_TYPE_GRAY;
        l.GrayOut = true;
      } else {
        // A 16-bit palette does not exist: libpng refuses it below.
        h.ColorType = PNG_COLOR_TYPE_PALETTE;
        l.PaletteOut = true;
        l.PaletteCount = 256;
      }
    }
  } else {
    h.ColorType = l.PartialMask ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    h.BitDepth = 8;
    h.Bgr = true;
  }
}

void SetFilterAndResolution(const TIOParamsVals& Params, TWriteHeader& h) {
  h.Interlaced = Params.PngInterlaced != 0;
  h.PpmX = DpiToPpm(Params.DpiX);
  h.PpmY = DpiToPpm(Params.DpiY);
  switch (Params.PngFilter) {
    case 0: h.Filter = PNG_FILTER_NONE; break;
    case 1: h.Filter = PNG_FILTER_SUB; break;
    case 2: h.Filter = PNG_FILTER_PAETH; break;
    default: h.Filter = -1; break;
  }
  h.Compression = Params.PngCompression < 0 ? 0 : (Params.PngCompression > 9 ? 9 : Params.PngCompression);
}

// The palette chunk and the background colour. With a partial mask entry 0
// is the background, transparent, and the quantizer's colours follow. The
// chunks point into `plte`, `transparent` and `background`.
void SetPaletteAndBackground(const TIOParamsVals& Params, TPngLayout& l, TWriteHeader& h,
                             std::array<png_color, 256>& plte, const png_byte& transparent,
                             png_color_16& background) {
  if (l.PaletteOut) {
    for (int32_t i = 0; i < l.PaletteCount; ++i) {
      const TIMRGB c = l.PartialMask ? (i == 0 ? Params.PngBackground : l.Palette[i - 1]) : l.Palette[i];
      plte[i] = png_color{c.Red, c.Green, c.Blue};
    }
    h.Palette = plte.data();
    h.PaletteCount = l.PaletteCount;
    if (l.PartialMask) {
      h.Trans = &transparent;
      h.TransCount = 1;
    }
  }
  const TIMRGB& bg = Params.PngBackground;
  if (l.PaletteOut) {
    background.index =
        static_cast<png_byte>(l.PartialMask ? 0 : IndexIn(*l.Quantizer, bg, l.Palette.data(), 256));
  } else if (l.GrayOut) {
    const int32_t g = RGBToGray(bg);
    background.gray = static_cast<png_uint_16>(h.BitDepth == 1 ? (g >= 128 ? 1 : 0) : (h.BitDepth == 16 ? g * 257 : g));
  } else {
    background.red = bg.Red;
    background.green = bg.Green;
    background.blue = bg.Blue;
  }
  h.Background = &background;
}

// The text chunks whose keywords libpng takes; they point into Params.
std::vector<png_text> TextChunks(TIOParamsVals& Params) {
  std::vector<png_text> texts;
  const int32_t textCount = std::min(Params.PngTextKeys.Count(), Params.PngTextValues.Count());
  for (int32_t i = 0; i < textCount; ++i) {
    if (!UsableKeyword(Params.PngTextKeys[i])) continue;
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(Params.PngTextKeys[i].c_str());
    t.text = const_cast<char*>(Params.PngTextValues[i].c_str());
    t.text_length = Params.PngTextValues[i].size();
    texts.push_back(t);
  }
  return texts;
}

size_t PngRowBytes(const TWriteHeader& h, int32_t width) {
  if (h.ColorType == PNG_COLOR_TYPE_RGB_ALPHA) return static_cast<size_t>(width) * 4;
  if (h.ColorType == PNG_COLOR_TYPE_RGB) return static_cast<size_t>(width) * 3;
  if (h.BitDepth == 1) return (static_cast<size_t>(width) + 7) / 8;
  return static_cast<size_t>(width) * (h.BitDepth / 8);
}

// The colour of pixel x in any layout the work image can have: a gray
// bitmap with a partial mask goes through the palette too.
TIMRGB ColorAt(const TPngLayout& l, const uint8_t* row, int32_t x) {
  if (l.Format == im8p) {
    TIMRGB c;
    l.Work->GetPaletteEntry(row[x], c);
    return c;
  }
  if (l.Format == im8g) return TIMRGB{row[x], row[x], row[x]};
  if (l.Format == im16gray) {
    uint16_t s;
    std::memcpy(&s, row + 2 * x, 2);
    const auto g = static_cast<uint8_t>(s >> 8);
    return TIMRGB{g, g, g};
  }
  return TIMRGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// Gray samples of one row, 8 or 16 bits (big-endian) each.
void GrayRow(const TPngLayout& l, const TWriteHeader& h, const uint8_t* row, int32_t width, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    uint16_t v;
    if (l.Format == im16gray) {
      uint16_t s;
      std::memcpy(&s, row + 2 * x, 2);
      v = h.BitDepth == 16 ? s : static_cast<uint16_t>(s >> 8);
    } else if (l.Format == im8g) {
      v = h.BitDepth == 16 ? static_cast<uint16_t>(row[x] * 257) : row[x];
    } else {
      const int32_t g = l.Quantizer->ColorIndex(ColorAt(l, row, x));
      v = static_cast<uint16_t>(g < 0 ? 0 : (g > 255 ? 255 : g));
      if (h.BitDepth == 16) v = static_cast<uint16_t>(v * 257);
    }
    if (h.BitDepth == 16) {
      out[2 * x] = static_cast<uint8_t>(v >> 8);
      out[2 * x + 1] = static_cast<uint8_t>(v & 0xFF);
    } else {
      out[x] = static_cast<uint8_t>(v);
    }
  }
}

// Row y in the file's layout, into `out` (rowBytes long).
void FillRow(TPngLayout& l, const TWriteHeader& h, TIMMask* Mask, int32_t y, int32_t width, size_t rowBytes,
             uint8_t* out) {
  uint8_t* row = l.Work->RowPointer(y);
  if (h.ColorType == PNG_COLOR_TYPE_RGB) {
    std::memcpy(out, row, rowBytes);
  } else if (h.ColorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    const uint8_t* m = Mask->RowPointer(y);
    for (int32_t x = 0; x < width; ++x) {
      std::memcpy(out + 4 * x, row + 3 * x, 3);
      out[4 * x + 3] = Mask->BitsPerPixel == 8 ? m[x] : ((m[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    }
  } else if (l.PaletteOut && l.PartialMask) {
    for (int32_t x = 0; x < width; ++x)
      out[x] = Mask->GetPixel(x, y) == 255 || (Mask->BitsPerPixel == 1 && Mask->GetPixel(x, y) != 0)
                   ? static_cast<uint8_t>(1 + IndexIn(*l.Quantizer, ColorAt(l, row, x), l.Palette.data(), 255))
                   : 0;
  } else if (l.PaletteOut) {
    for (int32_t x = 0; x < width; ++x)
      out[x] = l.Format == im8p
                   ? row[x]
                   : static_cast<uint8_t>(IndexIn(*l.Quantizer, ColorAt(l, row, x), l.Palette.data(), 256));
  } else if (h.BitDepth == 1) {
    std::memcpy(out, row, rowBytes);
  } else {
    GrayRow(l, h, row, width, out);
  }
}

}  // namespace pngwrite_detail

using namespace pngwrite_detail;

void WritePngStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    TIMMask* Mask) {
  if (Bitmap.IsEmpty()) Fail();
  TPngIO io;
  io.Stream = &Stream;
  TWriterHold hold;
  if (!CreateWriter(io, hold.Png, hold.Info)) Fail();
  png_structp png = hold.Png;
  png_infop info = hold.Info;

  if (Params.SamplesPerPixel == 1 && Params.BitsPerSample != 1 && Params.BitsPerSample != 8 &&
      Params.BitsPerSample != 16)
    Params.BitsPerSample = 8;
  const int32_t width = Bitmap.Width();
  const int32_t height = Bitmap.Height();
  const bool partialMask = Mask != nullptr && !Mask->AllSet && Mask->Width >= width && Mask->Height >= height;
  // A palette keeps one transparent entry only: alpha between 0 and 255
  // (a palette PNG with a full tRNS chunk read back, say) would come out
  // fully transparent or opaque, so such a picture is written as RGB with
  // alpha.
  const bool single = Params.SamplesPerPixel == 1 &&
                      !(Params.BitsPerSample != 1 && partialMask && HasPartialAlpha(*Mask, width, height));
  const int32_t bits = single ? Params.BitsPerSample : 8;

  TPngLayout l;
  l.PartialMask = partialMask;
  ChooseWorkImage(Bitmap, single, bits, l);
  TWriteHeader h;
  h.Width = static_cast<png_uint_32>(width);
  h.Height = static_cast<png_uint_32>(height);
  ChooseColorType(single, bits, l, h);
  SetFilterAndResolution(Params, h);
  std::array<png_color, 256> plte{};
  const png_byte transparent = 0;
  png_color_16 background{};
  SetPaletteAndBackground(Params, l, h, plte, transparent, background);
  std::vector<png_text> texts = TextChunks(Params);
  h.Texts = texts.empty() ? nullptr : texts.data();
  h.TextCount = static_cast<int>(texts.size());

  int passes = 1;
  if (!WriteHeader(png, info, h, passes)) Fail();

  const size_t rowBytes = PngRowBytes(h, width);
  std::vector<uint8_t> buffer(rowBytes + 8, 0);
  ProgressStart(Progress, int64_t{height} * passes);
  for (int pass = 0; pass < passes && !io.ShortWrite; ++pass) {
    for (int32_t y = 0; y < height && !io.ShortWrite; ++y) {
      FillRow(l, h, Mask, y, width, rowBytes, buffer.data());
      if (!WriteRow(png, buffer.data())) Fail();
      ProgressAdvance(Progress);
      if (IsAborting(Progress)) break;
    }
    if (IsAborting(Progress)) break;
  }
  if (io.ShortWrite) SetAborting(Progress);
  if (!IsAborting(Progress) && !WriteEnd(png, info)) Fail();
  if (io.ShortWrite) SetAborting(Progress);
}
