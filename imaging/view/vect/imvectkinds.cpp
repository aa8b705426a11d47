// The table of object kinds: one row per kind, indexed by the kind's number.
#include "imaging/view/vect/imvectkinds.h"

#include <iterator>

namespace {

using namespace vectkinds;
using G = TIMVGrips;
using M = TIMVGesture;
using P = TIMVCopies;
using E = TIMVEditor;
using F = TIMVPicture;

// Kind, name, keeps end points, ordered after a drag, grips, gesture,
// copies, editor, picture, transparent via the work bitmap, draws in its
// box, record parts, draw, distance.
constexpr TIMVKindDesc kKinds[] = {
    {vikNone, "none", false, true, G::Box, M::None, P::None, E::None, F::None, false, false, kRecContainer, nullptr,
     NoDistance},
    {vikLine, "line", true, false, G::Ends, M::Line, P::None, E::None, F::None, false, true, kRecLineEnds, DrawLine,
     LineDistance},
    {vikBox, "box", false, true, G::Box, M::Rect, P::None, E::None, F::None, false, true, 0, DrawBox, BoxDistance},
    {vikEllipse, "ellipse", false, true, G::Box, M::Ellipse, P::None, E::None, F::None, false, true, 0, DrawEllipse,
     EllipseDistance},
    {vikArc, "arc", false, true, G::Box, M::None, P::None, E::None, F::None, false, true, kRecArc, DrawArc,
     ArcDistance},
    {vikBitmap, "picture", false, true, G::Box, M::PictureRect, P::None, E::None, F::Always, false, true, kRecPicture,
     DrawPicture, FilledRectDistance},
    {vikText, "text", false, true, G::Box, M::PictureRect, P::Text, E::Line, F::None, true, false, kRecText, DrawText,
     FilledRectDistance},
    {vikRuler, "ruler", true, false, G::Ends, M::Live, P::Font, E::None, F::None, false, false, kRecRuler, DrawRuler,
     SegmentDistance},
    {vikPolyline, "polyline", true, false, G::Box, M::Freehand, P::None, E::None, F::None, false, true, kRecPolyline,
     DrawPolyline, PolylineDistance},
    {vikAngle, "angle", false, true, G::Points, M::Live, P::Font, E::None, F::None, false, false, kRecAngle, DrawAngle,
     AngleDistance},
    {vikMemo, "memo", false, true, G::Box, M::PictureRect, P::Memo, E::Memo, F::WhenFlagged, true, false, kRecMemo,
     DrawMemo, FilledRectDistance},
    {vikLabelledLine, "labelled line", true, false, G::Ends, M::Line, P::Text, E::None, F::None, false, false,
     kRecLabel | kRecLineEnds | kRecText, DrawLine, LineDistance},
    {vikPlugin, "plug-in", false, true, G::Box, M::Rect, P::Text, E::None, F::None, false, false, kRecText | kRecPlugin,
     DrawPlugin, FilledRectDistance},
};
static_assert(std::size(kKinds) == kLastItemKind + 1, "one row per kind");

constexpr TIMVKindDesc kUnknownKind = {0xFF,    "unknown", false, true,  G::Box, M::None, P::None,
                                       E::None, F::None,   false, false, 0,      nullptr, FilledRectDistance};

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i].Kind != i) return false;
  return true;
}
static_assert(RowsInOrder(), "a row's place is its kind");

}  // namespace

bool UsesSharedPicture(const TIMVItemRecord& R) {
  const TIMVPicture p = KindDesc(R.Kind).Picture;
  return p == TIMVPicture::Always || (p == TIMVPicture::WhenFlagged && R.MemoHasBitmap != 0);
}

const TIMVKindDesc& KindDesc(uint8_t Kind) { return Kind <= kLastItemKind ? kKinds[Kind] : kUnknownKind; }
