#include "platform/gdi/appicon.h"

#include <memory>

#include "platform/gdi/gdidc.h"
#include "platform/gdi/rasterops.h"

namespace {
constexpr int32_t kIconSize = 32;

struct TIconObject {
  int32_t Width = kIconSize;
  int32_t Height = kIconSize;
};

THandleTable<TIconObject>& Icons() {
  static THandleTable<TIconObject> table(THandleKind::Icon);
  return table;
}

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

HICON LoadImage(HMODULE, uintptr_t name, uint32_t type, int32_t cx, int32_t cy, uint32_t) {
  if (name != IDI_APPLICATION || type != IMAGE_ICON || cx < 0 || cy < 0) return 0;
  auto icon = std::make_shared<TIconObject>();
  if (cx > 0 && cy > 0) icon->Width = cx, icon->Height = cy;
  return Icons().Add(std::move(icon));
}

HICON LoadIcon(HMODULE instance, uintptr_t name) { return LoadImage(instance, name, IMAGE_ICON, 0, 0, 0); }

bool DestroyIcon(HICON icon) { return Icons().Remove(icon); }

bool DrawIconEx(HDC dc, int32_t x, int32_t y, HICON icon, int32_t cx, int32_t cy, uint32_t, HBRUSH, uint32_t flags) {
  TCanvas* canvas = CanvasOfHandle(dc);
  const std::shared_ptr<TIconObject> object = Icons().Get(icon);
  if (canvas == nullptr || !object || cx < 0 || cy < 0) return false;
  if (cx == 0) cx = object->Width;
  if (cy == 0) cy = object->Height;
  TBitmap mask, image;
  mask.SetPixelFormat(pf24bit);
  image.SetPixelFormat(pf24bit);
  mask.SetSize(kIconSize, kIconSize);
  image.SetSize(kIconSize, kIconSize);
  for (int32_t py = 0; py < kIconSize; ++py)
    for (int32_t px = 0; px < kIconSize; ++px) {
      mask.SetPixelColor(px, py, AppIconMask(px, py) ? clWhite : clBlack);
      image.SetPixelColor(px, py, AppIconColor(px, py));
    }
  const int savedMode = canvas->StretchBltMode;
  canvas->StretchBltMode = COLORONCOLOR;
  const TRect dest = Rect(x, y, x + cx, y + cy), whole = Rect(0, 0, kIconSize, kIconSize);
  if (flags & DI_MASK) canvas->BlitFrom(dest, mask, whole, SRCAND);
  if (flags & DI_IMAGE) canvas->BlitFrom(dest, image, whole, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  canvas->StretchBltMode = savedMode;
  return true;
}
