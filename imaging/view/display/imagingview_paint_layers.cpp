// The layer compositor of the display control: every visible layer drawn
// into the back buffer (plain through the zoom tables, or placed with its
// offset, size, rotation, magnifier and mask), the background under them,
// the marking outside the base layer, and the overlays drawn over the
// composed picture (selection fill or outer marking, pixel grid).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/render/imrender.h"
#include "imaging/model/transform/imresample.h"
#include "imaging/model/transform/imrotate.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_paint.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/sysutils.h"

namespace {

// The destination rows of Dest as the renderer keeps them: the caller's
// table when it gives one, else none (the renderer asks row by row).
std::vector<uint8_t*> RowTableOf(TIMBitmap& Dest, uint8_t* const* DestRows) {
  std::vector<uint8_t*> rows;
  if (DestRows != nullptr && Dest.Location() != imTempFile)
    rows.assign(DestRows, DestRows + std::max(Dest.Height(), 0));
  return rows;
}

// Right and bottom of the compositor's clip rectangle are inclusive.
TIMClipRect ToClip(const TRect& r) { return TIMClipRect{r.Left, r.Top, r.Right, r.Bottom}; }

// Whether every alpha value of the bitmap is 255.
bool FullyOpaque(TIMBitmap& alpha) {
  if (alpha.AllSet) return true;
  for (int32_t y = 0; y < alpha.Height(); ++y) {
    const uint8_t* row = alpha.RowPointer(y);
    for (int32_t x = 0; x < alpha.Width(); ++x)
      if (row[x] != 255) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Mask layers

namespace {

// The layer's alpha combined with its mask layer: for every layer pixel the
// mask value at the same image position (both layers' offsets and shown
// sizes, nearest pixel; 0 outside the mask bitmap), with the outside value
// where outside mode 1 puts the position off the base layer; the smaller of
// that and the layer's own alpha.
std::unique_ptr<TIMBitmap> CombineLayerMask(TImagingView& view, TIMLayer& layer, TIMLayer& mask) {
  TIMBitmap& maskBitmap = *mask.Bitmap;
  if (maskBitmap.GetPixelFormat() != im8g) {
    maskBitmap.DiscardAlpha(false, clWhite);
    maskBitmap.SetPixelFormat(im8g);
  }
  TIMBitmap& bitmap = *layer.Bitmap;
  const int32_t bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
  auto combined = TIMBitmap::CreateSized(bw, bh, im8g);
  if (!combined || combined->IsEmpty()) return nullptr;
  TIMBitmap* ownAlpha = bitmap.HasAlphaBitmap() ? bitmap.GetAlphaBitmap() : nullptr;
  const int32_t mw = maskBitmap.GetWidth(), mh = maskBitmap.GetHeight();
  const long double sx = static_cast<long double>(layer.GetWidth()) / bw;
  const long double sy = static_cast<long double>(layer.GetHeight()) / bh;
  const long double mx = mask.GetWidth() > 0 ? static_cast<long double>(mw) / mask.GetWidth() : 0;
  const long double my = mask.GetHeight() > 0 ? static_cast<long double>(mh) / mask.GetHeight() : 0;
  const bool outsideMode = view.LayersOutsideMode == 1;
  const int32_t baseW = view.Layers[0]->GetWidth(), baseH = view.Layers[0]->GetHeight();
  const uint8_t outsideValue = static_cast<uint8_t>(std::clamp(view.LayersOutsideValue, 0, 255));
  std::vector<int32_t> maskColumn(static_cast<size_t>(bw));
  std::vector<uint8_t> columnOutside(static_cast<size_t>(bw));
  for (int32_t x = 0; x < bw; ++x) {
    const long double ix = layer.OffsetX + x * sx;
    maskColumn[size_t(x)] = Near32((ix - mask.OffsetX) * mx);
    columnOutside[size_t(x)] = outsideMode && (ix < 0 || ix >= baseW);
  }
  for (int32_t y = 0; y < bh; ++y) {
    uint8_t* out = combined->RowPointer(y);
    const long double iy = layer.OffsetY + y * sy;
    if (outsideMode && (iy < 0 || iy >= baseH)) {
      // Whole rows off the base layer take the outside value.
      std::fill(out, out + bw, outsideValue);
    } else {
      const int32_t my0 = Near32((iy - mask.OffsetY) * my);
      const uint8_t* maskRow = (my0 >= 0 && my0 < mh) ? maskBitmap.RowPointer(my0) : nullptr;
      for (int32_t x = 0; x < bw; ++x) {
        const int32_t mx0 = maskColumn[size_t(x)];
        uint8_t v = (maskRow != nullptr && mx0 >= 0 && mx0 < mw) ? maskRow[mx0] : 0;
        if (columnOutside[size_t(x)]) v = outsideValue;
        out[x] = v;
      }
    }
    if (ownAlpha != nullptr && ownAlpha->Width() == bw && ownAlpha->Height() == bh) {
      const uint8_t* a = ownAlpha->RowPointer(y);
      for (int32_t x = 0; x < bw; ++x) out[x] = std::min(out[x], a[x]);
    }
  }
  combined->AllSet = false;
  return combined;
}

}  // namespace

// ---------------------------------------------------------------------------
// The compositor

namespace {

// What one placed layer draws: the bitmap (the layer's or a turned copy),
// where, and from which part of it.
struct TPlacedDraw {
  TIMBitmap* Source = nullptr;
  int32_t X = 0, Y = 0, W = 0, H = 0;
  int32_t SX = 0, SY = 0, SW = 0, SH = 0;
};

// A screen edge for an image coordinate, moved by one pixel when it does not
// map back to that coordinate.
int32_t EdgeX(TImagingView& v, int32_t ix) {
  int32_t x = v.ImageToScreenX(ix);
  const int32_t back = v.ScreenToImageX(x);
  if (back < ix)
    ++x;
  else if (back > ix)
    --x;
  return x;
}

int32_t EdgeY(TImagingView& v, int32_t iy) {
  int32_t y = v.ImageToScreenY(iy);
  const int32_t back = v.ScreenToImageY(y);
  if (back < iy)
    ++y;
  else if (back > iy)
    --y;
  return y;
}

// A layer turned by its angle for this drawing: the bitmap brought to its
// shown size (nearest pixel), turned with its alpha channel (background 0);
// the frame's corners in client coordinates; the offset and shown size the
// turned picture takes.
struct TTurnedLayer {
  std::unique_ptr<TIMBitmap> Bitmap;
  int32_t OffsetX = 0, OffsetY = 0, Width = 0, Height = 0;
};

TTurnedLayer TurnLayer(TImagingView& v, TIMLayer& layer) {
  TTurnedLayer t;
  const int32_t w = layer.GetWidth(), h = layer.GetHeight();
  TIMBitmap& source = *layer.Bitmap;
  TIMBitmap sized;
  TIMBitmap* shown = &source;
  if (w != source.GetWidth() || h != source.GetHeight()) {
    sized.AllocateImage(w, h, source.GetPixelFormat());
    if (source.GetPixelFormat() == im8p)
      for (int32_t i = 0; i < 256; ++i) {
        TIMRGB c;
        source.GetPaletteEntry(i, c);
        sized.SetPaletteEntry(i, c);
      }
    StretchNearest(source, sized);
    if (source.HasAlphaBitmap()) {
      TIMBitmap* a = sized.GetAlphaBitmap();
      StretchNearest(*source.GetAlphaBitmap(), *a);
      a->AllSet = false;
    }
    shown = &sized;
  }
  t.Bitmap = std::make_unique<TIMBitmap>();
  t.Bitmap->SetLocation(imInMemory);
  RotateNearest(*shown, *t.Bitmap, TColor(0), layer.Angle);
  // The corners outside the turned picture are see-through.
  auto turnedAlpha = std::make_unique<TIMBitmap>();
  if (shown->HasAlphaBitmap()) {
    RotateNearest(*shown->GetAlphaBitmap(), *turnedAlpha, TColor(0), layer.Angle);
  } else {
    TIMBitmap opaque;
    opaque.SetLocation(imInMemory);
    opaque.AllocateImage(w, h, im8g);
    opaque.FillWithValue(255);
    RotateNearest(opaque, *turnedAlpha, TColor(0), layer.Angle);
  }
  if (!turnedAlpha->IsEmpty() && turnedAlpha->Width() == t.Bitmap->Width() &&
      turnedAlpha->Height() == t.Bitmap->Height()) {
    // A turn that leaves no corner see-through (a quarter or half turn of
    // an opaque layer) draws the layer's own colours, as baking it does.
    turnedAlpha->RecheckFull();
    t.Bitmap->AttachAlphaBitmap(std::move(turnedAlpha));
  }
  std::array<TPoint, 4> corners{TPoint{0, 0}, TPoint{w, 0}, TPoint{w, h}, TPoint{0, h}};
  RotatePoints(corners.data(), 3, Trunc32(static_cast<long double>(w) * layer.PivotX),
               Trunc32(static_cast<long double>(h) * layer.PivotY), layer.Angle);
  int32_t minX = corners[0].X, minY = corners[0].Y;
  for (const TPoint& c : corners) minX = std::min(minX, c.X), minY = std::min(minY, c.Y);
  for (size_t i = 0; i < 4; ++i) {
    const long double cx = static_cast<long double>(corners[i].X) + layer.OffsetX;
    const long double cy = static_cast<long double>(corners[i].Y) + layer.OffsetY;
    layer.FramePoints[i] = TPoint{Trunc32(cx * v.ZoomX / 100) + v.ImageOffsetX - v.ViewX,
                                  Trunc32(cy * v.ZoomY / 100) + v.ImageOffsetY - v.ViewY};
  }
  t.OffsetX = layer.OffsetX + minX;
  t.OffsetY = layer.OffsetY + minY;
  t.Width = t.Bitmap->Width();
  t.Height = t.Bitmap->Height();
  return t;
}

}  // namespace

namespace {

// The magnifier's picture: what lies under its centre, magnified into the
// layer bitmap (resized to its shown size first), from the composed picture
// (source 1) or from the base layer (source 0); its shape in the alpha.
bool PrepareMagnifier(TImagingView& v, TIMBitmap& Dest, int32_t Index, TResampleFilter Filter) {
  TIMLayer& layer = *v.Layers[size_t(Index)];
  TIMBitmap& bitmap = *layer.Bitmap;
  const int32_t w = layer.GetWidth(), h = layer.GetHeight();
  if (w <= 0 || h <= 0) return false;
  if (!v.LayerResizeDragging && (bitmap.GetWidth() != w || bitmap.GetHeight() != h)) {
    bitmap.SetWidth(w);
    bitmap.SetHeight(h);
  }
  const int32_t bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
  // The magnified area: the layer's size divided by the magnification at
  // the view's zoom, centred on the layer's centre in client coordinates.
  const long double power = layer.Magnification / (v.ZoomX / 100);
  const long double powerY = layer.Magnification / (v.ZoomY / 100);
  const int32_t aw = Near32(w / power), ah = Near32(h / powerY);
  // An area of no size magnifies nothing: the layer keeps its picture.
  if (aw <= 0 || ah <= 0 || !std::isfinite(static_cast<double>(power))) return true;
  const int32_t cx = v.ImageToScreenX(layer.OffsetX) + Near32(static_cast<long double>(w) * v.ZoomX / 100 / 2);
  const int32_t cy = v.ImageToScreenY(layer.OffsetY) + Near32(static_cast<long double>(h) * v.ZoomY / 100 / 2);
  const TRect area{cx - aw / 2, cy - ah / 2, cx + aw - aw / 2, cy + ah - ah / 2};
  if (layer.MagnifySource == 1) {
    // What is already drawn, stretched into the layer bitmap. The area may
    // run off the buffer: only its part on the buffer is read, stretched
    // into the matching part of the bitmap; the rest stays black.
    if (bitmap.GetPixelFormat() != im24RGB) bitmap.SetPixelFormat(im24RGB);
    const int32_t x1 = std::max(area.Left, 0), y1 = std::max(area.Top, 0);
    const int32_t x2 = std::min(area.Right, Dest.GetWidth()), y2 = std::min(area.Bottom, Dest.GetHeight());
    const bool whole = x1 == area.Left && y1 == area.Top && x2 == area.Right && y2 == area.Bottom;
    if (!whole) bitmap.FillWithValue(0);
    if (x2 > x1 && y2 > y1) {
      auto scaleX = [&](int32_t x) { return Near32(static_cast<long double>(x - area.Left) * bw / aw); };
      auto scaleY = [&](int32_t y) { return Near32(static_cast<long double>(y - area.Top) * bh / ah); };
      const int32_t bx1 = scaleX(x1), by1 = scaleY(y1), bx2 = scaleX(x2), by2 = scaleY(y2);
      if (bx2 > bx1 && by2 > by1)
        Dest.StretchCopyTo(bitmap, bx1, by1, bx2 - bx1, by2 - by1, x1, y1, x2 - x1, y2 - y1, rfNone, 255);
    }
  } else {
    const int32_t ix1 = v.ScreenToImageX(area.Left), iy1 = v.ScreenToImageY(area.Top);
    const int32_t ix2 = v.ScreenToImageX(area.Right), iy2 = v.ScreenToImageY(area.Bottom);
    TIMLayer& base = *v.Layers[0];
    if (ix1 >= 0 && iy1 >= 0 && ix2 <= base.Bitmap->GetWidth() && iy2 <= base.Bitmap->GetHeight() && ix2 > ix1 &&
        iy2 > iy1) {
      if (bitmap.GetPixelFormat() != im24RGB) bitmap.SetPixelFormat(im24RGB);
      bitmap.FillWithValue(0);
      base.Bitmap->DrawScaledTo(bitmap, 0, 0, bw, bh, ix1, iy1, ix2 - ix1, iy2 - iy1, 255, Filter, 0);
    }
  }
  TIMBitmap* alpha = bitmap.GetAlphaBitmap();
  if (layer.MagnifyShape == 1) {
    alpha->FillWithValue(0);
    if (TBitmap* shape = alpha->GetVclBitmap()) {
      TCanvas& c = shape->Canvas();
      c.Pen.Color = 0xFFFFFF;
      c.Pen.Style = psSolid;
      c.Pen.Mode = pmCopy;
      c.Brush.Color = 0xFFFFFF;
      c.Brush.Style = bsSolid;
      c.Ellipse(0, 0, bw - 1, bh - 1);
      alpha->SetLocation(imInMemory);
    }
    alpha->AllSet = false;
  } else {
    alpha->FillWithValue(255);
  }
  return true;
}

void DrawPlacedLayer(TImagingView& v, TIMBitmap& Dest, std::vector<uint8_t*>& RowTable, const TIMClipRect* Clip,
                     int32_t Index, TResampleFilter Filter, int32_t Opacity, bool FirstOverSolid) {
  TIMLayer& layer = *v.Layers[size_t(Index)];
  TPlacedDraw d;
  d.Source = layer.Bitmap;
  int32_t offsetX = layer.OffsetX, offsetY = layer.OffsetY;
  int32_t shownW = layer.GetWidth(), shownH = layer.GetHeight();

  TTurnedLayer turned;
  if (layer.Angle != 0) {
    turned = TurnLayer(v, layer);
    if (!turned.Bitmap || turned.Bitmap->IsEmpty()) return;
    d.Source = turned.Bitmap.get();
    offsetX = turned.OffsetX, offsetY = turned.OffsetY;
    shownW = turned.Width, shownH = turned.Height;
  } else if (Index > 0 && layer.Magnify && layer.Magnification >= 1) {
    if (!PrepareMagnifier(v, Dest, Index, Filter)) return;
  }

  // Destination from the image position of the shown rectangle.
  const int32_t x1 = EdgeX(v, offsetX), y1 = EdgeY(v, offsetY);
  const int32_t x2 = EdgeX(v, offsetX + shownW), y2 = EdgeY(v, offsetY + shownH);
  d.X = x1, d.Y = y1, d.W = x2 - x1, d.H = y2 - y1;
  layer.ClientRect = TRect{d.X, d.Y, d.X + d.W, d.Y + d.H};
  d.SX = 0, d.SY = 0, d.SW = d.Source->GetWidth(), d.SH = d.Source->GetHeight();

  if (layer.ClipToImage && shownW > 0 && shownH > 0) {
    // Cut what lies off the base image; the source shrinks in proportion.
    const int32_t baseW = v.Layers[0]->GetWidth(), baseH = v.Layers[0]->GetHeight();
    const long double rx = static_cast<long double>(d.SW) / shownW, ry = static_cast<long double>(d.SH) / shownH;
    if (offsetX < 0) {
      const int32_t cut = Near32(rx * -static_cast<long double>(offsetX));
      const int32_t nx = EdgeX(v, 0);
      d.W -= nx - d.X, d.X = nx, d.SX += cut, d.SW -= cut;
    }
    if (offsetY < 0) {
      const int32_t cut = Near32(ry * -static_cast<long double>(offsetY));
      const int32_t ny = EdgeY(v, 0);
      d.H -= ny - d.Y, d.Y = ny, d.SY += cut, d.SH -= cut;
    }
    if (int64_t(offsetX) + shownW > baseW) {
      d.SW -= Near32(rx * (static_cast<long double>(offsetX) + shownW - baseW));
      d.W = EdgeX(v, baseW) - d.X;
    }
    if (int64_t(offsetY) + shownH > baseH) {
      d.SH -= Near32(ry * (static_cast<long double>(offsetY) + shownH - baseH));
      d.H = EdgeY(v, baseH) - d.Y;
    }
  }

  if (d.W > 0 && d.H > 0 && d.SW > 0 && d.SH > 0) {
    std::vector<int32_t> columnMap, rowMap;
    d.Source->RenderScaledTo(Dest, RowTable, columnMap, rowMap, Clip, d.X, d.Y, d.W, d.H, d.SX, d.SY, d.SW, d.SH,
                             v.GetEnableAlphaChannel(), FirstOverSolid, Opacity, Filter, true, layer.BlendOperation);
  }
  layer.DrawnRect = {d.X, d.Y, d.W, d.H, d.SX, d.SY, d.SW, d.SH};
}

// Only inside the clip: pixels outside it are not composed again, and a
// second brightening would add up.
void MarkOutsideBaseLayer(TImagingView& v, TIMBitmap& Dest, const TRect* ClipRect) {
  const auto& r = v.Layers[0]->DrawnRect;
  const int32_t x0 = r[0], y0 = r[1], w0 = r[2], h0 = r[3];
  if (Dest.GetPixelFormat() != im24RGB) return;
  int32_t left = 0, top = 0, right = Dest.GetWidth(), bottom = Dest.GetHeight();
  if (ClipRect != nullptr) {
    left = std::max(left, ClipRect->Left), top = std::max(top, ClipRect->Top);
    right = std::min<int64_t>(right, int64_t(ClipRect->Right) + 1);
    bottom = std::min<int64_t>(bottom, int64_t(ClipRect->Bottom) + 1);
  }
  const uint8_t add = static_cast<uint8_t>(std::clamp(v.LayersOutsideValue, 0, 255));
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = Dest.RowPointer(y);
    for (int32_t x = left; x < right; ++x) {
      uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
      if (v.LayersOutsideMode == 2) {
        // Both ends of the base rectangle count as inside.
        const bool outside = x < x0 || int64_t(x) > int64_t(x0) + w0 || y < y0 || int64_t(y) > int64_t(y0) + h0;
        if (outside && ((x + y) & 1) == 0) p[0] = p[1] = p[2] = 128;
      } else {
        const bool outside = x < x0 || int64_t(x) > int64_t(x0) + w0 - 1 || y < y0 || int64_t(y) > int64_t(y0) + h0 - 1;
        if (outside)
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, p[c] + add));
      }
    }
  }
}

}  // namespace

void TImagingView::DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                              const TRect* ClipRect) {
  SyncLayers();
  UpdateVisibleSourceRect();
  UpdateZoomMaps();
  if (Designing(*this) || IMBitmap == nullptr) return;
  if (IMBitmap->GetWidth() == 0 || IMBitmap->GetHeight() == 0) return;
  if (IMBitmap->HasAlphaBitmap()) {
    TIMBitmap* alpha = IMBitmap->GetAlphaBitmap();
    if (alpha->Width() != IMBitmap->Width() || alpha->Height() != IMBitmap->Height()) return;
  }

  std::vector<uint8_t*> rowTable = RowTableOf(Dest, DestRows);
  TIMClipRect clip{};
  const TIMClipRect* clipPtr = nullptr;
  if (ClipRect != nullptr) {
    clip = ToClip(*ClipRect);
    clipPtr = &clip;
  }

  const int32_t count = GetLayerCount();
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    TIMLayer& layer = *Layers[size_t(i)];
    if (!layer.Visible || layer.Bitmap == nullptr) continue;
    if (VisibleSource.DestWidth <= 0 || VisibleSource.DestHeight <= 0) continue;
    if (layer.Bitmap->GetWidth() < MinLayerSize && layer.Bitmap->GetHeight() < MinLayerSize) continue;

    // 1. + 2. The mask: the next layer when it is a mask layer, or with
    // outside mode 1 a temporary all-255 mask of this layer's placement.
    TIMLayer* mask = nullptr;
    std::unique_ptr<TIMLayer> temporaryMask;
    if (i + 1 < count && Layers[size_t(i) + 1]->MaskLayer && !layer.MaskLayer && layer.Angle == 0) {
      mask = Layers[size_t(i) + 1].get();
    } else if (i > 0 && LayersOutsideMode == 1) {
      temporaryMask = std::make_unique<TIMLayer>(this, false, nullptr);
      temporaryMask->Bitmap->SetLocation(imInMemory);
      temporaryMask->Bitmap->AllocateImage(layer.Bitmap->GetWidth(), layer.Bitmap->GetHeight(), im8g);
      temporaryMask->Bitmap->FillWithValue(255);
      temporaryMask->OffsetX = layer.OffsetX;
      temporaryMask->OffsetY = layer.OffsetY;
      temporaryMask->Width = layer.Width;
      temporaryMask->Height = layer.Height;
      mask = temporaryMask.get();
    }
    std::unique_ptr<TIMBitmap> ownAlpha;
    bool alphaSwapped = false;
    if (mask != nullptr && mask->Bitmap != nullptr && !mask->Bitmap->IsEmpty()) {
      if (!layer.MaskAlpha) layer.MaskAlpha = CombineLayerMask(*this, layer, *mask);
      if (layer.MaskAlpha) {
        ownAlpha = layer.Bitmap->AttachAlphaBitmap(std::move(layer.MaskAlpha));
        alphaSwapped = true;
      }
    }

    // 3. + 4.
    const int32_t opacity = layer.Opacity;
    if (first && DrawBackground) DrawLayerBackground(Dest, ClipRect, false);

    // 5. The filter.
    TResampleFilter filter = layer.UseScaleFilter ? layer.ScaleFilter : GetZoomFilter();
    if (DelayZoomCountdown >= 1 || (layer.Width == 0 && layer.Height == 0 && ZoomX == 100 && ZoomY == 100))
      filter = rfNone;

    // Under the first layer drawn over a solid background every row is
    // alike, so the renderer may copy a finished row for the next one that
    // shows the same picture row.
    const bool firstOverSolid = first && GetBackgroundStyle() == imbsSolid;
    std::vector<int32_t> columnMap, rowMap;
    const bool placed =
        !LayersSync && (count > 1 || layer.Width != 0 || layer.Height != 0 || layer.OffsetX != 0 || layer.OffsetY != 0);
    if (placed) {
      DrawPlacedLayer(*this, Dest, rowTable, clipPtr, i, filter, opacity, firstOverSolid);
    } else {
      // 7. Plain: the visible source through the zoom tables.
      const TIMVisibleSource& vs = VisibleSource;
      if (ZoomMaps) {
        const TIMZoomMaps& m = *ZoomMaps;
        columnMap.resize(size_t(vs.DestWidth));
        rowMap.resize(size_t(vs.DestHeight));
        for (int32_t x = 0; x < vs.DestWidth; ++x) {
          const size_t at = size_t(m.ScreenStartX) + size_t(x);
          columnMap[size_t(x)] = at < m.ScreenToImageX.size() ? m.ScreenToImageX[at] : -1;
        }
        for (int32_t y = 0; y < vs.DestHeight; ++y) {
          const size_t at = size_t(m.ScreenStartY) + size_t(y);
          rowMap[size_t(y)] = at < m.ScreenToImageY.size() ? m.ScreenToImageY[at] : -1;
        }
      }
      layer.Bitmap->RenderScaledTo(Dest, rowTable, columnMap, rowMap, clipPtr, ImageOffsetX, ImageOffsetY, vs.DestWidth,
                                   vs.DestHeight, vs.X, vs.Y, vs.Width, vs.Height, GetEnableAlphaChannel(),
                                   firstOverSolid, opacity, filter, true, layer.BlendOperation);
      layer.ClientRect = TRect{ImageOffsetX, ImageOffsetY, ImageOffsetX + vs.DestWidth, ImageOffsetY + vs.DestHeight};
      layer.DrawnRect = {ImageOffsetX, ImageOffsetY, vs.DestWidth, vs.DestHeight, vs.X, vs.Y, vs.Width, vs.Height};
    }

    // 8. Frames, grips and the grey around the current layer.
    if (DrawOverlays) {
      // Frames may be drawn inverted: kept inside the clip like the other
      // overlays (see below).
      TCanvas* frameCanvas = ClipRect != nullptr && Dest.VclBitmap() != nullptr ? &Dest.VclBitmap()->Canvas() : nullptr;
      if (frameCanvas != nullptr)
        frameCanvas->IntersectClipRect(TRect{ClipRect->Left, ClipRect->Top, ClipRect->Right + 1, ClipRect->Bottom + 1});
      const TIMMouseInteract mi = GetMouseInteract();
      if (layer.ShowFrame) {
        if (i == LayersCurrent) {
          if (mi.contains(miMoveLayers) || mi.contains(miResizeLayers)) DrawLayerBox(Dest, i);
          if (mi.contains(miResizeLayers) && !layer.Pinned) DrawLayerGrips(Dest, i);
          if (mi.contains(miRotateLayers)) DrawRotationGrip(Dest, i);
        } else if (LayersDrawBox) {
          DrawLayerBox(Dest, i);
        }
      }
      if (i == LayersCurrent && layer.GreyOthers) GreyOutsideLayer(Dest, i);
      if (frameCanvas != nullptr) frameCanvas->SetClipRegion(nullptr);
    }

    // 9. The layer's own alpha back; the combined one stays cached.
    if (alphaSwapped) layer.MaskAlpha = layer.Bitmap->AttachAlphaBitmap(std::move(ownAlpha));
    if (temporaryMask) layer.MaskAlpha.reset();
    first = false;
  }

  // 4. Marking outside the base layer's last destination.
  if (LayersOutsideMode == 2 || LayersOutsideMode == 3) MarkOutsideBaseLayer(*this, Dest, ClipRect);

  // 5. + 6.
  if (first && DrawBackground) DrawLayerBackground(Dest, ClipRect, true);
  if (DrawOverlays) {
    if (TBitmap* vcl = Dest.VclBitmap()) {
      // The overlays invert: drawn again outside the clip, where nothing was
      // composed anew, they would take themselves away.
      TCanvas& canvas = vcl->Canvas();
      if (ClipRect != nullptr)
        canvas.IntersectClipRect(TRect{ClipRect->Left, ClipRect->Top, ClipRect->Right + 1, ClipRect->Bottom + 1});
      DrawSelectionOverlays(*vcl);
      DrawPixelGrid(*vcl);
      if (ClipRect != nullptr) canvas.SetClipRegion(nullptr);
    }
  }
}

void TImagingView::DrawLayerBackground(TIMBitmap& Dest, const TRect* ClipRect, bool Forced) {
  const int32_t dw = Dest.GetWidth(), dh = Dest.GetHeight();
  if (!Forced) {
    // An opaque picture that covers the whole buffer hides the background.
    TIMLayer& firstLayer = *Layers[0];
    TIMBitmap* image = firstLayer.Bitmap;
    const bool opaque = !GetEnableAlphaChannel() || image == nullptr || !image->HasAlphaBitmap() ||
                        FullyOpaque(*image->GetAlphaBitmap());
    if (ImageOffsetX < 1 && ImageOffsetY < 1 && VisibleSource.DestWidth >= dw && VisibleSource.DestHeight >= dh &&
        firstLayer.Opacity > 254 && opaque)
      return;
  }
  TBitmap* bitmap = Dest.GetVclBitmap();
  if (bitmap == nullptr) return;
  TCanvas& canvas = bitmap->Canvas();
  if (ClipRect != nullptr)
    canvas.IntersectClipRect(TRect{ClipRect->Left, ClipRect->Top, ClipRect->Right + 1, ClipRect->Bottom + 1});
  bool handled = false;
  if (OnDrawBackground) OnDrawBackground(this, canvas, TRect{0, 0, dw, dh}, handled);
  if (!handled)
    PaintViewBackground(ComponentState(), canvas, bitmap, GetWallPaperStyle(), *WallPaper, GradientEndColor,
                        ChessboardBrushStyle, ChessboardSize, ImageOffsetX, ImageOffsetY,
                        ImageOffsetX + VisibleSource.DestWidth, ImageOffsetY + VisibleSource.DestHeight, dh, dw, 0, 0,
                        Background, GetBackgroundStyle());
  canvas.SetClipRegion(nullptr);
}

// ---------------------------------------------------------------------------
// Overlays

void TImagingView::DrawSelectionOverlays(TBitmap& ABitmap) {
  if (!EnableSelectionDrawing || !Selected || !SelectionVisible() || !SelectionMask || SelectionMask->IsEmpty()) return;
  TIMLayer* layer = CurrentLayer();
  if (layer == nullptr) return;
  const auto& r = layer->DrawnRect;
  if (GetSelectionOptions().contains(imsoFilled))
    SelectionMask->DrawInverted(ABitmap.Canvas(), r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
  if (GetSelectionOptions().contains(imsoMarkOuter))
    SelectionMask->MarkOuterArea(ABitmap, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}

void TImagingView::DrawPixelGrid(TBitmap& ABitmap) {
  TIMLayer* layer = CurrentLayer();
  if (!DisplayGrid || layer == nullptr || !layer->Visible) return;
  const int32_t gridZoom = ViewUnit().GridZoom;
  if (ZoomX < gridZoom && ZoomY < gridZoom) return;
  if (ImageWidth <= 1 && ImageHeight <= 1) return;
  const auto& r = layer->DrawnRect;
  const int32_t dx = r[0], dy = r[1], dw = r[2], dh = r[3], sw = r[6], sh = r[7];
  // A layer not drawn in this paint has no source width to divide by.
  if (sw <= 0 || sh <= 0) return;
  TCanvas& canvas = ABitmap.Canvas();
  const TPen saved = canvas.Pen;
  if (ViewUnit().NotPen)
    canvas.Pen = *ViewUnit().NotPen;
  else
    canvas.Pen.Mode = pmNot;
  for (int32_t g = 0; g <= sw; ++g) {
    const int32_t x = dx + Near32(static_cast<long double>(g) * dw / sw);
    canvas.MoveTo(x, dy);
    canvas.LineTo(x, dy + dh);
  }
  for (int32_t g = 0; g <= sh; ++g) {
    const int32_t y = dy + Near32(static_cast<long double>(g) * dh / sh);
    canvas.MoveTo(dx, y);
    canvas.LineTo(dx + dw, y);
  }
  canvas.Pen = saved;
  if (GridHighlightX >= 0 && GridHighlightY >= 0) {
    const int32_t sx = r[4], sy = r[5];
    auto colX = [&](int32_t ix) { return dx + Near32(static_cast<long double>(ix - sx) * dw / sw); };
    auto rowY = [&](int32_t iy) { return dy + Near32(static_cast<long double>(iy - sy) * dh / sh); };
    TIMCanvas c(canvas, false, false);
    c.Pen().SetColor(clRed);
    c.Pen().SetWidth(2);
    c.Pen().SetStyle(psSolid);
    c.Brush().SetStyle(bsClear);
    c.RoundRect(colX(GridHighlightX), rowY(GridHighlightY), colX(GridHighlightX + 1), rowY(GridHighlightY + 1), 5, 5);
  }
}
