// The display control's data model and lifecycle: a fresh view, Assign,
// MakeEmpty, the update locks, the version property, the client area of a
// view without a window.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/view/display/imagingview.h"
#include "tests/imaging/view/display/imagingview_test_support.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/ui/timers.h"
#include "platform/testing/session.h"

namespace imagingview_model_test {

namespace {

TEST(ImagingViewModel, AFreshViewHasItsDefaults) {
  Session session;
  TImagingView view;
  EXPECT_EQ(view.Width(), 105);
  EXPECT_EQ(view.Height(), 105);
  EXPECT_EQ(view.ZoomX, 100);
  EXPECT_EQ(view.ZoomY, 100);
  EXPECT_EQ(view.GetZoom(), 100);
  EXPECT_EQ(view.GetCursor(), 1785);
  EXPECT_EQ(view.Cursor, 1785);
  EXPECT_EQ(view.GetBackground(), static_cast<TColor>(0xFF00000F));
  ASSERT_EQ(view.GetLayerCount(), 1);
  EXPECT_EQ(view.Layers[0]->ShowFrame, 0);
  EXPECT_EQ(view.Layers[0]->Pinned, 1);
  EXPECT_EQ(view.Layers[0]->Bitmap, view.IMBitmap);
  EXPECT_EQ(view.LayersCurrent, 0);
  // The image lives in the legacy class-library bitmap.
  EXPECT_TRUE(view.GetLegacyBitmap());
  ASSERT_NE(view.Bitmap, nullptr);
  EXPECT_EQ(view.IMBitmap->VclBitmap(), view.Bitmap);
  EXPECT_EQ(view.GetVclBitmap(), view.Bitmap);
  EXPECT_EQ(view.GetSelectionOptions().bits(), 71);
  EXPECT_TRUE(view.GetSelectionOptions().contains(imsoAnimated));
  EXPECT_TRUE(view.GetSelectionOptions().contains(imsoCanScroll));
  EXPECT_FALSE(view.GetSelectionOptions().contains(imsoFilled));
  EXPECT_EQ(view.GetScrollBars(), ssBoth);
  EXPECT_TRUE(view.GetMouseInteract().empty());
  EXPECT_EQ(view.GetZoomFilter(), rfNone);
  EXPECT_TRUE(view.GetCenter());
  EXPECT_TRUE(view.DoubleBuffer);
  EXPECT_TRUE(view.EnableInteractionHints);
  EXPECT_EQ(view.GetDpiX(), 300);
  EXPECT_EQ(view.GetDpiY(), 300);
  EXPECT_EQ(view.UpdateBlockCount, 0);
  EXPECT_EQ(view.UpdateLockCount, 0);
  ASSERT_NE(view.BackBuffer, nullptr);
  EXPECT_EQ(view.BackBuffer->Width(), 10);
  EXPECT_EQ(view.BackBuffer->Location(), imTBitmap);
  ASSERT_NE(view.SelectionMask, nullptr);
  EXPECT_EQ(view.SelectionPolygons.size(), 1u);
  ASSERT_NE(view.MouseWheelParams, nullptr);
  EXPECT_EQ(view.MouseWheelParams->WheelAmount, 8);
  EXPECT_EQ(view.VScrollBarParams->LineStep, -1);
  EXPECT_EQ(view.GetWallPaper().Graphic(), nullptr);
  EXPECT_EQ(view.GetImagingVersion(), "3.0.0");
}

}  // namespace

namespace {


std::unique_ptr<TBitmap> SolidBitmap(TPixelFormat format, int32_t w, int32_t h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  return b;
}

TEST(ImagingViewModel, AssignTakesViewsAndClassLibraryBitmapsAndIgnoresOtherClasses) {
  Session session;
  struct Case {
    TPixelFormat source;
    TIMPixelFormatKind want;
  };
  // pf8bit and pf32bit are turned into im24RGB; pf1bit and pf24bit are kept.
  for (const Case& c : {Case{pf8bit, im24RGB}, Case{pf1bit, im1g}, Case{pf24bit, im24RGB}, Case{pf32bit, im24RGB}}) {
    SCOPED_TRACE(static_cast<int>(c.source));
    TImagingView view;
    int changes = 0;
    view.OnImageChange = [&](TObject*) { ++changes; };
    auto bmp = SolidBitmap(c.source, 7, 5);
    view.Assign(bmp.get());
    EXPECT_EQ(view.IMBitmap->Width(), 7);
    EXPECT_EQ(view.IMBitmap->Height(), 5);
    EXPECT_EQ(view.IMBitmap->CurrentPixelFormat(), c.want);
    EXPECT_EQ(changes, 1);
    // The legacy bitmap is still the one the image lives in.
    EXPECT_EQ(view.Bitmap, view.IMBitmap->VclBitmap());
    EXPECT_EQ(view.IMBitmap->Location(), imTBitmap);
  }

  TImagingView view;
  auto bmp = SolidBitmap(pf24bit, 4, 3);
  view.Assign(bmp.get());
  int changes = 0;
  view.OnImageChange = [&](TObject*) { ++changes; };
  // A class the view does not know changes nothing and fires nothing.
  TTimer other;
  view.Assign(&other);
  EXPECT_EQ(view.IMBitmap->Width(), 4);
  EXPECT_EQ(changes, 0);

  // Another view: its image, its Background (without the setter's effects)
  // and its resolution.
  TImagingView source;
  auto big = SolidBitmap(pf24bit, 9, 8);
  source.Assign(big.get());
  source.SetDpi(72, 144);
  source.SetBackground(clRed);
  view.Assign(&source);
  EXPECT_EQ(view.IMBitmap->Width(), 9);
  EXPECT_EQ(view.IMBitmap->Height(), 8);
  EXPECT_EQ(view.GetBackground(), clRed);
  EXPECT_EQ(view.GetDpiX(), 72);
  EXPECT_EQ(view.GetDpiY(), 144);
  EXPECT_EQ(changes, 1);
  // The source keeps its own image.
  EXPECT_NE(view.IMBitmap, source.IMBitmap);

  // nullptr clears the image to Background.
  view.SetBackground(clBlue);
  view.Assign(nullptr);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(3, 3).Red, 0);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(3, 3).Blue, 255);
}

TEST(ImagingViewModel, MakeEmptyClearAndIsEmpty) {
  Session session;
  TImagingView view;
  view.SetBackground(clLime);
  auto bmp = SolidBitmap(pf24bit, 30, 20);
  view.Assign(bmp.get());
  view.GetAlphaChannel();
  ASSERT_TRUE(view.HasAlphaChannel());
  EXPECT_FALSE(view.IsEmpty());

  view.Clear();
  EXPECT_FALSE(view.HasAlphaChannel());
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(29, 19).Green, 255);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(29, 19).Red, 0);

  view.MakeEmpty();
  EXPECT_EQ(view.IMBitmap->Width(), 1);
  EXPECT_EQ(view.IMBitmap->Height(), 1);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(0, 0).Green, 255);
  EXPECT_TRUE(view.IsEmpty());

  // A fresh view's empty image becomes 1 x 1 as well.
  TImagingView fresh;
  fresh.MakeEmpty();
  EXPECT_EQ(fresh.IMBitmap->Width(), 1);
  EXPECT_EQ(fresh.IMBitmap->Height(), 1);

  // Empty means narrower than 2 AND lower than 2.
  struct Size {
    int32_t w, h;
    bool empty;
  };
  for (const Size& s : {Size{1, 1, true}, Size{1, 100, false}, Size{100, 1, false}, Size{2, 2, false}}) {
    auto b = SolidBitmap(pf24bit, s.w, s.h);
    view.Assign(b.get());
    EXPECT_EQ(view.IsEmpty(), s.empty) << s.w << " x " << s.h;
  }
}

TEST(ImagingViewModel, LockCountOnlyDefersWhileTheBlockCountStopsLayout) {
  Session session;
  CountingView view;
  view.updates = 0;

  view.LockUpdate();
  view.LockUpdate();
  EXPECT_EQ(view.UpdateLockCount, 2);
  EXPECT_EQ(view.UnlockUpdate(), 1);
  EXPECT_EQ(view.updates, 0);
  EXPECT_EQ(view.UnlockUpdate(), 0);
  EXPECT_EQ(view.updates, 1);
  // Unlocking below 0 keeps 0 and still lays out.
  EXPECT_EQ(view.UnlockUpdate(), 0);
  EXPECT_EQ(view.updates, 2);
  view.LockUpdate();
  EXPECT_EQ(view.UnlockUpdateNoRefresh(), 0);
  EXPECT_EQ(view.UnlockUpdateNoRefresh(), 0);
  EXPECT_EQ(view.updates, 2);

  view.DisableUpdate();
  view.DisableUpdate();
  EXPECT_EQ(view.UpdateBlockCount, 2);
  view.EnableUpdate();
  EXPECT_EQ(view.updates, 2);
  view.EnableUpdate();
  EXPECT_EQ(view.UpdateBlockCount, 0);
  EXPECT_EQ(view.updates, 3);
  // Enabling what is not disabled does nothing.
  view.EnableUpdate();
  EXPECT_EQ(view.UpdateBlockCount, 0);
  EXPECT_EQ(view.updates, 3);
}

TEST(ImagingViewModel, WithoutAParentTheViewHasNoWindowAndAFixedClientArea) {
  Session session;
  TImagingView view;
  int paints = 0;
  view.OnPaint = [&](TObject*) { ++paints; };
  EXPECT_FALSE(view.HasParentWindow());
  EXPECT_EQ(view.GetClientAreaWidth(), 50);
  EXPECT_EQ(view.GetClientAreaHeight(), 50);
  view.SetBounds(0, 0, 300, 120);
  view.OffscreenPaint = true;
  EXPECT_EQ(view.GetClientAreaWidth(), 300);
  EXPECT_EQ(view.GetClientAreaHeight(), 120);
  view.Paint();
  view.Update();
  view.SetDrawVersion(true);
  EXPECT_EQ(paints, 0);

  TForm& form = session.hostForm(400, 300);
  TImagingView shown;
  shown.SetParent(&form);
  shown.OnPaint = [&](TObject*) { ++paints; };
  EXPECT_TRUE(shown.HasParentWindow());
  EXPECT_EQ(shown.GetClientAreaWidth(), shown.ClientWidth());
  shown.Paint();
  EXPECT_EQ(paints, 1);
}

TEST(ImagingViewModel, ImagingVersionIgnoresWhatIsSet) {
  Session session;
  TImagingView view;
  view.SetImagingVersion("9.9.9");
  view.SetImagingVersion("");
  EXPECT_EQ(view.GetImagingVersion(), "3.0.0");
}

TEST(ImagingViewModel, DesigningMakesTheImageFollowBackgroundAndSize) {
  Session session;
  TImagingView view;
  auto bmp = SolidBitmap(pf24bit, 10, 10);
  view.Assign(bmp.get());
  // Not designing: the colour is stored, the image stays as it is.
  view.SetBackground(clRed);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(5, 5).Red, 0);
  view.SetBounds(0, 0, 40, 30);
  EXPECT_EQ(view.IMBitmap->Width(), 10);

  view.SetDesigning(true);
  view.SetBackground(clBlue);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(5, 5).Blue, 255);
  view.SetBounds(0, 0, 40, 30);
  EXPECT_EQ(view.IMBitmap->Width(), 40);
  EXPECT_EQ(view.IMBitmap->Height(), 30);
  EXPECT_EQ(view.IMBitmap->GetPixelAsRGB(39, 29).Blue, 255);
  view.SetDesigning(false);
}

TEST(ImagingViewModel, TheNavigatorIsForgottenWhenItGoes) {
  Session session;
  TImagingView view;
  auto nav = std::make_unique<TImagingView>();
  view.SetNavigator(nav.get());
  EXPECT_EQ(view.Navigator, nav.get());
  nav.reset();
  EXPECT_EQ(view.Navigator, nullptr);
}

TEST(ImagingViewModel, OwnComponentsAreMadeOnceAttachedAndGetTheHandlers) {
  Session session;
  TImagingView view;
  EXPECT_EQ(view.OwnIO(), nullptr);
  EXPECT_EQ(view.OwnProc(), nullptr);
  int progress = -1;
  view.SetOnProgress([&](TObject*, int32_t per) { progress = per; });
  TImagingIO& io = view.GetIOComponent();
  EXPECT_EQ(&io, &view.GetIOComponent());
  EXPECT_EQ(io.AttachedImaging(), &view);
  ASSERT_TRUE(io.OnProgress);
  io.OnProgress(&io, 7);
  EXPECT_EQ(progress, 7);
  TImagingProc& proc = view.GetProcComponent();
  EXPECT_EQ(proc.AttachedImaging(), &view);
  // A handler set later reaches both.
  int finished = 0;
  view.SetOnFinishWork([&](TObject*) { ++finished; });
  io.OnFinishWork(&io);
  proc.OnFinishWork(&proc);
  EXPECT_EQ(finished, 2);
  // Both components work on the view's image.
  EXPECT_EQ(view.BitmapChangeCallbackCount(), 2);
}

TEST(ImagingViewModel, ListenersHearOfTheViewGoing) {
  Session session;
  auto view = std::make_unique<TImagingView>();
  bool destroying = false;
  TIMBitmap* seen = reinterpret_cast<TIMBitmap*>(1);
  view->AddBitmapChangeCallback([&](TIMView* v, bool d) {
    destroying = d;
    seen = v->GetIMBitmap();
  });
  view.reset();
  EXPECT_TRUE(destroying);
  // The layers are gone by then, and the view says so.
  EXPECT_EQ(seen, nullptr);
}

}  // namespace

}  // namespace imagingview_model_test
