#include "imaging/iocomponent/imagingio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/ui/extctrls.h"
#include "tests/imaging/io/io_test_support.h"

namespace imagingio_test {

using iotest::FakeView;

using iotest::AttachLendingView;

namespace {
std::unique_ptr<TBitmap> MakeVcl(int32_t w, int32_t h) { return iotest::MakeVcl(w, h); }
std::unique_ptr<TIMBitmap> MakeIm(int32_t w, int32_t h, TIMPixelFormatKind f = im24RGB) {
  return iotest::Make(w, h, f);
}
}  // namespace

TEST(ImagingIOAttach, NewComponentOwnsAnEmptyBitmapAndHasItsDefaults) {
  TImagingIO io;
  ASSERT_NE(io.WorkBitmap(), nullptr);
  EXPECT_TRUE(io.OwnsWorkBitmap());
  EXPECT_EQ(io.AttachedImaging(), nullptr);
  EXPECT_EQ(io.AttachedTImage(), nullptr);
  EXPECT_EQ(io.AttachedVclBitmap(), nullptr);
  EXPECT_EQ(io.ViewCallbackHandle(), -1);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_FALSE(io.BackgroundMode.load());
  EXPECT_TRUE(io.SimplifiedParamsDialogs);
  EXPECT_EQ(io.DialogsMeasureUnit, imduInches);
  EXPECT_EQ(io.PrintResampleFilter, rfFastLinear);
  EXPECT_EQ(io.GetMonoReductionMethod(), 1);
  EXPECT_TRUE(io.ResetPrinterFlag);
  EXPECT_EQ(io.IoThreadCount(), 0);
  EXPECT_EQ(io.Parameters().OwnerIO, &io);
  EXPECT_EQ(io.ScannerParams().Owner(), &io);
  EXPECT_TRUE(io.ProgressMethod != nullptr);
  EXPECT_EQ(io.WiaObject(), nullptr);
  EXPECT_EQ(io.DShowObject(), nullptr);
  EXPECT_FALSE(io.GetNativePixelFormat());
  io.SetNativePixelFormat(true);
  EXPECT_TRUE(io.GetNativePixelFormat());
  io.StateWord = 7;
  io.ClearStateWord();
  EXPECT_EQ(io.StateWord, 0);
}

// One row per way of giving the component its working bitmap.
TEST(ImagingIOAttach, AttachmentStates) {
  enum Kind { Own, Callers, ViewIm, ViewVcl, Control };
  struct Case {
    Kind kind;
    bool owns;
    bool viewAttached;
    bool controlAttached;
    bool wrapsVcl;
  };
  const Case cases[] = {
      {Own, true, false, false, false},     {Callers, false, false, false, false},
      {ViewIm, false, true, false, false},  {ViewVcl, true, true, false, true},
      {Control, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TImagingIO io;
    auto callers = MakeIm(4, 3);
    FakeView view;
    auto viewIm = MakeIm(5, 2);
    auto viewVcl = MakeVcl(6, 4);
    TImage control;
    control.Picture().Bitmap().Assign(*MakeVcl(7, 5));
    switch (c.kind) {
      case Own:
        break;
      case Callers:
        io.AttachIMBitmap(callers.get());
        EXPECT_EQ(io.WorkBitmap(), callers.get());
        break;
      case ViewIm:
        view.im = viewIm.get();
        io.SetAttachedImaging(&view);
        EXPECT_EQ(io.WorkBitmap(), viewIm.get());
        break;
      case ViewVcl:
        view.vcl = viewVcl.get();
        io.SetAttachedImaging(&view);
        EXPECT_EQ(io.AttachedVclBitmap(), viewVcl.get());
        EXPECT_EQ(io.WorkBitmap()->GetWidth(), 6);
        break;
      case Control:
        io.SetAttachedTImage(&control);
        EXPECT_EQ(io.AttachedVclBitmap(), &control.Picture().Bitmap());
        EXPECT_EQ(io.WorkBitmap()->GetWidth(), 7);
        break;
    }
    EXPECT_EQ(io.OwnsWorkBitmap(), c.owns);
    EXPECT_EQ(io.AttachedImaging() != nullptr, c.viewAttached);
    EXPECT_EQ(io.ViewCallbackHandle() >= 0, c.viewAttached);
    EXPECT_EQ(view.callbacks.size(), c.viewAttached ? 1u : 0u);
    EXPECT_EQ(io.AttachedTImage() != nullptr, c.controlAttached);
    EXPECT_EQ(io.AttachedVclBitmap() != nullptr, c.wrapsVcl);
    EXPECT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{}));
  }
}

TEST(ImagingIOAttach, DetachingAViewWrapperGivesANewOwnBitmapAndForgetsTheVclBitmap) {
  TImagingIO io;
  FakeView view;
  auto vcl = MakeVcl(6, 4);
  view.vcl = vcl.get();
  io.SetAttachedImaging(&view);
  io.SetAttachedImaging(nullptr);
  EXPECT_TRUE(io.OwnsWorkBitmap());
  EXPECT_NE(io.WorkBitmap(), nullptr);
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 0);
  EXPECT_EQ(io.AttachedVclBitmap(), nullptr);
  EXPECT_TRUE(view.callbacks.empty());
}

TEST(ImagingIOAttach, DestroyedViewIsForgottenAndItsBitmapNotTouched) {
  TImagingIO io;
  auto lent = MakeIm(5, 5);
  {
    FakeView view;
    view.im = lent.get();
    io.SetAttachedImaging(&view);
    EXPECT_EQ(io.WorkBitmap(), lent.get());
  }
  EXPECT_EQ(io.AttachedImaging(), nullptr);
  EXPECT_EQ(io.ViewCallbackHandle(), -1);
  EXPECT_TRUE(io.OwnsWorkBitmap());
  EXPECT_NE(io.WorkBitmap(), lent.get());
}

TEST(ImagingIOAttach, RemovalNoticeAloneAlsoForgetsTheView) {
  // A view that dies without calling its callbacks: the free notice does.
  class SilentView : public FakeView {
   public:
    ~SilentView() override { callbacks.clear(); }
  };
  TImagingIO io;
  auto vcl = MakeVcl(3, 3);
  {
    SilentView view;
    view.vcl = vcl.get();
    io.SetAttachedImaging(&view);
  }
  EXPECT_EQ(io.AttachedImaging(), nullptr);
  EXPECT_EQ(io.AttachedVclBitmap(), nullptr);
  EXPECT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{}));
}

TEST(ImagingIOAttach, ImageControlGoneOrDetachedLeavesNoVclBitmapBehind) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    TImagingIO io;
    auto control = std::make_unique<TImage>();
    control->Picture().Bitmap().Assign(*MakeVcl(4, 4));
    io.SetAttachedTImage(control.get());
    if (destroy) {
      control.reset();
    } else {
      io.SetAttachedTImage(nullptr);
    }
    EXPECT_EQ(io.AttachedTImage(), nullptr);
    EXPECT_EQ(io.AttachedVclBitmap(), nullptr);
    EXPECT_EQ(io.GetVclBitmap(), nullptr);
    EXPECT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{}));
    EXPECT_EQ(io.WorkBitmap()->GetWidth(), 0);
  }
}

TEST(ImagingIOAttach, ImageControlWhilstAViewLendsItsBitmapLeavesTheLentBitmapAlone) {
  TImagingIO io;
  FakeView view;
  auto lent = MakeIm(5, 5);
  AttachLendingView(io, view, lent.get(), false, false);
  TImage control;
  control.Picture().Bitmap().Assign(*MakeVcl(2, 2));
  io.SetAttachedTImage(&control);
  EXPECT_EQ(io.AttachedImaging(), nullptr);
  EXPECT_TRUE(io.OwnsWorkBitmap());
  EXPECT_EQ(lent->GetWidth(), 5);
  EXPECT_EQ(lent->Location() == imTBitmap, false);
  // Detaching the control with a caller's bitmap attached releases nothing.
  auto callers = MakeIm(3, 3);
  io.AttachIMBitmap(callers.get());
  io.SetAttachedTImage(nullptr);
  EXPECT_EQ(callers->GetWidth(), 3);
}

TEST(ImagingIOAttach, PictureGivenAnotherGraphicIsFollowed) {
  TImagingIO io;
  TImage control;
  control.Picture().Bitmap().Assign(*MakeVcl(4, 4));
  io.SetAttachedTImage(&control);
  control.Picture().SetGraphic(MakeVcl(9, 2));
  ASSERT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{}));
  EXPECT_EQ(io.AttachedVclBitmap(), control.Picture().Graphic());
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 9);
}

TEST(ImagingIOAttach, NilCallersBitmapStopsWhileAViewIsAttachedElseLeavesNoBitmap) {
  TImagingIO io;
  FakeView view;
  auto lent = MakeIm(2, 2);
  AttachLendingView(io, view, lent.get(), false, false);
  io.AttachIMBitmap(nullptr);
  EXPECT_EQ(io.AttachedImaging(), &view);
  EXPECT_TRUE(view.callbacks.empty());
  EXPECT_EQ(io.WorkBitmap(), lent.get());

  TImagingIO bare;
  bare.AttachIMBitmap(nullptr);
  EXPECT_EQ(bare.WorkBitmap(), nullptr);
  EXPECT_FALSE(bare.PrepareBitmap(TIMPixelFormatSet{}));
  bare.SetMonoReductionMethod(0);  // no bitmap: only the field
  EXPECT_EQ(bare.GetMonoReductionMethod(), 0);
}

TEST(ImagingIOAttach, ViewChangeNoticeFollowsTheViewAndTakesItsResolution) {
  TImagingIO io;
  FakeView view;
  auto first = MakeIm(2, 2);
  auto second = MakeIm(3, 3);
  view.im = first.get();
  io.SetAttachedImaging(&view);
  view.im = second.get();
  view.dpiX = 150;
  view.dpiY = 75;
  view.NotifyChange();
  EXPECT_EQ(io.WorkBitmap(), second.get());
  EXPECT_EQ(io.Parameters().DpiX, 150);
  EXPECT_EQ(io.Parameters().DpiY, 75);
}

TEST(ImagingIOAttach, BackgroundGoesToTheViewOnlyWhenAsked) {
  TImagingIO io;
  io.SetBackground(0x123456);
  EXPECT_EQ(io.GetBackground(), 0x123456);
  FakeView view;
  auto lent = MakeIm(2, 2);
  view.background = 0x111111;
  AttachLendingView(io, view, lent.get(), false, false);
  EXPECT_EQ(io.GetBackground(), 0x111111);
  io.SetBackground(0x222222);
  EXPECT_EQ(view.background, 0x111111);
  io.ChangeViewBackground = true;
  io.SetBackground(0x222222);
  EXPECT_EQ(view.background, 0x222222);
}

TEST(ImagingIOAttach, PrepareBitmapChecksTheFormatWithoutConverting) {
  TImagingIO io;
  auto gray = MakeIm(3, 3, im8g);
  io.AttachIMBitmap(gray.get());
  EXPECT_FALSE(io.PrepareBitmap(TIMPixelFormatSet{im24RGB}));
  EXPECT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{}));
  EXPECT_TRUE(io.PrepareBitmap(TIMPixelFormatSet{im24RGB, im8g}));
  EXPECT_EQ(gray->GetPixelFormat(), im8g);
}

TEST(ImagingIOAttach, MonoReductionMethodReachesTheWorkingBitmap) {
  TImagingIO io;
  io.SetMonoReductionMethod(0);
  EXPECT_EQ(io.WorkBitmap()->MonoReductionMethod, 0);
  io.SetAttachedImaging(nullptr);  // a new own bitmap keeps the setting
  EXPECT_EQ(io.WorkBitmap()->MonoReductionMethod, 0);
}

TEST(ImagingIORefresh, ViewIsUpdatedAndAWrappedBitmapMarkedModified) {
  TImagingIO io;
  FakeView view;
  auto lent = MakeIm(2, 2);
  AttachLendingView(io, view, lent.get(), false, false);
  io.RefreshTarget();
  EXPECT_EQ(view.updates, 1);
  EXPECT_EQ(view.changes, 1);

  TImagingIO wrapped;
  TImage control;
  control.Picture().Bitmap().Assign(*MakeVcl(2, 2));
  wrapped.SetAttachedTImage(&control);
  control.Picture().Bitmap().Modified = false;
  wrapped.WorkBitmap()->GetAlphaBitmap();
  wrapped.RefreshTarget();
  EXPECT_TRUE(control.Picture().Bitmap().Modified);
  EXPECT_FALSE(wrapped.WorkBitmap()->HasAlphaBitmap());
}

}  // namespace imagingio_test
