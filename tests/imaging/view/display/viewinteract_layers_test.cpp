// Layers under the mouse: the nine grips and the grip under a point, grip
// drags with and without a kept aspect, moving with its hint and
// notifications, rotating cursors, one undo entry per drag, and the frame,
// grip and grey drawing steps the compositor calls.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "tests/imaging/view/display/viewinteract_fixture.h"

namespace viewinteract_layers_test {

namespace {

using MI = TIMMouseInteract;

// A 400 x 300 base image filling the client at zoom 100 (image and client
// coordinates agree) and layer 1: a 100 x 60 picture at (50, 40), current.
struct LayerView : InteractView {
  int32_t layer = 0;
  std::vector<std::pair<int32_t, TIMLayerEvent>> events;

  void SetUp() override {
    Show(404, 304, 400, 300, 0x204060);
    layer = view->AddLayer();
    TIMLayer& l = Layer();
    ASSERT_TRUE(l.Bitmap->AllocateImage(100, 60, im24RGB));
    l.Bitmap->FillWithValue(0xE0C0A0);
    l.OffsetX = 50;
    l.OffsetY = 40;
    // Where the compositor puts it (it says so again at every paint).
    l.ClientRect = TRect{50, 40, 150, 100};
    Repaint();
    ASSERT_EQ(view->ImageOffsetX, 0);
    ASSERT_EQ(view->ImageOffsetY, 0);
    ASSERT_EQ(view->LayersCurrent, layer);
    view->OnLayerNotify = [this](TObject*, int32_t i, TIMLayerEvent e) { events.emplace_back(i, e); };
  }
  TIMLayer& Layer() { return *view->Layers[size_t(layer)]; }
  // One grip-drag step from the layer's first place, the previous mouse
  // position at prev.
  TIMLayer& GripDragFromStart(TIMGrip grip, TPoint prev, TPoint to, bool keepAspect) {
    TIMLayer& l = Layer();
    l.OffsetX = 50, l.OffsetY = 40, l.Width = 0, l.Height = 0;
    view->LayerGripDragging = grip;
    view->LayerRectAtDown = TRect{50, 40, 150, 100};
    view->PrevRawMousePos = prev;
    view->ResizeLayerByGrip(to.X, to.Y, keepAspect);
    return l;
  }
};

TEST_F(LayerView, GripBoxesSurroundTheCornersSideMiddlesAndRotationCentre) {
  std::array<TRect, 9> boxes;
  view->GetLayerGripRects(layer, boxes);
  const std::array<TPoint, 9> centres{TPoint{50, 40}, TPoint{150, 40}, TPoint{150, 100}, TPoint{50, 100},
                                      TPoint{50, 70}, TPoint{150, 70}, TPoint{100, 40},  TPoint{100, 100},
                                      TPoint{100, 70}};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(R(boxes[i]), R(TRect{centres[i].X - 5, centres[i].Y - 5, centres[i].X + 5, centres[i].Y + 5})) << i;
  // The pivot is a fraction of the layer's own picture.
  Layer().PivotX = 0.25;
  Layer().PivotY = 0;
  view->GetLayerGripRects(layer, boxes);
  EXPECT_EQ(R(boxes[8]), R(TRect{70, 35, 80, 45}));
  // A rotated layer takes its boxes from the frame corners.
  Layer().Angle = 30;
  Layer().FramePoints = {TPoint{60, 20}, TPoint{160, 50}, TPoint{140, 110}, TPoint{40, 80}};
  view->GetLayerGripRects(layer, boxes);
  EXPECT_EQ(R(boxes[1]), R(TRect{155, 45, 165, 55}));
  EXPECT_EQ(R(boxes[4]), R(TRect{45, 45, 55, 55}));   // middle of corners 0 and 3
  EXPECT_EQ(R(boxes[7]), R(TRect{85, 90, 95, 100}));  // middle of corners 2 and 3
}

TEST_F(LayerView, TheGripUnderAPointCountsFromOneWithEdgesIncluded) {
  struct Case {
    int32_t x, y;
    TIMGrip grip;
  };
  for (const Case& c : {Case{45, 35, imTopLeft}, Case{55, 45, imTopLeft}, Case{56, 45, imNone},
                        Case{155, 105, imBottomRight}, Case{50, 100, imBottomLeft}, Case{152, 66, imRightSide},
                        Case{100, 38, imTopSide}, Case{104, 104, imBottomSide}, Case{46, 74, imLeftSide},
                        Case{151, 36, imTopRight}, Case{100, 70, imRotationCenter}, Case{120, 80, imNone}})
    EXPECT_EQ(view->LayerGripAt(c.x, c.y), c.grip) << c.x << "," << c.y;
  view->LayerGripSize = 0;
  EXPECT_EQ(view->LayerGripAt(50, 40), imTopLeft);
  EXPECT_EQ(view->LayerGripAt(51, 40), imNone);
}

// Each grip against the mouse at (X, Y): the layer is 100 x 60 at (50, 40).
TEST_F(LayerView, EachGripResizesItsSides) {
  struct Case {
    TIMGrip grip;
    TPoint prev, to;
    TRect expected;  // offset X, Y, width, height
  };
  const Case cases[] = {
      {imTopLeft, {50, 40}, {30, 20}, {30, 20, 120, 80}},      {imTopRight, {150, 40}, {180, 20}, {50, 20, 130, 80}},
      {imBottomRight, {150, 100}, {180, 120}, {50, 40, 130, 80}}, {imBottomLeft, {50, 100}, {30, 120}, {30, 40, 120, 80}},
      {imLeftSide, {50, 70}, {30, 70}, {30, 40, 120, 0}},      {imRightSide, {150, 70}, {180, 70}, {50, 40, 130, 0}},
      {imTopSide, {100, 40}, {100, 20}, {50, 20, 0, 80}},      {imBottomSide, {100, 100}, {100, 120}, {50, 40, 0, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.grip));
    TIMLayer& l = GripDragFromStart(c.grip, c.prev, c.to, false);
    EXPECT_EQ(R(TRect{l.OffsetX, l.OffsetY, l.Width, l.Height}), R(c.expected));
  }
}

// The kept ratio is the layer's 0.6 at the start of the drag: every grip
// gives 150 x 90.
TEST_F(LayerView, KeepingTheAspectFollowsTheDiagonalThroughTheGrip) {
  struct Case {
    TIMGrip grip;
    TPoint to;
    TPoint offset;
  };
  const Case cases[] = {
      {imTopLeft, {0, 77}, {0, 10}},     {imTopRight, {200, 0}, {50, 10}},   {imBottomRight, {200, 3}, {50, 40}},
      {imBottomLeft, {0, 300}, {0, 40}}, {imLeftSide, {0, 70}, {0, 40}},     {imRightSide, {200, 70}, {50, 40}},
      {imTopSide, {120, 10}, {0, 10}},   {imBottomSide, {10, 130}, {50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.grip));
    TIMLayer& l = GripDragFromStart(c.grip, TPoint{100, 70}, c.to, true);
    EXPECT_EQ(R(TRect{l.OffsetX, l.OffsetY, l.GetWidth(), l.GetHeight()}), R(TRect{c.offset.X, c.offset.Y, 150, 90}));
  }
}

// A layer too small to be drawn has no client rectangle to take a ratio
// from; the drag goes on as without Alt instead of dividing by zero.
TEST_F(LayerView, AnUndrawnLayerResizesWithoutAKeptAspect) {
  TIMLayer& l = Layer();
  view->LayerGripDragging = imBottomRight;
  view->LayerRectAtDown = TRect{};
  view->ResizeLayerByGrip(170, 90, true);
  EXPECT_EQ(l.Width, 170 - 0);  // from the start rectangle's left, image column 0
  EXPECT_EQ(l.Height, 90);
  view->LayerRectAtDown = TRect{50, 40, 50, 100};
  view->ResizeLayerByGrip(170, 90, true);
  EXPECT_EQ(l.Width, 120);
  EXPECT_EQ(l.Height, 50);
}

TEST_F(LayerView, TheTopLeftGripDraggedPastTheRightEdgeLeavesOnePixelWhereItWas) {
  view->SetMouseInteract(MI{miMoveLayers, miResizeLayers});
  driver.mouseDown(*view, 50, 40);
  EXPECT_EQ(view->LayerGripDragging, imTopLeft);
  driver.mouseMove(*view, 170, 40);
  EXPECT_EQ(Layer().Width, 1);
  EXPECT_EQ(Layer().OffsetX, 50);
  EXPECT_EQ(view->InteractionHint.Text, "1 x 60");
  EXPECT_EQ(view->InteractionHint.Template, "0000 x 0000");
  driver.mouseMove(*view, 220, 40);
  EXPECT_EQ(Layer().Width, 1);
  EXPECT_EQ(Layer().OffsetX, 50);
  driver.mouseUp(*view, 220, 40);
  EXPECT_EQ(view->LayerGripDragging, imNone);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_pair(layer, imlResized));
  EXPECT_EQ(events.front(), std::make_pair(layer, imlResizing));
}

TEST_F(LayerView, MovingALayerShowsItsOffsetAsHintUntilRelease) {
  view->SetMouseInteract(MI{miMoveLayers});
  driver.hover(*view, 120, 80);
  EXPECT_EQ(view->ShownCursor, 1790);
  driver.hover(*view, 300, 250);  // the pinned base layer
  EXPECT_EQ(view->ShownCursor, 1785);
  view->SetCurrentLayer(0);
  driver.mouseDown(*view, 120, 80);
  EXPECT_EQ(view->LayersCurrent, layer);
  EXPECT_EQ(view->ShownCursor, 1790);
  driver.mouseMove(*view, 140, 90);
  driver.mouseMove(*view, 150, 100);
  EXPECT_EQ(Layer().OffsetX, 80);
  EXPECT_EQ(Layer().OffsetY, 60);
  EXPECT_EQ(view->InteractionHint.Text, "X=80 Y=60");
  EXPECT_EQ(view->InteractionHint.Template, "X=000 Y=000");
  driver.mouseUp(*view, 150, 100);
  EXPECT_EQ(view->InteractionHint.Text, "");
  EXPECT_EQ(view->ShownCursor, 1785);
  const std::vector<std::pair<int32_t, TIMLayerEvent>> expected{
      {layer, imlSelected}, {layer, imlMoving}, {layer, imlMoving}, {layer, imlMoved}};
  EXPECT_EQ(events, expected);
}

TEST_F(LayerView, APinnedLayerDoesNotMove) {
  view->SetMouseInteract(MI{miMoveLayers});
  Layer().Pinned = 1;
  Drag(120, 80, 160, 120);
  EXPECT_EQ(Layer().OffsetX, 50);
  EXPECT_EQ(Layer().OffsetY, 40);
}

TEST_F(LayerView, EachLayerDragSavesOneUndoEntry) {
  view->SetMouseInteract(MI{miMoveLayers, miResizeLayers});
  view->LayersAutoUndo = true;
  TImagingProc& proc = view->GetProcComponent();
  proc.UndoLimit = 10;
  Drag(120, 80, 160, 110, 5);
  ASSERT_EQ(proc.UndoEntryCount(), 1);
  EXPECT_EQ(proc.UndoSourceAt(0), imuLayer);
  Repaint();
  const TRect r = Layer().ClientRect;
  Drag(r.Right, r.Bottom, r.Right + 30, r.Bottom + 10, 3);  // the bottom-right grip
  EXPECT_EQ(proc.UndoEntryCount(), 2);
  // Without the setting nothing is saved.
  view->LayersAutoUndo = false;
  Drag(100, 70, 110, 75);
  EXPECT_EQ(proc.UndoEntryCount(), 2);
}

TEST_F(LayerView, OutsideTheLayerTheRotationCursorShowsTheQuadrantAroundTheCentre) {
  view->SetMouseInteract(MI{miMoveLayers, miRotateLayers});
  ASSERT_TRUE(view->GetMouseInteract().contains(miRotateLayers));
  struct Case {
    int32_t x, y;
    TCursor cursor;
  };
  for (const Case& c : {Case{20, 20, 1814}, Case{20, 200, 1811}, Case{300, 20, 1812}, Case{300, 200, 1813},
                        Case{120, 80, 1785}, Case{100, 200, 1785}}) {
    driver.hover(*view, c.x, c.y);
    EXPECT_EQ(view->ShownCursor, c.cursor) << c.x << "," << c.y;
  }
  // Dragging outside the layer turns it and shows the angle.
  driver.mouseDown(*view, 300, 200);
  driver.mouseMove(*view, 300, 240);
  EXPECT_NE(Layer().Angle, 0);
  EXPECT_EQ(view->InteractionHint.Template, "0000\u00B0");
  EXPECT_NE(view->InteractionHint.Text.find("\u00B0"), std::string::npos);
  driver.mouseUp(*view, 300, 240);
  EXPECT_EQ(events.back(), std::make_pair(layer, imlRotated));
}

// ---- Drawing steps ----

std::vector<uint8_t> Pixels(TIMBitmap& b) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    out.insert(out.end(), row, row + size_t(b.Width()) * 3);
  }
  return out;
}

TEST_F(LayerView, TheLayerFrameIsInvertedSoDrawingItTwiceRestores) {
  for (double angle : {0.0, 20.0}) {
    SCOPED_TRACE(angle);
    TIMBitmap picture;
    ASSERT_TRUE(picture.AllocateImage(200, 150, im24RGB));
    picture.SetLocation(imTBitmap);
    for (int32_t y = 0; y < 150; ++y)
      for (int32_t x = 0; x < 200; ++x) picture.SetPixel24(x, y, TIMRGB{uint8_t(x), uint8_t(y), uint8_t(x ^ y)});
    Layer().Angle = angle;
    Layer().FramePoints = {TPoint{60, 20}, TPoint{160, 50}, TPoint{140, 110}, TPoint{40, 80}};
    const std::vector<uint8_t> before = Pixels(picture);
    view->DrawLayerBox(picture, layer);
    const std::vector<uint8_t> once = Pixels(picture);
    EXPECT_NE(once, before);
    if (angle == 0) {
      // Only pixels of the rectangle's outline changed, each to its inverse.
      int changed = 0;
      for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
          const size_t at = (size_t(y) * 200 + size_t(x)) * 3;
          if (once[at] == before[at] && once[at + 1] == before[at + 1] && once[at + 2] == before[at + 2]) continue;
          ++changed;
          const bool onFrame = ((x == 50 || x == 149) && y >= 40 && y <= 99) || ((y == 40 || y == 99) && x >= 50 && x <= 149);
          EXPECT_TRUE(onFrame) << x << "," << y;
          for (size_t k = 0; k < 3; ++k) EXPECT_EQ(once[at + k], 255 - before[at + k]);
        }
      EXPECT_GT(changed, 100);
      EXPECT_LT(changed, 2 * (100 + 60));  // dotted, not solid
    }
    view->DrawLayerBox(picture, layer);
    EXPECT_EQ(Pixels(picture), before);
  }
}

TEST_F(LayerView, AnAssignedFrameOrGripEventDrawsInsteadOfTheView) {
  TIMBitmap picture;
  ASSERT_TRUE(picture.AllocateImage(200, 150, im24RGB));
  picture.FillWithValue(0);
  picture.SetLocation(imTBitmap);
  std::vector<int32_t> grips;
  int frames = 0;
  view->OnDrawLayerGrip = [&](TObject*, TBitmap&, int32_t i, int32_t grip, const TRect& r) {
    EXPECT_EQ(i, layer);
    grips.push_back(grip);
    if (grip == 0) {
      EXPECT_EQ(R(r), R(TRect{45, 35, 55, 45}));
    }
  };
  view->OnDrawLayerBox = [&](TObject*, TBitmap&, int32_t) { ++frames; };
  const std::vector<uint8_t> before = Pixels(picture);
  view->DrawLayerGrips(picture, layer);
  view->DrawLayerBox(picture, layer);
  EXPECT_EQ(grips, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Pixels(picture), before);
}

TEST_F(LayerView, GripsAreDrawnInTheirBoxesAsEllipsesOrRectangles) {
  for (int32_t shape : {0, 1}) {
    SCOPED_TRACE(shape);
    TIMBitmap picture;
    ASSERT_TRUE(picture.AllocateImage(200, 150, im24RGB));
    picture.FillWithValue(0x102030);
    picture.SetLocation(imTBitmap);
    view->LayerGripShape = shape;
    view->DrawLayerGrips(picture, layer);
    view->DrawRotationGrip(picture, layer);
    std::array<TRect, 9> boxes;
    view->GetLayerGripRects(layer, boxes);
    for (const TRect& b : boxes) {
      const TIMRGB inside = picture.GetPixelAsRGB((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
      EXPECT_EQ((std::vector<int>{inside.Red, inside.Green, inside.Blue}), (std::vector<int>{0xFF, 0xFF, 0xBA}));
      const TIMRGB corner = picture.GetPixelAsRGB(b.Left, b.Top);
      const TIMRGB outside = picture.GetPixelAsRGB(b.Left - 1, b.Top + 3);
      EXPECT_EQ(outside.Red, 0x30);
      if (&b == &boxes[8] || shape == 1)
        EXPECT_EQ(corner.Red, 0x30);  // ellipse corners stay
      else
        EXPECT_EQ(corner.Red, 0);  // the black pen
    }
  }
}

TEST_F(LayerView, GreyCoversExactlyTheOutsideOfTheLayerInACheckerOfEqualParity) {
  TIMBitmap picture;
  ASSERT_TRUE(picture.AllocateImage(21, 17, im24RGB));
  picture.FillWithValue(0x0000FF);
  Layer().ClientRect = TRect{5, 4, 12, 10};
  view->GreyOutsideLayer(picture, layer);
  for (int32_t y = 0; y < 17; ++y)
    for (int32_t x = 0; x < 21; ++x) {
      const bool outside = x < 5 || x >= 12 || y < 4 || y >= 10;
      const bool grey = outside && (x % 2) == (y % 2);
      const TIMRGB p = picture.GetPixelAsRGB(x, y);
      if (grey)
        EXPECT_EQ((std::vector<int>{p.Red, p.Green, p.Blue}), (std::vector<int>{97, 97, 97})) << x << "," << y;
      else
        EXPECT_EQ(p.Red, 255) << x << "," << y;
    }
}

}  // namespace

namespace {

// After a drag the composed picture has the grips where the boxes say, the
// inverted frame on the layer's edge, and grey in a checker exactly outside
// the layer's client rectangle.
TEST_F(LayerView, AfterADragTheComposedPictureShowsGripsFrameAndGreyWhereTheLayerIs) {
  view->SetMouseInteract(MI{miMoveLayers, miResizeLayers});
  Layer().GreyOthers = 1;
  Drag(100, 70, 130, 95);
  Repaint();
  const TRect r = Layer().ClientRect;
  ASSERT_EQ(R(r), R(TRect{80, 65, 180, 125}));
  std::array<TRect, 9> boxes;
  view->GetLayerGripRects(layer, boxes);
  TIMBitmap& back = *view->BackBuffer;
  auto inBox = [&](int32_t x, int32_t y) {
    for (size_t i = 0; i < 8; ++i)
      if (x >= boxes[i].Left - 1 && x <= boxes[i].Right && y >= boxes[i].Top - 1 && y <= boxes[i].Bottom) return true;
    return false;
  };
  for (size_t i = 0; i < 8; ++i) {
    const int32_t cx = (boxes[i].Left + boxes[i].Right) / 2, cy = (boxes[i].Top + boxes[i].Bottom) / 2;
    // A grip centre on the layer (grey may cover the outside ones).
    if (cx >= r.Right || cy >= r.Bottom) continue;
    const TIMRGB p = back.GetPixelAsRGB(cx, cy);
    EXPECT_EQ((std::vector<int>{p.Red, p.Green, p.Blue}), (std::vector<int>{0xFF, 0xFF, 0xBA})) << i;
  }
  int grey = 0;
  for (int32_t y = 0; y < back.Height(); ++y)
    for (int32_t x = 0; x < back.Width(); ++x) {
      if (inBox(x, y)) continue;
      const bool onEdge = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom &&
                          (x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1);
      if (onEdge) continue;
      const bool outside = x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom;
      const TIMRGB p = back.GetPixelAsRGB(x, y);
      const std::vector<int> got{p.Red, p.Green, p.Blue};
      if (outside && (x % 2) == (y % 2)) {
        ++grey;
        ASSERT_EQ(got, (std::vector<int>{97, 97, 97})) << x << "," << y;
      } else if (outside) {
        ASSERT_EQ(got, (std::vector<int>{0x60, 0x40, 0x20})) << x << "," << y;
      } else {
        ASSERT_EQ(got, (std::vector<int>{0xA0, 0xC0, 0xE0})) << x << "," << y;
      }
    }
  EXPECT_GT(grey, 1000);
}

// The layer modes resize or turn, one at a time: the switch trades one for
// the other. Resizing, the grips are drawn and a grip dragged out grows the
// layer; turning, a drag outside the layer turns it; back to resizing, the
// grips grow it again.
TEST_F(LayerView, TheSwitchTradesResizingForTurningAndBack) {
  auto gripDrawn = [&] {
    Repaint();
    // The bottom-right grip's centre, in the grip colour.
    const TIMRGB p = view->BackBuffer->GetPixelAsRGB(Layer().ClientRect.Right - 2, Layer().ClientRect.Bottom - 2);
    return p.Red == 0xFF && p.Green == 0xFF && p.Blue == 0xBA;
  };
  view->SetMouseInteract(MI{miSelect});
  EXPECT_FALSE(view->SwitchLayerResizeRotate()) << "no layer mode: nothing to switch";
  EXPECT_EQ(view->GetMouseInteract().bits(), MI{miSelect}.bits());

  view->SetMouseInteract(MI{miMoveLayers, miResizeLayers});
  EXPECT_TRUE(gripDrawn());
  Drag(150, 100, 200, 140);
  EXPECT_EQ(R(TRect{Layer().OffsetX, Layer().OffsetY, Layer().GetWidth(), Layer().GetHeight()}),
            R(TRect{50, 40, 150, 100}))
      << "the layer grew by the drag";

  EXPECT_TRUE(view->SwitchLayerResizeRotate());
  EXPECT_EQ(view->GetMouseInteract().bits(), (MI{miMoveLayers, miRotateLayers}).bits());
  EXPECT_FALSE(gripDrawn()) << "no size grips while turning";
  const double angle = Layer().Angle;
  Drag(300, 60, 300, 200);
  EXPECT_NE(Layer().Angle, angle) << "a drag outside the layer turns it";

  EXPECT_FALSE(view->SwitchLayerResizeRotate());
  EXPECT_EQ(view->GetMouseInteract().bits(), (MI{miMoveLayers, miResizeLayers}).bits());
  EXPECT_TRUE(gripDrawn());
  const TRect before = Layer().ClientRect;
  Drag(before.Right, before.Bottom, before.Right + 30, before.Bottom + 20);
  EXPECT_EQ(Layer().ClientRect.Right, before.Right + 30);
  EXPECT_EQ(Layer().ClientRect.Bottom, before.Bottom + 20);

  // Moving alone starts turning.
  view->SetMouseInteract(MI{miMoveLayers});
  EXPECT_TRUE(view->SwitchLayerResizeRotate());
}

}  // namespace

}  // namespace viewinteract_layers_test
