// The icon-file writer: one resampled icon per requested size.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/io/common/imencode.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

struct TWrittenIcon {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
  uint32_t DataSize = 0;
  uint32_t Offset = 0;
};

// Bits per pixel of one entry: its own bit count, or for 0 the parameters'
// depth.
int32_t EntryBits(int32_t requested, const TIOParamsVals& params) {
  int32_t samples = 3, bits = 8;
  switch (requested) {
    case 0: samples = params.SamplesPerPixel; bits = params.BitsPerSample; break;
    case 1: samples = 1; bits = 1; break;
    case 4: samples = 1; bits = 4; break;
    case 8: samples = 1; bits = 8; break;
    case 32: samples = 4; bits = 8; break;
    default: break;
  }
  if (samples == 3 && bits == 8) return 24;
  if (samples == 4 && bits == 8) return 32;
  if (samples == 1 && bits == 1) return 1;
  if (samples == 1 && bits == 4) return 4;
  return 8;
}

class TIconWriter {
 public:
  TIconWriter(TStream& s, TIOParamsVals& params, TWriteFlag& flag) : s_(s), params_(params), flag_(flag) {}

  void Write(const void* data, int64_t count) { WriteWithErrorFlag(s_, flag_.Byte(), data, static_cast<int32_t>(count)); }

  // Writes the header, pixels and AND mask of one icon made from `image`.
  void WriteIcon(TIMBitmap& image, int32_t bits) {
    const bool hadAlpha = image.HasAlphaBitmap();
    // The depth decides the image's format: 1 bit needs im1g, the others
    // read colours.
    if (bits == 1 && image.GetPixelFormat() != im1g) image.SetPixelFormat(im1g);
    if (bits != 1 && image.GetPixelFormat() != im24RGB) image.SetPixelFormat(im24RGB);
    const int32_t w = image.GetWidth();
    const int32_t h = image.GetHeight();
    const int64_t xorRow = AlignedRowSize(w, bits, 32);
    const int64_t andRow = AlignedRowSize(w, 1, 32);
    uint8_t header[40] = {};
    PutLe32(header, 40);
    PutLe32(header + 4, static_cast<uint32_t>(w));
    PutLe32(header + 8, static_cast<uint32_t>(2 * h));
    PutLe16(header + 12, 1);
    PutLe16(header + 14, static_cast<uint32_t>(bits));
    if (bits <= 8) PutLe32(header + 20, static_cast<uint32_t>(h * xorRow + (static_cast<int64_t>(w) * h) / 8));
    PutLe32(header + 24, static_cast<uint32_t>(DpiToPpm(params_.DpiX)));
    PutLe32(header + 28, static_cast<uint32_t>(DpiToPpm(params_.DpiY)));
    Write(header, 40);

    TIMBitmap* alpha = (hadAlpha || bits == 32) ? image.GetAlphaBitmap() : nullptr;
    std::vector<uint8_t> out(static_cast<size_t>(std::max(xorRow, andRow)));
    std::unique_ptr<TIMQuantizer> quantizer;
    if (bits == 1) {
      const uint8_t pal[8] = {0, 0, 0, 0, 255, 255, 255, 0};
      Write(pal, 8);
    } else if (bits == 4 || bits == 8) {
      // Index 0 is the transparent black; the image's colours follow it.
      const int32_t colours = 1 << bits;
      NewParamsPalette(params_, colours);
      quantizer = std::make_unique<TIMQuantizer>(image, params_.Palette.data(), colours - 1);
      std::vector<uint8_t> pal(static_cast<size_t>(colours) * 4);
      for (int32_t i = 1; i < colours; ++i) std::memcpy(&pal[4 * static_cast<size_t>(i)], &params_.Palette[i - 1], 3);
      Write(pal.data(), static_cast<int64_t>(pal.size()));
    }
    for (int32_t y = h - 1; y >= 0; --y) {
      std::fill(out.begin(), out.end(), 0);
      const uint8_t* row = image.RowPointer(y);
      const uint8_t* a = alpha != nullptr ? alpha->RowPointer(y) : nullptr;
      if (bits == 1 || bits == 24) {
        std::memcpy(out.data(), row, static_cast<size_t>(std::min<int64_t>(xorRow, image.GetRowLength())));
      } else if (bits == 32) {
        for (int32_t x = 0; x < w; ++x) {
          std::memcpy(&out[4 * static_cast<size_t>(x)], row + 3 * static_cast<ptrdiff_t>(x), 3);
          out[4 * static_cast<size_t>(x) + 3] = a[x];
        }
      } else {
        const int32_t last = (1 << bits) - 1;
        for (int32_t x = 0; x < w; ++x) {
          int32_t index = 0;
          if (!(hadAlpha && a[x] < 255))
            index = std::clamp(quantizer->ColorIndex(*reinterpret_cast<const TIMRGB*>(row + 3 * static_cast<ptrdiff_t>(x))) + 1, 1, last);
          if (bits == 8)
            out[static_cast<size_t>(x)] = static_cast<uint8_t>(index);
          else
            out[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
        }
      }
      Write(out.data(), xorRow);
    }
    const bool maskFromAlpha = hadAlpha && bits != 24;
    for (int32_t y = h - 1; y >= 0; --y) {
      std::fill(out.begin(), out.end(), 0);
      if (maskFromAlpha) {
        const uint8_t* a = alpha->RowPointer(y);
        for (int32_t x = 0; x < w; ++x)
          if (a[x] < 255) out[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      Write(out.data(), andRow);
    }
  }

 private:
  TStream& s_;
  TIOParamsVals& params_;
  TWriteFlag& flag_;
};

}  // namespace

void WriteIcoStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, std::span<const int32_t> BitCounts,
                    std::span<const TIOIcoSize> Sizes, ProgressRecord& Progress) {
  TWriteFlag flag(Progress);
  const int32_t count = static_cast<int32_t>(Sizes.size());
  // An icon of no size, or no icon at all, cannot be made.
  bool sizesOk = count > 0 && count <= 0xFFFF && !Bitmap.IsEmpty();
  for (const TIOIcoSize& size : Sizes) sizesOk = sizesOk && size.Width > 0 && size.Height > 0;
  if (!sizesOk) {
    flag.Fail();
    return;
  }
  TIconWriter w(Stream, Params, flag);
  const int64_t start = Stream.GetPosition();
  uint8_t head[6] = {0, 0, 1, 0, 0, 0};
  PutLe16(head + 4, static_cast<uint32_t>(count));
  w.Write(head, 6);
  const std::vector<uint8_t> emptyDirectory(static_cast<size_t>(count) * 16);
  w.Write(emptyDirectory.data(), static_cast<int64_t>(emptyDirectory.size()));
  Progress.Step = 100.0 / count;
  Params.FreePalette();
  if (Bitmap.GetPixelFormat() != im24RGB) {
    Params.BitsPerSample = 1;
    Params.SamplesPerPixel = 1;
  }
  const bool mono = Bitmap.GetPixelFormat() == im1g;

  std::vector<TWrittenIcon> written;
  for (int32_t k = 0; k < count; ++k) {
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, TruncClamp32(k * static_cast<long double>(Progress.Step)));
    if (flag.Failed()) break;
    // Each icon is resampled from the image on a scratch bitmap, the image
    // itself staying as it is.
    TIMBitmap work;
    work.AssignFrom(Bitmap);
    if (!mono && work.GetPixelFormat() != im24RGB) work.SetPixelFormat(im24RGB);
    {
      TImagingProc proc;
      proc.AttachIMBitmap(&work);
      proc.Resample(Sizes[static_cast<size_t>(k)].Width, Sizes[static_cast<size_t>(k)].Height, mono ? rfNone : rfFastLinear);
    }
    TWrittenIcon icon;
    icon.Offset = static_cast<uint32_t>(Stream.GetPosition() - start);
    icon.Width = Sizes[static_cast<size_t>(k)].Width;
    icon.Height = Sizes[static_cast<size_t>(k)].Height;
    icon.BitCount = EntryBits(static_cast<size_t>(k) < BitCounts.size() ? BitCounts[static_cast<size_t>(k)] : 0, Params);
    w.WriteIcon(work, icon.BitCount);
    if (flag.Failed()) break;
    icon.DataSize = static_cast<uint32_t>(Stream.GetPosition() - start - icon.Offset);
    written.push_back(icon);
  }
  // The directory names the icons that were finished.
  const int64_t end = Stream.GetPosition();
  Stream.SetPosition(start);
  PutLe16(head + 4, static_cast<uint32_t>(written.size()));
  uint8_t localAbort = 0;
  WriteWithErrorFlag(Stream, localAbort, head, 6);
  for (const TWrittenIcon& icon : written) {
    uint8_t e[16] = {};
    e[0] = static_cast<uint8_t>(icon.Width);
    e[1] = static_cast<uint8_t>(icon.Height);
    if (icon.BitCount >= 24) {
      PutLe16(e + 4, 1);
      PutLe16(e + 6, static_cast<uint32_t>(icon.BitCount));
    } else {
      e[2] = static_cast<uint8_t>(std::min(1 << icon.BitCount, 255));
    }
    PutLe32(e + 8, icon.DataSize);
    PutLe32(e + 12, icon.Offset);
    WriteWithErrorFlag(Stream, localAbort, e, 16);
  }
  if (localAbort != 0) flag.Fail();
  Stream.SetPosition(end);
}
