// The members that reveal the new picture by copying and stretching
// rectangles: expands, wipes, build-ups, unrolls, slides, shrinks, quarters
// and the pushes that move the frame's own content. Every copy is a
// stretch of the source rectangle into the destination with the canvas's
// copy and stretch modes, so equal sizes wipe, a growing destination over
// the whole picture squeezes it, and a moving full-size destination slides.
#include <algorithm>
#include <array>

#include "imaging/view/transitions/imtransitiontable.h"
#include "imaging/view/transitions/imtransitiontable_members.h"

namespace {
struct TCopy {
  TRect Dest;
  TRect Src;
  bool FromFrame = false;  // the source is the frame itself (pushes)
};

// A member's copies in drawing order; no member makes more than four.
struct TCopies {
  std::array<TCopy, 4> Items{};
  int Count = 0;
  void Add(const TRect& dest, const TRect& src, bool fromFrame = false) { Items[Count++] = TCopy{dest, src, fromFrame}; }
  void Wipe(const TRect& r) { Add(r, r); }
};

// The copies of member `number`; false for a member that is drawn another
// way (the unrolls) or is not a rectangle member.
bool RectCopies(int number, const TProgressExtents& e, TCopies& c) {
  const int32_t W = e.W, H = e.H, XP = e.XP, YP = e.YP;
  // Divisions and pitches divide below; a frame under 45 pixels has no
  // division of its own and counts as one.
  const int32_t S = std::max(e.S, 1);
  const TRect A = Rect(0, 0, W, H);
  switch (number) {
    case 31: c.Add(Rect(0, 0, XP, H), A); break;
    case 32: c.Add(Rect(W - XP, 0, W, H), A); break;
    case 33: c.Add(Rect(0, 0, W, YP), A); break;
    case 34: c.Add(Rect(0, H - YP, W, H), A); break;
    case 35: c.Add(Rect(0, 0, XP, YP), A); break;
    case 36: c.Add(Rect(W - XP, 0, W, YP), A); break;
    case 37: c.Add(Rect(0, H - YP, XP, H), A); break;
    case 38: c.Add(Rect(W - XP, H - YP, W, H), A); break;
    case 39: c.Add(Rect(XP - W, 0, W, H), Rect(W - XP, 0, W, H)); break;
    case 40: c.Add(Rect(0, 0, 2 * W - XP, H), Rect(0, 0, XP, H)); break;
    case 41: c.Add(Rect(0, YP - H, W, H), Rect(0, H - YP, W, H)); break;
    case 42: c.Add(Rect(0, 0, W, 2 * H - YP), Rect(0, 0, W, YP)); break;
    case 43: c.Add(Rect(XP - W, 0, 2 * W - XP, H), Rect((W - XP) / 2, 0, (W + XP) / 2, H)); break;
    case 44: c.Add(Rect(0, YP - H, W, 2 * H - YP), Rect(0, (H - YP) / 2, W, (H + YP) / 2)); break;
    case 45:
      c.Add(Rect(0, 0, XP / 2 + 1, H), Rect(0, 0, W / 2 + 1, H));
      c.Add(Rect(W - XP / 2 - 1, 0, W, H), Rect(W / 2, 0, W, H));
      break;
    case 46:
      c.Add(Rect(0, 0, W, YP / 2 + 1), Rect(0, 0, W, H / 2 + 1));
      c.Add(Rect(0, H - YP / 2 - 1, W, H), Rect(0, H / 2, W, H));
      break;
    case 47: c.Add(Rect(0, (H - YP) / 2, W, (H + YP) / 2), A); break;
    case 48: c.Add(Rect((W - XP) / 2, 0, (W + XP) / 2, H), A); break;
    case 49: c.Wipe(Rect(0, 0, XP, YP)); break;
    case 50: c.Wipe(Rect(W - XP, 0, W, YP)); break;
    case 51: c.Wipe(Rect(0, H - YP, XP, H)); break;
    case 52: c.Wipe(Rect(W - XP, H - YP, W, H)); break;
    case 53: c.Wipe(Rect(0, (H - YP) / 2, W, (H + YP) / 2)); break;
    case 54:
      c.Wipe(Rect(0, 0, XP / 2 + 1, H));
      c.Wipe(Rect(W - XP / 2 - 1, 0, W, H));
      break;
    case 55: c.Wipe(Rect((W - XP) / 2, 0, (W + XP) / 2, H)); break;
    // Build-ups: the revealed part unscaled, the next strip of W div S (or
    // H div S) stretched over the rest.
    case 56:
      c.Wipe(Rect(W - XP, 0, W, H));
      c.Add(Rect(0, 0, W - XP, H), Rect(std::max(W - XP - W / S, 0), 0, W - XP, H));
      break;
    case 57:
      c.Wipe(Rect(0, 0, XP, H));
      c.Add(Rect(XP, 0, W, H), Rect(XP, 0, std::min(W / S + XP, W), H));
      break;
    case 58:
      c.Wipe(Rect(0, H - YP, W, H));
      c.Add(Rect(0, 0, W, H - YP), Rect(0, std::max(H - YP - H / S, 0), W, H - YP));
      break;
    case 59:
      c.Wipe(Rect(0, 0, W, YP));
      c.Add(Rect(0, YP, W, H), Rect(0, YP, W, std::min(H / S + YP, H)));
      break;
    case 64: c.Add(Rect(XP - W, 0, XP, H), A); break;
    case 65: c.Add(Rect(W - XP, 0, 2 * W - XP, H), A); break;
    case 66: c.Add(Rect(0, YP - H, W, YP), A); break;
    case 67: c.Add(Rect(0, H - YP, W, 2 * H - YP), A); break;
    case 68:
      c.Wipe(Rect(0, 0, W, YP / 2 + 1));
      c.Wipe(Rect(0, H - YP / 2 - 1, W, H));
      break;
    case 69: c.Add(Rect(0, 0, 2 * W - XP, 2 * H - YP), Rect(0, 0, XP, YP)); break;
    case 70: c.Add(Rect(XP - W, 0, W, 2 * H - YP), Rect(W - XP, 0, W, YP)); break;
    case 71: c.Add(Rect(0, YP - H, 2 * W - XP, H), Rect(0, H - YP, XP, H)); break;
    case 72: c.Add(Rect(XP - W, YP - H, W, H), Rect(W - XP, H - YP, W, H)); break;
    case 73:
      c.Add(Rect(XP - W, YP - H, 2 * W - XP, 2 * H - YP),
            Rect((W - XP) / 2, (H - YP) / 2, (W + XP) / 2, (H + YP) / 2));
      break;
    // The quarters: 74 reaches one pixel further into the far corners
    // (N - X div 2 - 1) than 75 and 76 (N - X div 2).
    case 74:
      c.Wipe(Rect(0, 0, XP / 2 + 1, YP / 2 + 1));
      c.Wipe(Rect(0, H - YP / 2 - 1, XP / 2 + 1, H));
      c.Wipe(Rect(W - XP / 2 - 1, H - YP / 2 - 1, W, H));
      c.Wipe(Rect(W - XP / 2 - 1, 0, W, YP / 2 + 1));
      break;
    case 75:
      c.Add(Rect(0, 0, XP / 2 + 1, YP / 2 + 1), Rect(0, 0, W / 2 + 1, H / 2 + 1));
      c.Add(Rect(0, H - YP / 2, XP / 2 + 1, H), Rect(0, H / 2 + 1, W / 2 + 1, H));
      c.Add(Rect(W - XP / 2, H - YP / 2, W, H), Rect(W / 2 + 1, H / 2 + 1, W, H));
      c.Add(Rect(W - XP / 2, 0, W, YP / 2 + 1), Rect(W / 2 + 1, 0, W, H / 2 + 1));
      break;
    case 76:
      c.Add(Rect((XP - W) / 2, 0, XP / 2 + 1, H / 2 + 1), Rect(0, 0, W / 2 + 1, H / 2 + 1));
      c.Add(Rect(W / 2 - 1, (YP - H) / 2, W, YP / 2 + 1), Rect(W / 2 - 1, 0, W, H / 2 + 1));
      c.Add(Rect(W - XP / 2, H / 2 - 1, W + (W - XP) / 2, H), Rect(W / 2 + 1, H / 2 - 1, W, H));
      c.Add(Rect(0, H - YP / 2, W / 2 + 1, H + (H - YP) / 2), Rect(0, H / 2 + 1, W / 2 + 1, H));
      break;
    // Pushes: the frame's current content moves (or is squeezed) by the
    // whole current progress at every tick, so the old picture leaves
    // faster than the new one enters; the new strip comes afresh from
    // the picture.
    case 146:
      c.Add(Rect(0, 0, W - XP, H), Rect(XP, 0, W, H), true);
      c.Add(Rect(W - XP, 0, W, H), Rect(0, 0, XP, H));
      break;
    case 147:
      c.Add(Rect(XP, 0, W, H), Rect(0, 0, W - XP, H), true);
      c.Add(Rect(0, 0, XP, H), Rect(W - XP, 0, W, H));
      break;
    case 148:
      c.Add(Rect(0, 0, W, H - YP), Rect(0, YP, W, H), true);
      c.Add(Rect(0, H - YP, W, H), Rect(0, 0, W, YP));
      break;
    case 149:
      c.Add(Rect(0, YP, W, H), Rect(0, 0, W, H - YP), true);
      c.Add(Rect(0, 0, W, YP), Rect(0, H - YP, W, H));
      break;
    case 150:
      c.Add(Rect(0, 0, W - XP, H), A, true);
      c.Add(Rect(W - XP, 0, W, H), Rect(0, 0, XP, H));
      break;
    case 151:
      c.Add(Rect(XP, 0, W, H), A, true);
      c.Add(Rect(0, 0, XP, H), Rect(W - XP, 0, W, H));
      break;
    case 152:
      c.Add(Rect(0, 0, W, H - YP), A, true);
      c.Add(Rect(0, H - YP, W, H), Rect(0, 0, W, YP));
      break;
    case 153:
      c.Add(Rect(0, YP, W, H), A, true);
      c.Add(Rect(0, 0, W, YP), Rect(0, H - YP, W, H));
      break;
    default: return false;
  }
  return true;
}

// One axis of the frame as a strip: columns [a0, a1) over the full height,
// or rows [a0, a1) over the full width.
TRect Strip(bool vertical, int32_t a0, int32_t a1, const TProgressExtents& e) {
  return vertical ? Rect(0, a0, e.W, a1) : Rect(a0, 0, a1, e.H);
}

// Unrolls (60..63): the revealed part unscaled, and beyond its edge the
// next strip of the new picture mirrored, like the back of a sheet being
// rolled off. `fromFar` unrolls from the right or bottom edge.
void Unroll(TCanvas& Canvas, const TBitmap& ToImage, const TProgressExtents& e, bool vertical, bool fromFar) {
  const int32_t N = vertical ? e.H : e.W;
  const int32_t P = vertical ? e.YP : e.XP;
  if (!fromFar) {
    int32_t R = 0;  // roll end
    if (P < N / 5) R = P + P / 2;
    else if (N < P + N / 5) R = P + (N - P) / 2;
    else R = P + N / 10;
    MirrorStretch(Canvas, Strip(vertical, P, R, e), ToImage, Strip(vertical, R, 2 * R - P, e), !vertical, vertical);
    const TRect shown = Strip(vertical, 0, P, e);
    Canvas.CopyFromBitmap(shown, ToImage, shown);
    return;
  }
  const int32_t E = N - P;
  int32_t L = 0;  // roll start
  if (P < N / 5) L = E - P / 2;
  else if (E < N / 5) L = E - E / 2;
  else L = E - N / 10;
  MirrorStretch(Canvas, Strip(vertical, L, E, e), ToImage, Strip(vertical, 2 * L - E, L, e), !vertical, vertical);
  const TRect shown = Strip(vertical, N - P, N, e);
  Canvas.CopyFromBitmap(shown, ToImage, shown);
}
}  // namespace

void PaintRectMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                     int32_t Percent) {
  if (!FrameFitsEffects(Area)) return;
  const TProgressExtents e = ProgressExtents(Area, Scale, Percent);
  switch (Number) {
    case 60: Unroll(Canvas, ToImage, e, false, false); return;
    case 61: Unroll(Canvas, ToImage, e, false, true); return;
    case 62: Unroll(Canvas, ToImage, e, true, false); return;
    case 63: Unroll(Canvas, ToImage, e, true, true); return;
    default: break;
  }
  TCopies copies;
  if (!RectCopies(Number, e, copies)) return;
  for (int i = 0; i < copies.Count; ++i) {
    const TCopy& c = copies.Items[i];
    // A copy of the frame onto itself reads the frame as it was before the
    // copy, whatever the overlap (the canvas copies through a snapshot or
    // in a safe order).
    if (c.FromFrame) Canvas.CopyRect(c.Dest, Canvas, c.Src);
    else Canvas.CopyFromBitmap(c.Dest, ToImage, c.Src);
  }
}
