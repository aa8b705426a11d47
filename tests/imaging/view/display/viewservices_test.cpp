// The display control's services: its own I/O and processing components and
// the events forwarded to them, the alpha channel, the legacy bitmap and a
// second view driven as navigator.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "tests/support/geometry_values.h"

namespace viewservices_test {

namespace {

// Records the components it watches being destroyed.
class FreeWatcher : public TComponent {
 public:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) removed.push_back(component);
  }
  std::vector<TComponent*> removed;
};

TEST(ViewServices, OwnComponentsAreMadeOnceAttachedAndFreedWithTheView) {
  Session session;
  FreeWatcher watcher;
  TComponent* io = nullptr;
  TComponent* proc = nullptr;
  {
    auto view = std::make_unique<TImagingView>();
    EXPECT_EQ(view->OwnIO(), nullptr);
    TImagingIO& first = view->GetIOComponent();
    EXPECT_EQ(&first, &view->GetIOComponent());
    EXPECT_EQ(first.AttachedImaging(), view.get());
    TImagingProc& p = view->GetProcComponent();
    EXPECT_EQ(&p, &view->GetProcComponent());
    io = &first;
    proc = &p;
    first.FreeNotification(&watcher);
    p.FreeNotification(&watcher);
  }
  EXPECT_EQ(watcher.removed, (std::vector<TComponent*>{io, proc}));
}

TEST(ViewServices, HandlersSetAfterTheComponentsExistReachThem) {
  Session session;
  TImagingView view;
  TImagingIO& io = view.GetIOComponent();
  TImagingProc& proc = view.GetProcComponent();
  std::vector<int32_t> progress;
  int finished = 0, undos = 0;
  view.SetOnProgress([&](TObject*, int32_t per) { progress.push_back(per); });
  view.SetOnFinishWork([&](TObject*) { ++finished; });
  view.SetOnSaveUndo([&](TObject*, TIMUndoSource) { ++undos; });
  ASSERT_TRUE(io.OnProgress && proc.OnProgress && io.OnFinishWork && proc.OnFinishWork && proc.OnSaveUndo);
  io.OnProgress(&io, 30);
  proc.OnProgress(&proc, 60);
  io.OnFinishWork(&io);
  proc.OnSaveUndo(&proc, imuImage);
  EXPECT_EQ(progress, (std::vector<int32_t>{30, 60}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(undos, 1);
  // Cleared on the view, cleared on the components.
  view.SetOnProgress(nullptr);
  EXPECT_FALSE(io.OnProgress);
  EXPECT_FALSE(proc.OnProgress);
}

TEST(ViewServices, LegacyBitmapOffThenOnSwitchesTheWrappedBitmapAndTellsAttachedComponents) {
  Session session;
  TImagingView view;
  ASSERT_TRUE(view.IMBitmap->AllocateImage(8, 6, im24RGB));
  view.IMBitmap->SetPixel24(3, 2, TIMRGB{10, 20, 30});
  int notices = 0;
  view.AddBitmapChangeCallback([&](TIMView*, bool destroying) {
    if (!destroying) ++notices;
  });
  ASSERT_NE(view.Bitmap, nullptr);
  view.SetLegacyBitmap(false);
  EXPECT_EQ(view.Bitmap, nullptr);
  EXPECT_FALSE(view.GetLegacyBitmap());
  EXPECT_EQ(notices, 1);
  view.SetLegacyBitmap(false);  // unchanged: nothing
  EXPECT_EQ(notices, 1);
  view.SetLegacyBitmap(true);
  ASSERT_NE(view.Bitmap, nullptr);
  EXPECT_EQ(view.Bitmap, view.IMBitmap->VclBitmap());
  EXPECT_EQ(notices, 2);
  // The pixels came through both moves.
  const TIMRGB p = view.IMBitmap->GetPixelAsRGB(3, 2);
  const TIMRGB q{10, 20, 30};
  EXPECT_EQ((std::vector<int>{p.Red, p.Green, p.Blue}), (std::vector<int>{q.Red, q.Green, q.Blue}));
}

TEST(ViewServices, RemovingTheAlphaChannelMergesOntoTheBackgroundOnlyWhenAsked) {
  struct Case {
    bool merge;
    int red, green, blue;
  };
  // Red at alpha 128 over white: each channel half way to 255.
  for (const Case& c : {Case{true, 255, 127, 127}, Case{false, 255, 0, 0}}) {
    SCOPED_TRACE(c.merge);
    Session session;
    TImagingView view;
    view.SetBackground(clWhite);
    ASSERT_TRUE(view.IMBitmap->AllocateImage(2, 2, im24RGB));
    view.IMBitmap->FillWithValue(0x0000FF);
    EXPECT_FALSE(view.HasAlphaChannel());
    TIMBitmap* alpha = view.GetAlphaChannel();
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(view.HasAlphaChannel());
    alpha->FillWithValue(128);
    view.RemoveAlphaChannel(c.merge);
    EXPECT_FALSE(view.HasAlphaChannel());
    const TIMRGB p = view.IMBitmap->GetPixelAsRGB(1, 1);
    EXPECT_EQ(p.Red, c.red);
    EXPECT_NEAR(p.Green, c.green, 1);
    EXPECT_NEAR(p.Blue, c.blue, 1);
  }
}

// This view shows a 400 x 300 image at zoom 100 in a client of 196 x 146;
// the navigator fits the whole image.
struct Navigation : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(700, 400);
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>(&form);
  std::unique_ptr<TImagingView> navigator = std::make_unique<TImagingView>(&form);

  void SetUp() override {
    view->SetBounds(0, 0, 200, 150);
    view->SetParent(&form);
    navigator->SetBounds(300, 0, 204, 154);
    navigator->SetParent(&form);
    session.pump();
    ASSERT_TRUE(view->IMBitmap->AllocateImage(400, 300, im24RGB));
    view->IMBitmap->FillWithValue(0x808080);
    view->Update();
    session.pump();
    view->SetNavigator(navigator.get());
    session.pump();
  }
  // The part of the image this view shows.
  TRect Visible() {
    return TRect{view->ScreenToImageX(view->ImageOffsetX), view->ScreenToImageY(view->ImageOffsetY),
                 view->ScreenToImageX(view->ImageOffsetX + view->ShownWidth),
                 view->ScreenToImageY(view->ImageOffsetY + view->ShownHeight)};
  }
  TRect NavigatorBox() {
    return TRect{navigator->SelX1(), navigator->SelY1(), navigator->SelX2() + 1, navigator->SelY2() + 1};
  }
};

TEST_F(Navigation, TheNavigatorShowsTheWholeImageWithTheVisibleAreaAsAFixedSelection) {
  EXPECT_EQ(navigator->IMBitmap, view->IMBitmap);
  EXPECT_TRUE(navigator->AutoFit);
  EXPECT_EQ(navigator->GetMouseInteract(), TIMMouseInteract{miSelect});
  EXPECT_EQ(navigator->SelectionBase, imsbBitmap);
  EXPECT_EQ(navigator->SelectionAspectRatio, 0);
  EXPECT_FALSE(navigator->GetSelectionOptions().contains(imsoSizeable));
  EXPECT_TRUE(navigator->Selected);
  const TRect v = Visible();
  EXPECT_EQ(navigator->SelectionFixedWidth, v.Right - v.Left);
  EXPECT_EQ(R(NavigatorBox()), R(v));
  // The whole image fits the navigator.
  EXPECT_LE(navigator->ShownWidth, navigator->GetClientAreaWidth());
  EXPECT_LE(navigator->ZoomX, 100);
}

TEST_F(Navigation, ScrollingThisViewMovesTheNavigatorsSelection) {
  view->SetScrollPosition(120, 70);
  session.pump();
  EXPECT_EQ(R(NavigatorBox()), R(Visible()));
  EXPECT_EQ(navigator->SelX1(), 120);
  EXPECT_EQ(navigator->SelY1(), 70);
}

TEST_F(Navigation, DraggingTheNavigatorsSelectionScrollsThisView) {
  ASSERT_FALSE(navigator->SelectionPolygon().Points.empty());
  const TPoint corner = navigator->SelectionPolygon().Points[0];
  const int32_t cx = navigator->Layers[0]->LayerToScreenX(corner.X + 20);
  const int32_t cy = navigator->Layers[0]->LayerToScreenY(corner.Y + 20);
  driver.mouseDown(*navigator, cx, cy);
  driver.mouseMove(*navigator, cx + 30, cy + 20);
  driver.mouseUp(*navigator, cx + 30, cy + 20);
  EXPECT_GT(view->ViewX, 0);
  EXPECT_GT(view->ViewY, 0);
  EXPECT_EQ(view->ViewX, navigator->SelX1());
  EXPECT_EQ(view->ViewY, navigator->SelY1());
}

// After a zoom that keeps no common zoom the vertical position follows ZoomY.
TEST_F(Navigation, UnequalZoomsScrollEachAxisByItsOwnZoom) {
  view->SetZoomX(200);
  view->SetZoomY(100);
  session.pump();
  navigator->SelectionBase = imsbBitmap;
  navigator->SelectRect(50, 40, 100, 100, 0);
  view->NavigatorSelectionChanging(navigator.get());
  EXPECT_EQ(view->ViewX, 100);
  EXPECT_EQ(view->ViewY, 40);
}

// A layer added and made current is not the picture: the navigator shows
// the composition of all layers, and the image alone once they are gone.
TEST_F(Navigation, WithSeveralLayersTheNavigatorShowsTheirComposition) {
  const int32_t index = view->AddLayer();
  TIMLayer& square = *view->GetLayer(index);
  ASSERT_TRUE(square.Bitmap->AllocateImage(50, 40, im24RGB));
  square.Bitmap->FillWithValue(static_cast<double>(RGB(255, 0, 0)));
  square.OffsetX = 100;
  square.OffsetY = 60;
  view->Update();
  session.pump();
  ASSERT_EQ(view->IMBitmap, square.Bitmap) << "the square is the current layer";
  TIMBitmap& shown = *navigator->IMBitmap;
  EXPECT_NE(&shown, square.Bitmap);
  ASSERT_EQ(shown.Width(), 400);
  ASSERT_EQ(shown.Height(), 300);
  const TIMRGB inSquare = shown.GetPixel24(120, 80), outside = shown.GetPixel24(20, 20);
  EXPECT_EQ(inSquare.Red, 255);
  EXPECT_EQ(inSquare.Green, 0);
  EXPECT_EQ(outside.Red, 0x80);
  EXPECT_EQ(outside.Green, 0x80);
  EXPECT_EQ(R(NavigatorBox()), R(Visible())) << "the selection still frames what this view shows";
  // Scrolling moves the frame over the same composition.
  view->SetScrollPosition(100, 50);
  session.pump();
  EXPECT_EQ(navigator->IMBitmap, &shown);
  EXPECT_EQ(R(NavigatorBox()), R(Visible()));

  view->SetCurrentLayer(0);
  view->RemoveLayer(index);
  session.pump();
  EXPECT_EQ(navigator->IMBitmap, view->IMBitmap);
  EXPECT_EQ(view->NavigatorComposition, nullptr);
}

TEST_F(Navigation, UnlinkingGivesTheNavigatorItsOwnBitmapAndAFreedNavigatorIsForgotten) {
  view->SetNavigator(nullptr);
  EXPECT_NE(navigator->IMBitmap, view->IMBitmap);
  EXPECT_FALSE(navigator->OnSelectionChanging);
  view->SetNavigator(navigator.get());
  navigator.reset();
  EXPECT_EQ(view->Navigator, nullptr);
  view->SetScrollPosition(10, 10);  // nothing left to update
  EXPECT_EQ(view->ViewX, 10);
}

}  // namespace

}  // namespace viewservices_test
