// The kind drawers of line ends and bitmap objects, and the plain bitmap
// helpers (the AND box, the bitmap border).
#include <algorithm>
#include <cmath>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/model/render/imblend.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "platform/sysutils.h"

namespace {

int32_t Offset(int32_t Base, long double Delta) { return ClampTo32(int64_t{Base} + Trunc(Delta)); }

}  // namespace

void TImagingVect::DrawLineEnd(TIMVDrawContext& C, TIMVItemRecord& Record, TPoint Tip, TPoint Other, int32_t Shape,
                               int32_t Width, int32_t Length) {
  if (Shape != 1 && Shape != 2) return;
  const long double dx = static_cast<long double>(Other.X) - Tip.X, dy = static_cast<long double>(Other.Y) - Tip.Y;
  long double ux = 0, uy = 0;
  if (Other.X == Tip.X) {
    // A vertical line: straight up or down, by the sign of the difference.
    uy = dy > 0 ? 1 : -1;
  } else {
    const long double len = std::sqrt(dx * dx + dy * dy);
    ux = dx / len;
    uy = dy / len;
  }
  // B lies Length along the line from the tip; n runs across it.
  const long double half = static_cast<long double>(Width) / 2;
  const TPoint b{Offset(Tip.X, ux * Length), Offset(Tip.Y, uy * Length)};
  const long double nx = -uy * half, ny = ux * half;
  const TPoint base = Shape == 1 ? Tip : b;
  const TPoint apex = Shape == 1 ? b : Tip;
  const TPoint points[3] = {{Offset(base.X, nx), Offset(base.Y, ny)}, apex, {Offset(base.X, -nx), Offset(base.Y, -ny)}};
  C.Canvas->Polygon(points);
  for (const TPoint& p : points) ExtendRectToPoint(Record.DrawnBounds, p.X, p.Y);
}

void TImagingVect::DrawBitmapObject(TIMVDrawContext& C, TIMVItemRecord& Record) {
  TIMBitmap* picture = GetSharedBitmap(Record.BitmapIndex);
  if (picture == nullptr || picture->IsEmpty()) {
    // No picture: a crossed box in the current pen and brush.
    TIMCanvas& canvas = *C.Canvas;
    canvas.DrawLine(C.X1, C.Y1, C.X2, C.Y2);
    canvas.DrawLine(C.X1, C.Y2, C.X2, C.Y1);
    canvas.Rectangle(C.X1, C.Y1, ClampTo32(int64_t{C.X2} + 1), ClampTo32(int64_t{C.Y2} + 1));
    ExtendRectToPoint(Record.DrawnBounds, C.X1, C.Y1);
    ExtendRectToPoint(Record.DrawnBounds, C.X2, C.Y2);
    return;
  }
  int32_t x1 = C.X1, y1 = C.Y1, x2 = C.X2, y2 = C.Y2;
  OrderRect(x1, y1, x2, y2);
  ExtendRectToPoint(Record.DrawnBounds, x1, y1);
  ExtendRectToPoint(Record.DrawnBounds, x2, y2);
  if (Record.BitmapBorder != 0) {
    TBitmap* alpha = nullptr;
    if (C.WorkBitmap != nullptr && C.WorkBitmap->HasAlphaBitmap()) alpha = C.WorkBitmap->GetAlphaBitmap()->VclBitmap();
    DrawBitmapBorder(*C.Dest, alpha, x1, y1, x2, y2, C.PenWidth, Record.PenColor);
    const int64_t pw = std::max(C.PenWidth, 0);
    x1 = ClampTo32(x1 + pw), y1 = ClampTo32(y1 + pw), x2 = ClampTo32(x2 - pw), y2 = ClampTo32(y2 - pw);
  }
  const int64_t w = int64_t{x2} - x1 + 1, h = int64_t{y2} - y1 + 1;
  if (w <= 0 || h <= 0 || w > 2147483647 || h > 2147483647) return;
  const TResampleFilter filter = Dragging ? rfNone : GetBitmapResampleFilter();
  const int32_t opacity = ClampByte(Record.Transparency);
  if (C.WorkBitmap != nullptr) {
    // StretchCopyTo reads a source rectangle the caller keeps inside the
    // picture, and draws what lies inside the target.
    picture->StretchCopyTo(*C.WorkBitmap, x1, y1, static_cast<int32_t>(w), static_cast<int32_t>(h), 0, 0,
                           picture->Width(), picture->Height(), filter, opacity);
  } else {
    picture->DrawScaledToVcl(*C.Dest, x1, y1, static_cast<int32_t>(w), static_cast<int32_t>(h), 0, 0, picture->Width(),
                             picture->Height(), opacity, filter, boCopy);
  }
}

void AndFillRect(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color) {
  const TPixelFormat format = Bitmap.PixelFormat();
  if (format != pf8bit && format != pf24bit) return;
  if (Bitmap.Empty()) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  X1 = std::clamp(X1, 0, w - 1), X2 = std::clamp(X2, 0, w - 1);
  Y1 = std::clamp(Y1, 0, h - 1), Y2 = std::clamp(Y2, 0, h - 1);
  OrderRect(X1, Y1, X2, Y2);
  const TColor rgb = ColorToRGB(Color);
  const uint8_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  for (int32_t y = Y1; y <= Y2; ++y) {
    uint8_t* row = Bitmap.ScanLine(y);
    if (format == pf8bit) {
      std::fill(row + X1, row + X2 + 1, r);
      continue;
    }
    for (int32_t x = X1; x <= X2; ++x) {
      uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
      p[0] &= b;
      p[1] &= g;
      p[2] &= r;
    }
  }
}

void DrawBitmapBorder(TBitmap& Bitmap, TBitmap* Alpha, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Width,
                      TColor Color) {
  if (Bitmap.Empty() || Width <= 0) return;
  OrderRect(X1, Y1, X2, Y2);
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const bool alpha = Alpha != nullptr && Alpha->Width() == w && Alpha->Height() == h;
  auto hline = [&](int64_t y, int64_t from, int64_t to) {
    if (y < 0 || y >= h) return;
    for (int64_t x = std::max<int64_t>(from, 0); x <= std::min<int64_t>(to, w - 1); ++x) {
      Bitmap.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), Color);
      if (alpha) Alpha->SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), clWhite);
    }
  };
  auto vline = [&](int64_t x, int64_t from, int64_t to) {
    if (x < 0 || x >= w) return;
    for (int64_t y = std::max<int64_t>(from, 0); y <= std::min<int64_t>(to, h - 1); ++y) {
      Bitmap.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), Color);
      if (alpha) Alpha->SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), clWhite);
    }
  };
  // Rings beyond the box's half size would only paint it over again.
  const int64_t rings = std::min<int64_t>(Width, (std::min<int64_t>(int64_t{X2} - X1, int64_t{Y2} - Y1) + 2) / 2);
  for (int64_t k = 0; k < rings; ++k) {
    const int64_t l = X1 + k, t = Y1 + k, r = X2 - k, b = Y2 - k;
    hline(t, l, r);
    hline(b, l, r);
    vline(l, t, b);
    vline(r, t, b);
  }
}
