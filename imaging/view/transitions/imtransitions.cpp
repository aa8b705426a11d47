// The transition engine: creation, the timer tick with its timing curves,
// the table drawing, Stop, and the seeded random source of the random
// effects.
#include "imaging/view/transitions/imtransitions.h"

#include <algorithm>
#include <cmath>

#include "imaging/view/display/imview.h"
#include "imaging/view/transitions/imtransitiontable.h"
#include "platform/clock.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/sysutils.h"
#include "platform/ui/timers.h"

// ---- Random source ----

void TIMTransitionRandom::Seed(uint64_t seed) {
  // A zero state would stay zero; any other seed is used as it is.
  state_ = seed != 0 ? seed : 0x9E3779B97F4A7C15ull;
}

uint32_t TIMTransitionRandom::NextBits() {
  // xorshift64* (Marsaglia's shifts, Vigna's multiplier): the high half of
  // the product is the well-mixed part.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

int32_t TIMTransitionRandom::Below(int32_t n) {
  if (n <= 0) return 0;
  const uint32_t range = static_cast<uint32_t>(n);
  // 2^32 mod n values at the low end would make the small results more
  // likely; drawing again when one comes keeps every result equally likely.
  const uint32_t reject = static_cast<uint32_t>(-range) % range;
  uint32_t bits = NextBits();
  while (bits < reject) bits = NextBits();
  return static_cast<int32_t>(bits % range);
}

// ---- Engine ----

namespace {

std::unique_ptr<TBitmap> OnePixelBitmap() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(1, 1);
  return b;
}

}  // namespace

TIMTransitionEffects::TIMTransitionEffects(TIMView* AView)
    : FromBitmap(OnePixelBitmap()), ToBitmap(OnePixelBitmap()), FrameBitmap(OnePixelBitmap()), View(AView) {
  if (View != nullptr) {
    Timer = TComponent::CreateOwned<TTimer>(*View);
  } else {
    // An engine without a view keeps its timer itself (tests of the curves).
    ownTimer_ = std::make_unique<TTimer>();
    Timer = ownTimer_.get();
  }
  Timer->SetEnabled(false);
  Timer->SetInterval(1);
  Timer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });
}

TIMTransitionEffects::~TIMTransitionEffects() {
  FromRows.clear();
  ToRows.clear();
  FrameRows.clear();
  if (Timer != nullptr && View != nullptr && Timer->Owner() == View) {
    std::unique_ptr<TComponent> timer = View->RemoveComponent(Timer);
  }
  Timer = nullptr;
  ownTimer_.reset();
}

void TIMTransitionEffects::FillRowTables() {
  auto fill = [this](TBitmap& b, std::vector<uint8_t*>& rows) {
    rows.assign(static_cast<size_t>(std::max(Height, 0)), nullptr);
    const int32_t n = std::min(Height, b.Height());
    for (int32_t r = 0; r < n; ++r) rows[static_cast<size_t>(r)] = b.ScanLine(r);
  };
  fill(*FromBitmap, FromRows);
  fill(*ToBitmap, ToRows);
  fill(*FrameBitmap, FrameRows);
}

int32_t TIMTransitionEffects::StepForElapsed(TIMTransitionTiming Timing, uint32_t Elapsed, int32_t Duration) {
  if (Duration <= 0) return kTransitionSteps;
  const long double t = static_cast<long double>(Elapsed) / static_cast<long double>(Duration);
  long double v = 0;
  switch (Timing) {
    case tmExponential:
      // 2.718 is the curve's own constant, not e: from 6 at the start to
      // 1003 at the end.
      v = std::exp(t * 5 - 2.718L) / 10 * kTransitionSteps;
      break;
    case tmLogarithmic:
      // Below 0 before t ~ 0.0066 and minus infinity at 0.
      v = (std::log(t * 10) + 2.718L) / 5 * kTransitionSteps;
      break;
    default:
      v = t * kTransitionSteps;
      break;
  }
  // Minus infinity (and NaN) count as 0, plus infinity as the end.
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= kTransitionSteps) return kTransitionSteps;
  return static_cast<int32_t>(Trunc(v));
}

int32_t TIMTransitionEffects::PercentForStep(int32_t Step) {
  const int32_t s = std::clamp(Step, 0, kTransitionSteps);
  return static_cast<int32_t>(Round(static_cast<long double>(s) / kTransitionSteps * 100));
}

bool TIMTransitionEffects::Start(int32_t AWidth, int32_t AHeight, uint8_t AEffect, int32_t ADuration,
                                 TIMTransitionTiming ATiming, bool ARefreshOnEnd) {
  if (AEffect < 1 || AEffect > kPanZoomEffect || AWidth <= 0 || AHeight <= 0) return false;
  for (const TBitmap* b : {FromBitmap.get(), ToBitmap.get()}) {
    if (b->Width() != AWidth || b->Height() != AHeight || b->PixelFormat() != pf24bit) return false;
  }
  FrameBitmap->SetPixelFormat(pf24bit);
  FrameBitmap->SetSize(AWidth, AHeight);
  Width = AWidth;
  Height = AHeight;
  FillRowTables();
  Effect = AEffect;
  // A negative duration would never end (the elapsed time is compared
  // unsigned): it counts as 0.
  Duration = std::max(ADuration, 0);
  Timing = ATiming;
  RefreshOnEnd = ARefreshOnEnd;
  Step = 0;
  RandomCount = 0;
  FrameCount = 0;
  ++starts_;
  StartTick = GetTickCount();
  // Stop releases this lock.
  if (View != nullptr) View->LockUpdate();
  Running = true;
  Timer->SetEnabled(true);
  return true;
}

void TIMTransitionEffects::DrawFrame() {
  // The effects index rows and columns by the step: one outside 0..1024
  // would reach outside them.
  Step = std::clamp(Step, 0, kTransitionSteps);
  if (Effect >= 1 && Effect <= kLastBuiltinEffect) {
    DrawBuiltinEffect(*this, Effect, Step);
  } else if (Effect == kPanZoomEffect) {
    PanZoomEffect(*this, Step);
  } else {
    DrawTableEffect();
  }
}

void TIMTransitionEffects::TimerTick(TObject* Sender) {
  (void)Sender;
  // 1.
  if (!Running) return;
  // 2. The handler may stop the transition, or stop it and start another:
  // this tick then belongs to neither.
  const uint32_t start = starts_;
  if (OnTransitionStep) OnTransitionStep(View, Step);
  if (!Running || starts_ != start) return;
  // 3.
  ++FrameCount;
  // 4.
  DrawFrame();
  // 5.
  if (View != nullptr) {
    BitBlt(View->GetCanvas().Handle(), 0, 0, Width, Height, FrameBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
  }
  // 6. Unsigned: right across the wrap of the tick counter.
  const uint32_t elapsed = GetTickCount() - StartTick;
  // 7. (A negative duration set by hand counts as 0 here too.)
  if (elapsed >= static_cast<uint32_t>(std::max(Duration, 0))) {
    if (RefreshOnEnd && Effect != kPanZoomEffect && View != nullptr) {
      BitBlt(View->GetCanvas().Handle(), 0, 0, Width, Height, ToBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
    }
    // The stop event may already have started the next transition, whose
    // first step stays 0.
    Stop();
    return;
  }
  // 8. + 9.
  Step = StepForElapsed(Timing, elapsed, Duration);
}

void TIMTransitionEffects::DrawTableEffect() {
  // 1. The frame starts as the old picture; the procedures paint over it.
  if (Step == 0) {
    FrameBitmap->Assign(*FromBitmap);
    FillRowTables();
    return;
  }
  // 2.
  if (Effect < 1 || Effect > kEffectCount) return;
  const TEffectProc proc = EffectTable[static_cast<size_t>(Effect) - 1].Proc;
  if (proc == nullptr) return;
  // 3.
  TCanvas& canvas = FrameBitmap->Canvas();
  canvas.StretchBltMode = HALFTONE;
  // 4. - 6.
  const TRect area{0, 0, FrameBitmap->Width(), FrameBitmap->Height()};
  const TEffectRandom random = [this](int32_t n) { return Random.Below(n); };
  proc(canvas, *FromBitmap, *ToBitmap, area, 1, PercentForStep(Step), random);
}

void TIMTransitionEffects::Stop() {
  // 1.
  if (!Running || Effect == 0) return;
  // 2.
  Timer->SetEnabled(false);
  Running = false;
  // 3.
  FrameBitmap->SetSize(1, 1);
  FromBitmap->SetSize(1, 1);
  ToBitmap->SetSize(1, 1);
  if (View == nullptr) {
    if (OnTransitionStop) OnTransitionStop(nullptr);
    return;
  }
  // 4.
  View->UnlockUpdateNoRefresh();
  // 5.
  if (RefreshOnEnd) View->Update();
  // 6.
  if (OnTransitionStop) OnTransitionStop(View);
}
