#include "viewer/viewerview.h"

#include <algorithm>

#include "imaging/view/display/imlayer.h"

TViewerView::TViewerView(TComponent* AOwner) : TImagingVect(AOwner) {
  OnDrawCanvas = [this](TObject*, TCanvas& Canvas, const TRect& Area) { DrawMessage(Canvas, Area); };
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

TViewerView::TFit TViewerView::Fitted() {
  if (fit_ != vfNone && GetZoom() != fitZoom_) fit_ = vfNone;
  return fit_;
}

// The new size is known here, whoever laid the view out.
void TViewerView::WMSize(TMessage& Message) {
  if (fitting_) {
    TImagingVect::WMSize(Message);
    return;
  }
  const TFit fit = Fitted();
  TImagingVect::WMSize(Message);
  if (fit != vfNone) FitPicture(fit);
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
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos <= message_.size()) {
    size_t next = message_.find(' ', pos);
    if (next == std::string::npos) next = message_.size();
    const std::string word = message_.substr(pos, next - pos);
    const std::string wider = line.empty() ? word : line + " " + word;
    if (!line.empty() && Canvas.TextWidth(wider) > room) {
      lines.push_back(line);
      line = word;
    } else {
      line = wider;
    }
    pos = next + 1;
  }
  if (!line.empty()) lines.push_back(line);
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
