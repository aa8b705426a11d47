// Gray conversion and fill of a rectangle of a bitmap.
#include "imaging/model/colour/imgrayfill.h"

#include <algorithm>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/impixelconv.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

struct AreaRows {
  int32_t x1, y1, xe, ye;
};

AreaRows Clip(TIMBitmap& b, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return {std::max(X1, 0), std::max(Y1, 0), std::min(X2, b.GetWidth()) - 1, std::min(Y2, b.GetHeight()) - 1};
}

void Report(const TIMProgressEvent& onProgress, TObject* sender, const AreaRows& a, int32_t y) {
  if (!onProgress) return;
  const long double per = (y - a.y1 + 1) * 100.0L / (a.ye - a.y1 + 0.5L);
  onProgress(sender, TruncClamp32(per));
}

}  // namespace
}  // namespace detail

void GrayAreaRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                  const TIMProgressEvent& OnProgress, TObject* Sender) {
  if (Bitmap.GetPixelFormat() != im24RGB) return;
  const detail::AreaRows a = detail::Clip(Bitmap, X1, Y1, X2, Y2);
  for (int32_t y = a.y1; y <= a.ye; ++y) {
    uint8_t* p = Bitmap.RowPointer(y) + 3 * static_cast<size_t>(a.x1);
    for (int32_t x = a.x1; x <= a.xe; ++x, p += 3) {
      const auto g = static_cast<uint8_t>(GrayOfRGB(p[2], p[1], p[0]));
      p[0] = p[1] = p[2] = g;
    }
    detail::Report(OnProgress, Sender, a, y);
  }
}

void FillAreaRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TIMRGB& Color,
                  const TIMProgressEvent& OnProgress, TObject* Sender) {
  const TIMPixelFormatKind format = Bitmap.GetPixelFormat();
  const detail::AreaRows a = detail::Clip(Bitmap, X1, Y1, X2, Y2);
  if (format == im24RGB) {
    for (int32_t y = a.y1; y <= a.ye; ++y) {
      uint8_t* p = Bitmap.RowPointer(y) + 3 * static_cast<size_t>(a.x1);
      for (int32_t x = a.x1; x <= a.xe; ++x, p += 3) {
        p[0] = Color.Blue;
        p[1] = Color.Green;
        p[2] = Color.Red;
      }
      detail::Report(OnProgress, Sender, a, y);
    }
  } else if (format == im1g) {
    const bool set = Color.Red != 0;
    for (int32_t y = a.y1; y <= a.ye; ++y) {
      uint8_t* row = Bitmap.RowPointer(y);
      for (int32_t x = a.x1; x <= a.xe; ++x) {
        const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (set) row[x >> 3] |= bit;
        else row[x >> 3] &= static_cast<uint8_t>(~bit);
      }
    }
  }
}
