// The selection stream: what it holds, saving and loading it back (equal
// bytes), the two placements, the stack with the push and pop around a
// layer change, undo through the processing component, and damaged streams
// refused with the selection left as it was.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "platform/classes.h"
#include "tests/imaging/view/display/viewselect_fixture.h"

namespace viewselect_stream_test {

namespace {

using Bytes = std::vector<uint8_t>;

struct SelectionStream : SelectionView {
  Bytes Save() {
    TMemoryStream s;
    view->SaveSelectionToStream(s);
    return Bytes(s.Memory(), s.Memory() + s.GetSize());
  }
  bool Load(const Bytes& b, int32_t placement) {
    TMemoryStream s;
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    s.SetPosition(0);
    return view->LoadSelectionFromStream(s, placement);
  }
  // Selection of two rectangles (one added), the state a user makes.
  void TwoRectangles() {
    view->SelectRect(10, 10, 30, 20, 0);
    view->SelectRect(40, 40, 50, 60, 1);
  }
};

int32_t I32At(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutI32At(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST_F(SelectionStream, LayoutAndRoundTrip) {
  Show(104, 104, 64, 48);
  TwoRectangles();
  const Bytes a = Save();
  // Header fields at their places (9 points).
  ASSERT_GE(a.size(), 12u + 9 * 8);
  EXPECT_EQ(I32At(a, 0), 64);
  EXPECT_EQ(I32At(a, 4), 48);
  EXPECT_EQ(I32At(a, 8), 9);
  EXPECT_EQ(I32At(a, 12), 10);  // first point X
  const size_t afterPoints = 12 + 9 * 8;
  EXPECT_EQ(I32At(a, afterPoints + 8), 50);  // polygon box X2
  EXPECT_EQ(a[afterPoints + 16], 1);         // selected
  EXPECT_EQ(I32At(a, afterPoints + 25), 1);  // depth
  EXPECT_EQ(I32At(a, afterPoints + 29), 10);  // mask box X1
  EXPECT_EQ(I32At(a, afterPoints + 41), 47);  // mask box Y2 (the bitmap's last row)
  EXPECT_EQ(a.size(), afterPoints + 46 + size_t(48) * 8);  // rows of 64 bits
  // Loading into a cleared selection gives the same selection back.
  const auto points = Points();
  const int64_t pixels = MaskCount();
  view->DeSelect();
  ASSERT_TRUE(Load(a, 1));
  EXPECT_EQ(Points(), points);
  EXPECT_EQ(MaskCount(), pixels);
  EXPECT_TRUE(view->Selected);
  EXPECT_EQ(Save(), a);
  // An empty selection round-trips as empty.
  view->DeSelect();
  const Bytes empty = Save();
  TwoRectangles();
  ASSERT_TRUE(Load(empty, 1));
  EXPECT_FALSE(view->Selected);
  EXPECT_TRUE(view->SelectionMask->IsEmpty());
  EXPECT_EQ(Save(), empty);
  // A stored mask without pixels (0 x 95) loads as an empty selection whose
  // mask covers the bitmap.
  Bytes none = empty;
  PutI32At(none, 0, 0);
  PutI32At(none, 4, 95);
  TwoRectangles();
  ASSERT_TRUE(Load(none, 1));
  EXPECT_FALSE(view->Selected);
  EXPECT_EQ(view->SelectionMask->Width, 64);
  EXPECT_EQ(view->SelectionMask->Height, 48);
}

// Placement 1 into a smaller image: a selection reaching past the new right
// edge moves so that it ends at the new last column; one inside stays.
TEST_F(SelectionStream, PlacementOneShiftsIntoASmallerImage) {
  Show(104, 104, 100, 100);
  view->SelectRect(60, 10, 100, 30, 0);  // columns 60..99
  const Bytes wide = Save();
  view->SelectRect(10, 10, 20, 20, 0);
  const Bytes inside = Save();
  SetImage(80, 80);
  ASSERT_TRUE(Load(wide, 1));
  EXPECT_EQ(view->SelectionMask->Width, 80);
  EXPECT_EQ(view->SelX2(), 79);
  EXPECT_EQ(view->SelX1(), 40);
  EXPECT_EQ(MaskCount(), 40 * 20);
  ASSERT_TRUE(Load(inside, 1));
  EXPECT_EQ((std::vector<int32_t>{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}),
            (std::vector<int32_t>{10, 10, 19, 19}));
  // Another placement only cuts.
  ASSERT_TRUE(Load(wide, 0));
  EXPECT_EQ(view->SelX1(), 60);
  EXPECT_EQ(MaskCount(), 20 * 20);
}

// Placement 2 keeps the selection's place against the base image when the
// current layer (and its offset) changes; the polygon is dropped.
TEST_F(SelectionStream, PlacementTwoFollowsTheLayerOffset) {
  Show(104, 104, 100, 100);
  view->SelectRect(30, 30, 40, 40, 0);
  const int32_t layer = view->AddLayer();
  ASSERT_EQ(view->GetCurrentLayer(), layer);
  view->CurrentLayer()->OffsetX = 20;
  view->CurrentLayer()->OffsetY = 5;
  view->SetCurrentLayer(0);
  ASSERT_TRUE(view->Selected);
  view->SelectRect(30, 30, 40, 40, 0);
  // Switching pushes the selection and pops it with placement 2.
  view->SetCurrentLayer(layer);
  EXPECT_TRUE(view->SelectionStack.empty());
  EXPECT_TRUE(view->Selected);
  EXPECT_TRUE(view->SelectionPolygon().Points.empty());
  EXPECT_EQ((std::vector<int32_t>{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}),
            (std::vector<int32_t>{10, 25, 19, 34}));
  view->SetCurrentLayer(0);
  EXPECT_EQ((std::vector<int32_t>{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}),
            (std::vector<int32_t>{30, 30, 39, 39}));
  EXPECT_EQ(MaskCount(), 100);
}

TEST_F(SelectionStream, PushAndPop) {
  Show(104, 104, 100, 100);
  EXPECT_FALSE(view->PopSelection(true, 1));
  view->SelectRect(10, 10, 20, 20, 0);
  view->PushSelection();
  view->SelectRect(50, 50, 70, 70, 0);
  view->PushSelection();
  view->DeSelect();
  ASSERT_TRUE(view->PopSelection(false, 1));  // kept on the stack
  EXPECT_EQ(MaskCount(), 400);
  ASSERT_TRUE(view->PopSelection(true, 1));
  ASSERT_TRUE(view->PopSelection(true, 1));
  EXPECT_EQ(MaskCount(), 100);
  EXPECT_TRUE(view->SelectionStack.empty());
}

TEST_F(SelectionStream, UndoOfTheProcessingComponent) {
  Show(104, 104, 100, 100);
  TImagingProc& proc = view->GetProcComponent();
  view->SelectRect(10, 10, 30, 30, 1);
  view->SelectRect(50, 50, 60, 60, 1);
  proc.SaveUndo(imuSelection);
  ASSERT_EQ(proc.UndoEntryCount(), 1);
  view->DeSelect();
  proc.Undo(false);
  EXPECT_TRUE(view->Selected);
  EXPECT_EQ(MaskCount(), 400 + 100);
  EXPECT_EQ(view->GetSelectionPointCount(), 9);
  EXPECT_EQ(view->GetSelectionPoints()[5].X, 50);
}

// Damaged streams: refused, the reason kept, the selection as it was.
TEST_F(SelectionStream, DamagedStreamsChangeNothing) {
  Show(104, 104, 64, 48);
  TwoRectangles();
  const Bytes good = Save();
  const size_t afterPoints = 12 + 9 * 8;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string reason;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "truncated mask size"},
      {"negative width", [](Bytes& b) { PutI32At(b, 0, -1); }, "mask size"},
      {"huge mask", [](Bytes& b) { PutI32At(b, 0, 1 << 20), PutI32At(b, 4, 1 << 20); }, "mask size"},
      {"negative count", [](Bytes& b) { PutI32At(b, 8, -3); }, "point count"},
      {"count past the bytes", [](Bytes& b) { PutI32At(b, 8, 100000); }, "point count"},
      {"point off the mask", [](Bytes& b) { PutI32At(b, 12, 65); }, "point"},
      {"polygon box", [&](Bytes& b) { PutI32At(b, afterPoints, -2); }, "polygon box"},
      {"selected flag", [&](Bytes& b) { b[afterPoints + 16] = 7; }, "selected flag"},
      {"depth", [&](Bytes& b) { PutI32At(b, afterPoints + 25, 4); }, "mask depth"},
      {"mask box", [&](Bytes& b) { PutI32At(b, afterPoints + 37, 64); }, "mask box"},
      {"full flag", [&](Bytes& b) { b[afterPoints + 45] = 2; }, "full flag"},
      {"rows cut", [](Bytes& b) { b.resize(b.size() - 1); }, "truncated mask rows"},
      {"header cut", [&](Bytes& b) { b.resize(afterPoints + 20); }, "truncated layer offset"},
      {"depth 8 needs more rows", [&](Bytes& b) { PutI32At(b, afterPoints + 25, 8); }, "truncated mask rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.damage(b);
    view->SelectRect(1, 1, 5, 5, 0);
    const Bytes before = Save();
    EXPECT_FALSE(Load(b, 1));
    EXPECT_EQ(view->SelectionLoadError, c.reason);
    EXPECT_EQ(Save(), before);
    EXPECT_TRUE(view->Selected);
  }
  EXPECT_TRUE(Load(good, 1));
  EXPECT_EQ(view->SelectionLoadError, "");
}

}  // namespace

namespace {

// Writes the seeds of the selection stream's fuzz target from the view
// itself (run with QRCL_SELECTION_SEED_DIR set to tests/fuzz/corpus). The
// first byte of a seed is the placement the target loads it with.
TEST_F(SelectionStream, FuzzSeeds) {
  const char* dir = std::getenv("QRCL_SELECTION_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QRCL_SELECTION_SEED_DIR not set";
  auto write = [&](const std::string& name, uint8_t placement) {
    Bytes b = Save();
    b.insert(b.begin(), placement);
    std::ofstream(std::filesystem::path(dir) / "selection_stream" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  Show(104, 104, 12, 9);
  view->SelectRect(2, 2, 7, 5, 0);
  write("p1_rect", 1);
  write("p0_rect", 0);
  view->SelectRect(8, 6, 12, 9, 1);
  write("p1_two_rects", 1);
  view->DownPoint = TPoint{view->ImageToScreenX(6), view->ImageToScreenY(4)};
  view->SelectionBase = imsbClientArea;
  view->SelectCircle(view->ImageToScreenX(10), view->ImageToScreenY(7), 0);
  view->SelectionBase = imsbBitmap;
  view->SelectionMask->Clear();
  view->UpdateSelectionMask();
  write("p0_ellipse", 0);
  view->DeSelect();
  write("p1_empty", 1);
  const int32_t layer = view->AddLayer();
  view->CurrentLayer()->OffsetX = 3;
  view->CurrentLayer()->OffsetY = -2;
  view->SetCurrentLayer(layer);
  view->SelectRect(1, 1, 6, 6, 0);
  write("p2_layer_offset", 2);
  view->SetCurrentLayer(0);
  SetImage(20, 15);
  view->SelectRect(10, 8, 20, 15, 0);
  write("p1_wider", 1);
  write("p2_wider", 2);
  view->SelectionMaskDepth = 8;
  view->SelectionMaskValue = 255;
  view->SelectionMask->AllocateMask(20, 15, 8);
  view->SelectRect(3, 3, 9, 12, 0);
  write("p1_depth8", 1);
}

}  // namespace

}  // namespace viewselect_stream_test
