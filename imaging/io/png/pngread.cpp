// PNG reading through the libpng wrapper.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioblank.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/model/bitmap/imalphafill.h"
#include "platform/codecs/pnglib.h"
#include "platform/sysutils.h"

using namespace pnglib;

namespace pngread_detail {

// Frees the libpng structures on every way out of the reader.
struct TReaderHold {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TReaderHold() { DestroyReader(Png, Info); }
};

// Pixels per metre to dots per inch, nearest with halves to even; 0 when
// unknown.
int32_t PpmToDpi(png_uint_32 ppm) { return static_cast<int32_t>(Round(static_cast<long double>(ppm) / 100 * 2.54L)); }

void ReadTexts(png_structp png, png_infop info, TIOParamsVals& Params) {
  Params.PngTextKeys.Clear();
  Params.PngTextValues.Clear();
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const png_text& t = texts[i];
    // iTXt texts carry their length in itxt_length (text_length is 0).
    const size_t length = t.compression >= PNG_ITXT_COMPRESSION_NONE ? t.itxt_length : t.text_length;
    Params.PngTextKeys.Add(t.key != nullptr ? t.key : "");
    Params.PngTextValues.Add(t.text != nullptr ? std::string(t.text, length) : std::string());
  }
}

void ReadBackground(png_structp png, png_infop info, int bitDepth, int colorType, TIOParamsVals& Params) {
  png_color_16p bg = nullptr;
  if (!png_get_bKGD(png, info, &bg) || bg == nullptr) return;
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // Gray samples of 1, 2 or 4 bits are spread over 0..255.
    int32_t g = bg->gray;
    if (bitDepth == 16)
      g >>= 8;
    else if (bitDepth < 8)
      g = g * 255 / ((1 << bitDepth) - 1);
    const auto v = static_cast<uint8_t>(g & 0xFF);
    Params.PngBackground = TIMRGB{v, v, v};
    return;
  }
  const int shift = bitDepth == 16 ? 8 : 0;
  Params.PngBackground = TIMRGB{static_cast<uint8_t>(bg->blue >> shift), static_cast<uint8_t>(bg->green >> shift),
                                static_cast<uint8_t>(bg->red >> shift)};
}

// The position of the first chunk whose length reaches past the end of the
// stream (-1 when every chunk up to IEND fits). libpng allocates a chunk's
// buffer from its length before it reads the data, so such a chunk is cut
// off as the end of the stream instead of being handed over. Image data are
// streamed, not allocated: a cut IDAT is left to libpng, which decodes the
// rows that are there.
int64_t FirstBrokenChunk(TStream& stream) {
  const int64_t start = stream.GetPosition();
  int64_t broken = -1;
  WalkPngChunks(
      start + 8, stream.GetSize(),
      [&](int64_t pos, uint8_t (&head)[8]) {
        stream.SetPosition(pos);
        return stream.Read(head, 8) == 8;
      },
      [&](const TPngChunk& chunk) {
        if (!chunk.Complete && !chunk.Is("IDAT")) broken = chunk.Position;
        return true;
      });
  stream.SetPosition(start);
  return broken;
}

// What a tRNS chunk makes transparent. libpng keeps the chunk only when it
// fits the colour type (a tRNS of length 0 or of the wrong length is no
// transparency).
struct TTransparency {
  bool Present = false;
  std::array<uint8_t, 256> PaletteAlpha{};
  uint16_t Gray = 0;
  // Alpha of one native row (im8p indexes, im8g or im16gray samples).
  void AlphaRow(const uint8_t* row, TIMPixelFormatKind format, int32_t width, uint8_t* alpha) const {
    for (int32_t x = 0; x < width; ++x) {
      switch (format) {
        case im8p: alpha[x] = PaletteAlpha[row[x]]; break;
        case im8g: alpha[x] = row[x] == Gray ? 0 : 255; break;
        case im16gray: alpha[x] = reinterpret_cast<const uint16_t*>(row)[x] == Gray ? 0 : 255; break;
        default: alpha[x] = 255; break;
      }
    }
  }
};

TTransparency ReadTransparency(png_structp png, png_infop info, int colorType) {
  TTransparency t;
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_valid(png, info, PNG_INFO_tRNS) || !png_get_tRNS(png, info, &alpha, &count, &colour)) return t;
  t.PaletteAlpha.fill(255);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    if (alpha == nullptr || count <= 0) return t;
    for (int i = 0; i < count && i < 256; ++i) t.PaletteAlpha[size_t(i)] = alpha[i];
  } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB) {
    if (colour == nullptr) return t;
    t.Gray = colour->gray;
  } else {
    return t;  // colour types with an alpha channel of their own take no tRNS
  }
  t.Present = true;
  return t;
}

}  // namespace pngread_detail

using namespace pngread_detail;

bool IsPngStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  png_byte sig[8] = {};
  const int64_t got = Stream.Read(sig, 8);
  Stream.SetPosition(start);
  return got == 8 && png_sig_cmp(sig, 0, 4) == 0;
}

bool ReadPngPictureSize(TStream& Stream, TIOPictureSize& Size) {
  // The signature, then the header chunk's length and type, width, height,
  // bit depth and colour type.
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t h[26] = {};
  const int64_t start = Stream.GetPosition();
  const int64_t got = TIOStreamCursor(Stream).ReadPadded(h, sizeof h);
  Stream.SetPosition(start);
  if (got != sizeof h) return false;
  if (std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
  const uint8_t depth = h[24], colour = h[25];
  // Gray, RGB, palette, gray with alpha, RGBA.
  const int32_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  Size.Width = codec_detail::GetBe32(h + 16);
  Size.Height = codec_detail::GetBe32(h + 20);
  Size.BitsPerPixel = depth * channels;
  return true;
}

namespace pngread_detail {

// libpng reads image data 8 KiB at a time and needs each piece whole: a
// file whose data end inside the rows is read again with pieces this small,
// so that every row its data hold is decoded.
constexpr uint32_t kIdatReadBytesAfterCut = 16;

// One read of the file. With `idatReadBytes` 0 (libpng's own pieces) data
// that end inside the rows give CutInRows and nothing is decided; with
// small pieces the read fails or notes the damage.
enum class TPngRead { Done, CutInRows };

TPngRead ReadPngOnce(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                     bool ParamsOnly, uint32_t idatReadBytes) {
  {
    const int64_t dataBytes = Stream.GetSize() - Stream.GetPosition();
    TPngIO io;
    io.Stream = &Stream;
    io.Limit = FirstBrokenChunk(Stream);
    TReaderHold hold;
    if (!CreateReader(io, hold.Png, hold.Info)) FailRead("png-create");
    png_structp png = hold.Png;
    png_infop info = hold.Info;
    // Sides past the budget are refused by libpng itself; the area follows
    // below, before libpng allocates its row buffers. A chunk may not make
    // libpng allocate more than 16 MiB (a damaged length would otherwise
    // have it allocate and clear up to 2 GiB), nor may a file hold more than
    // 1,000 ancillary chunks.
    png_set_user_limits(png, static_cast<png_uint_32>(kIOPixelBudget), static_cast<png_uint_32>(kIOPixelBudget));
    png_set_chunk_malloc_max(png, 16 << 20);
    png_set_chunk_cache_max(png, 1000);
    if (!ReadInfo(png, info)) {
      if (io.ShortRead) FailRead(kIOTagTruncated, "the data end before the image data");
      FailRead("bad-png", io.Message);
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    ReadTexts(png, info, Params);
    ReadBackground(png, info, bitDepth, colorType, Params);

    const bool native = Params.IsNativePixelFormat && (bitDepth == 8 || bitDepth == 16) &&
                        (colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY);
    // A tRNS chunk makes colours (palette entries, or one gray level or RGB
    // colour) transparent: expanded into an alpha channel, or in the native
    // formats set beside the stored samples.
    const TTransparency trans = ReadTransparency(png, info, colorType);
    // Deflate yields at most about 1,032 bytes per byte of data; a parameter
    // probe needs only the budget.
    CheckImageHeader(width, height, int64_t{bitDepth} * png_get_channels(png, info), dataBytes,
                     TIOImageLimits{0x7FFFFFFF, 0x7FFFFFFF, ParamsOnly ? 0 : 1040});
    TReadTransforms t;
    t.IdatReadBytes = idatReadBytes;
    if (native) {
      t.Swap16 = true;
    } else {
      t.Expand = (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth >= 2) ||
                 (colorType == PNG_COLOR_TYPE_GRAY && (bitDepth == 2 || bitDepth == 4)) || trans.Present;
      t.Strip16 = bitDepth == 16;
      t.Packing = bitDepth == 2 || bitDepth == 4;
      t.GrayToRgb = (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) &&
                    (bitDepth > 1 || trans.Present);
      t.Bgr = bitDepth > 1 || trans.Present;
    }
    int passes = 1;
    if (!ApplyReadTransforms(png, info, t, passes)) FailRead("bad-png", io.Message);

    Params.Width = static_cast<int32_t>(width);
    Params.Height = static_cast<int32_t>(height);
    Params.BitsPerSample = bitDepth;
    switch (colorType) {
      case PNG_COLOR_TYPE_RGB: Params.SamplesPerPixel = 3; break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: Params.SamplesPerPixel = 2; break;
      case PNG_COLOR_TYPE_RGB_ALPHA: Params.SamplesPerPixel = 4; break;
      default: Params.SamplesPerPixel = 1; break;
    }
    png_uint_32 ppmX = 0, ppmY = 0;
    int unit = 0;
    if (!png_get_pHYs(png, info, &ppmX, &ppmY, &unit) || unit != PNG_RESOLUTION_METER) ppmX = ppmY = 0;
    const int32_t dpiX = PpmToDpi(ppmX);
    const int32_t dpiY = PpmToDpi(ppmY);
    Params.SetDpiX(dpiX != 0 ? dpiX : DefaultDpiX);
    Params.SetDpiY(dpiY != 0 ? dpiY : DefaultDpiY);
    Params.FreePalette();
    // Palette lookups go through 256 zero-filled entries: a PLTE may hold
    // fewer entries than the pixels' bits can name.
    std::array<TIMRGB, 256> colors{};
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp plte = nullptr;
      int count = 0;
      if (png_get_PLTE(png, info, &plte, &count) && plte != nullptr && count > 0) {
        count = count > 256 ? 256 : count;
        for (int i = 0; i < count; ++i) colors[i] = TIMRGB{plte[i].blue, plte[i].green, plte[i].red};
        Params.SetPalette(colors.data(), count);
      }
    }
    Params.PngInterlaced = interlace != PNG_INTERLACE_NONE ? 1 : 0;
    if (ParamsOnly) return TPngRead::Done;

    TIMPixelFormatKind format = im24RGB;
    if (bitDepth == 1 && colorType != PNG_COLOR_TYPE_PALETTE && !trans.Present)
      format = im1g;
    else if (native && colorType == PNG_COLOR_TYPE_PALETTE)
      format = im8p;
    else if (native)
      format = bitDepth == 8 ? im8g : im16gray;
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    // Blank first: data that end inside the rows, or inside a later pass of
    // an interlaced file (each pass fills only its own pixels of a row),
    // leave the rest of the picture zero.
    AllocateBlankImage(Bitmap, w, h, format);
    if (format == im8p) {
      for (int32_t i = 0; i < 256; ++i) Bitmap.SetPaletteEntry(i, colors[i]);
      Bitmap.QuantizeColors = 1 << bitDepth;
    }
    const int64_t channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const bool paletteBits = bitDepth == 1 && colorType == PNG_COLOR_TYPE_PALETTE && !trans.Present;
    // libpng's row must be what the buffers below are made for.
    int64_t expected;
    if (channels == 4)
      expected = int64_t{w} * 4;
    else if (paletteBits)
      expected = (int64_t{w} + 7) / 8;
    else
      expected = CheckedRowBytes(w, Bitmap.GetBitsPerPixel());
    if (static_cast<int64_t>(rowBytes) != expected || (channels != 4 && !paletteBits && expected > Bitmap.RowLength()))
      FailRead("row-size");

    std::vector<uint8_t> work;
    TIMBitmap* alpha = nullptr;
    const int64_t rowsKept = passes > 1 ? h : 1;
    if (channels == 4) {
      work = ZeroBuffer(CheckedMul(rowsKept, expected));
      alpha = Bitmap.GetAlphaBitmap();
    } else if (paletteBits) {
      work = ZeroBuffer(CheckedMul(rowsKept, expected));
    } else if (trans.Present) {
      alpha = Bitmap.GetAlphaBitmap();  // native formats: alpha beside the samples
    }
    ProgressStart(Progress, int64_t{h} * passes);
    for (int pass = 0; pass < passes; ++pass) {
      for (int32_t y = 0; y < h; ++y) {
        CheckAborting(Progress);
        uint8_t* row = Bitmap.RowPointer(y);
        uint8_t* dest = work.empty() ? row : work.data() + (passes > 1 ? y : 0) * expected;
        if (!ReadRow(png, dest)) {
          if (!io.ShortRead) FailRead("bad-png", io.Message);
          if (idatReadBytes == 0) return TPngRead::CutInRows;
          // The rows read so far stay, the rest blank, and the picture is
          // noted as damaged; data that end before any row give no picture.
          if (pass == 0 && y == 0) FailRead(kIOTagTruncated, "the data end before the first row");
          std::string where = "the data end after row " + std::to_string(y) + " of " + std::to_string(h);
          if (passes > 1) where += " in pass " + std::to_string(pass + 1) + " of " + std::to_string(passes);
          if (passes > 1)
            NoteDamagedData(kIOTagDataEndPass, where, {pass + 1, passes});
          else
            NoteDamagedData(kIOTagDataEndRow, where, {y, h});
          AlphaChannelFilled(Bitmap);
          return TPngRead::Done;
        }
        if (channels != 4 && alpha != nullptr) trans.AlphaRow(dest, format, w, alpha->RowPointer(y));
        if (channels == 4) {
          uint8_t* a = alpha->RowPointer(y);
          for (int32_t x = 0; x < w; ++x) {
            std::memcpy(row + 3 * x, dest + 4 * x, 3);
            a[x] = dest[4 * x + 3];
          }
        } else if (paletteBits) {
          for (int32_t x = 0; x < w; ++x) {
            const TIMRGB& c = colors[(dest[x >> 3] >> (7 - (x & 7))) & 1];
            row[3 * x] = c.Blue;
            row[3 * x + 1] = c.Green;
            row[3 * x + 2] = c.Red;
          }
        }
        ProgressAdvance(Progress);
      }
    }
    AlphaChannelFilled(Bitmap);
    // Every row is there: data cut after the image data lose nothing.
    if (!ReadEnd(png, info) && !io.ShortRead) FailRead("bad-png", io.Message);
  }
  return TPngRead::Done;
}

}  // namespace pngread_detail

void ReadPngStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool ParamsOnly) {
  GuardReader(Progress, [&] {
    const int64_t start = Stream.GetPosition();
    if (ReadPngOnce(Stream, Bitmap, Params, Progress, ParamsOnly, 0) == TPngRead::CutInRows) {
      Stream.SetPosition(start);
      ReadPngOnce(Stream, Bitmap, Params, Progress, ParamsOnly, kIdatReadBytesAfterCut);
    }
  });
}
