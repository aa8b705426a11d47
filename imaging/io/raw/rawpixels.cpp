// Headerless raw pixel reader.
#include "imaging/io/raw/rawpixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/core/imutils.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

void Report(ProgressRecord& p, int32_t percent) {
  if (p.OnProgress) p.OnProgress(p.Sender, percent);
}

// Reads `stored` bytes of which the first `used` go to `dest`; the rest are
// skipped. The cursor pads: a short file leaves the missing samples zero.
void ReadStoredRow(TIOCursor& s, uint8_t* dest, int64_t used, int64_t stored) {
  s.Read(dest, used);
  s.Skip(stored - used);
}

void ReadPlanes(TIOCursor& s, TIMBitmap& bitmap, int32_t planes, int32_t sampleBytes, int32_t align,
                ProgressRecord& progress) {
  const int32_t width = bitmap.GetWidth();
  const int32_t height = bitmap.GetHeight();
  const int64_t stored = AlignedRowSize(width, 8 * sampleBytes, align);
  const int64_t used = std::min<int64_t>(stored, static_cast<int64_t>(width) * sampleBytes);
  const int32_t pixelBytes = (PixelFormatBits[bitmap.GetPixelFormat()]) / 8;
  std::vector<uint8_t> line(static_cast<size_t>(used));
  const bool four = planes == 4;
  for (int32_t k = 0; k < planes; ++k) {
    if (k == 0 || four) Report(progress, four ? 25 * k : 0);
    for (int32_t y = 0; y < height; ++y) {
      ReadStoredRow(s, line.data(), used, stored);
      uint8_t* row = bitmap.RowPointer(y);
      for (int64_t x = 0; (x + 1) * sampleBytes <= used; ++x)
        std::memcpy(row + x * pixelBytes + k * sampleBytes, &line[static_cast<size_t>(x * sampleBytes)],
                    static_cast<size_t>(sampleBytes));
    }
    if (!four) Report(progress, k == planes - 1 ? 100 : 33 * (k + 1));
  }
  if (four) Report(progress, 100);
}

}  // namespace

void ReadRawPixelStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  // A layout no data can have.
  if (Params.RawRowAlign <= 0 || Params.RawHeaderSize < 0) {
    SetAborting(Progress);
    return;
  }
  if (Bitmap.IsEmpty()) return;
  const int32_t height = Bitmap.GetHeight();
  const int32_t width = Bitmap.GetWidth();
  const TIMPixelFormatKind format = Bitmap.GetPixelFormat();
  Progress.Step = 100.0 / height;
  TIOStreamCursor cur(Stream);
  cur.ZeroPadding = true;
  cur.Skip(Params.RawHeaderSize);
  if (format == imCIELab || format == im32RGBX || format == imNoFormat) return;
  const bool planar = Params.RawDataPlanar == 1;
  {
    // The rows the layout asks for must be in the file, near enough: a
    // picture of a few stray bytes and zeros is refused.
    const int32_t planes = !planar ? 1 : format == imCMYK ? 4 : format == im24RGB || format == imRGB48 ? 3 : 1;
    const int64_t bits = planes > 1 ? (format == imRGB48 ? 16 : 8) : PixelFormatBits[format];
    const int64_t declared = int64_t{planes} * AlignedRowSize(width, static_cast<int32_t>(bits), Params.RawRowAlign) * height;
    if (!GuardReader(Progress, [&] { CheckRawDataPresent(declared, cur.Remaining()); })) return;
  }
  if (planar && format == im24RGB) {
    ReadPlanes(cur, Bitmap, 3, 1, Params.RawRowAlign, Progress);
  } else if (planar && format == imCMYK) {
    ReadPlanes(cur, Bitmap, 4, 1, Params.RawRowAlign, Progress);
  } else if (planar && format == imRGB48) {
    ReadPlanes(cur, Bitmap, 3, 2, Params.RawRowAlign, Progress);
  } else {
    const int64_t stored = AlignedRowSize(width, PixelFormatBits[format], Params.RawRowAlign);
    const int64_t used = std::min<int64_t>(stored, Bitmap.GetRowLength());
    for (int32_t y = 0; y < height; ++y) {
      ReadStoredRow(cur, Bitmap.RowPointer(y), used, stored);
      Report(Progress, TruncClamp32(Progress.Step * y));
      if (IsAborting(Progress)) return;
    }
  }
  if (Params.RawDataBgr == 0 && (format == im24RGB || format == imRGB48)) {
    for (int32_t y = 0; y < height; ++y) {
      if (format == im24RGB)
        SwapRedBlueRow(Bitmap.RowPointer(y), width);
      else
        SwapRedBlueRow48(Bitmap.RowPointer(y), width);
    }
  }
}
