#include "platform/gdi/canvas/appicon.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/gdi/canvas/gdibitmaps.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/rasterops.h"

namespace {
constexpr int32_t kIconSize = 32;
// Larger requests are refused: no icon is drawn from more.
constexpr int32_t kMaxIconSize = 1024;

// The picture: a framed landscape (sky, sun, hill) on a rounded tile whose
// corners are transparent.
bool Inside(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= kIconSize || y >= kIconSize) return false;
  // Corners cut off by a radius of 4 around (4, 4) ... (27, 27).
  const int32_t cx = x < 4 ? 4 : x > 27 ? 27 : x, cy = y < 4 ? 4 : y > 27 ? 27 : y;
  const int32_t dx = 2 * (x - cx) + (x < 4 ? 1 : x > 27 ? -1 : 0), dy = 2 * (y - cy) + (y < 4 ? 1 : y > 27 ? -1 : 0);
  return dx * dx + dy * dy <= 64;
}
}  // namespace

bool AppIconMask(int32_t x, int32_t y) { return !Inside(x, y); }

TColor AppIconColor(int32_t x, int32_t y) {
  if (!Inside(x, y)) return clBlack;
  if (x < 2 || y < 2 || x > 29 || y > 29) return RGB(0x20, 0x30, 0x80);  // frame
  const int32_t sx = x - 22, sy = y - 9;
  if (sx * sx + sy * sy <= 16) return RGB(0xFF, 0xD0, 0x20);  // sun
  const int32_t hill = 20 + ((x - 12) * (x - 12)) / 24;
  if (y >= hill) return RGB(0x30, 0x90, 0x30);
  return RGB(0x80, 0xC0, static_cast<uint8_t>(0xF0 - 2 * y));  // sky, lighter at the top
}

namespace {
// Shared icons are made once per size and live as long as the process, so
// a caller that loads one every time it needs it does not pile up copies.
struct TSharedIcons {
  std::mutex Lock;
  std::map<std::pair<int32_t, int32_t>, HICON> BySize;
  std::set<HICON> Handles;
};
TSharedIcons& SharedIcons() {
  static TSharedIcons* icons = new TSharedIcons;  // never freed: handles may be used at exit
  return *icons;
}

HICON MakeIcon(int32_t cx, int32_t cy);
}  // namespace

HICON LoadImage(HMODULE, uintptr_t name, uint32_t type, int32_t cx, int32_t cy, uint32_t flags) {
  if (name != IDI_APPLICATION || type != IMAGE_ICON || cx < 0 || cy < 0 || cx > kMaxIconSize || cy > kMaxIconSize)
    return 0;
  if (cx == 0 || cy == 0) cx = cy = kIconSize;
  if ((flags & LR_SHARED) == 0) return MakeIcon(cx, cy);
  TSharedIcons& shared = SharedIcons();
  std::lock_guard<std::mutex> hold(shared.Lock);
  HICON& icon = shared.BySize[{cx, cy}];
  if (icon == 0) {
    icon = MakeIcon(cx, cy);
    shared.Handles.insert(icon);
  }
  return icon;
}

namespace {
HICON MakeIcon(int32_t cx, int32_t cy) {
  auto icon = std::make_shared<TBitmap>();
  icon->SetPixelFormat(pf24bit);
  icon->SetSize(cx, 2 * cy);
  for (int32_t y = 0; y < cy; ++y)
    for (int32_t x = 0; x < cx; ++x) {
      const int32_t sx = static_cast<int32_t>(int64_t{x} * kIconSize / cx);
      const int32_t sy = static_cast<int32_t>(int64_t{y} * kIconSize / cy);
      icon->SetPixelColor(x, y, AppIconMask(sx, sy) ? clWhite : clBlack);
      icon->SetPixelColor(x, cy + y, AppIconColor(sx, sy));
    }
  return BitmapHandle(std::move(icon));
}
}  // namespace

// A loaded icon is a shared one, as the system's icons are.
HICON LoadIcon(HMODULE instance, uintptr_t name) { return LoadImage(instance, name, IMAGE_ICON, 0, 0, LR_SHARED); }

bool DestroyIcon(HICON icon) {
  {
    // Destroying a shared icon does nothing: others still hold it.
    TSharedIcons& shared = SharedIcons();
    std::lock_guard<std::mutex> hold(shared.Lock);
    if (shared.Handles.count(icon) != 0) return true;
  }
  const std::shared_ptr<TBitmap> b = BitmapOfHandle(icon);
  if (!b || b->Height() % 2 != 0) return false;
  return DeleteBitmapHandle(icon);
}

bool DrawIconEx(HDC dc, int32_t x, int32_t y, HICON icon, int32_t cx, int32_t cy, uint32_t, HBRUSH, uint32_t flags) {
  TCanvas* canvas = CanvasOfHandle(dc);
  const std::shared_ptr<TBitmap> bits = BitmapOfHandle(icon);
  if (canvas == nullptr || !bits || bits->Empty() || bits->Height() % 2 != 0 || cx < 0 || cy < 0) return false;
  const int32_t w = bits->Width(), h = bits->Height() / 2;
  if (cx == 0) cx = w;
  if (cy == 0) cy = h;
  const int savedMode = canvas->StretchBltMode;
  canvas->StretchBltMode = COLORONCOLOR;
  auto end = [](int32_t at, int32_t size) { return static_cast<int32_t>(std::min<int64_t>(int64_t{at} + size, INT32_MAX)); };
  const TRect dest = Rect(x, y, end(x, cx), end(y, cy));
  if (flags & DI_MASK) canvas->BlitFrom(dest, *bits, Rect(0, 0, w, h), SRCAND);
  if (flags & DI_IMAGE) canvas->BlitFrom(dest, *bits, Rect(0, h, w, 2 * h), (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  canvas->StretchBltMode = savedMode;
  return true;
}
