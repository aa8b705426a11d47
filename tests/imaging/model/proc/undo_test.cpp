// Undo and redo of the processing component: image snapshots at the limit,
// restoring, discarding, redo, and the selection, vector objects and layers
// of an attached display control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/model/proc_test_support.h"

namespace undo_test {

namespace {

using proctest::Make;
using proctest::Pixels;

TImagingProc* Owned(TComponent& owner, TIMBitmap* image, int32_t limit) {
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(image);
  proc->UndoLimit = limit;
  return proc;
}

TEST(Undo, LimitOneKeepsTheNewestStep) {
  auto image = Make(8, 6, im24RGB);
  TComponent owner;
  TImagingProc* proc = Owned(owner, image.get(), 1);
  proc->Resample(6, 4, rfTriangle);
  const std::vector<uint8_t> before = Pixels(*image);
  proc->Resample(4, 3, rfTriangle);
  ASSERT_EQ(proc->UndoEntryCount(), 1);
  EXPECT_EQ(proc->UndoCaptionAt(0), "Resample 4,3");
  proc->Undo(false);
  EXPECT_EQ(image->GetWidth(), 6);
  EXPECT_EQ(image->GetHeight(), 4);
  EXPECT_EQ(Pixels(*image), before);
  EXPECT_EQ(proc->UndoEntryCount(), 1);  // the entry stays
}

TEST(Undo, SequenceAtTheLimit) {
  auto image = Make(10, 10, im24RGB);
  TComponent owner;
  TImagingProc* proc = Owned(owner, image.get(), 3);
  std::vector<std::vector<uint8_t>> states{Pixels(*image)};
  for (int i = 0; i < 4; ++i) {
    proc->Crop(0, 0, 8 - i, 9);
    states.push_back(Pixels(*image));
  }
  // Four crops, three entries: the oldest (the original image) was freed.
  ASSERT_EQ(proc->UndoEntryCount(), 3);
  EXPECT_EQ(proc->UndoSourceAt(0), imuImage);
  EXPECT_EQ(proc->UndoSourceAt(3), imuUnknown);
  EXPECT_EQ(proc->UndoSourceAt(-1), imuUnknown);

  // Undo twice without redo restores the newest entry both times.
  proc->Undo(false);
  EXPECT_EQ(image->GetWidth(), 7);
  EXPECT_EQ(Pixels(*image), states[3]);
  proc->Crop(0, 0, 1, 1);  // a fourth entry pushes out the oldest again
  ASSERT_EQ(proc->UndoEntryCount(), 3);
  proc->DiscardUndoEntry(0);  // the newest
  proc->Undo(false);
  EXPECT_EQ(image->GetWidth(), 7);
  proc->Undo(false);
  EXPECT_EQ(image->GetWidth(), 7);
  proc->DiscardUndoEntry(0);
  proc->Undo(false);
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(Pixels(*image), states[2]);
  proc->RestoreUndoEntry(0, false);
  EXPECT_EQ(image->GetWidth(), 8);
  proc->DiscardUndoEntry(5);  // nothing outside the list
  EXPECT_EQ(proc->UndoEntryCount(), 1);
  proc->RestoreUndoEntry(1, false);  // nothing outside the list
  EXPECT_EQ(image->GetWidth(), 8);
  proc->ClearUndoList();
  EXPECT_EQ(proc->UndoEntryCount(), 0);
  proc->Undo(false);  // nothing to restore
  EXPECT_EQ(image->GetWidth(), 8);
}

TEST(Undo, RedoHoldsTheStateBeforeTheUndo) {
  auto image = Make(6, 6, im24RGB);
  TComponent owner;
  TImagingProc* proc = Owned(owner, image.get(), 2);
  const std::vector<uint8_t> original = Pixels(*image);
  proc->Crop(1, 1, 4, 4);
  const std::vector<uint8_t> cropped = Pixels(*image);
  proc->Undo(true);
  EXPECT_EQ(Pixels(*image), original);
  ASSERT_EQ(proc->RedoEntryCount(), 1);
  EXPECT_EQ(proc->RedoSourceAt(0), imuImage);
  proc->Redo();
  EXPECT_EQ(image->GetWidth(), 4);
  EXPECT_EQ(Pixels(*image), cropped);
  EXPECT_EQ(proc->RedoEntryCount(), 1);
  // The redo list is bounded by the same limit.
  proc->Undo(true);
  proc->Undo(true);
  proc->Undo(true);
  EXPECT_EQ(proc->RedoEntryCount(), 2);
  proc->DiscardLastRedo();
  proc->DiscardLastRedo();
  proc->DiscardLastRedo();
  EXPECT_EQ(proc->RedoEntryCount(), 0);
  proc->Redo();
  EXPECT_EQ(Pixels(*image), original);
}

TEST(Undo, CopiesPaletteAndAlpha) {
  auto image = Make(4, 4, im8p);
  image->SetPaletteEntry(3, TIMRGB{7, 8, 9});
  image->GetAlphaBitmap()->FillWithValue(77);
  TComponent owner;
  TImagingProc* proc = Owned(owner, image.get(), 1);
  proc->SaveUndo(imuImage);
  image->SetPaletteEntry(3, TIMRGB{0, 0, 0});
  image->GetAlphaBitmap()->FillWithValue(1);
  image->SetPixel8(0, 0, 200);
  const uint8_t kept = Make(4, 4, im8p)->GetPixel8(0, 0);
  proc->Undo(false);
  TIMRGB c;
  image->GetPaletteEntry(3, c);
  EXPECT_EQ(c, (TIMRGB{7, 8, 9}));
  EXPECT_EQ(image->GetAlphaAt(2, 2), 77);
  EXPECT_EQ(image->GetPixel8(0, 0), kept);
}

TEST(Undo, LimitZeroOrNegativeSavesNothing) {
  for (int32_t limit : {0, -1, -100}) {
    auto image = Make(5, 5, im24RGB);
    TComponent owner;
    TImagingProc* proc = Owned(owner, image.get(), limit);
    int events = 0;
    proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++events; };
    proc->Crop(1, 1, 3, 3);
    proc->SaveUndo(imuImage);
    proc->SaveUndoCaptioned("x", imuImage);
    proc->SaveRedo(imuImage);
    EXPECT_EQ(proc->UndoEntryCount(), 0) << limit;
    EXPECT_EQ(proc->RedoEntryCount(), 0) << limit;
    EXPECT_EQ(events, 0) << limit;
  }
}

TEST(Undo, SmallImagesAddNothingButFireTheEvent) {
  auto image = Make(1, 5, im24RGB);
  TComponent owner;
  TImagingProc* proc = Owned(owner, image.get(), 5);
  int events = 0;
  proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++events; };
  proc->SaveUndo(imuImage);
  EXPECT_EQ(proc->UndoEntryCount(), 0);
  EXPECT_EQ(events, 1);
  // The captioned form checks the size first: no event either.
  proc->SaveUndoCaptioned("x", imuImage);
  EXPECT_EQ(events, 1);
  // Without a view the view kinds add nothing but still fire.
  proc->SaveUndo(imuSelection);
  proc->SaveUndo(imuObject);
  proc->SaveUndo(imuLayer);
  EXPECT_EQ(proc->UndoEntryCount(), 0);
  EXPECT_EQ(events, 4);
}

// A display control with layers, a selection and vector objects, each kept
// as plain values that its streams carry.
class LayerView : public proctest::FakeView {
 public:
  struct Layer {
    uint8_t guid[16] = {};
    int32_t property = 0;
    std::unique_ptr<TIMBitmap> bitmap;
  };
  std::vector<Layer> layers;
  int32_t current = 0;
  std::string selection = "none";
  int32_t placement = -1;
  std::string objects;
  bool vect = false;
  int loads = 0;

  LayerView() { imagingView = true; }
  void AddLayer(uint8_t tag, int32_t property) {
    Layer l;
    std::memset(l.guid, tag, 16);
    l.property = property;
    l.bitmap = Make(4, 4, im24RGB, true, tag);
    layers.push_back(std::move(l));
  }
  // Layers tagged 1 .. count, with properties 10, 20, ...
  void AddLayers(int count) {
    for (int t = 1; t <= count; ++t) AddLayer(static_cast<uint8_t>(t), t * 10);
  }
  // Makes layer i the one the view edits.
  void SetCurrent(int32_t i) {
    current = i;
    im = layers[static_cast<size_t>(i)].bitmap.get();
  }

  void SaveSelectionToStream(TStream& s) override { WriteText(s, selection); }
  bool LoadSelectionFromStream(TStream& s, int32_t p) override {
    selection = ReadText(s);
    placement = p;
    return true;
  }
  int32_t GetLayerCount() override { return static_cast<int32_t>(layers.size()); }
  int32_t GetCurrentLayer() override { return current; }
  TIMBitmap* GetLayerBitmap(int32_t i) override { return layers[static_cast<size_t>(i)].bitmap.get(); }
  bool GetLayerGuid(int32_t i, uint8_t guid[16]) override {
    std::memcpy(guid, layers[static_cast<size_t>(i)].guid, 16);
    return true;
  }
  // Block: length, guid, property, bitmap flag, then the 4 x 4 pixels.
  void SaveLayerToStream(int32_t i, TStream& s, bool withBitmap) override {
    const Layer& l = layers[static_cast<size_t>(i)];
    const int64_t start = s.GetPosition();
    int32_t length = 0;
    s.WriteBuffer(&length, 4);
    s.WriteBuffer(l.guid, 16);
    s.WriteBuffer(&l.property, 4);
    const uint8_t flag = withBitmap ? 1 : 0;
    s.WriteBuffer(&flag, 1);
    if (withBitmap) {
      auto px = Pixels(*l.bitmap);
      s.WriteBuffer(px.data(), static_cast<int64_t>(px.size()));
    }
    const int64_t end = s.GetPosition();
    length = static_cast<int32_t>(end - start);
    s.SetPosition(start);
    s.WriteBuffer(&length, 4);
    s.SetPosition(end);
  }
  void LoadLayerFromStream(int32_t i, TStream& s) override {
    Layer& l = layers[static_cast<size_t>(i)];
    int32_t length;
    s.ReadBuffer(&length, 4);
    s.ReadBuffer(l.guid, 16);
    s.ReadBuffer(&l.property, 4);
    uint8_t flag;
    s.ReadBuffer(&flag, 1);
    if (flag) {
      for (int32_t y = 0; y < 4; ++y) s.ReadBuffer(l.bitmap->RowPointer(y), 12);
    }
    ++loads;
  }
  bool IsVectView() const override { return vect; }
  void SaveObjectsToStream(TStream& s) override { WriteText(s, objects); }
  bool LoadObjectsFromStream(TStream& s) override {
    objects = ReadText(s);
    return true;
  }

 private:
  static void WriteText(TStream& s, const std::string& t) {
    int32_t n = static_cast<int32_t>(t.size());
    s.WriteBuffer(&n, 4);
    s.WriteBuffer(t.data(), n);
  }
  static std::string ReadText(TStream& s) {
    int32_t n = 0;
    s.ReadBuffer(&n, 4);
    std::string t(static_cast<size_t>(n), '\0');
    s.ReadBuffer(t.data(), n);
    return t;
  }
};

// An undo list of `limit` steps, owned by `owner`, on the view.
TImagingProc* AttachedTo(TComponent& owner, LayerView& view, int limit) {
  TImagingProc* proc = Owned(owner, nullptr, limit);
  proc->SetAttachedImaging(&view);
  return proc;
}

TEST(UndoView, SelectionAndObjects) {
  LayerView view;
  view.AddLayers(1);
  view.SetCurrent(0);
  TComponent owner;
  TImagingProc* proc = AttachedTo(owner, view, 4);
  view.selection = "square";
  proc->SaveUndo(imuSelection);
  view.objects = "circle";
  proc->SaveUndo(imuObject);  // not a vector-object control: nothing
  EXPECT_EQ(proc->UndoEntryCount(), 1);
  view.vect = true;
  proc->SaveUndo(imuObject);
  EXPECT_EQ(proc->UndoEntryCount(), 2);
  view.selection = "lasso";
  view.objects = "none";
  proc->RestoreUndoEntry(1, false);
  EXPECT_EQ(view.selection, "square");
  EXPECT_EQ(view.placement, 1);
  proc->Undo(true);  // objects, with a redo snapshot first
  EXPECT_EQ(view.objects, "circle");
  view.objects = "changed";
  proc->Redo();
  EXPECT_EQ(view.objects, "none");
  EXPECT_EQ(proc->RedoSourceAt(0), imuObject);
}

TEST(UndoView, ImageStepGoesBackToItsLayer) {
  LayerView view;
  view.AddLayers(3);
  view.SetCurrent(2);
  TComponent owner;
  TImagingProc* proc = AttachedTo(owner, view, 2);
  const std::vector<uint8_t> layer2 = Pixels(*view.layers[2].bitmap);
  proc->SaveUndo(imuImage);
  // The view now edits layer 0; the step still restores into layer 2.
  view.SetCurrent(0);
  proc->ViewChanged(&view, false);
  view.layers[2].bitmap->FillWithValue(0);
  proc->Undo(false);
  EXPECT_EQ(Pixels(*view.layers[2].bitmap), layer2);
  // Fewer layers now: the last one takes it.
  view.layers.pop_back();
  view.layers[1].bitmap->FillWithValue(0);
  proc->Undo(false);
  EXPECT_EQ(Pixels(*view.layers[1].bitmap), layer2);
  EXPECT_GT(view.updates, 0);
}

TEST(UndoView, LayerBlocksMatchedByGuid) {
  LayerView view;
  view.AddLayers(3);
  view.SetCurrent(1);
  TComponent owner;
  TImagingProc* proc = AttachedTo(owner, view, 5);
  const std::vector<uint8_t> layer1 = Pixels(*view.layers[1].bitmap);
  proc->SaveUndo(imuFullLayer);
  proc->SaveUndo(imuLayer);
  ASSERT_EQ(proc->UndoEntryCount(), 2);
  for (auto& l : view.layers) l.property = -1;
  view.layers[1].bitmap->FillWithValue(0);
  // Layer 0 was deleted and a new one took its place: its block is skipped.
  std::memset(view.layers[0].guid, 9, 16);
  const int updates = view.updates;
  proc->Undo(false);  // imuLayer: properties only
  EXPECT_EQ(view.layers[0].property, -1);
  EXPECT_EQ(view.layers[1].property, 20);
  EXPECT_EQ(view.layers[2].property, 30);
  EXPECT_NE(Pixels(*view.layers[1].bitmap), layer1);
  EXPECT_EQ(view.updates, updates + 1);
  proc->RestoreUndoEntry(1, false);  // imuFullLayer: the current layer's bitmap too
  EXPECT_EQ(Pixels(*view.layers[1].bitmap), layer1);
  // A full-layer redo is never made; a layer redo carries no bitmaps.
  proc->SaveRedo(imuFullLayer);
  proc->RestoreUndoEntry(1, true);
  EXPECT_EQ(proc->RedoEntryCount(), 0);
  view.layers[2].property = 99;
  proc->RestoreUndoEntry(0, true);
  ASSERT_EQ(proc->RedoEntryCount(), 1);
  EXPECT_EQ(proc->RedoSourceAt(0), imuLayer);
  view.layers[1].bitmap->FillWithValue(0);
  proc->Redo();
  EXPECT_EQ(view.layers[2].property, 99);
  EXPECT_NE(Pixels(*view.layers[1].bitmap), layer1);
}

TEST(UndoView, DamagedLayerBlockEndsTheWalk) {
  // A block that claims a length of 0 would never move the walk on.
  class BrokenView : public LayerView {
   public:
    void SaveLayerToStream(int32_t i, TStream& s, bool) override {
      int32_t zero = 0;
      s.WriteBuffer(&zero, 4);
      s.WriteBuffer(layers[static_cast<size_t>(i)].guid, 16);
    }
  } broken;
  broken.AddLayers(1);
  broken.SetCurrent(0);
  TComponent owner;
  TImagingProc* proc = AttachedTo(owner, broken, 5);
  proc->SaveUndo(imuLayer);
  const int updates = broken.updates;
  proc->Undo(false);  // returns instead of looping
  EXPECT_EQ(broken.loads, 0);
  EXPECT_EQ(broken.updates, updates + 1);
}
}  // namespace

}  // namespace undo_test
