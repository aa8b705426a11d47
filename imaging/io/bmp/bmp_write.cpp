// The bitmap-file writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/io/common/imencode.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

constexpr int64_t kFileHeaderSize = 14;

class TBmpWriter {
 public:
  TBmpWriter(TStream& s, TIMBitmap& bitmap, TIOParamsVals& params, ProgressRecord& progress, TWriteFlag& flag)
      : s_(s),
        bitmap_(bitmap),
        params_(params),
        progress_(progress),
        flag_(flag),
        width_(bitmap.GetWidth()),
        height_(bitmap.GetHeight()) {}

  int32_t BitCount = 24;
  int64_t RowLength = 0;

  void Write(const void* data, int64_t count) { WriteWithErrorFlag(s_, flag_.Byte(), data, static_cast<int32_t>(count)); }

  // Runs body(bitmapRow) bottom row first, with progress and the abort test.
  template <class Body>
  void ForEachRow(Body body) {
    progress_.Step = 100.0 / height_;
    for (int32_t y = height_ - 1; y >= 0; --y) {
      if (progress_.OnProgress)
        progress_.OnProgress(progress_.Sender, TruncClamp32(static_cast<long double>(height_ - 1 - y) * progress_.Step));
      if (flag_.Failed()) return;
      body(y);
    }
  }

  void WritePaletteEntries(int32_t count, bool core) {
    if (core) {
      Write(params_.Palette.data(), 3 * static_cast<int64_t>(count));
    } else {
      WriteBmpPalette(s_, params_, count, flag_.Byte());
    }
  }

  void WriteIndexed(bool core, bool rle) {
    const int32_t colours = 1 << BitCount;
    TConvertedImage src(bitmap_, bitmap_.GetPixelFormat() == im8p ? im8p : im24RGB);
    NewParamsPalette(params_, colours);
    TIMQuantizer quantizer(*src, params_.Palette.data(), colours);
    WritePaletteEntries(colours, core);
    const bool palSource = src->GetPixelFormat() == im8p;
    std::vector<uint8_t> indices(static_cast<size_t>(width_));
    std::vector<uint8_t> out(static_cast<size_t>(std::max<int64_t>(RowLength, BmpRleRowBound(width_))));
    ForEachRow([&](int32_t y) {
      const uint8_t* row = src->RowPointer(y);
      for (int32_t x = 0; x < width_; ++x) {
        int32_t index;
        if (palSource) {
          index = row[x];
          // Indices a 4-bit file cannot hold take the nearest of its colours.
          if (index >= colours) index = NearestPaletteIndex(params_.Palette.data(), colours, PackRGB(src->Palette()[index]));
        } else {
          index = quantizer.ColorIndex(*reinterpret_cast<const TIMRGB*>(row + 3 * static_cast<ptrdiff_t>(x)));
          index = std::clamp(index, 0, colours - 1);
        }
        indices[static_cast<size_t>(x)] = static_cast<uint8_t>(index);
      }
      if (rle) {
        const int32_t n = BitCount == 4 ? EncodeBmpRle4Row(indices.data(), width_, out.data())
                                        : EncodeBmpRle8Row(indices.data(), width_, out.data());
        Write(out.data(), n);
        return;
      }
      std::fill(out.begin(), out.begin() + RowLength, 0);
      for (int32_t x = 0; x < width_; ++x) {
        if (BitCount == 8)
          out[static_cast<size_t>(x)] = indices[static_cast<size_t>(x)];
        else
          out[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>((x & 1) ? indices[static_cast<size_t>(x)] & 0x0F
                                                                          : indices[static_cast<size_t>(x)] << 4);
      }
      Write(out.data(), RowLength);
    });
    if (rle && !flag_.Failed()) {
      const uint8_t endOfBitmap[2] = {0, 1};
      Write(endOfBitmap, 2);
    }
  }

  void WriteMono(bool core) {
    TIMRGB* pal = NewParamsPalette(params_, 2);
    pal[0] = TIMRGB{0, 0, 0};
    pal[1] = TIMRGB{255, 255, 255};
    std::unique_ptr<TIMBitmap> mono;
    TIMBitmap* image = &bitmap_;
    if (bitmap_.GetPixelFormat() != im1g) {
      TConvertedImage src(bitmap_, im24RGB);
      TIMRGB c0, c1;
      mono = TwoColorBitmap(*src, c0, c1);
      if (mono) {
        pal[0] = c0;
        pal[1] = c1;
      } else {
        mono = std::make_unique<TIMBitmap>();
        mono->MonoReductionMethod = bitmap_.MonoReductionMethod;
        mono->AssignFrom(*src);
        mono->SetPixelFormat(im1g);
      }
      image = mono.get();
    }
    WritePaletteEntries(2, core);
    WriteRowsStraight(*image);
  }

  // Rows copied as they are (im1g, im24RGB), padded with zeros.
  void WriteRowsStraight(TIMBitmap& image) {
    std::vector<uint8_t> out(static_cast<size_t>(RowLength));
    const size_t n = static_cast<size_t>(std::min<int64_t>(RowLength, image.GetRowLength()));
    ForEachRow([&](int32_t y) {
      std::memcpy(out.data(), image.RowPointer(y), n);
      Write(out.data(), RowLength);
    });
  }

  void Write32(bool saveAlpha) {
    TConvertedImage src(bitmap_, im24RGB);
    TIMBitmap* alpha = saveAlpha ? src->GetAlphaBitmap() : nullptr;
    std::vector<uint8_t> out(static_cast<size_t>(RowLength));
    ForEachRow([&](int32_t y) {
      const uint8_t* row = src->RowPointer(y);
      const uint8_t* a = alpha != nullptr ? alpha->RowPointer(y) : nullptr;
      for (int32_t x = 0; x < width_; ++x) {
        std::memcpy(&out[4 * static_cast<size_t>(x)], row + 3 * static_cast<ptrdiff_t>(x), 3);
        out[4 * static_cast<size_t>(x) + 3] = a != nullptr ? a[x] : 255;
      }
      Write(out.data(), RowLength);
    });
  }

 private:
  TStream& s_;
  TIMBitmap& bitmap_;
  TIOParamsVals& params_;
  ProgressRecord& progress_;
  TWriteFlag& flag_;
  int32_t width_;
  int32_t height_;
};

}  // namespace

void WriteBmpPalette(TStream& Stream, const TIOParamsVals& Params, int32_t Count, uint8_t& Aborting) {
  std::vector<uint8_t> raw(static_cast<size_t>(Count > 0 ? Count : 0) * 4);
  for (int32_t i = 0; i < Count && i < Params.ColorMapCount; ++i)
    std::memcpy(&raw[4 * static_cast<size_t>(i)], &Params.Palette[i], 3);
  WriteWithErrorFlag(Stream, Aborting, raw.data(), static_cast<int32_t>(raw.size()));
}

void WriteBmpStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool SaveAlpha,
                    ProgressRecord& Progress) {
  TWriteFlag flag(Progress);
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  const bool core = Params.BmpVersion == 2;
  // Nothing to write, or a size the 16-bit fields of the core header cannot
  // hold: refused rather than written wrong.
  if (Bitmap.IsEmpty() || (core && (width > 0xFFFF || height > 0xFFFF))) {
    flag.Fail();
    return;
  }
  TBmpWriter w(Stream, Bitmap, Params, Progress, flag);
  if (Params.BitsPerSample == 1 || Params.BitsPerSample == 4)
    w.BitCount = Params.BitsPerSample;
  else if (Params.SamplesPerPixel == 1)
    w.BitCount = 8;
  else if (Bitmap.HasAlphaBitmap())
    w.BitCount = 32;
  else
    w.BitCount = 24;
  w.RowLength = AlignedRowSize(width, w.BitCount, 32);
  const bool rle = Params.BmpCompression == 1 && !core && (w.BitCount == 4 || w.BitCount == 8);

  const int64_t start = Stream.GetPosition();
  uint8_t fileHeader[kFileHeaderSize] = {'B', 'M'};
  w.Write(fileHeader, kFileHeaderSize);
  const int64_t headerSize = core ? 12 : Params.BmpVersion == 3 ? 64 : 40;
  uint8_t header[64] = {};
  PutLe32(header, static_cast<uint32_t>(headerSize));
  if (core) {
    PutLe16(header + 4, static_cast<uint32_t>(width));
    PutLe16(header + 6, static_cast<uint32_t>(height));
    PutLe16(header + 8, 1);
  } else {
    PutLe32(header + 4, static_cast<uint32_t>(width));
    PutLe32(header + 8, static_cast<uint32_t>(height));
    PutLe16(header + 12, 1);
    PutLe32(header + 16, rle ? (w.BitCount == 4 ? 2u : 1u) : 0u);
    PutLe32(header + 24, static_cast<uint32_t>(DpiToPpm(Params.DpiX)));
    PutLe32(header + 28, static_cast<uint32_t>(DpiToPpm(Params.DpiY)));
    PutLe32(header + 32, w.BitCount <= 8 ? 1u << w.BitCount : 0u);
    const uint32_t important = w.BitCount == 1 ? 2 : w.BitCount == 4 ? 16 : w.BitCount == 8 ? 256
                               : w.BitCount == 24 ? 16777216 : 1;
    PutLe32(header + 36, important);
  }
  w.Write(header, headerSize);

  int64_t pixelStart = 0;
  auto markPixels = [&] { pixelStart = Stream.GetPosition(); };
  switch (w.BitCount) {
    case 1:
      // The palette goes first; pixel data starts after it.
      w.WriteMono(core);
      break;
    case 4: case 8:
      w.WriteIndexed(core, rle);
      break;
    case 24: {
      markPixels();
      TConvertedImage src(Bitmap, im24RGB);
      w.WriteRowsStraight(*src);
      break;
    }
    default:
      markPixels();
      w.Write32(SaveAlpha);
      break;
  }
  if (flag.Failed()) return;
  const int64_t end = Stream.GetPosition();
  if (pixelStart == 0) {
    // Indexed images: the palette of 2^bitcount entries precedes the pixels.
    pixelStart = start + kFileHeaderSize + headerSize + (int64_t{1} << w.BitCount) * (core ? 3 : 4);
  }
  PutLe32(fileHeader + 2, static_cast<uint32_t>(end - start));
  PutLe32(fileHeader + 10, static_cast<uint32_t>(pixelStart - start));
  if (core) {
    PutLe16(header + 10, static_cast<uint32_t>(w.BitCount));
  } else {
    PutLe16(header + 14, static_cast<uint32_t>(w.BitCount));
    PutLe32(header + 20, static_cast<uint32_t>(end - pixelStart));
  }
  Stream.SetPosition(start);
  w.Write(fileHeader, kFileHeaderSize);
  w.Write(header, headerSize);
  Stream.SetPosition(end);
}
