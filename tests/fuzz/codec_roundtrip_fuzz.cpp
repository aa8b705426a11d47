// fuzz-link: qrcl_imaging_io
// Writers of PNG, GIF, PCX and Targa on small random images and parameters:
// what is written reads back with the same pixels (and transparency). The
// first bytes choose the format, the size and the switches; the rest are
// pixels (full colours, or 2-bit indexes into four colours for the palette
// layouts, which the exact quantizer keeps).
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/tga/tgacodec.h"

namespace {

struct TInput {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  uint8_t Next() { return Pos < Size ? Data[Pos++] : 0; }
};

TIMRGB PixelAt(TIMBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.RowPointer(y) + 3 * x;
  return TIMRGB{p[0], p[1], p[2]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TInput in{data, size};
  const int32_t format = in.Next() % 4;
  const int32_t width = 1 + in.Next() % 40;
  const int32_t height = 1 + in.Next() % 40;
  const uint8_t flags = in.Next();
  const bool fewColours = flags & 1;
  const bool alpha = (flags & 2) != 0;
  const bool packed = (flags & 4) != 0;
  const bool interlaced = (flags & 8) != 0;
  static const TIMRGB kFour[4] = {{0, 0, 0}, {255, 255, 255}, {12, 200, 99}, {250, 1, 128}};

  auto image = TIMBitmap::CreateSized(width, height, im24RGB);
  TIMMask mask;
  mask.AllocateMask(width, height, 8);
  mask.FillWithValue(255);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image->RowPointer(y) + 3 * x;
      // GIF keeps at most 255 colours: it always takes the four.
      if (fewColours || format == 1) {
        const TIMRGB& c = kFour[in.Next() & 3];
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
      } else {
        p[0] = in.Next();
        p[1] = in.Next();
        p[2] = in.Next();
      }
      if (alpha && (in.Next() & 7) == 0) mask.SetPixel(x, y, 0);
    }
  mask.RecheckFull();
  const bool masked = alpha && !mask.AllSet;

  TIOParamsVals wp;
  wp.BitsPerSample = 8;
  wp.SamplesPerPixel = fewColours && format != 1 ? 1 : 3;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  TMemoryStream stream;
  TIMBitmap back;
  TIOParamsVals rp;
  std::unique_ptr<TIMMask> readMask;
  // Whether the written file carries the transparency.
  bool checkMask = masked;
  switch (format) {
    case 0: {
      wp.PngInterlaced = interlaced;
      wp.PngFilter = static_cast<uint8_t>(flags >> 4);
      WritePngStream(stream, *image, wp, progress, masked ? &mask : nullptr);
      if (abort.load()) __builtin_trap();
      stream.SetPosition(0);
      ReadPngStream(stream, back, rp, progress, false);
      if (masked) {
        readMask = std::make_unique<TIMMask>();
        if (!back.HasAlphaBitmap()) __builtin_trap();
        back.GetAlphaBitmap()->CopyToMask(*readMask);
      }
      break;
    }
    case 1: {
      if (alpha) {
        TIMBitmap* a = image->GetAlphaBitmap();
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x) a->RowPointer(y)[x] = static_cast<uint8_t>(mask.GetPixel(x, y));
      }
      wp.GifInterlaced = interlaced;
      wp.GifLzwCompress = GifLzwEncode;
      GifWriteStream(stream, *image, wp, progress);
      if (abort.load()) __builtin_trap();
      stream.SetPosition(0);
      rp.GifLzwDecompress = GifLzwDecode;
      int32_t count = 0;
      GifReadStream(stream, back, count, rp, progress, false, readMask, false);
      if (count != 1) __builtin_trap();
      break;
    }
    case 2: {
      checkMask = false;
      wp.PcxCompression = packed;
      PcxWriteStream(stream, *image, wp, progress);
      if (abort.load()) __builtin_trap();
      stream.SetPosition(0);
      PcxReadStream(stream, back, rp, stream.GetSize(), progress, false);
      break;
    }
    default: {
      wp.TgaCompressed = packed;
      checkMask = masked && wp.SamplesPerPixel == 3;  // mapped images have no alpha
      WriteTga(stream, *image, wp, progress, checkMask ? &mask : nullptr);
      if (abort.load()) __builtin_trap();
      stream.SetPosition(0);
      ReadTga(stream, back, rp, progress, false, readMask, false);
      // Alpha 0 everywhere reads as opaque.
      if (checkMask && !readMask) {
        mask.RecalcBounds();
        if (!mask.IsEmpty()) __builtin_trap();
        checkMask = false;
      }
      break;
    }
  }
  if (abort.load() || back.Width() != width || back.Height() != height) __builtin_trap();
  if (back.GetPixelFormat() != im24RGB) return 0;  // two colours may come back as im1g
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const bool hidden = checkMask && mask.GetPixel(x, y) == 0;
      if (checkMask) {
        if (!readMask || (readMask->GetPixel(x, y) == 0) != hidden) __builtin_trap();
      }
      if (hidden) continue;
      const TIMRGB a = PixelAt(back, x, y);
      const TIMRGB b = PixelAt(*image, x, y);
      if (a == b) continue;
      // A GIF, or a palette PNG, of gray pixels with transparency has 255
      // entries for the gray ramp, whose steps are 256 / 255: a gray may
      // come back one lower.
      if (format <= 1 && alpha && a.Red == a.Green && a.Green == a.Blue && b.Red == b.Green && b.Green == b.Blue &&
          b.Red - a.Red == 1)
        continue;
      __builtin_trap();
    }
  return 0;
}
