// The display control's side of transition effects: the engine it owns, its
// two events kept in the engine, stopping on resize and when emptied, and
// the two-step start (keep the shown picture, change the image, play).
#include <algorithm>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/transitions/imtransitions.h"
#include "platform/clock.h"
#include "platform/ui/timers.h"

void TImagingView::TransitionEngineDeleter::operator()(TIMTransitionEffects* Engine) const {
  std::default_delete<TIMTransitionEffects>()(Engine);
}

void TImagingView::CreateTransitionEngine() {
  Transitions.reset(std::make_unique<TIMTransitionEffects>(this).release());
}

void TImagingView::FreeTransitionEngine() { Transitions.reset(); }

void TImagingView::SetOnTransitionStop(TNotifyEvent Value) {
  if (Transitions) Transitions->OnTransitionStop = std::move(Value);
}

TNotifyEvent TImagingView::GetOnTransitionStop() const {
  return Transitions ? Transitions->OnTransitionStop : TNotifyEvent{};
}

void TImagingView::SetOnTransitionStep(TIMTransitionStepEvent Value) {
  if (Transitions) Transitions->OnTransitionStep = std::move(Value);
}

TIMTransitionStepEvent TImagingView::GetOnTransitionStep() const {
  return Transitions ? Transitions->OnTransitionStep : TIMTransitionStepEvent{};
}

void TImagingView::StopTransition() {
  if (Transitions) Transitions->Stop();
}

bool TImagingView::TransitionRunning() { return Transitions && Transitions->Running; }

namespace {

// The picture the view shows over its client area, w x h, into Dest: laid
// out for the image as it is now and composed as the back buffer is (the
// window receives it as well).
void ComposeShown(TImagingView& view, TBitmap& dest, int32_t w, int32_t h) {
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(w, h);
  TCanvas& c = dest.Canvas();
  c.Brush.Color = view.GetBackground();
  c.Brush.Style = bsSolid;
  c.FillRect(TRect{0, 0, w, h});
  view.Update();
  if (!view.BackBuffer) return;
  view.BackBufferDirty = true;
  view.PaintToCanvas(TRect{0, 0, w, h});
  const TBitmap* buffer = view.GetBackBufferBitmap();
  if (buffer == nullptr) return;
  const int32_t cw = std::min(w, buffer->Width()), ch = std::min(h, buffer->Height());
  if (cw > 0 && ch > 0) c.CopyFromBitmap(TRect{0, 0, cw, ch}, *buffer, TRect{0, 0, cw, ch});
}

}  // namespace

void TImagingView::PrepareTransition() {
  if (!Transitions) return;
  StopTransition();
  const int32_t w = GetClientAreaWidth(), h = GetClientAreaHeight();
  if (w <= 0 || h <= 0) return;
  ComposeShown(*this, *Transitions->FromBitmap, w, h);
}

bool TImagingView::RunTransition(int32_t Effect, int32_t Duration, TIMTransitionTiming Timing, bool RefreshOnEnd) {
  if (!Transitions) return false;
  TIMTransitionEffects& e = *Transitions;
  if (Effect < 0) Effect = TransitionEffect;
  if (Duration < 0) Duration = TransitionDuration;
  const int32_t w = GetClientAreaWidth(), h = GetClientAreaHeight();
  // A running transition ends first, keeping the picture prepared for this
  // one.
  if (e.Running) {
    std::unique_ptr<TBitmap> prepared = std::move(e.FromBitmap);
    e.FromBitmap = std::make_unique<TBitmap>();
    e.Stop();
    e.FromBitmap = std::move(prepared);
  }
  if (Effect < 1 || Effect > kPanZoomEffect || w <= 0 || h <= 0 || !HasParentWindow()) {
    e.FromBitmap->SetSize(1, 1);
    Invalidate();
    return false;
  }
  // A picture prepared at another size (or none) is kept at its top left
  // over the background.
  if (e.FromBitmap->Width() != w || e.FromBitmap->Height() != h || e.FromBitmap->PixelFormat() != pf24bit) {
    auto from = std::make_unique<TBitmap>();
    from->SetPixelFormat(pf24bit);
    from->SetSize(w, h);
    from->Canvas().Brush.Color = GetBackground();
    from->Canvas().Brush.Style = bsSolid;
    from->Canvas().FillRect(TRect{0, 0, w, h});
    from->Canvas().Draw(0, 0, *e.FromBitmap);
    e.FromBitmap = std::move(from);
  }
  ComposeShown(*this, *e.ToBitmap, w, h);
  // Until the first frame the window keeps showing the old picture.
  GetCanvas().CopyRect(TRect{0, 0, w, h}, e.FromBitmap->Canvas(), TRect{0, 0, w, h});
  return e.Start(w, h, static_cast<uint8_t>(Effect), Duration, Timing, RefreshOnEnd);
}

bool TImagingView::RunPanZoomTransition(TIMBitmap* Source, const TRect& Start, const TRect& End, int32_t Duration,
                                        TIMTransitionTiming Timing, bool RefreshOnEnd) {
  if (!Transitions) return false;
  Transitions->PanZoomSource = Source;
  Transitions->PanZoomStart = Start;
  Transitions->PanZoomEnd = End;
  return RunTransition(kPanZoomEffect, Duration, Timing, RefreshOnEnd);
}
