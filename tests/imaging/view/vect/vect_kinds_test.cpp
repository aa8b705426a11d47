// The table of object kinds: a row for every kind in its place, the
// creation interactions the rows name, and the order in which a press
// picks the kind to make when several creation interactions are set.
#include <set>
#include <string>
#include <utility>

#include "imaging/view/vect/imvectkinds.h"
#include "tests/imaging/view/vect/vect_mouse_fixture.h"

namespace vect_kinds_test {

namespace {

TEST(VectKinds, EveryKindHasItsRowAndOthersTheFallback) {
  Session session;
  TImagingVect v;
  std::set<std::string> names;
  for (uint32_t k = 0; k <= kLastItemKind; ++k) {
    SCOPED_TRACE(k);
    const TIMVKindDesc& row = KindDesc(static_cast<uint8_t>(k));
    EXPECT_EQ(row.Kind, k);
    EXPECT_NE(row.Distance, nullptr);
    EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
    // Only the container draws nothing of its own.
    EXPECT_EQ(row.Draw == nullptr, k == vikNone);
  }
  for (uint32_t k : {kLastItemKind + 1u, 200u, 255u}) {
    const TIMVKindDesc& row = KindDesc(static_cast<uint8_t>(k));
    EXPECT_EQ(row.Draw, nullptr);
    EXPECT_EQ(row.RecordParts, 0);
    EXPECT_EQ(row.CreatedBy, kNotCreated);
    TIMVItemRecord r = Rec(static_cast<uint8_t>(k), 10, 10, 20, 20);
    EXPECT_EQ(row.Distance(v, r, 15, 15), 0) << "hit anywhere in its rectangle";
  }
}

// Each kind made with the mouse has a bit of its own, apart from the
// interactions that make nothing, and a rank of its own.
TEST(VectKinds, CreationBitsAndRanksAreTheKindsOwn) {
  const std::set<int> others = {viMeasureArea,   viMeasurePerimeter,   viEditObjects,
                                viMeasureLength, viEditPolylinePoints, viNeedDrag};
  std::set<int> bits, ranks;
  uint32_t mask = 0;
  for (uint32_t k = 0; k <= kLastItemKind; ++k) {
    const TIMVKindDesc& row = KindDesc(static_cast<uint8_t>(k));
    if (row.CreatedBy == kNotCreated) continue;
    SCOPED_TRACE(row.Name);
    ASSERT_GE(row.CreatedBy, 0);
    ASSERT_LT(row.CreatedBy, 32);
    EXPECT_EQ(others.count(row.CreatedBy), 0u);
    EXPECT_TRUE(bits.insert(row.CreatedBy).second);
    EXPECT_TRUE(ranks.insert(row.CreationRank).second);
    mask |= uint32_t{1} << row.CreatedBy;
  }
  EXPECT_EQ(CreationInteractions(), mask);
  // Arcs are made by code only.
  EXPECT_EQ(KindDesc(vikArc).CreatedBy, kNotCreated);
}

struct CreationOrder : VectMouse {};

// With two creation interactions set, a press starts the one earlier in
// this order; the length measure drags a line.
TEST_F(CreationOrder, TheEarlierInteractionDecides) {
  const std::pair<TIMVInteractionItems, uint8_t> order[] = {
      {viCreateLine, vikLine},       {viCreateLabelledLine, vikLabelledLine},
      {viCreateRuler, vikRuler},     {viCreateBox, vikBox},
      {viCreateEllipse, vikEllipse}, {viCreateBitmap, vikBitmap},
      {viCreateText, vikText},       {viCreateMemo, vikMemo},
      {viMeasureLength, vikLine},    {viCreatePlugin, vikPlugin},
      {viCreateAngle, vikAngle},     {viCreatePolyline, vikPolyline},
  };

  const size_t n = std::size(order);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(std::to_string(order[i].first) + " with " + std::to_string(order[j].first));
      Mode({order[i].first, order[j].first});
      session.clock().Advance(1000);
      driver.mouseDown(*view, 50, 40);
      EXPECT_EQ(view->CreatingKind, order[std::min(i, j)].second);
      if (order[std::min(i, j)].first == viMeasureLength) {
        EXPECT_TRUE(view->HintVisible);
      }
      driver.mouseUp(*view, 50, 40);
      view->CancelInteraction();
      ASSERT_EQ(view->CreatingKind, 0);
    }
}

}  // namespace

}  // namespace vect_kinds_test
