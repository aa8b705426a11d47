// Painting the display control: Paint and its steps after the picture (the
// version text, the interaction hint, the video position, the user cursor),
// and the back buffer copied to the window. The compositor is in
// imagingview_paint_layers.cpp, the background styles in
// imagingview_paint_backgrounds.cpp.
#include "imaging/view/display/imagingview_paint.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/text/imtextbox.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/sysutils.h"

namespace {

// The own I/O component's video object while it renders into the view and
// its graph is paused or running; nullptr otherwise. Asks for no object that
// does not exist yet.
TIMDirectShow* RenderingVideo(TImagingView& v) {
  TImagingIO* io = v.OwnIO();
  if (io == nullptr) return nullptr;
  TIMDirectShow* video = io->GetDShow();
  if (video == nullptr || !video->VideoRendering || video->GetGraphState() == 0) return nullptr;
  return video;
}

int32_t NearOf(long double v) { return RoundClamp32(v); }

}  // namespace

void TImagingView::Paint() {
  if (!HandleAllocated()) return;
  const bool hasWindow = HasParentWindow();
  if (!((hasWindow && ClientWidth() > 0 && ClientHeight() > 0) || OffscreenPaint)) return;
  try {
    if (Designing(*this)) {
      PaintViewBackground(ComponentState(), Canvas(), nullptr, GetWallPaperStyle(), *WallPaper, GradientEndColor,
                          ChessboardBrushStyle, ChessboardSize, 0, 0, 0, 0, Height(), Width(), 0, 0, Background,
                          GetBackgroundStyle());
    } else {
      if (UpdateLockCount == 0) {
        const int32_t cw = GetClientAreaWidth(), ch = GetClientAreaHeight();
        TRect r{0, 0, cw, ch};
        if (!FullRepaint) {
          r = Canvas().ClipRect();
          if (r.Right == 0) r.Right = cw;
          if (r.Bottom == 0) r.Bottom = ch;
        }
        PaintToCanvas(r);
        if (OnDrawCanvas) OnDrawCanvas(this, Canvas(), TRect{0, 0, cw, ch});
      }
      FullRepaint = false;
      // The outline follows the mask only once a moved mask is rebuilt.
      if (!SelectionMaskMoving) DrawSelection(this, false);
      if (OnPaint) OnPaint(this);
    }
  } catch (const std::exception&) {
    // A failing step leaves what was drawn; the next paint tries again.
  }
  if (GetDrawVersion()) DrawVersionText();
  if (!InteractionHint.Text.empty() && EnableInteractionHints) {
    int32_t x = InteractionHint.X, y = InteractionHint.Y;
    DrawHintBox(Canvas(), x, y, InteractionHint.Text, InteractionHint.Template);
  }
  if (TIMDirectShow* video = RenderingVideo(*this)) {
    int32_t vw = 0, vh = 0;
    video->GetNativeVideoSize(vw, vh);
    TIMLayer* layer = CurrentLayer();
    if (vw > 0 && vh > 0 && layer != nullptr && layer->Bitmap != nullptr && layer->Bitmap->Width() > 0 &&
        layer->Bitmap->Height() > 0) {
      const auto& d = layer->DrawnRect;
      const TRect dest{d[0], d[1], d[0] + d[2], d[1] + d[3]};
      // The layer's source in video pixels: bitmap pixels divided by
      // (bitmap size / video size) per axis.
      const long double fx = static_cast<long double>(layer->Bitmap->Width()) / vw;
      const long double fy = static_cast<long double>(layer->Bitmap->Height()) / vh;
      const TRect source{NearOf(d[4] / fx), NearOf(d[5] / fy), NearOf((d[4] + d[6]) / fx), NearOf((d[5] + d[7]) / fy)};
      video->SetVideoPosition(source, dest);
    }
  }
  if (HasOwner && !CursorApplied) {
    SetCursor(GetCursor());
    CursorApplied = true;
  }
}

void TImagingView::PaintToCanvas(const TRect& Rect) {
  if (!HasParentWindow() && !OffscreenPaint) return;
  if (!BackBuffer) return;
  const int32_t cw = GetClientAreaWidth(), ch = GetClientAreaHeight();
  if (cw <= 0 || ch <= 0) return;
  if (!HasParentWindow()) {
    // No window tells an offscreen view that its size or its picture
    // changed: it lays the picture out itself before composing.
    SyncLayers();
    if (cw != LaidOutClientWidth || ch != LaidOutClientHeight || ImageWidth != LaidOutImageWidth ||
        ImageHeight != LaidOutImageHeight)
      Update();
  }
  if (BackBuffer->Width() != cw || BackBuffer->Height() != ch) {
    // A new buffer starts black (the class-library bitmap fills new pixels
    // with 0); the composition paints over it.
    BackBuffer->AllocateImage(cw, ch, im24RGB);
    BackBuffer->SetLocation(imTBitmap);
    BackBufferDirty = true;
  }
  if (BackBufferDirty) {
    std::vector<uint8_t*> rows(static_cast<size_t>(ch));
    for (int32_t y = 0; y < ch; ++y) rows[static_cast<size_t>(y)] = BackBuffer->RowPointer(y);
    const TRect clip = Rect;
    DrawLayers(*BackBuffer, rows.data(), true, true, &clip);
    if (OnDrawBackBuffer) OnDrawBackBuffer(this);
    BackBufferDirty = false;
  }

  // The DrawDib header: 24 bits, or 1 bit with white as the first entry.
  const bool mono = BackBuffer->CurrentPixelFormat() == im1g;
  TBitmapInfo info;
  info.bmiHeader.biWidth = cw;
  info.bmiHeader.biHeight = ch;
  info.bmiHeader.biBitCount = mono ? 1 : 24;
  if (mono) info.bmiColors[0] = TRGBQuad{255, 255, 255, 0};
  std::memcpy(DrawDibHeader.data(), &info.bmiHeader, 40);
  std::memcpy(DrawDibHeader.data() + 40, &info.bmiColors[0], 4);

  TCanvas& canvas = Canvas();
  const bool excludeVideo = RenderingVideo(*this) != nullptr && CurrentLayer() != nullptr;
  if (excludeVideo) {
    const auto& d = CurrentLayer()->DrawnRect;
    canvas.ExcludeClipRect(TRect{d[0], d[1], d[0] + d[2], d[1] + d[3]});
  }

  const int32_t w = std::min(Rect.Right - Rect.Left, cw), h = std::min(Rect.Bottom - Rect.Top, ch);
  const ViewUnitCopy how = ChooseCopyPath(UseDrawDib, ViewUnit().ScreenBitsPerPixel, ViewUnit().RemoteSession);
  TBitmap* buffer = BackBuffer->VclBitmap();
  if (w > 0 && h > 0 && buffer != nullptr) {
    switch (how) {
      case ViewUnitCopy::DrawDib: {
        // The buffer's rows are stored bottom-up in one block, as the DIB
        // header (positive height) says.
        const int64_t stride = buffer->RowBytes();
        const uint8_t* bottom = buffer->ScanLine(ch - 1);
        const std::span<const uint8_t> bits(bottom, static_cast<size_t>(stride * ch));
        DrawDibDraw(DrawDibContext, canvas.Handle(), Rect.Left, Rect.Top, w, h, &info, bits, Rect.Left, Rect.Top, w, h,
                    0);
        break;
      }
      case ViewUnitCopy::BitBlt:
        BitBlt(canvas.Handle(), Rect.Left, Rect.Top, w, h, buffer->Canvas().Handle(), Rect.Left, Rect.Top, SRCCOPY);
        break;
      case ViewUnitCopy::StretchBlt: {
        const int before = SetStretchBltMode(canvas.Handle(), HALFTONE);
        StretchBlt(canvas.Handle(), Rect.Left, Rect.Top, w, h, buffer->Canvas().Handle(), Rect.Left, Rect.Top, w, h,
                   SRCCOPY);
        if (before != 0) SetStretchBltMode(canvas.Handle(), before);
        break;
      }
    }
    LastCopyPath = static_cast<int32_t>(how);
  }
  if (excludeVideo) canvas.SetClipRegion(nullptr);

  // The copy covered the rubber line of an open polygon where it passed:
  // drawn again over the copied rectangle only (it is a NOT line), the one
  // line on screen stays whole and the next mouse move still takes it away.
  if (PolygonDrawing && w > 0 && h > 0) {
    canvas.IntersectClipRect(TRect{Rect.Left, Rect.Top, Rect.Left + w, Rect.Top + h});
    DrawRubberLine();
    canvas.SetClipRegion(nullptr);
  }

  // A new window handle: the video notices go to the new window.
  const HWND handle = WindowHandle();
  if (LastPaintWindow != 0 && handle != LastPaintWindow) GetIOComponent().RefreshDShowNotifyWindow();
  LastPaintWindow = handle;
}

ViewUnitCopy ChooseCopyPath(bool UseDrawDib, int32_t ScreenBitsPerPixel, bool Remote) {
  if ((UseDrawDib || ScreenBitsPerPixel <= 8) && !Remote) return ViewUnitCopy::DrawDib;
  if (ScreenBitsPerPixel > 23 || Remote) return ViewUnitCopy::BitBlt;
  return ViewUnitCopy::StretchBlt;
}

void TImagingView::PaintBackgroundTo(TCanvas& ACanvas) {
  PaintViewBackground(ComponentState(), ACanvas, nullptr, GetWallPaperStyle(), *WallPaper, GradientEndColor,
                      ChessboardBrushStyle, ChessboardSize, 0, 0, 0, 0, Height(), Width(), 0, 0, Background,
                      GetBackgroundStyle());
}

void TImagingView::SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle) {
  ChessboardSize = Size;
  ChessboardBrushStyle = BrushStyle;
}
