// Photo-CD reading: the signature, the rotation byte and the base image's
// luma and chroma rows, chroma doubled to full size, PhotoYCC to RGB, and
// the picture turned upright.
#include <algorithm>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/pcd/pcdcodec.h"
#include "imaging/io/pcd/pcdformat.h"
#include "platform/sysutils.h"

namespace pcdformat {

namespace {

uint8_t ClampRound(long double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(Round(v));
}

}  // namespace

TIMRGB PhotoYccToRgb(uint8_t Y, uint8_t C1, uint8_t C2) {
  const long double l = 1.3584L * Y;
  const long double c1 = 2.2179L * (static_cast<int32_t>(C1) - 156);
  const long double c2 = 1.8215L * (static_cast<int32_t>(C2) - 137);
  TIMRGB out;
  out.Red = ClampRound(l + c2);
  out.Green = ClampRound(l - 0.194L * c1 - 0.509L * c2);
  out.Blue = ClampRound(l + c1);
  return out;
}

void UpsampleChroma(const uint8_t* Half, int32_t W, int32_t H, uint8_t* Full) {
  const int64_t fw = 2 * int64_t{W};
  auto half = [&](int32_t x, int32_t y) { return static_cast<uint32_t>(Half[int64_t{y} * W + x]); };
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* even = Full + 2 * int64_t{y} * fw;
    uint8_t* odd = even + fw;
    const int32_t yn = std::min(y + 1, H - 1);
    for (int32_t x = 0; x < W; ++x) {
      const int32_t xn = std::min(x + 1, W - 1);
      const uint32_t a = half(x, y), b = half(xn, y), c = half(x, yn), d = half(xn, yn);
      even[2 * x] = static_cast<uint8_t>(a);
      even[2 * x + 1] = static_cast<uint8_t>((a + b + 1) >> 1);
      if (y + 1 < H) {
        odd[2 * x] = static_cast<uint8_t>((a + c + 1) >> 1);
        odd[2 * x + 1] = static_cast<uint8_t>(x + 1 < W ? (a + b + c + d + 2) >> 2 : (a + c + 1) >> 1);
      }
    }
    // The last row has nothing below it: it repeats the one above.
    if (y + 1 == H) std::copy(even, even + fw, odd);
  }
}

}  // namespace pcdformat

using namespace pcdformat;

bool IsPcdStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  char head[kSignatureLength] = {};
  bool got = false;
  if (Stream.GetSize() - start >= kSignatureOffset + kSignatureLength) {
    Stream.SetPosition(start + kSignatureOffset);
    got = Stream.Read(head, kSignatureLength) == kSignatureLength;
  }
  Stream.SetPosition(start);
  return got && std::equal(head, head + kSignatureLength, kSignature);
}

void ReadPcd(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly) {
  GuardReader(Progress, [&] {
    TIOStreamCursor cur(Stream);
    cur.Seek(kSignatureOffset);
    if (cur.ReadString(kSignatureLength) != kSignature) FailRead("bad-magic");
    cur.Seek(kRotationOffset);
    const int32_t rotation = cur.U8() & 3;
    const bool turned = rotation == 1 || rotation == 3;
    const int32_t w = turned ? kBaseHeight : kBaseWidth;
    const int32_t h = turned ? kBaseWidth : kBaseHeight;
    Params.Width = w;
    Params.Height = h;
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = 3;
    Params.SetDpiX(DefaultDpiX);
    Params.SetDpiY(DefaultDpiY);
    if (ParamsOnly) return;

    // A pack cut short of its base image is refused: what is there would
    // leave part of the picture missing.
    cur.Seek(kBaseOffset);
    if (!cur.Has(kBaseBytes)) FailRead(kIOTagTruncated);
    constexpr int32_t kHalfW = kBaseWidth / 2, kHalfH = kBaseHeight / 2;
    constexpr int64_t kPixels = int64_t{kBaseWidth} * kBaseHeight;
    std::vector<uint8_t> luma = ZeroBuffer(kPixels);
    std::vector<uint8_t> half1 = ZeroBuffer(int64_t{kHalfW} * kHalfH), half2 = ZeroBuffer(int64_t{kHalfW} * kHalfH);
    ProgressStart(Progress, kHalfH + h);
    for (int32_t g = 0; g < kHalfH; ++g) {
      CheckAborting(Progress);
      cur.Read(luma.data() + 2 * int64_t{g} * kBaseWidth, 2 * kBaseWidth);
      cur.Read(half1.data() + int64_t{g} * kHalfW, kHalfW);
      cur.Read(half2.data() + int64_t{g} * kHalfW, kHalfW);
      ProgressAdvance(Progress);
    }
    std::vector<uint8_t> chroma1 = ZeroBuffer(kPixels), chroma2 = ZeroBuffer(kPixels);
    UpsampleChroma(half1.data(), kHalfW, kHalfH, chroma1.data());
    UpsampleChroma(half2.data(), kHalfW, kHalfH, chroma2.data());

    if (!Bitmap.AllocateImage(w, h, im24RGB)) FailRead(kIOTagAlloc);
    for (int32_t y = 0; y < h; ++y) {
      CheckAborting(Progress);
      uint8_t* row = Bitmap.RowPointer(y);
      for (int32_t x = 0; x < w; ++x) {
        // The stored pixel shown at (x, y) once the picture is turned back.
        int32_t sx = x, sy = y;
        switch (rotation) {
          case 1: sx = kBaseWidth - 1 - y; sy = x; break;
          case 2: sx = kBaseWidth - 1 - x; sy = kBaseHeight - 1 - y; break;
          case 3: sx = y; sy = kBaseHeight - 1 - x; break;
          default: break;
        }
        const int64_t at = int64_t{sy} * kBaseWidth + sx;
        const TIMRGB c = PhotoYccToRgb(luma[at], chroma1[at], chroma2[at]);
        row[3 * x] = c.Blue;
        row[3 * x + 1] = c.Green;
        row[3 * x + 2] = c.Red;
      }
      ProgressAdvance(Progress);
    }
  });
}
