#include "viewer/viewerview.h"

#include <algorithm>

#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewhelpers.h"
#include "viewer/viewerhelp.h"

namespace {

// The plain background and the chessboard's two greys under transparent
// pixels: apart enough from each other that a transparent edge shows.
const TColor kPlainGrey = RGB(46, 46, 46);
const TColor kLightSquare = RGB(153, 153, 153);
const TColor kDarkSquare = RGB(102, 102, 102);

}  // namespace

TViewerView::TViewerView(TComponent* AOwner) : TImagingVect(AOwner) {
  OnDrawCanvas = [this](TObject*, TCanvas& Canvas, const TRect& Area) {
    DrawMessage(Canvas, Area);
    if (!keyHelp_.empty()) DrawKeyHelp(Canvas, Area, keyHelp_);
  };
}

void TViewerView::SetKeyHelp(std::vector<TKeyHelpLine> Lines) {
  keyHelp_ = std::move(Lines);
  Invalidate();
}

void TViewerView::SetPlainBackground(bool Value) {
  plainBackground_ = Value;
  if (Value) {
    SetBackground(kPlainGrey);
    OnDrawBackground = [this](TObject*, TCanvas& Canvas, const TRect& Area, bool& Handled) {
      DrawPlainBackground(Canvas, Area);
      Handled = true;
    };
  } else {
    OnDrawBackground = nullptr;
  }
  Update();
}

void TViewerView::DrawPlainBackground(TCanvas& Canvas, const TRect& Area) {
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = kPlainGrey;
  Canvas.FillRect(Area);
  // The picture's own alpha channel (layers over it have theirs drawn over
  // the picture, not over this).
  TIMBitmap* picture = GetLayer(0)->Bitmap;
  if (!GetEnableAlphaChannel() || picture == nullptr || !picture->HasAlphaBitmap() ||
      picture->GetAlphaBitmap()->AllSet)
    return;
  const TRect image{ImageOffsetX, ImageOffsetY, ImageOffsetX + VisibleSource.DestWidth,
                    ImageOffsetY + VisibleSource.DestHeight};
  const int32_t side = std::max(ChessboardSize, 2);
  // Squares counted from the picture's corner, so that they move with it.
  const int32_t left = std::max(image.Left, Area.Left), right = std::min(image.Right, Area.Right);
  const int32_t top = std::max(image.Top, Area.Top), bottom = std::min(image.Bottom, Area.Bottom);
  for (int32_t y = top; y < bottom;) {
    const int32_t row = (y - image.Top) / side, yEnd = std::min(bottom, image.Top + (row + 1) * side);
    for (int32_t x = left; x < right;) {
      const int32_t column = (x - image.Left) / side, xEnd = std::min(right, image.Left + (column + 1) * side);
      Canvas.Brush.Color = (row + column) % 2 ? kDarkSquare : kLightSquare;
      Canvas.FillRect(TRect{x, y, xEnd, yEnd});
      x = xEnd;
    }
    y = yEnd;
  }
}

void TViewerView::FitPicture(TFit How) {
  fit_ = How;
  if (How == vfNone || ImageWidth <= 0 || ImageHeight <= 0) return;
  // Scroll bars that come or go on the way resize the client area: those
  // sizes are the fit's own doing, not the person's.
  fitting_ = true;
  if (How == vfShrink && GetOptimalZoom() >= 100)
    SetZoom(100);
  else
    ZoomToFit();
  fitting_ = false;
  fitZoom_ = GetZoom();
}

void TViewerView::TakeFitted(const std::function<void()>& Take, TFit How) {
  {
    // The control's own automatic fit chooses the zoom in the layout that
    // follows the new picture's size, before any bar is shown for it.
    struct Restore {
      TViewerView& v;
      bool shrink, fit, stretch;
      ~Restore() {
        v.AutoShrink = shrink;
        v.AutoFit = fit;
        v.AutoStretch = stretch;
        v.fitting_ = false;
      }
    } restore{*this, AutoShrink, AutoFit, AutoStretch};
    fitting_ = true;
    AutoShrink = How == vfShrink;
    AutoFit = How == vfWindow;
    AutoStretch = false;
    Take();
    Update();
  }
  // Where the two ways of fitting part (a bar shown for the old picture),
  // the fit's own zoom holds; otherwise it is the zoom already in force.
  FitPicture(How);
}

TViewerView::TFit TViewerView::Fitted() {
  if (fit_ != vfNone && GetZoom() != fitZoom_) fit_ = vfNone;
  return fit_;
}

// The new size is known here, whoever laid the view out.
void TViewerView::WMSize(TMessage& Message) {
  ++clientSizeChanges_;
  if (fitting_) {
    TImagingVect::WMSize(Message);
    return;
  }
  const TFit fit = Fitted();
  TImagingVect::WMSize(Message);
  if (fit != vfNone) FitPicture(fit);
}

void TViewerView::WMMouseWheel(TMessage& Message) {
  // The wheel goes to the focused control: a disabled one takes no input,
  // the wheel's neither.
  if (!Enabled()) return;
  // A turn away from the person (a positive one) zooms out, or in where the
  // direction is inverted (as the viewer has it).
  const bool in = (HiWordSigned(static_cast<intptr_t>(Message.WParam)) > 0) == MouseWheelParams->InvertDirection;
  if (BeforeWheelZoom && !BeforeWheelZoom(in)) return;
  TImagingVect::WMMouseWheel(Message);
}

void TViewerView::UpdateZoomMaps() {
  TImagingVect::UpdateZoomMaps();
  // The picture's own filter, so that the control's zoom filter stays its
  // own (and the layers over the picture keep theirs).
  TIMLayer& picture = *GetLayer(0);
  picture.UseScaleFilter = ShrinkFilter != rfNone && (ZoomX < 100 || ZoomY < 100);
  picture.ScaleFilter = ShrinkFilter;
}

void TViewerView::SetMessage(const std::string& Text) {
  if (Text == message_) return;
  message_ = Text;
  Invalidate();
}

// A dark box with white text, wrapped at blanks to fit the view's width.
void TViewerView::DrawMessage(TCanvas& Canvas, const TRect& Area) {
  if (message_.empty()) return;
  Canvas.Font.Name = "DejaVu Sans";
  Canvas.Font.SetHeight(-16);
  Canvas.Font.Color = clWhite;
  const int32_t margin = 12, room = std::max<int32_t>(Area.Width() - 4 * margin, 32);
  const std::vector<std::string> lines = WrapWords(Canvas, message_, room);
  const int32_t lineHeight = Canvas.TextHeight("Xg") + 4;
  int32_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, Canvas.TextWidth(l));
  const int32_t w = widest + 2 * margin, h = static_cast<int32_t>(lines.size()) * lineHeight + 2 * margin;
  const int32_t left = Area.Left + (Area.Width() - w) / 2, top = Area.Top + (Area.Height() - h) / 2;
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = RGB(40, 40, 40);
  Canvas.FillRect(TRect{left, top, left + w, top + h});
  Canvas.Brush.Color = RGB(200, 60, 60);
  Canvas.FrameRect(TRect{left, top, left + w, top + h});
  Canvas.Brush.Style = bsClear;
  Canvas.SetBkMode(TRANSPARENT);
  for (size_t i = 0; i < lines.size(); ++i)
    Canvas.TextOut(left + margin, top + margin + static_cast<int32_t>(i) * lineHeight, lines[i]);
}
