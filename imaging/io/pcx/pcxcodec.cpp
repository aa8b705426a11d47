#include "imaging/io/pcx/pcxcodec.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/io/common/imencode.h"
#include "imaging/model/quant/neurquant.h"

namespace pcxcodec_detail {

constexpr int64_t kHeaderSize = 128;
constexpr int64_t kEndPaletteSize = 768;

struct TPcxHeader {
  uint8_t Manufacturer = 0, Version = 0, Encoding = 0, BitsPerPlane = 0;
  int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0, DpiX = 0, DpiY = 0;
  std::array<TIMRGB, 16> Palette{};
  uint8_t Planes = 0;
  int32_t BytesPerLine = 0;
};

TPcxHeader ParseHeader(TIOCursor& cur) {
  TPcxHeader h;
  h.Manufacturer = cur.U8();
  h.Version = cur.U8();
  h.Encoding = cur.U8();
  h.BitsPerPlane = cur.U8();
  h.XMin = cur.U16();
  h.YMin = cur.U16();
  h.XMax = cur.U16();
  h.YMax = cur.U16();
  h.DpiX = cur.U16();
  h.DpiY = cur.U16();
  for (auto& c : h.Palette) {
    c.Red = cur.U8();
    c.Green = cur.U8();
    c.Blue = cur.U8();
  }
  cur.Skip(1);
  h.Planes = cur.U8();
  h.BytesPerLine = cur.U16();
  cur.Skip(60);
  return h;
}

// Run-length decoding over the image data: a run that does not fit into a
// line carries over (value and count) to the next line decoded, also the
// next plane's. Bytes past the data decode as 0.
class TLineDecoder {
 public:
  TLineDecoder(const uint8_t* data, size_t size, bool encoded) : data_(data), size_(size), encoded_(encoded) {}

  void Line(uint8_t* dest, size_t n) {
    size_t i = 0;
    if (!encoded_) {
      const size_t take = std::min(n, size_ - pos_);
      std::copy(data_ + pos_, data_ + pos_ + take, dest);
      pos_ += take;
      std::fill(dest + take, dest + n, 0);
      return;
    }
    while (i < n) {
      if (carry_ > 0) {
        const size_t take = std::min(n - i, carry_);
        std::fill(dest + i, dest + i + take, carryValue_);
        i += take;
        carry_ -= take;
        continue;
      }
      if (pos_ >= size_) {
        std::fill(dest + i, dest + n, 0);
        return;
      }
      const uint8_t b = data_[pos_++];
      if (b >= 192) {
        carry_ = b & 63;
        carryValue_ = pos_ < size_ ? data_[pos_++] : 0;
      } else {
        dest[i++] = b;
      }
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool encoded_;
  size_t pos_ = 0;
  size_t carry_ = 0;
  uint8_t carryValue_ = 0;
};

void PutPixel(uint8_t* row, int32_t x, const TIMRGB& c) {
  row[3 * x] = c.Blue;
  row[3 * x + 1] = c.Green;
  row[3 * x + 2] = c.Red;
}

}  // namespace pcxcodec_detail

using namespace pcxcodec_detail;

void PcxReadStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, int64_t Size,
                   ProgressRecord& Progress, bool ParamsOnly) {
  GuardReader(Progress, [&] {
    TIOStreamCursor cur(Stream, Size < 0 ? 0 : Size);
    if (cur.Size() < kHeaderSize) FailRead(kIOTagTruncated);
    const TPcxHeader h = ParseHeader(cur);
    if (h.Manufacturer != 10 || h.BitsPerPlane > 8 || h.Encoding > 1) FailRead("bad-header");
    // Both sides come from 16-bit fields as max - min + 1.
    const int64_t width = int64_t{h.XMax} - h.XMin + 1;
    const int64_t height = int64_t{h.YMax} - h.YMin + 1;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) FailRead(kIOTagBadSize);
    const int64_t bits = int64_t{h.BitsPerPlane} * h.Planes;
    // Three planes are red, green and blue bytes, or (at one bit) the bits
    // of an 8-colour index; other depths have no meaning there.
    if (h.Planes == 3 && h.BitsPerPlane != 8 && h.BitsPerPlane != 1) FailRead("bad-layout");
    if (h.Planes < 1 || h.BitsPerPlane < 1 || h.BytesPerLine < (width * h.BitsPerPlane + 7) / 8)
      FailRead("bad-layout");
    // The layouts decoded below; any other would give a picture whose rows
    // nothing wrote.
    const bool decoded = (h.Planes == 1 && (h.BitsPerPlane == 1 || h.BitsPerPlane == 4 || h.BitsPerPlane == 8)) ||
                         (h.BitsPerPlane == 1 && h.Planes <= 4) || (h.Planes == 3 && h.BitsPerPlane == 8);
    if (!decoded) FailRead("bad-layout");
    Params.SetDpiX(h.DpiX);
    Params.SetDpiY(h.DpiY);
    if (h.DpiX == 0 || h.DpiY == 0) {
      Params.SetDpiX(DefaultDpiX);
      Params.SetDpiY(DefaultDpiY);
    }
    std::array<TIMRGB, 256> endPalette{};
    const bool hasEndPalette = h.Planes == 1 && h.BitsPerPlane > 4;
    if (hasEndPalette) {
      if (cur.Size() < kHeaderSize + kEndPaletteSize) FailRead(kIOTagTruncated);
      cur.Seek(cur.Size() - kEndPaletteSize);
      for (auto& c : endPalette) {
        c.Red = cur.U8();
        c.Green = cur.U8();
        c.Blue = cur.U8();
      }
      cur.Seek(kHeaderSize);
    }
    const int64_t dataBytes = cur.Size() - kHeaderSize - (hasEndPalette ? kEndPaletteSize : 0);
    // A run of 63 bytes takes two bytes of data: nothing decodes more than
    // 32 bytes from one.
    CheckImageHeader(width, height, bits, dataBytes, TIOImageLimits{65535, 65535, 32});
    const int64_t lineBytes = CheckedMul(h.BytesPerLine, h.Planes);
    if (CheckedMul(lineBytes, height) > CheckedMul(dataBytes, 32)) FailRead(kIOTagRatio);

    Params.BitsPerSample = h.BitsPerPlane;
    Params.SamplesPerPixel = h.Planes;
    Params.Width = static_cast<int32_t>(width);
    Params.Height = static_cast<int32_t>(height);
    Params.PcxVersion = h.Version;
    if (h.BitsPerPlane == 8) {
      if (hasEndPalette)
        Params.SetPalette(endPalette.data(), 256);
      else
        Params.FreePalette();
    } else if (h.BitsPerPlane == 1 && h.Planes >= 2 && h.Planes <= 4) {
      // Planes of one bit each make an index into the header palette.
      Params.SetPalette(h.Palette.data(), 1 << h.Planes);
      Params.BitsPerSample = h.Planes;
      Params.SamplesPerPixel = 1;
    } else {
      Params.SetPalette(h.Palette.data(), std::min(16, 1 << h.BitsPerPlane));
    }
    if (ParamsOnly) return;

    const std::vector<uint8_t> data = cur.ReadBytes(dataBytes);
    const bool mono = h.BitsPerPlane == 1 && h.Planes == 1;
    const auto w = static_cast<int32_t>(width);
    const auto hgt = static_cast<int32_t>(height);
    if (!Bitmap.AllocateImage(w, hgt, mono ? im1g : im24RGB)) FailRead(kIOTagAlloc);
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    TLineDecoder decoder(data.data(), data.size(), h.Encoding == 1);
    const auto bpl = static_cast<size_t>(h.BytesPerLine);
    ProgressStart(Progress, height);
    for (int32_t y = 0; y < hgt; ++y) {
      Progress.Report(y);
      CheckAborting(Progress);
      for (int32_t p = 0; p < h.Planes; ++p) decoder.Line(line.data() + p * bpl, bpl);
      uint8_t* row = Bitmap.RowPointer(y);
      if (h.Planes == 1 && h.BitsPerPlane == 8) {
        for (int32_t x = 0; x < w; ++x) PutPixel(row, x, endPalette[line[x]]);
      } else if (h.Planes == 1 && h.BitsPerPlane == 4) {
        for (int32_t x = 0; x < w; ++x) PutPixel(row, x, h.Palette[(line[x / 2] >> ((x & 1) ? 0 : 4)) & 15]);
      } else if (mono) {
        std::copy(line.begin(), line.begin() + (w + 7) / 8, row);
      } else if (h.BitsPerPlane == 1 && h.Planes <= 4) {
        for (int32_t x = 0; x < w; ++x) {
          int32_t index = 0;
          for (int32_t k = 0; k < h.Planes; ++k)
            if (line[k * bpl + x / 8] & (0x80 >> (x & 7))) index |= 1 << k;
          PutPixel(row, x, h.Palette[index]);
        }
      } else if (h.Planes == 3) {
        for (int32_t x = 0; x < w; ++x) {
          row[3 * x + 2] = line[x];
          row[3 * x + 1] = line[bpl + x];
          row[3 * x] = line[2 * bpl + x];
        }
      }
    }
  });
}

int32_t PcxEncodeLine(uint8_t* Dest, const uint8_t* Source, int32_t Count, int32_t Stride, int32_t Offset) {
  int32_t out = 0;
  int32_t k = 0;
  while (k < Count) {
    const uint8_t v = Source[Offset + static_cast<ptrdiff_t>(Stride) * k];
    int32_t run = 1;
    while (k + run < Count && run < 63 && Source[Offset + static_cast<ptrdiff_t>(Stride) * (k + run)] == v) ++run;
    if (run > 1 || v >= 192) {
      Dest[out++] = static_cast<uint8_t>(192 + run);
      Dest[out++] = v;
    } else {
      Dest[out++] = v;
    }
    k += run;
  }
  if (Count & 1) Dest[out++] = 0;
  return out;
}

void PcxWriteStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  const int32_t width = Bitmap.Width();
  const int32_t height = Bitmap.Height();
  if (Bitmap.IsEmpty() || width > 65536 || height > 65536) return SetAborting(Progress);
  std::unique_ptr<TIMBitmap> owned;
  TIMBitmap* work = &Bitmap;
  int32_t depth;
  // Colours of the two entries of a 1-bit file: black and white unless the
  // image had exactly two colours.
  TIMRGB color0{0, 0, 0}, color1{255, 255, 255};
  if (Params.BitsPerSample == 1) {
    depth = 1;
    work = OneBitWorkImage(Bitmap, owned, color0, color1);
  } else {
    depth = Params.BitsPerSample * Params.SamplesPerPixel;
    work = WorkImageIn(Bitmap, im24RGB, owned);
  }
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return SetAborting(Progress);

  std::array<uint8_t, 128> header{};
  header[0] = 10;
  header[1] = static_cast<uint8_t>(Params.PcxVersion);
  header[2] = Params.PcxCompression ? 1 : 0;
  auto put16 = [&](size_t at, int32_t v) {
    header[at] = static_cast<uint8_t>(v & 0xFF);
    header[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  put16(8, width - 1);
  put16(10, height - 1);
  put16(12, Params.DpiX);
  put16(14, Params.DpiY);
  int32_t pixelBytes;  // bytes of one plane line before the even padding
  std::array<TIMRGB, 256> palette{};
  std::unique_ptr<TIMQuantizer> quantizer;
  switch (depth) {
    case 1:
      header[3] = 1;
      header[65] = 1;
      pixelBytes = (width + 7) / 8;
      palette[0] = color0;
      palette[1] = color1;
      break;
    case 4:
      header[3] = 4;
      header[65] = 1;
      pixelBytes = (width + 1) / 2;
      quantizer = std::make_unique<TIMQuantizer>(*work, palette.data(), 16);
      break;
    case 8:
      header[3] = 8;
      header[65] = 1;
      pixelBytes = width;
      quantizer = std::make_unique<TIMQuantizer>(*work, palette.data(), 256);
      break;
    default:
      header[3] = 8;
      header[65] = 3;
      pixelBytes = width;
      break;
  }
  const int32_t lineLength = pixelBytes + (pixelBytes & 1);
  put16(66, lineLength);
  put16(68, depth == 24 ? 0 : 1);
  if (depth == 1 || depth == 4)
    for (int32_t i = 0; i < 16; ++i) {
      header[16 + 3 * i] = palette[i].Red;
      header[17 + 3 * i] = palette[i].Green;
      header[18 + 3 * i] = palette[i].Blue;
    }
  uint8_t failed = 0;
  WriteWithErrorFlag(Stream, failed, header.data(), 128);

  auto indexOf = [&](const uint8_t* px) {
    const int32_t i = quantizer->ColorIndex(TIMRGB{px[0], px[1], px[2]});
    return static_cast<uint8_t>(i < 0 ? 0 : i);
  };
  std::vector<uint8_t> plain(static_cast<size_t>(lineLength) * 3);
  std::vector<uint8_t> packed(static_cast<size_t>(lineLength) * 2 * 3 + 8);
  for (int32_t y = 0; y < height && !failed; ++y) {
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, static_cast<int32_t>(int64_t{y} * 100 / height));
    if (IsAborting(Progress)) break;
    const uint8_t* row = work->RowPointer(y);
    std::fill(plain.begin(), plain.end(), 0);
    int32_t planes = 1;
    int32_t stride = 1;
    if (depth == 1) {
      std::copy(row, row + pixelBytes, plain.begin());
    } else if (depth == 4) {
      for (int32_t x = 0; x < width; ++x)
        plain[x / 2] |= static_cast<uint8_t>(indexOf(row + 3 * x) << ((x & 1) ? 0 : 4));
    } else if (depth == 8) {
      for (int32_t x = 0; x < width; ++x) plain[x] = indexOf(row + 3 * x);
    } else {
      planes = 3;
      stride = 3;
    }
    for (int32_t p = 0; p < planes; ++p) {
      const uint8_t* source = planes == 3 ? row : plain.data();
      const int32_t offset = planes == 3 ? 2 - p : 0;  // red, green, blue planes of blue-green-red pixels
      if (Params.PcxCompression) {
        const int32_t n = PcxEncodeLine(packed.data(), source, pixelBytes, stride, offset);
        WriteWithErrorFlag(Stream, failed, packed.data(), n);
      } else {
        std::vector<uint8_t> lineOut(static_cast<size_t>(lineLength), 0);
        for (int32_t k = 0; k < pixelBytes; ++k) lineOut[k] = source[offset + static_cast<ptrdiff_t>(stride) * k];
        WriteWithErrorFlag(Stream, failed, lineOut.data(), lineLength);
      }
    }
  }
  if (depth == 8 && !failed && !IsAborting(Progress)) {
    std::vector<uint8_t> tail(1 + 768);
    tail[0] = 12;
    for (int32_t i = 0; i < 256; ++i) {
      tail[1 + 3 * i] = palette[i].Red;
      tail[2 + 3 * i] = palette[i].Green;
      tail[3 + 3 * i] = palette[i].Blue;
    }
    WriteWithErrorFlag(Stream, failed, tail.data(), static_cast<int32_t>(tail.size()));
  }
  if (failed) SetAborting(Progress);
}
