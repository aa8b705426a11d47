// The layout of a windowed control's children by their Align and Anchors
// (TWinControl::AlignControls; the rules are told with TAlign and TAnchors).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui/controls.h"

namespace {

// The sort key of an aligned control along its side: the side's own edge,
// so that the control nearest that side of the parent comes first.
int64_t SideKey(const TControl& c, TAlign align) {
  switch (align) {
    case alTop: return c.Top();
    case alBottom: return -(int64_t{c.Top()} + c.Height());
    case alLeft: return c.Left();
    case alRight: return -(int64_t{c.Left()} + c.Width());
    default: return 0;
  }
}

// The new offset and length of an anchored control along one axis, from
// where it was (offset, length) in a parent of `oldSize` to a parent of
// `newSize`.
void AnchorAxis(bool nearSide, bool farSide, int64_t offset, int64_t length, int64_t oldSize, int64_t newSize,
                int64_t& newOffset, int64_t& newLength) {
  newOffset = offset;
  newLength = length;
  if (nearSide && farSide) {
    newLength = length + (newSize - oldSize);
  } else if (farSide) {
    newOffset = offset + (newSize - oldSize);
  } else if (!nearSide && oldSize > 0) {
    // The centre keeps its share of the parent.
    const int64_t centre = (2 * offset + length) * newSize / (2 * oldSize);
    newOffset = centre - length / 2;
  }
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void TWinControl::AlignControls(const TControl* first) {
  TRect rest = ClientRect();
  const std::vector<TControl*> children = controls_;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> side;
    for (TControl* c : children)
      if (c->Align() == align && c->Visible()) side.push_back(c);
    std::stable_sort(side.begin(), side.end(), [align, first](const TControl* a, const TControl* b) {
      const int64_t ka = SideKey(*a, align), kb = SideKey(*b, align);
      return ka < kb || (ka == kb && a == first && b != first);
    });
    for (TControl* c : side) {
      const int32_t w = std::max(rest.Right - rest.Left, 0), h = std::max(rest.Bottom - rest.Top, 0);
      switch (align) {
        case alTop: {
          const int32_t ch = std::min(c->Height(), h);
          c->SetBounds(rest.Left, rest.Top, w, c->Height());
          rest.Top += ch;
          break;
        }
        case alBottom: {
          const int32_t ch = std::min(c->Height(), h);
          c->SetBounds(rest.Left, rest.Bottom - c->Height(), w, c->Height());
          rest.Bottom -= ch;
          break;
        }
        case alLeft: {
          const int32_t cw = std::min(c->Width(), w);
          c->SetBounds(rest.Left, rest.Top, c->Width(), h);
          rest.Left += cw;
          break;
        }
        case alRight: {
          const int32_t cw = std::min(c->Width(), w);
          c->SetBounds(rest.Right - c->Width(), rest.Top, c->Width(), h);
          rest.Right -= cw;
          break;
        }
        default:
          c->SetBounds(rest.Left, rest.Top, w, h);
          break;
      }
    }
  }
  // The anchored ones keep their distances to the parent's sides.
  const int32_t pw = ClientWidth(), ph = ClientHeight();
  for (TControl* c : children) {
    if (c->Align() != alNone) continue;
    const TAnchors a = c->Anchors();
    if (a.contains(akLeft) && a.contains(akTop) && !a.contains(akRight) && !a.contains(akBottom)) continue;
    const TPoint old = c->anchorParentSize_;
    if (old.X <= 0 && old.Y <= 0) {
      // Placed before the parent had a size: the distances start now.
      c->UpdateAnchorRules();
      continue;
    }
    const TRect& r = c->anchorBounds_;
    int64_t x = 0, w = 0, y = 0, h = 0;
    AnchorAxis(a.contains(akLeft), a.contains(akRight), r.Left, int64_t{r.Right} - r.Left, old.X, pw, x, w);
    AnchorAxis(a.contains(akTop), a.contains(akBottom), r.Top, int64_t{r.Bottom} - r.Top, old.Y, ph, y, h);
    c->SetBounds(Clamp32(x), Clamp32(y), Clamp32(std::max<int64_t>(w, 0)), Clamp32(std::max<int64_t>(h, 0)));
  }
}
