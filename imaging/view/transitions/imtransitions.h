// The transition engine: plays an animated change from one picture to
// another on a display control's window, one frame per tick of a 1 ms timer,
// with the 30 effects it draws itself, the table effects and pan and zoom.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/view/display/imagingview.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;
class TIMView;
class TTimer;

// Progress runs in 1/1024 steps: the effects blend and scale with integer
// products shifted right by 10.
constexpr int32_t kTransitionSteps = 1024;
// Effect numbers: 0 none, 1..30 drawn by the engine, 31..163 by the effect
// table, 164 pan and zoom.
constexpr int32_t kLastBuiltinEffect = 30;
constexpr int32_t kLastTableEffect = 163;
constexpr int32_t kPanZoomEffect = 164;

// A seeded source of uniform integers for the random effects. The same seed
// gives the same sequence on every platform and library: the bits come from
// a 64-bit xorshift-multiply generator and the reduction to 0..n-1 is our
// own rejection of the biased low end, not a library distribution.
class TIMTransitionRandom {
 public:
  explicit TIMTransitionRandom(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(uint64_t seed);
  // 32 random bits.
  uint32_t NextBits();
  // Uniform in 0..n-1; 0 for n <= 0.
  int32_t Below(int32_t n);

 private:
  uint64_t state_ = 0;
};

class TIMTransitionEffects : public TObject {
 public:
  // Three 1 x 1 pf24bit bitmaps, a disabled 1 ms timer owned by View,
  // Duration 1000, tmLinear.
  explicit TIMTransitionEffects(TIMView* AView);
  // Frees the timer and the bitmaps. A running transition is not stopped: no
  // OnTransitionStop fires and the view's update lock stays taken.
  ~TIMTransitionEffects() override;
  TIMTransitionEffects(const TIMTransitionEffects&) = delete;
  TIMTransitionEffects& operator=(const TIMTransitionEffects&) = delete;

  // Ends a running transition: timer off, bitmaps 1 x 1, the start's update
  // lock released without repainting, Update when RefreshOnEnd, then
  // OnTransitionStop. Nothing while idle or with Effect 0.
  void Stop();
  // Starts a transition between FromBitmap and ToBitmap, which the caller
  // has made pf24bit at AWidth x AHeight: sizes the frame, fills the row
  // tables, Step, RandomCount and FrameCount 0, takes the start tick and one
  // update lock on the view, then runs the timer. False (nothing started)
  // for an effect outside 1..164, an empty area or pictures of another size.
  bool Start(int32_t AWidth, int32_t AHeight, uint8_t AEffect, int32_t ADuration, TIMTransitionTiming ATiming,
             bool ARefreshOnEnd);
  // Draws the frame for Step (held to 0..1024 first) into FrameBitmap.
  void DrawFrame();
  // One frame: drawn for Step, copied to the view, then the next Step from
  // the elapsed time (or Stop once Duration has passed).
  void TimerTick(TObject* Sender);
  // Effects 31..163: step 0 copies From; later steps call the table's
  // procedure with Percent on the HALFTONE frame canvas.
  void DrawTableEffect();
  // Fills the three row tables from the bitmaps, top row first.
  void FillRowTables();
  // The step the timing curve gives after Elapsed of Duration milliseconds,
  // 0..1024 (a value below 0 or not finite counts as 0).
  static int32_t StepForElapsed(TIMTransitionTiming Timing, uint32_t Elapsed, int32_t Duration);
  // Percent for the table procedures: Step / 1024 x 100 to nearest, halves
  // to even.
  static int32_t PercentForStep(int32_t Step);

  std::unique_ptr<TBitmap> FromBitmap;
  std::unique_ptr<TBitmap> ToBitmap;
  std::unique_ptr<TBitmap> FrameBitmap;
  TIMBitmap* PanZoomSource = nullptr;  // borrowed
  std::vector<uint8_t*> FromRows;
  std::vector<uint8_t*> ToRows;
  std::vector<uint8_t*> FrameRows;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Running = false;
  TIMView* View = nullptr;
  TTimer* Timer = nullptr;  // a component of View
  int32_t Step = 0;
  int32_t RandomCount = 0;
  uint8_t Effect = 0;
  int32_t Duration = 1000;
  uint32_t StartTick = 0;
  bool RefreshOnEnd = false;
  TRect PanZoomStart{};
  TRect PanZoomEnd{};
  TNotifyEvent OnTransitionStop;
  TIMTransitionStepEvent OnTransitionStep;
  TIMTransitionTiming Timing = tmLinear;
  int32_t FrameCount = 0;
  // The random effects draw from here; seed it for a repeatable run.
  TIMTransitionRandom Random;

 private:
  std::unique_ptr<TTimer> ownTimer_;  // only without a view
  uint32_t starts_ = 0;               // tells a tick whether a handler restarted
};

// The frame for step S (0..1024) of built-in effect 1..30 into the engine's
// FrameBitmap; other numbers draw nothing.
void DrawBuiltinEffect(TIMTransitionEffects& Engine, int32_t EffectNumber, int32_t S);
// Pan and zoom over Engine.PanZoomSource for step S, drawn afresh.
void PanZoomEffect(TIMTransitionEffects& Engine, int32_t S);
// The largest rectangle of SW x SH's aspect centred in BW x BH; all 0 when a
// size is 0 or less.
void FitKeepAspect(int32_t SW, int32_t SH, int32_t BW, int32_t BH, int32_t& X, int32_t& Y, int32_t& DW, int32_t& DH);
