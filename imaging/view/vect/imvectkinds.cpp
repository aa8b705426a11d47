// The table of object kinds: one row per kind, in the order of the kinds'
// numbers. Each row is defined in its kind's own file.
#include "imaging/view/vect/imvectkinds.h"

#include <iterator>

namespace {

double NoDistance(TImagingVect&, TIMVItemRecord&, int32_t, int32_t) { return -1; }

// A container: no drawing, no place of its own; its nested records follow.
constexpr TIMVKindDesc kNoneKind{.Kind = vikNone, .Name = "none", .RecordParts = kRecContainer, .Distance = NoDistance};

constexpr TIMVKindDesc kUnknownKind{.Kind = 0xFF, .Name = "unknown", .Distance = FilledRectDistance};

}  // namespace

extern const TIMVKindDesc kLineKind, kBoxKind, kEllipseKind, kArcKind, kPictureKind, kTextKind, kRulerKind,
    kPolylineKind, kAngleKind, kMemoKind, kLabelledLineKind, kPluginKind;

namespace {

constexpr const TIMVKindDesc* kKinds[] = {
    &kNoneKind,          // vikNone
    &kLineKind,          // vikLine (imvectkind_line.cpp)
    &kBoxKind,           // vikBox (imvectkind_box.cpp)
    &kEllipseKind,       // vikEllipse (imvectkind_box.cpp)
    &kArcKind,           // vikArc (imvectkind_box.cpp)
    &kPictureKind,       // vikBitmap (imvectkind_picture.cpp)
    &kTextKind,          // vikText (imvectkind_text.cpp)
    &kRulerKind,         // vikRuler (imvectkind_ruler.cpp)
    &kPolylineKind,      // vikPolyline (imvectkind_polyline.cpp)
    &kAngleKind,         // vikAngle (imvectkind_angle.cpp)
    &kMemoKind,          // vikMemo (imvectkind_text.cpp)
    &kLabelledLineKind,  // vikLabelledLine (imvectkind_line.cpp)
    &kPluginKind,        // vikPlugin (imvectkind_plugin.cpp)
};
static_assert(std::size(kKinds) == kLastItemKind + 1, "one row per kind");

}  // namespace

bool UsesSharedPicture(const TIMVItemRecord& R) {
  const TIMVPicture p = KindDesc(R.Kind).Picture;
  return p == TIMVPicture::Always || (p == TIMVPicture::WhenFlagged && R.MemoHasBitmap != 0);
}

const TIMVKindDesc& KindDesc(uint8_t Kind) { return Kind <= kLastItemKind ? *kKinds[Kind] : kUnknownKind; }

bool FirstCreatedKind(uint32_t Interactions, uint8_t& Kind, uint8_t& Rank) {
  const TIMVKindDesc* first = nullptr;
  for (const TIMVKindDesc* k : kKinds) {
    if (k->CreatedBy == kNotCreated || (Interactions & (uint32_t{1} << k->CreatedBy)) == 0) continue;
    if (first == nullptr || k->CreationRank < first->CreationRank) first = k;
  }
  if (first == nullptr) return false;
  Kind = first->Kind;
  Rank = first->CreationRank;
  return true;
}

uint32_t CreationInteractions() {
  uint32_t bits = 0;
  for (const TIMVKindDesc* k : kKinds)
    if (k->CreatedBy != kNotCreated) bits |= uint32_t{1} << k->CreatedBy;
  return bits;
}
