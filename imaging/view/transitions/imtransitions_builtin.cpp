// The 30 effects the transition engine draws itself: blends, wipes, slides,
// pushes, random points and boxes, and the centre wipes and expands. Each
// draws the frame for step s (0..1024) into FrameBitmap; the blends compute
// every pixel afresh, the others paint over the previous frame.
#include <algorithm>
#include <cstring>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/display/imview.h"
#include "imaging/view/transitions/imtransitions.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/sysutils.h"

namespace {

using Engine = TIMTransitionEffects;

// Products of a size and a step stay far inside 64 bits; the step is
// 0..1024, so the shifted result is 0..size.
int32_t Scaled(int64_t size, int32_t s) { return static_cast<int32_t>((size * s) >> 10); }
// size x s / 1024 to nearest, halves to even.
int32_t ScaledNear(int64_t size, int32_t s) {
  return static_cast<int32_t>(Round(static_cast<long double>(size) * s / kTransitionSteps));
}

TIMRGB BackgroundPixel(const Engine& e) { return ColorToRGBPixel(e.View != nullptr ? e.View->GetBackground() : clBlack); }

// 1..3: each byte (A x (1024 - s) + B x s) shr 10, A and B either rows or a
// row of the background pixel.
void Blend(Engine& e, const std::vector<uint8_t*>* aRows, const std::vector<uint8_t*>* bRows, int32_t s) {
  const TIMRGB bg = BackgroundPixel(e);
  const size_t bytes = static_cast<size_t>(e.Width) * 3;
  std::vector<uint8_t> bgRow(bytes);
  for (size_t i = 0; i < bytes; i += 3) {
    bgRow[i] = bg.Blue;
    bgRow[i + 1] = bg.Green;
    bgRow[i + 2] = bg.Red;
  }
  const uint32_t wa = static_cast<uint32_t>(kTransitionSteps - s), wb = static_cast<uint32_t>(s);
  for (int32_t r = 0; r < e.Height; ++r) {
    uint8_t* out = e.FrameRows[static_cast<size_t>(r)];
    const uint8_t* a = aRows != nullptr ? (*aRows)[static_cast<size_t>(r)] : bgRow.data();
    const uint8_t* b = bRows != nullptr ? (*bRows)[static_cast<size_t>(r)] : bgRow.data();
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) >> 10);
  }
}

TCanvas& FrameCanvas(Engine& e) { return e.FrameBitmap->Canvas(); }

void DrawFrom(Engine& e, const TBitmap& b, int32_t x, int32_t y) {
  TCanvas& c = FrameCanvas(e);
  c.CopyMode = cmSrcCopy;
  c.Draw(x, y, b);
}

// BitBlt of (x, y, w, h) of B to the same place of the frame; clipped by
// the blit to both bitmaps.
void Blit(Engine& e, TBitmap& b, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  BitBlt(FrameCanvas(e).Handle(), x, y, w, h, b.Canvas().Handle(), x, y, SRCCOPY);
}

void RedLine(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TCanvas& c = FrameCanvas(e);
  c.Pen.Color = clRed;
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// 27..30: the centred rectangle for progress d (0..1024).
TRect CentredRect(const Engine& e, int32_t d) {
  const int32_t x = e.Width / 2 - Scaled(e.Width / 2, d);
  const int32_t y = e.Height / 2 - Scaled(e.Height / 2, d);
  return TRect{x, y, x + Scaled(e.Width, d), y + Scaled(e.Height, d)};
}

void StretchInto(Engine& e, TBitmap& b, const TRect& r) {
  TCanvas& c = FrameCanvas(e);
  c.StretchBltMode = HALFTONE;
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  StretchBlt(c.Handle(), r.Left, r.Top, w, h, b.Canvas().Handle(), 0, 0, e.Width, e.Height, SRCCOPY);
}

// 17..20: columns. Frame 0..c-1 from A at a0, frame c..W-1 from B at b0.
void CopyColumns(Engine& e, const std::vector<uint8_t*>& a, int32_t a0, const std::vector<uint8_t*>& b, int32_t b0,
                 int32_t c) {
  const int32_t w = e.Width;
  for (int32_t r = 0; r < e.Height; ++r) {
    uint8_t* out = e.FrameRows[static_cast<size_t>(r)];
    if (c > 0) std::memcpy(out, a[static_cast<size_t>(r)] + size_t(a0) * 3, size_t(c) * 3);
    if (w - c > 0) std::memcpy(out + size_t(c) * 3, b[static_cast<size_t>(r)] + size_t(b0) * 3, size_t(w - c) * 3);
  }
}

// 21..24: whole padded rows. Frame rows 0..n-1 from A starting at row a0,
// rows n..H-1 from B starting at row b0.
void CopyRows(Engine& e, const std::vector<uint8_t*>& a, int32_t a0, const std::vector<uint8_t*>& b, int32_t b0,
              int32_t n) {
  const size_t rowBytes = static_cast<size_t>(AlignedRowSize(e.Width, 24, 32));
  for (int32_t r = 0; r < e.Height; ++r) {
    const uint8_t* src = r < n ? a[static_cast<size_t>(a0 + r)] : b[static_cast<size_t>(b0 + r - n)];
    std::memmove(e.FrameRows[static_cast<size_t>(r)], src, rowBytes);
  }
}

// 17..24: the first c columns (17..20) or n rows (21..24) come from one
// picture, the rest from the other. A forward member moves the new picture
// in by s (c = (s x size) shr 10, the new picture first), the others move
// the old one out ((1024 - s) x size, the old picture first).
struct TPushKind {
  bool Rows;
  bool Forward;
  bool FirstFromEnd;  // the first part is the other end of its picture
  bool RestInPlace;   // the rest keeps its place instead of following
};
constexpr TPushKind kPushKinds[8] = {
    {false, true, true, false},  {false, true, false, false},  // 17 push, 18 slide out
    {false, false, true, false}, {false, false, false, false},  // 19 push, 20 slide out
    {true, true, true, false},   {true, true, false, false},   // 21 push, 22 slide out
    {true, false, true, false},  {true, false, true, true},    // 23 push, 24 slide out
};

void PushOrSlide(Engine& e, int32_t effect, int32_t s) {
  const TPushKind& k = kPushKinds[effect - 17];
  const int32_t size = k.Rows ? e.Height : e.Width;
  const int32_t c = Scaled(size, k.Forward ? s : kTransitionSteps - s);
  const std::vector<uint8_t*>& first = k.Forward ? e.ToRows : e.FromRows;
  const std::vector<uint8_t*>& rest = k.Forward ? e.FromRows : e.ToRows;
  const int32_t first0 = k.FirstFromEnd ? size - c : 0;
  const int32_t rest0 = k.RestInPlace ? c : 0;
  if (k.Rows) {
    CopyRows(e, first, first0, rest, rest0, c);
  } else {
    CopyColumns(e, first, first0, rest, rest0, c);
  }
}

// How many placements effects 25 and 26 owe at step s: Total x s x (s /
// 180) / 1024 to nearest.
int64_t RandomTarget(int64_t total, int32_t s) {
  return Round(static_cast<long double>(total) * s * (static_cast<long double>(s) / 180) / kTransitionSteps);
}

void RandomPoints(Engine& e, int32_t s) {
  if (s == 0) {
    CopyRows(e, e.FromRows, 0, e.FromRows, 0, e.Height);
    return;
  }
  const int64_t target = RandomTarget(e.Width, s);
  const int64_t k = target - e.RandomCount;
  e.RandomCount = static_cast<int32_t>(target);
  for (int32_t r = 0; r < e.Height; ++r) {
    uint8_t* out = e.FrameRows[static_cast<size_t>(r)];
    const uint8_t* to = e.ToRows[static_cast<size_t>(r)];
    for (int64_t i = 0; i < k; ++i) {
      const size_t x = static_cast<size_t>(e.Random.Below(e.Width)) * 3;
      out[x] = to[x];
      out[x + 1] = to[x + 1];
      out[x + 2] = to[x + 2];
    }
  }
}

void RandomBoxes(Engine& e, int32_t s) {
  if (s == 0) {
    DrawFrom(e, *e.FromBitmap, 0, 0);
    return;
  }
  const int64_t cells = (int64_t(e.Width) * e.Height) / 64;
  const int64_t target = RandomTarget(cells, s);
  const int64_t k = target - e.RandomCount;
  e.RandomCount = static_cast<int32_t>(target);
  for (int64_t i = 0; i < k; ++i) {
    const int32_t x = e.Random.Below(e.Width) & ~7;
    const int32_t y = e.Random.Below(e.Height) & ~7;
    Blit(e, *e.ToBitmap, x, y, 8, 8);
  }
}

}  // namespace

void DrawBuiltinEffect(TIMTransitionEffects& e, int32_t EffectNumber, int32_t S) {
  const int32_t s = std::clamp(S, 0, kTransitionSteps);
  const int32_t W = e.Width, H = e.Height;
  if (W <= 0 || H <= 0 || static_cast<int32_t>(e.FrameRows.size()) < H) return;
  TBitmap& from = *e.FromBitmap;
  TBitmap& to = *e.ToBitmap;
  switch (EffectNumber) {
    case 1: Blend(e, &e.FromRows, &e.ToRows, s); break;
    case 2: Blend(e, &e.FromRows, nullptr, s); break;
    case 3: Blend(e, nullptr, &e.ToRows, s); break;
    case 4:
      if (s < 512) {
        Blend(e, &e.FromRows, nullptr, 2 * s);
      } else {
        Blend(e, nullptr, &e.ToRows, 2 * s - kTransitionSteps);
      }
      break;
    case 5:
    case 6: {
      if (s == 0) DrawFrom(e, from, 0, 0);
      const int32_t w = Scaled(W, s);
      Blit(e, to, 0, 0, w, H);
      if (EffectNumber == 6) RedLine(e, w, 0, w, H);
      break;
    }
    case 7:
    case 8: {
      if (s == 0) DrawFrom(e, from, 0, 0);
      const int32_t x = ScaledNear(W, kTransitionSteps - s);
      Blit(e, to, x, 0, ScaledNear(W, s), H);
      if (EffectNumber == 8) RedLine(e, x, 0, x, H);
      break;
    }
    case 9:
    case 10: {
      if (s == 0) DrawFrom(e, from, 0, 0);
      const int32_t h = ScaledNear(H, s);
      Blit(e, to, 0, 0, W, h);
      if (EffectNumber == 10) RedLine(e, 0, h, W, h);
      break;
    }
    case 11:
    case 12: {
      if (s == 0) DrawFrom(e, from, 0, 0);
      const int32_t y = ScaledNear(H, kTransitionSteps - s);
      Blit(e, to, 0, y, W, ScaledNear(H, s));
      if (EffectNumber == 12) RedLine(e, 0, y, W, y);
      break;
    }
    case 13:
    case 14:
    case 15:
    case 16: {
      const int32_t dx = Scaled(W, kTransitionSteps - s), dy = Scaled(H, kTransitionSteps - s);
      if (s == 0) DrawFrom(e, from, 0, 0);
      const bool right = EffectNumber == 14 || EffectNumber == 16;
      const bool bottom = EffectNumber == 15 || EffectNumber == 16;
      DrawFrom(e, to, right ? dx : -dx, bottom ? dy : -dy);
      break;
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: PushOrSlide(e, EffectNumber, s); break;
    case 25: RandomPoints(e, s); break;
    case 26: RandomBoxes(e, s); break;
    case 27: {
      if (s == 0) DrawFrom(e, from, 0, 0);
      const TRect r = CentredRect(e, s);
      Blit(e, to, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      break;
    }
    case 28: {
      DrawFrom(e, to, 0, 0);
      const TRect r = CentredRect(e, kTransitionSteps - s);
      Blit(e, from, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      break;
    }
    case 29:
      if (s == 0) DrawFrom(e, from, 0, 0);
      StretchInto(e, to, CentredRect(e, s));
      break;
    case 30:
      DrawFrom(e, to, 0, 0);
      StretchInto(e, from, CentredRect(e, kTransitionSteps - s));
      break;
    default: break;
  }
}
