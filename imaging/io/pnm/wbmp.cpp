// The wireless bitmap (type 0) reader and writer.
#include <cstring>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/io/common/imencode.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

// Seven bits per byte, most significant first; bit 7 marks a byte that
// another follows.
void WriteWbmpInteger(TStream& s, uint8_t& aborting, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  uint8_t out[5];
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(bytes[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
  WriteWithErrorFlag(s, aborting, out, n);
}

}  // namespace

int32_t ReadWbmpInteger(TStream& Stream) {
  int32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (Stream.Read(&b, 1) != 1) break;
    value = value * 128 + (b & 0x7F);
    if ((b & 0x80) == 0) break;
  }
  return value;
}

void ReadWbmpStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                    ProgressRecord& Progress) {
  GuardReader(Progress, [&] {
    const int32_t type = ReadWbmpInteger(Stream);
    const int32_t fixedHeader = ReadWbmpInteger(Stream);
    const int32_t width = ReadWbmpInteger(Stream);
    const int32_t height = ReadWbmpInteger(Stream);
    if (type != 0 || fixedHeader != 0) FailRead("bad-type");
    if (width == 0 || height == 0) FailRead(kIOTagBadSize);
    Params.BitsPerSample = 1;
    Params.SamplesPerPixel = 1;
    Params.Width = width;
    Params.Height = height;
    Params.SetDpiX(DefaultDpiX);
    Params.SetDpiY(DefaultDpiY);
    Params.FreePalette();
    if (ParamsOnly) return;
    const int64_t bytes = (static_cast<int64_t>(width) + 7) / 8;
    // A short file keeps the rows it has, the missing bytes reading as zero,
    // as long as the file holds nearly all of them.
    TIOStreamCursor cur(Stream);
    cur.ZeroPadding = true;
    if (WithinPixelBudget(width, height)) CheckRawDataPresent(CheckedMul(bytes, height), cur.Remaining());
    AllocateCleared(Bitmap, width, height, im1g);
    Progress.Step = 100.0 / height;
    for (int32_t y = 0; y < height; ++y) {
      cur.Read(Bitmap.RowPointer(y), bytes);
      if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, TruncClamp32(y * static_cast<long double>(Progress.Step)));
    }
  });
}

void WriteWbmpStream(TStream& Stream, TIMBitmap& Bitmap, ProgressRecord& Progress) {
  TWriteFlag flag(Progress);
  if (Bitmap.IsEmpty()) {
    flag.Fail();
    return;
  }
  int32_t width = Bitmap.GetWidth();
  int32_t height = Bitmap.GetHeight();
  const bool cut = width > 255 || height > 255;
  TConvertedImage mono(Bitmap, im1g);
  // The cut needs a copy of its own when the image is im1g already.
  std::unique_ptr<TIMBitmap> cutCopy;
  TIMBitmap* image = &*mono;
  if (cut && image == &Bitmap) {
    cutCopy = std::make_unique<TIMBitmap>();
    cutCopy->AssignFrom(Bitmap);
    image = cutCopy.get();
  }
  if (cut) {
    // The top-left corner with the image's proportions; at least one pixel.
    if (width > height) {
      height = static_cast<int32_t>(static_cast<int64_t>(height) * 255 / width);
      width = 255;
    } else {
      width = static_cast<int32_t>(static_cast<int64_t>(width) * 255 / height);
      height = 255;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    image->ResizeCanvas(width, height, 0, 255, 0, 0);
  }
  WriteWbmpInteger(Stream, flag.Byte(), 0);
  WriteWbmpInteger(Stream, flag.Byte(), 0);
  WriteWbmpInteger(Stream, flag.Byte(), static_cast<uint32_t>(width));
  WriteWbmpInteger(Stream, flag.Byte(), static_cast<uint32_t>(height));
  Progress.Step = 100.0 / height;
  const int32_t bytes = (width + 7) / 8;
  for (int32_t y = 0; y < height; ++y) {
    WriteWithErrorFlag(Stream, flag.Byte(), image->RowPointer(y), bytes);
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, TruncClamp32(y * static_cast<long double>(Progress.Step)));
  }
}
