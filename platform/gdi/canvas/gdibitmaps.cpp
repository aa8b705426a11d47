#include "platform/gdi/canvas/gdibitmaps.h"

#include "platform/gdi/canvas/gdidc.h"
#include "platform/codecs/pixelbudget.h"

namespace {
THandleTable<TBitmap>& Bitmaps() {
  static THandleTable<TBitmap> table(THandleKind::Bitmap);
  return table;
}
}  // namespace

HBITMAP BitmapHandle(std::shared_ptr<TBitmap> bitmap) { return Bitmaps().Add(std::move(bitmap)); }

std::shared_ptr<TBitmap> BitmapOfHandle(HBITMAP bitmap) { return Bitmaps().Get(bitmap); }

bool DeleteBitmapHandle(HBITMAP bitmap) { return Bitmaps().Remove(bitmap); }

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
  TCanvas* canvas = CanvasOfHandle(dc);
  if (!canvas || width <= 0 || height <= 0 || !WithinPixelBudget(width, height)) return 0;
  auto bitmap = std::make_shared<TBitmap>();
  bitmap->SetPixelFormat(canvas->Bitmap().PixelFormat());
  bitmap->SetSize(width, height);
  if (bitmap->Width() != width || bitmap->Height() != height) return 0;
  return BitmapHandle(std::move(bitmap));
}
