// PNG writing through the libpng wrapper.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/png/pngcodec.h"
#include "platform/pnglib.h"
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
  const bool single = Params.SamplesPerPixel == 1;
  const int32_t bits = Params.BitsPerSample;
  const int32_t width = Bitmap.Width();
  const int32_t height = Bitmap.Height();
  const bool partialMask = Mask != nullptr && !Mask->AllSet && Mask->Width >= width && Mask->Height >= height;

  std::unique_ptr<TIMBitmap> owned;
  TIMBitmap* work = &Bitmap;
  const TIMPixelFormatKind source = Bitmap.GetPixelFormat();
  if (single && bits == 1) {
    TIMRGB c0, c1;
    work = OneBitWorkImage(Bitmap, owned, c0, c1);
  } else if (!single || (source != im8p && source != im8g && source != im16gray)) {
    work = WorkImageIn(Bitmap, im24RGB, owned);
  }
  const TIMPixelFormatKind format = work->GetPixelFormat();

  TWriteHeader h;
  h.Width = static_cast<png_uint_32>(width);
  h.Height = static_cast<png_uint_32>(height);
  std::array<TIMRGB, 256> palette{};
  std::unique_ptr<TIMQuantizer> quantizer;
  int32_t paletteCount = 0;
  bool paletteOut = false;
  bool grayOut = false;
  if (single && bits == 1) {
    h.ColorType = PNG_COLOR_TYPE_GRAY;
    h.BitDepth = 1;
    grayOut = true;
  } else if (single) {
    if (partialMask) {
      quantizer = std::make_unique<TIMQuantizer>(*work, palette.data(), 255);
      h.ColorType = PNG_COLOR_TYPE_PALETTE;
      h.BitDepth = 8;
      paletteOut = true;
      paletteCount = 256;
    } else {
      quantizer = std::make_unique<TIMQuantizer>(*work, palette.data(), 256);
      h.BitDepth = bits;
      if (quantizer->IsGray) {
        h.ColorType = PNG_COLOR_TYPE_GRAY;
        grayOut = true;
      } else {
        // A 16-bit palette does not exist: libpng refuses it below.
        h.ColorType = PNG_COLOR_TYPE_PALETTE;
        paletteOut = true;
        paletteCount = 256;
      }
    }
  } else {
    h.ColorType = partialMask ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    h.BitDepth = 8;
    h.Bgr = true;
  }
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

  // With a partial mask entry 0 is the background, transparent, and the
  // quantizer's colours follow.
  std::array<png_color, 256> plte{};
  const png_byte transparent = 0;
  if (paletteOut) {
    for (int32_t i = 0; i < paletteCount; ++i) {
      const TIMRGB c = partialMask ? (i == 0 ? Params.PngBackground : palette[i - 1]) : palette[i];
      plte[i] = png_color{c.Red, c.Green, c.Blue};
    }
    h.Palette = plte.data();
    h.PaletteCount = paletteCount;
    if (partialMask) {
      h.Trans = &transparent;
      h.TransCount = 1;
    }
  }
  png_color_16 background{};
  const TIMRGB& bg = Params.PngBackground;
  if (paletteOut) {
    background.index = static_cast<png_byte>(partialMask ? 0 : IndexIn(*quantizer, bg, palette.data(), 256));
  } else if (grayOut) {
    const int32_t g = RGBToGray(bg);
    background.gray = static_cast<png_uint_16>(h.BitDepth == 1 ? (g >= 128 ? 1 : 0) : (h.BitDepth == 16 ? g * 257 : g));
  } else {
    background.red = bg.Red;
    background.green = bg.Green;
    background.blue = bg.Blue;
  }
  h.Background = &background;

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
  h.Texts = texts.empty() ? nullptr : texts.data();
  h.TextCount = static_cast<int>(texts.size());

  int passes = 1;
  if (!WriteHeader(png, info, h, passes)) Fail();

  size_t rowBytes;
  if (h.ColorType == PNG_COLOR_TYPE_RGB_ALPHA)
    rowBytes = static_cast<size_t>(width) * 4;
  else if (h.ColorType == PNG_COLOR_TYPE_RGB)
    rowBytes = static_cast<size_t>(width) * 3;
  else if (h.BitDepth == 1)
    rowBytes = (static_cast<size_t>(width) + 7) / 8;
  else
    rowBytes = static_cast<size_t>(width) * (h.BitDepth / 8);
  std::vector<uint8_t> buffer(rowBytes + 8, 0);
  ProgressStart(Progress, int64_t{height} * passes);
  // The colour of pixel x in any layout the work image can have: a gray
  // bitmap with a partial mask goes through the palette too.
  auto colorAt = [&](const uint8_t* row, int32_t x) {
    if (format == im8p) {
      TIMRGB c;
      work->GetPaletteEntry(row[x], c);
      return c;
    }
    if (format == im8g) return TIMRGB{row[x], row[x], row[x]};
    if (format == im16gray) {
      uint16_t s;
      std::memcpy(&s, row + 2 * x, 2);
      const auto g = static_cast<uint8_t>(s >> 8);
      return TIMRGB{g, g, g};
    }
    return TIMRGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  };
  for (int pass = 0; pass < passes && !io.ShortWrite; ++pass) {
    for (int32_t y = 0; y < height && !io.ShortWrite; ++y) {
      uint8_t* row = work->RowPointer(y);
      uint8_t* out = buffer.data();
      if (h.ColorType == PNG_COLOR_TYPE_RGB) {
        std::memcpy(out, row, rowBytes);
      } else if (h.ColorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        const uint8_t* m = Mask->RowPointer(y);
        for (int32_t x = 0; x < width; ++x) {
          std::memcpy(out + 4 * x, row + 3 * x, 3);
          out[4 * x + 3] = Mask->BitsPerPixel == 8 ? m[x] : ((m[x >> 3] >> (7 - (x & 7))) & 1) * 255;
        }
      } else if (paletteOut && partialMask) {
        for (int32_t x = 0; x < width; ++x)
          out[x] = Mask->GetPixel(x, y) == 255 || (Mask->BitsPerPixel == 1 && Mask->GetPixel(x, y) != 0)
                       ? static_cast<uint8_t>(1 + IndexIn(*quantizer, colorAt(row, x), palette.data(), 255))
                       : 0;
      } else if (paletteOut) {
        for (int32_t x = 0; x < width; ++x)
          out[x] = format == im8p ? row[x]
                                  : static_cast<uint8_t>(IndexIn(*quantizer, colorAt(row, x), palette.data(), 256));
      } else if (h.BitDepth == 1) {
        std::memcpy(out, row, rowBytes);
      } else {
        for (int32_t x = 0; x < width; ++x) {
          uint16_t v;
          if (format == im16gray) {
            uint16_t s;
            std::memcpy(&s, row + 2 * x, 2);
            v = h.BitDepth == 16 ? s : static_cast<uint16_t>(s >> 8);
          } else if (format == im8g) {
            v = h.BitDepth == 16 ? static_cast<uint16_t>(row[x] * 257) : row[x];
          } else {
            const int32_t g = quantizer->ColorIndex(colorAt(row, x));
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
      if (!WriteRow(png, out)) Fail();
      ProgressAdvance(Progress);
      if (IsAborting(Progress)) break;
    }
    if (IsAborting(Progress)) break;
  }
  if (io.ShortWrite) SetAborting(Progress);
  if (!IsAborting(Progress) && !WriteEnd(png, info)) Fail();
  if (io.ShortWrite) SetAborting(Progress);
}
