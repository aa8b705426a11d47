#include "platform/backend/sdl/sdlpresent.h"

#include <algorithm>
#include <cstring>

std::vector<TRect> ChangedBands(const TBitmap* before, const TBitmap& after) {
  const int32_t w = after.Width(), h = after.Height();
  if (w <= 0 || h <= 0) return {};
  if (!before || before->Width() != w || before->Height() != h) return {TRect{0, 0, w, h}};
  std::vector<TRect> bands;
  const size_t bytes = static_cast<size_t>(w) * 3;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* a = before->ScanLine(y);
    const uint8_t* b = after.ScanLine(y);
    if (std::memcmp(a, b, bytes) == 0) continue;
    int32_t left = 0, right = w;
    while (left < w && std::memcmp(a + 3 * left, b + 3 * left, 3) == 0) ++left;
    while (right > left && std::memcmp(a + 3 * (right - 1), b + 3 * (right - 1), 3) == 0) --right;
    if (!bands.empty() && bands.back().Bottom == y) {
      TRect& band = bands.back();
      band.Left = std::min(band.Left, left);
      band.Right = std::max(band.Right, right);
      band.Bottom = y + 1;
    } else {
      bands.push_back(TRect{left, y, right, y + 1});
    }
  }
  return bands;
}

void InvertRect(TBitmap& picture, const TRect& rect) {
  const int32_t left = std::max(rect.Left, 0), right = std::min(rect.Right, picture.Width());
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, picture.Height());
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int32_t x = 3 * left; x < 3 * right; ++x) row[x] = static_cast<uint8_t>(~row[x]);
  }
}
