// The view's layer list: choosing the current layer, adding, removing with
// mask layers, keeping sizes in step, hit tests, and the layer record that
// undo keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/sysutils.h"
#include "platform/testing/session.h"

namespace viewlayers_list_test {

namespace {

// A view of `count` layers named "0", "1", ...
void Build(TImagingView& view, int32_t count) {
  view.IMBitmap->AllocateImage(20, 10, im24RGB);
  view.Layers[0]->Name = "0";
  for (int32_t i = 1; i < count; ++i) view.Layers[size_t(view.AddLayer())]->Name = std::to_string(i);
}

TEST(ViewLayersList, SetCurrentLayerFallsBackToASelectableLayer) {
  Session session;
  TImagingView view;
  Build(view, 4);
  view.Layers[3]->Selectable = 0;
  view.Layers[2]->Selectable = 0;
  view.SetCurrentLayer(0);
  view.SetCurrentLayer(3);
  EXPECT_EQ(view.LayersCurrent, 1);
  EXPECT_EQ(view.IMBitmap, view.Layers[1]->Bitmap);
  view.SetCurrentLayer(9);  // ignored
  EXPECT_EQ(view.LayersCurrent, 1);
  view.Layers[1]->Selectable = 0;
  view.SetCurrentLayer(0);
  view.SetCurrentLayer(2);
  EXPECT_EQ(view.LayersCurrent, 0);  // none selectable: the base
}

TEST(ViewLayersList, GetLayerOutOfRangeRaisesTheListIndexError) {
  Session session;
  TImagingView view;
  EXPECT_NE(view.GetLayer(0), nullptr);
  EXPECT_THROW(view.GetLayer(1), EListError);
  EXPECT_THROW(view.GetLayer(-1), EListError);
}

TEST(ViewLayersList, AddLayerIsClearedToTheBackground) {
  Session session;
  TImagingView view;
  view.SetBackground(0x00336699);
  view.IMBitmap->AllocateImage(7, 5, im24RGB);
  view.IMBitmap->FillWithValue(0);
  const int32_t i = view.AddLayer();
  ASSERT_EQ(i, 1);
  EXPECT_EQ(view.LayersCurrent, 1);
  TIMBitmap& b = *view.Layers[1]->Bitmap;
  EXPECT_EQ(view.IMBitmap, &b);
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 5);
  EXPECT_EQ(b.CurrentPixelFormat(), im24RGB);
  const TIMRGB p = b.GetPixelAsRGB(6, 4);
  EXPECT_EQ(p.Red, 0x99);
  EXPECT_EQ(p.Green, 0x66);
  EXPECT_EQ(p.Blue, 0x33);
  EXPECT_EQ(view.Layers[0]->Bitmap->GetPixelAsRGB(0, 0).Red, 0);  // the base keeps its pixels
}

TEST(ViewLayersList, RemoveLayerTable) {
  Session session;
  struct Case {
    int32_t count;
    std::vector<int32_t> masks;
    int32_t current, remove;
    const char* names;
    int32_t currentAfter;
  };
  const std::vector<Case> cases = {
      {4, {3}, 3, 2, "0 1 ", 1},       // the mask goes with its layer
      {4, {3}, 1, 2, "0 1 ", 1},
      {2, {1}, 0, 0, "1 ", 0},         // never no layer: the mask stays, as a plain layer
      {2, {1}, 1, 0, "1 ", 0},
      {1, {}, 0, 0, "0 ", 0},          // a single layer stays
      {3, {}, 1, 5, "0 1 2 ", 1},      // out of range
      {3, {}, 1, -1, "0 1 2 ", 1},
      {4, {}, 3, 1, "0 2 3 ", 2},      // the current layer moves down
      {4, {}, 1, 1, "0 2 3 ", 1},      // the removed one was current
      {4, {}, 3, 3, "0 1 2 ", 2},
      {5, {2}, 4, 1, "0 3 4 ", 2},     // two gone below the current one
      {5, {2}, 2, 1, "0 3 4 ", 1},     // the current mask went with its layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " layers, remove " << c.remove << ", current " << c.current);
    TImagingView view;
    Build(view, c.count);
    for (int32_t m : c.masks) view.Layers[size_t(m)]->MaskLayer = 1;
    view.SetCurrentLayer(c.current);
    view.RemoveLayer(c.remove);
    std::string expected = c.names;
    std::string got;
    for (auto& l : view.Layers) got += l->Name + " ";
    EXPECT_EQ(got, expected);
    EXPECT_EQ(view.LayersCurrent, c.currentAfter);
    EXPECT_EQ(view.IMBitmap, view.Layers[size_t(view.LayersCurrent)]->Bitmap);
    if (view.GetLayerCount() == 1) {
      for (auto& l : view.Layers) EXPECT_EQ(l->MaskLayer, 0);
    }
  }
}

TEST(ViewLayersList, ResetLayersLeavesOneClearedLayer) {
  Session session;
  TImagingView view;
  Build(view, 3);
  view.Layers[0]->OffsetX = 5;
  view.ResetLayers();
  ASSERT_EQ(view.GetLayerCount(), 1);
  EXPECT_EQ(view.LayersCurrent, 0);
  EXPECT_EQ(view.Layers[0]->OffsetX, 0);
  EXPECT_EQ(view.IMBitmap, view.Layers[0]->Bitmap);
}

TEST(ViewLayersList, SyncLayersGrowsEveryLayerToTheLargest) {
  Session session;
  TImagingView view;
  view.SetBackground(0x00010203);
  Build(view, 2);  // 20 x 10 each; layer 1 is current
  view.IMBitmap->AllocateImage(8, 30, im24RGB);
  view.IMBitmap->FillWithValue(0);
  view.LayersSync = true;
  view.SyncLayers();
  EXPECT_EQ(view.ImageWidth, 20);
  EXPECT_EQ(view.ImageHeight, 30);
  TIMBitmap& b = *view.Layers[1]->Bitmap;
  ASSERT_EQ(b.Width(), 20);
  ASSERT_EQ(b.Height(), 30);
  EXPECT_EQ(b.GetPixelAsRGB(15, 20).Red, 3);  // the new area has the background ...
  ASSERT_TRUE(b.HasAlphaBitmap());
  EXPECT_EQ(b.GetAlphaAt(15, 20), 0);  // ... and cannot be seen
  EXPECT_EQ(b.GetAlphaAt(2, 2), 255);
  EXPECT_EQ(view.Layers[0]->Bitmap->GetAlphaAt(2, 2), 255);
  EXPECT_EQ(view.Layers[0]->Bitmap->GetAlphaAt(2, 20), 0);  // the base grew downward
}

TEST(ViewLayersList, FindLayerAtHonoursAlphaAndTransparentSelection) {
  Session session;
  TImagingView view;
  Build(view, 2);
  view.Layers[0]->ClientRect = TRect{0, 0, 100, 100};
  TIMLayer& top = *view.Layers[1];
  top.ClientRect = TRect{10, 10, 29, 19};  // 20 x 10 shown 1:1
  top.Bitmap->GetAlphaBitmap();
  top.Bitmap->SetAlphaAt(0, 0, 0);
  EXPECT_EQ(view.FindLayerAt(11, 11, false), 1);
  EXPECT_EQ(view.FindLayerAt(10, 10, false), 0);  // see-through pixel: the base
  EXPECT_EQ(view.FindLayerAt(29, 19, false), 1);  // edges included
  EXPECT_EQ(view.FindLayerAt(150, 10, false), -1);
  view.SetSelectionOptions(TIMSelectionOptions(view.GetSelectionOptions().bits() | (1 << imsoSelectTranspLayers)));
  EXPECT_EQ(view.FindLayerAt(10, 10, false), 1);
  top.Selectable = 0;
  EXPECT_EQ(view.FindLayerAt(11, 11, true), 0);
  top.Visible = 0;
  EXPECT_EQ(view.FindLayerAt(11, 11, false), 0);
}

TEST(ViewLayersList, LayerRecordIsStagedAndClamped) {
  Session session;
  TIMLayer a(nullptr, false, nullptr);
  a.Bitmap->AllocateImage(4, 3, im24RGB);
  a.Name = "saved";
  a.Opacity = 999;
  a.OffsetX = 12;
  TMemoryStream s;
  a.SaveToStream(s, true);
  // Every cut of the record fails and leaves the layer as it was.
  TIMLayer b(nullptr, false, nullptr);
  b.Name = "untouched";
  b.OffsetX = -3;
  for (int64_t cut = 0; cut < s.GetSize(); cut += 7) {
    TMemoryStream part;
    part.WriteBuffer(s.Memory(), cut);
    int32_t length = int32_t(cut);
    if (cut >= 4) std::memcpy(part.Memory(), &length, 4);
    part.SetPosition(0);
    b.LoadFromStream(part);
  }
  // A record whose bitmap is damaged is refused as a whole.
  TMemoryStream broken;
  broken.WriteBuffer(s.Memory(), s.GetSize());
  broken.Memory()[s.GetSize() - a.Bitmap->RawImageSize()] ^= 0xFF;  // the raw magic
  broken.SetPosition(0);
  EXPECT_FALSE(b.LoadFromStream(broken));
  EXPECT_EQ(b.Name, "untouched");
  EXPECT_EQ(b.OffsetX, -3);
  s.SetPosition(0);
  ASSERT_TRUE(b.LoadFromStream(s));
  EXPECT_EQ(b.Name, "saved");
  EXPECT_EQ(b.Opacity, 255);
  EXPECT_EQ(b.OffsetX, 12);
  EXPECT_EQ(b.Bitmap->Width(), 4);
  a.Opacity = -5;
  TMemoryStream t;
  a.SaveToStream(t, false);
  t.SetPosition(0);
  ASSERT_TRUE(b.LoadFromStream(t));
  EXPECT_EQ(b.Opacity, 0);
}

TEST(ViewLayersList, CopyFromTakesTheListedFieldsOnly) {
  TIMLayer a(nullptr, false, nullptr), b(nullptr, false, nullptr);
  a.Bitmap->AllocateImage(3, 2, im8g);
  a.Width = 9, a.Name = "n", a.OffsetX = 4, a.MaskLayer = 1, a.Magnification = 3, a.ScaleFilter = rfBilinear;
  a.SetAngle(45);
  a.PivotX = 0.1;
  a.ExtraDataSize = 2;
  a.ExtraData = std::make_unique<uint8_t[]>(2);
  b.CopyFrom(a);
  EXPECT_EQ(b.Width, 9);
  EXPECT_EQ(b.Name, "n");
  EXPECT_EQ(b.OffsetX, 4);
  EXPECT_EQ(b.MaskLayer, 1);
  EXPECT_EQ(b.Magnification, 3);
  EXPECT_EQ(b.ScaleFilter, rfBilinear);
  EXPECT_EQ(b.Bitmap->Width(), 3);
  EXPECT_NE(b.Bitmap, a.Bitmap);
  EXPECT_EQ(b.Angle, 0);
  EXPECT_EQ(b.PivotX, 0.5);
  EXPECT_EQ(b.ExtraDataSize, 0);
  EXPECT_NE(std::memcmp(&a.Guid, &b.Guid, sizeof(TGUID)), 0);
}

}  // namespace

}  // namespace viewlayers_list_test
