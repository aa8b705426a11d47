// The objects drawn into a flattened picture (the layers rendered into one
// bitmap, as saving and the PSD writer do): at 1:1 in bitmap pixels, with
// their transparency and shadows, without grips, selection marks or
// polyline handles, whatever the picture's storage and pixel format.
#include <cstring>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/vect/imvect.h"

void TImagingVect::DrawObjectsFlat(TIMBitmap& Dest) {
  const TIMVTableUse inUse(ObjectTable);
  bool visible = false;
  for (const ObjectHandle h : DrawOrder) visible = visible || (ObjectTable[static_cast<size_t>(h)].Style & visVisible);
  if (!visible || Dest.IsEmpty()) return;
  const int32_t w = Dest.Width(), h = Dest.Height();
  const TIMPixelFormatKind format = Dest.CurrentPixelFormat();

  // The objects are drawn through a canvas: onto a 24-bit copy held in a
  // class-library bitmap, the way the window's back buffer receives them.
  TIMBitmap work;
  work.AssignFrom(Dest);
  if (work.CurrentPixelFormat() != im24RGB) work.ChangePixelFormat(im24RGB);
  TBitmap* canvas = work.GetVclBitmap();
  if (canvas == nullptr || work.Width() != w || work.Height() != h || canvas->PixelFormat() != pf24bit) return;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> before(rowBytes * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) std::memcpy(before.data() + rowBytes * size_t(y), work.RowPointer(y), rowBytes);

  // A flattening is drawn in full quality also while the mouse is down.
  const bool fast = FastDrawing, dragging = Dragging;
  FastDrawing = Dragging = false;
  struct Restore {
    TImagingVect& v;
    bool fast, dragging;
    ~Restore() { v.FastDrawing = fast, v.Dragging = dragging; }
  } restore{*this, fast, dragging};
  DrawAllObjects(&work, false, kHandleTemplate, GetObjAntialias(), *canvas);

  // A pixel an object changed is seen: where the picture was transparent
  // there, it becomes opaque.
  if (TIMBitmap* alpha = Dest.HasAlphaBitmap() ? Dest.GetAlphaBitmap() : nullptr) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* now = work.RowPointer(y);
      const uint8_t* was = before.data() + rowBytes * size_t(y);
      uint8_t* a = alpha->RowPointer(y);
      for (int32_t x = 0; x < w; ++x)
        if (std::memcmp(now + 3 * x, was + 3 * x, 3) != 0) a[x] = 255;
    }
    alpha->RecheckFull();
  }
  if (format == im24RGB) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(Dest.RowPointer(y), work.RowPointer(y), rowBytes);
  } else {
    work.SetLocation(imInMemory);
    work.ChangePixelFormat(format);
    Dest.CopyPixelsFrom(work);
  }
}
