// Drawing the vector objects over the composited layers: the paint with
// fast drawing, the per-object and one-pass strategies, and the alpha work
// bitmap through which objects that need transparency, the AND mode or a
// soft shadow are drawn. One object's drawing is imvectdraw_object.cpp.
#include "imaging/view/vect/imvectdraw.h"

#include <algorithm>
#include <cmath>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/filters/imblur.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"

namespace detail {

// The gray that the alpha plane takes for an object of transparency T: the
// palette-relative form, so that on the plane's gray colour table it names
// entry T exactly.
TColor AlphaGray(int32_t Transparency) {
  const auto t = static_cast<uint8_t>(ClampByte(Transparency));
  return PaletteRGB(t, t, t);
}

bool NeedsAlphaPath(const TIMVItemRecord& R) {
  const bool shadow = R.Shadow != nullptr && R.Shadow->Enabled != 0;
  if (shadow || R.AndMode != 0) return true;
  return R.Transparency <= 254 && KindDesc(R.Kind).TransparentViaWork;
}

int32_t Clamp64(int64_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// Union of two inclusive rectangles, either of which may be empty.
TRect Union(const TRect& A, const TRect& B) {
  if (!DrewSomething(A)) return B;
  if (!DrewSomething(B)) return A;
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}


// Blends the area (L, T, AW x AH) of the work bitmap over Dest through its
// alpha plane: an opaque pixel is copied as it is, a clear one leaves Dest,
// others mix with rounding, so that an opaque object gives exactly the
// pixels the direct path gives. At scale 2 each Dest pixel takes the 2 x 2
// block above it, weighted by alpha (a box filter over the supersamples).
void BlendWorkArea(TIMBitmap& Work, TBitmap& Dest, int32_t L, int32_t T, int32_t AW, int32_t AH, int32_t S) {
  TIMBitmap& alphaPlane = *Work.GetAlphaBitmap();
  const int32_t dl = L / S, dt = T / S;
  const int32_t dr = std::min((L + AW) / S, Dest.Width()), db = std::min((T + AH) / S, Dest.Height());
  for (int32_t y = dt; y < db; ++y) {
    uint8_t* d = Dest.ScanLine(y);
    for (int32_t x = dl; x < dr; ++x) {
      uint32_t sum[3] = {0, 0, 0}, alphaSum = 0;
      for (int32_t sy = 0; sy < S; ++sy) {
        const uint8_t* c = Work.RowPointer(y * S + sy);
        const uint8_t* a = alphaPlane.RowPointer(y * S + sy);
        for (int32_t sx = 0; sx < S; ++sx) {
          const int32_t wx = x * S + sx;
          const uint32_t av = a[wx];
          alphaSum += av;
          for (int k = 0; k < 3; ++k) sum[k] += c[3 * wx + k] * av;
        }
      }
      if (alphaSum == 0) continue;
      uint8_t* p = d + 3 * static_cast<ptrdiff_t>(x);
      const uint32_t full = 255u * static_cast<uint32_t>(S * S);
      if (alphaSum == full) {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((sum[k] + full / 2) / full);
        continue;
      }
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((sum[k] + p[k] * (full - alphaSum) + full / 2) / full);
    }
  }
}

}  // namespace detail

void TImagingVect::DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                              const TRect* ClipRect) {
  const TIMVTableUse inUse(ObjectTable);
  TImagingView::DrawLayers(Dest, DestRows, DrawOverlays, DrawBackground, ClipRect);
  // Without overlays the layers are being flattened into one picture
  // (RenderLayersToBitmap): the objects go there at 1:1 without grips.
  if (!DrawOverlays) {
    DrawObjectsFlat(Dest);
    return;
  }
  // The back buffer: the objects are drawn into its class-library bitmap,
  // before the buffer is copied to the window.
  if (Dest.Location() != imTBitmap || Dest.VclBitmap() == nullptr) return;
  TBitmap& vcl = *Dest.VclBitmap();
  if (vcl.Empty() || vcl.PixelFormat() != pf24bit) return;
  DrawObjectsOnto(vcl);
}

void TImagingVect::Paint() {
  if (!FastDrawTimer->Enabled() && !FastDrawing && IsPrimaryButtonDown()) {
    FastDrawing = true;
    FastDrawTimer->SetOnTimer([this](TObject*) { FastDrawTick(); });
    FastDrawTimer->SetEnabled(true);
  }
  TImagingView::Paint();
  // The window under the hint was painted over: what was saved is stale.
  HintBackground->SetWidth(1);
  if (DelayDisplayCountdown <= 0) ShowMeasureHint(kAngleUnplaced, kAngleUnplaced);
}

void TImagingVect::FastDrawTick() {
  if (GetAsyncKeyState(VK_LBUTTON) < 0) return;
  FastDrawTimer->SetEnabled(false);
  FastDrawing = false;
  Update();
}

void TImagingVect::DrawObjectsOnto(TBitmap& Dest) {
  DrawAllObjects(IMBitmap, true, -1, GetObjAntialias(), Dest);
  DrawSelectionGrips(Dest.Canvas());
  if (VectInteract.contains(viEditPolylinePoints)) DrawPolylineHandles(Dest.Canvas());
}

void TImagingVect::DrawAllObjects(TIMBitmap*, bool ViewFlag, ObjectHandle hobj, bool Antialias, TBitmap& Dest) {
  const TIMVTableUse inUse(ObjectTable);
  // A copy: an event handler may change the drawing order while we walk it.
  std::vector<ObjectHandle> order;
  if (hobj > -1) {
    if (std::find(DrawOrder.begin(), DrawOrder.end(), hobj) != DrawOrder.end()) order.push_back(hobj);
  } else {
    order = DrawOrder;
  }
  // The work bitmap is blended into 24-bit destinations only; onto others
  // objects are drawn straight.
  const bool blendable = Dest.PixelFormat() == pf24bit && !Dest.Empty();
  const bool onePass = DrawObjectsInOnePass && !order.empty() && !GdiPlusActive() && !FastDrawing && blendable;
  const int32_t s = onePass && Antialias ? 2 : 1;
  for (ObjectHandle h : order) {
    if (h < 0 || h >= ObjectCount()) continue;
    TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
    if (!onePass && (FastDrawing || !blendable || !detail::NeedsAlphaPath(r))) {
      DrawObject(r, h, false, 1, nullptr, ViewFlag, ViewFlag, Dest);
    } else {
      DrawThroughWorkBitmap(r, h, s, onePass, ViewFlag, Dest);
    }
  }
}

bool TImagingVect::EnsureAlphaWorkBitmap(int32_t W, int32_t H) {
  if (W <= 0 || H <= 0 || !WithinPixelBudget(W, H, AlphaWorkPixelBudget)) {
    AlphaWorkBitmap.reset();
    return false;
  }
  if (AlphaWorkBitmap && AlphaWorkBitmap->Width() == W && AlphaWorkBitmap->Height() == H &&
      AlphaWorkBitmap->VclBitmap() != nullptr && AlphaWorkBitmap->HasAlphaBitmap())
    return true;
  AlphaWorkBitmap.reset();
  try {
    auto work = std::make_unique<TIMBitmap>();
    if (!work->AllocateImage(W, H, im24RGB)) return false;
    work->SetLocation(imTBitmap);
    auto alpha = std::make_unique<TIMBitmap>();
    if (!alpha->AllocateImage(W, H, im8g)) return false;
    alpha->SetLocation(imTBitmap);
    if (work->VclBitmap() == nullptr || alpha->VclBitmap() == nullptr) return false;
    // The plane is drawn on with gray colours: with a gray table each gray
    // lands on the entry of its own value.
    SetGrayColorTable(*alpha->VclBitmap());
    work->AttachAlphaBitmap(std::move(alpha));
    AlphaWorkBitmap = std::move(work);
    AlphaWorkDirty = TRect{0, 0, W - 1, H - 1};
  } catch (const std::exception&) {
    AlphaWorkBitmap.reset();
    return false;
  }
  return true;
}

TRect TImagingVect::WorkReach(const TIMVItemRecord& Record, int32_t S, bool ViewFlag, int32_t W, int32_t H) {
  const TRect whole{0, 0, W - 1, H - 1};
  const uint8_t k = Record.Kind;
  if (!KindDesc(k).DrawsInBox || OnBeforeDrawObject || OnAfterDrawObject) return whole;
  // Bitmap corners: the box, and what the kind draws beyond it.
  int32_t bx1 = Record.X1, by1 = Record.Y1, bx2 = Record.X2, by2 = Record.Y2;
  OrderRect(bx1, by1, bx2, by2);
  if (const auto reach = KindDesc(k).Reach) reach(*this, Record, bx1, by1, bx2, by2);
  const int32_t x1 = ToClientX(bx1, S, ViewFlag), y1 = ToClientY(by1, S, ViewFlag);
  const int32_t x2 = ToClientX(bx2 == INT32_MAX ? bx2 : bx2 + 1, S, ViewFlag);
  const int32_t y2 = ToClientY(by2 == INT32_MAX ? by2 : by2 + 1, S, ViewFlag);
  const double zx = (ViewFlag ? ZoomX / 100.0 : 1.0) * S, zy = (ViewFlag ? ZoomY / 100.0 : 1.0) * S;
  // The pen on both sides, smoothed edges, and a line's end shapes (their
  // width across and length along the line).
  long double margin = static_cast<long double>(Record.AndMode != 0 ? 1 : ScaledPenWidth(Record, zx, zy)) + 3;
  if ((KindDesc(k).RecordParts & kRecLineEnds) != 0 && (Record.StartShape != 0 || Record.EndShape != 0))
    margin += std::max(std::fabs(static_cast<long double>(Record.ShapeWidth) * zx),
                       std::fabs(static_cast<long double>(Record.ShapeLength) * zy));
  if (!(margin < 1e9L)) return whole;
  const auto m = static_cast<int64_t>(margin);
  TRect r{detail::Clamp64(int64_t{x1} - m, 0, W - 1), detail::Clamp64(int64_t{y1} - m, 0, H - 1),
          detail::Clamp64(int64_t{x2} + m, 0, W - 1), detail::Clamp64(int64_t{y2} + m, 0, H - 1)};
  return r;
}

void TImagingVect::DrawThroughWorkBitmap(TIMVItemRecord& Record, ObjectHandle hobj, int32_t S, bool OnePass,
                                         bool ViewFlag, TBitmap& Dest) {
  // A drawing event may grow or clear the table, which moves the records:
  // after each drawing the record is found again by its handle.
  auto rec = [&]() -> TIMVItemRecord& { return ObjectTable[static_cast<size_t>(hobj)]; };
  auto gone = [&] { return hobj < 0 || hobj >= ObjectCount(); };
  const int64_t ww = int64_t{Dest.Width()} * S, wh = int64_t{Dest.Height()} * S;
  if (ww > 2147483647 || wh > 2147483647 ||
      !EnsureAlphaWorkBitmap(static_cast<int32_t>(ww), static_cast<int32_t>(wh))) {
    // No room for the work bitmap: the object still shows, without its
    // transparency, AND mode or shadow.
    DrawObject(Record, hobj, false, 1, nullptr, ViewFlag, ViewFlag, Dest);
    return;
  }
  ++AlphaPathObjects;
  TIMBitmap& w = *AlphaWorkBitmap;
  TBitmap& colour = *w.VclBitmap();
  TIMBitmap& alphaPlane = *w.GetAlphaBitmap();
  TBitmap& alpha = *alphaPlane.VclBitmap();
  const int32_t W = w.Width(), H = w.Height();

  // What this object can touch: for the kinds whose drawing stays within
  // their box (or points) grown by the pen and the line ends, that box; for
  // the others (texts, labels, rulers, angles, plug-ins, and anything a
  // drawing event may add) the whole bitmap. Only that part is prepared.
  const TRect reach = WorkReach(Record, S, ViewFlag, W, H);
  if (!OnePass || S == 2)
    w.FillRectangle(reach.Left, reach.Top, reach.Right, reach.Bottom, ColorToRGB(Record.PenColor) & 0xFFFFFF);
  if (Record.AndMode != 0) {
    // The pixels under the box, so that the AND works on what lies there.
    int32_t x1 = ToClientX(Record.X1, 1, ViewFlag), y1 = ToClientY(Record.Y1, 1, ViewFlag);
    int32_t x2 = ToClientX(Record.X2, 1, ViewFlag), y2 = ToClientY(Record.Y2, 1, ViewFlag);
    OrderRect(x1, y1, x2, y2);
    const int32_t bx1 = std::max(x1, 0), by1 = std::max(y1, 0);
    const int32_t bx2 = detail::Clamp64(int64_t{x2} + 1, 0, Dest.Width());
    const int32_t by2 = detail::Clamp64(int64_t{y2} + 1, 0, Dest.Height());
    if (bx2 > bx1 && by2 > by1) {
      TIMBitmap source;
      source.WrapVclBitmap(&Dest, false);
      source.StretchCopyTo(w, bx1 * S, by1 * S, (bx2 - bx1) * S, (by2 - by1) * S, bx1, by1, bx2 - bx1, by2 - by1,
                           rfNone, 255);
    }
  }
  // The colour pass may set alpha (pictures, borders, the copy above).
  AlphaWorkDirty = detail::Union(AlphaWorkDirty, reach);
  if (!DrawObject(Record, hobj, false, S, &w, ViewFlag, ViewFlag, colour) || gone()) return;

  // The alpha plane is 0 outside the dirty part: clearing that part clears
  // it all.
  const TRect& d = AlphaWorkDirty;
  if (DrewSomething(d)) alphaPlane.FillRectangle(d.Left, d.Top, d.Right, d.Bottom, 0);
  AlphaWorkDirty = reach;
  TIMBitmap* own = KindDesc(rec().Kind).PictureAlpha ? GetSharedBitmap(rec().BitmapIndex) : nullptr;
  if (own == nullptr) {
    // The alpha plane is drawn through the plain canvas (no flat interface,
    // so shapes there are aliased); text is blended by coverage and lands on
    // the nearest gray, which gives soft text edges.
    // The four colours are the record's again however the drawing ends. A
    // drawing event may grow the table, which moves the records: the
    // record is found again by its handle.
    struct TColoursBack {
      TImagingVect& V;
      ObjectHandle H;
      const TColor Saved[4];
      ~TColoursBack() {
        if (H < 0 || H >= V.ObjectCount()) return;
        TIMVItemRecord& r = V.ObjectTable[static_cast<size_t>(H)];
        r.PenColor = Saved[0], r.BrushColor = Saved[1], r.LabelBrushColor = Saved[2], r.MemoBorderColor = Saved[3];
      }
    } back{*this, hobj, {rec().PenColor, rec().BrushColor, rec().LabelBrushColor, rec().MemoBorderColor}};
    const TColor gray = detail::AlphaGray(rec().Transparency);
    rec().PenColor = rec().BrushColor = rec().LabelBrushColor = rec().MemoBorderColor = gray;
    DrawObject(rec(), hobj, true, S, &w, ViewFlag, ViewFlag, alpha);
  } else {
    // Drawing the bitmap again sets the plane from its alpha and the
    // transparency.
    DrawObject(rec(), hobj, false, S, &w, ViewFlag, ViewFlag, colour);
  }
  if (gone()) return;

  // The covered area: grown by the pen (in 64 bits: an object that drew
  // nothing still holds the sentinel bounds), held inside the bitmap.
  const TRect b = rec().DrawnBounds;
  if (!DrewSomething(b)) return;
  const int64_t pw = std::max<int64_t>(rec().DrawnPenWidth, 0);
  int32_t l = detail::Clamp64(int64_t{b.Left} - pw, 0, W - 1), t = detail::Clamp64(int64_t{b.Top} - pw, 0, H - 1);
  int32_t r = detail::Clamp64(int64_t{b.Right} + pw, 0, W - 1), bt = detail::Clamp64(int64_t{b.Bottom} + pw, 0, H - 1);
  OrderRect(l, t, r, bt);
  int32_t aw = std::min(r - l + 1, W), ah = std::min(bt - t + 1, H);
  if (S > 1) {
    l += 2, t += 2, aw -= 4, ah -= 4;
    if (aw <= 0 || ah <= 0) return;
  }

  if (rec().Shadow != nullptr && rec().Shadow->Enabled != 0) {
    const TIMVSoftShadow sh = *rec().Shadow;
    const int32_t shadowColor = (sh.ShadowColor.Red << 16) | (sh.ShadowColor.Green << 8) | sh.ShadowColor.Blue;
    const int32_t m = ApplySoftShadow(w, detail::Clamp64(int64_t{sh.OffsetX} * S, -1000000, 1000000),
                                      detail::Clamp64(int64_t{sh.OffsetY} * S, -1000000, 1000000),
                                      sh.Radius * S, sh.Intensity, shadowColor, l, t, l + aw - 1, t + ah - 1);
    if (m > 0) {
      aw = static_cast<int32_t>(std::min<int64_t>(int64_t{aw} + 2 * int64_t{m}, W));
      ah = static_cast<int32_t>(std::min<int64_t>(int64_t{ah} + 2 * int64_t{m}, H));
      l = std::max(l - m, 0);
      t = std::max(t - m, 0);
    }
  }

  // The shadow moves alpha within the grown area.
  AlphaWorkDirty = detail::Union(AlphaWorkDirty, TRect{l, t, l + aw - 1, t + ah - 1});
  ++AlphaBlends;
  detail::BlendWorkArea(w, Dest, l, t, aw, ah, S);
}
