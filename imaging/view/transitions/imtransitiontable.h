// The transition engine's effect table: the display name of every effect
// 1..163 and, for 31..163, the procedure that paints what an effect has
// revealed of the new picture at a given progress, with the two routines
// the procedures share (progress in pixels, mirrored stretching).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/gdi/canvas/graphics.h"

// Uniform random integers 0 .. n-1 for the members that scatter their
// edges (shreds, speckles): 0 when n <= 0. The engine passes its own
// seeded generator; an empty function always draws 0.
using TEffectRandom = std::function<int32_t(int32_t n)>;

// One tick of a table effect. Canvas is the frame (stretch mode HALFTONE,
// still holding the previous frame); ToImage the new picture, the frame's
// size; FromImage the old one, which no procedure reads (what is left of it
// is what the frame shows); Area the frame's rectangle (0, 0, W, H); Scale
// multiplies the number of divisions (the engine passes 1); Percent the
// progress 0..100. A procedure paints only what is revealed at Percent and
// leaves every other pixel as it was; only the push members (146..153) move
// the frame's own content.
using TEffectProc = void (*)(TCanvas& Canvas, const TBitmap& FromImage, const TBitmap& ToImage, const TRect& Area,
                             int32_t Scale, int32_t Percent, const TEffectRandom& Random);

struct TEffect {
  std::string_view Name;
  TEffectProc Proc = nullptr;  // null for the engine's own effects 1..30
};

// Entry i describes effect number i + 1.
constexpr int kEffectCount = 163;
extern const std::array<TEffect, kEffectCount> EffectTable;

// Progress in pixels: W and H of the area; XP and YP the revealed width and
// height (the longer side advances by exactly Percent % of its length, the
// other in proportion); S the number of divisions, the longer side x Scale
// / 90 (0 below 45 pixels with Scale 1). Percent is held to 0..100.
struct TProgressExtents {
  int32_t W = 0;
  int32_t H = 0;
  int32_t XP = 0;
  int32_t YP = 0;
  int32_t S = 0;
};
TProgressExtents ProgressExtents(const TRect& Area, int32_t Scale, int32_t Percent);

// Stretches Src of Bitmap (clipped to the bitmap) into Dest with HALFTONE,
// mirrored left to right when MirrorH and top to bottom when MirrorV: the
// mirrored axis of Dest is exchanged as (right + 1, left - 1), so under
// the canvas's mirror rule (extent -n at x covers x-n .. x-1) the picture
// covers one column (row) more on each side than Dest.
void MirrorStretch(TCanvas& Canvas, const TRect& Dest, const TBitmap& Bitmap, const TRect& Src, bool MirrorH,
                   bool MirrorV);
