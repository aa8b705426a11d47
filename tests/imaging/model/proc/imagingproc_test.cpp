#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/mask/immask.h"

#include <gtest/gtest.h>

#include "platform/ui/extctrls.h"
#include "tests/imaging/model/proc_test_support.h"

namespace imagingproc_test {

namespace {

using proctest::FakeView;
using proctest::Make;
using proctest::MakeVcl;
using proctest::Pixels;
using proctest::VclPixels;

TEST(ImagingProcFrame, CreatedWithoutOwnerHasNoAutoUndo) {
  TImagingProc proc;
  EXPECT_FALSE(proc.AutoUndo);
  EXPECT_TRUE(proc.AutoConvertFormat);
  EXPECT_EQ(proc.UndoLimit, 1);
  EXPECT_EQ(proc.MsgLanguage, msSystem);
  EXPECT_EQ(proc.ViewCallbackHandle(), -1);
  EXPECT_TRUE(proc.PreviewsParams.contains(prppShowResetButton));
  EXPECT_TRUE(proc.PreviewsParams.contains(prppHardReset));
  EXPECT_FALSE(proc.PreviewsParams.contains(prppDefaultLockPreview));
  ASSERT_NE(proc.WorkingBitmap(), nullptr);
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
  EXPECT_TRUE(proc.OwnsBitmap());
  EXPECT_EQ(proc.GetBackground(), 0);

  TComponent owner;
  TImagingProc* owned = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  EXPECT_TRUE(owned->AutoUndo);
}

TEST(ImagingProcFrame, FireFinishWorkSendsHundredFirst) {
  TImagingProc proc;
  std::vector<std::string> calls;
  proc.OnFinishWork = [&](TObject* s) {
    EXPECT_EQ(s, &proc);
    calls.push_back("finish");
  };
  proc.FireFinishWork();
  EXPECT_EQ(calls, (std::vector<std::string>{"finish"}));
  proc.OnProgress = [&](TObject*, int32_t p) { calls.push_back("progress " + std::to_string(p)); };
  calls.clear();
  proc.FireFinishWork();
  EXPECT_EQ(calls, (std::vector<std::string>{"progress 100", "finish"}));
}

TEST(ImagingProcFrame, FormatPreferenceAndFallback) {
  struct Row {
    TIMPixelFormatKind from;
    TIMPixelFormatSet allowed;
    bool autoConvert;
    bool result;
    TIMPixelFormatKind after;
  } rows[] = {
      {im8g, {}, true, true, im8g},                       // empty set accepts all
      {im8g, {im8g, im24RGB}, true, true, im8g},          // already accepted
      {im8g, {im24RGB}, true, true, im24RGB},             // row: im16gray, im32f, im24RGB
      {im1g, {im24RGB}, true, true, im24RGB},             // row: im8g, im16gray, im32f, im24RGB
      {im24RGB, {im32RGBX}, true, true, im32RGBX},        // not in the row: highest accepted
      {im8g, {im24RGB}, false, false, im8g},              // no conversion allowed
  };
  for (const Row& r : rows) {
    auto b = Make(4, 3, r.from);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.AutoConvertFormat = r.autoConvert;
    EXPECT_EQ(proc.EnsurePixelFormat(r.allowed), r.result) << int(r.from);
    EXPECT_EQ(b->GetPixelFormat(), r.after) << int(r.from);
  }
  EXPECT_EQ(FormatPreferenceTable[im8g][2], im24RGB);
  EXPECT_EQ(FormatPreferenceTable[im24RGB][6], 0);
  TImagingProc none;
  none.AttachIMBitmap(nullptr);
  EXPECT_FALSE(none.PrepareBitmap({}));
}

TEST(ImagingProcFrame, AttachingBitmapsAndTBitmaps) {
  auto mine = Make(5, 4, im24RGB);
  const std::vector<uint8_t> before = Pixels(*mine);
  TImagingProc proc;
  proc.AttachIMBitmap(mine.get());
  EXPECT_EQ(proc.WorkingBitmap(), mine.get());
  EXPECT_FALSE(proc.OwnsBitmap());

  // Wrapping a TBitmap never turns the borrowed bitmap into the wrapper.
  auto vcl = MakeVcl(7, 3);
  proc.AttachVclBitmap(vcl.get());
  EXPECT_NE(proc.WorkingBitmap(), mine.get());
  EXPECT_TRUE(proc.OwnsBitmap());
  EXPECT_EQ(proc.AttachedVclBitmap(), vcl.get());
  EXPECT_EQ(proc.WorkingBitmap()->Location(), imTBitmap);
  EXPECT_EQ(proc.WorkingBitmap()->GetWidth(), 7);
  EXPECT_EQ(Pixels(*mine), before);
  EXPECT_EQ(mine->GetWidth(), 5);

  // The TBitmap's size changes are picked up by the next operation.
  vcl->SetSize(9, 2);
  EXPECT_TRUE(proc.PrepareBitmap({}));
  EXPECT_EQ(proc.WorkingBitmap()->GetWidth(), 9);

  proc.AttachVclBitmap(nullptr);  // nothing attached: the working image empties
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
  EXPECT_EQ(proc.AttachedVclBitmap(), nullptr);
}

TEST(ImagingProcFrame, RefreshMarksTBitmapModifiedAndDropsAlpha) {
  auto vcl = MakeVcl(4, 4);
  TImagingProc proc;
  proc.AttachVclBitmap(vcl.get());
  proc.WorkingBitmap()->GetAlphaBitmap();
  ASSERT_TRUE(proc.WorkingBitmap()->HasAlphaBitmap());
  EXPECT_FALSE(vcl->Modified);
  proc.Sharpen(5, 4);
  EXPECT_TRUE(vcl->Modified);
  EXPECT_FALSE(proc.WorkingBitmap()->HasAlphaBitmap());
}

TEST(ImagingProcFrame, ViewAttachmentFollowsTheView) {
  auto image = Make(6, 6, im24RGB);
  auto view = std::make_unique<FakeView>();
  view->im = image.get();
  view->background = 0x123456;
  TImagingProc proc;
  proc.SetAttachedImaging(view.get());
  EXPECT_EQ(proc.AttachedImaging(), view.get());
  EXPECT_EQ(proc.WorkingBitmap(), image.get());
  EXPECT_FALSE(proc.OwnsBitmap());
  EXPECT_GE(proc.ViewCallbackHandle(), 0);
  EXPECT_EQ(view->callbacks.size(), 1u);
  EXPECT_EQ(proc.GetBackground(), 0x123456);
  proc.SetBackground(0x00FF00);
  EXPECT_EQ(view->background, 0x00FF00);

  proc.Sharpen(5, 4);
  EXPECT_EQ(view->updates, 1);
  EXPECT_EQ(view->changes, 1);

  // A change notice picks up the view's current bitmap.
  auto other = Make(3, 3, im24RGB);
  view->im = other.get();
  view->NotifyChange();
  EXPECT_EQ(proc.WorkingBitmap(), other.get());

  // Destroying the view detaches it.
  view.reset();
  EXPECT_EQ(proc.AttachedImaging(), nullptr);
  EXPECT_TRUE(proc.OwnsBitmap());
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
  EXPECT_EQ(proc.GetBackground(), 0);
}

TEST(ImagingProcFrame, ViewWithOnlyATBitmapIsWrapped) {
  auto vcl = MakeVcl(8, 2);
  FakeView view;
  view.vcl = vcl.get();
  TImagingProc proc;
  proc.SetAttachedImaging(&view);
  EXPECT_TRUE(proc.OwnsBitmap());
  EXPECT_EQ(proc.AttachedVclBitmap(), vcl.get());
  EXPECT_EQ(proc.WorkingBitmap()->GetWidth(), 8);

  // Attaching no TBitmap keeps the view but drops its change callback.
  proc.AttachVclBitmap(nullptr);
  EXPECT_EQ(proc.AttachedImaging(), &view);
  EXPECT_TRUE(view.callbacks.empty());
  EXPECT_EQ(proc.ViewCallbackHandle(), -1);

  proc.SetAttachedImaging(nullptr);
  EXPECT_EQ(proc.AttachedImaging(), nullptr);
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
}

// An image control whose picture holds a 24-bit bitmap with pattern pixels.
std::unique_ptr<TImage> MakeImageControl(int32_t w, int32_t h) {
  auto image = std::make_unique<TImage>();
  image->Picture().Bitmap().Assign(*MakeVcl(w, h));
  return image;
}

TEST(ImagingProcFrame, ImageControlIsEditedInPlace) {
  auto control = MakeImageControl(6, 5);
  TBitmap& shown = control->Picture().Bitmap();
  const std::vector<uint8_t> before = VclPixels(shown);
  FakeView view;
  auto image = Make(3, 3, im24RGB);
  view.im = image.get();
  TImagingProc proc;
  proc.SetAttachedImaging(&view);
  proc.SetAttachedTImage(control.get());
  EXPECT_EQ(proc.AttachedTImage(), control.get());
  EXPECT_EQ(proc.AttachedImaging(), nullptr);  // the view was let go
  EXPECT_TRUE(view.callbacks.empty());
  EXPECT_EQ(proc.AttachedVclBitmap(), &shown);
  EXPECT_TRUE(proc.OwnsBitmap());
  EXPECT_EQ(proc.WorkingBitmap()->Location(), imTBitmap);

  proc.Fill(TIMRGB{1, 2, 3});
  EXPECT_NE(VclPixels(shown), before);
  EXPECT_EQ(shown.GetPixelColor(5, 4), RGB(3, 2, 1));
  EXPECT_TRUE(shown.Modified);

  // Attaching no bitmap leaves the control attached.
  proc.AttachIMBitmap(nullptr);
  proc.AttachVclBitmap(nullptr);
  EXPECT_EQ(proc.AttachedTImage(), control.get());
  EXPECT_EQ(proc.WorkingBitmap()->GetWidth(), 6);

  // Attaching a view lets the control go.
  proc.SetAttachedImaging(&view);
  EXPECT_EQ(proc.AttachedTImage(), nullptr);
  EXPECT_EQ(proc.WorkingBitmap(), image.get());
}

TEST(ImagingProcFrame, ImageControlGoingAway) {
  // Destroyed: the component lets it go and its working bitmap empties.
  auto control = MakeImageControl(4, 4);
  TImagingProc proc;
  proc.SetAttachedTImage(control.get());
  control.reset();
  EXPECT_EQ(proc.AttachedTImage(), nullptr);
  EXPECT_EQ(proc.AttachedVclBitmap(), nullptr);
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
  proc.Sharpen(5, 4);  // nothing to work on, nothing read

  // Detached with nullptr: likewise; a caller's bitmap is never emptied.
  control = MakeImageControl(4, 4);
  proc.SetAttachedTImage(control.get());
  proc.SetAttachedTImage(nullptr);
  EXPECT_EQ(proc.AttachedTImage(), nullptr);
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
  EXPECT_EQ(control->Picture().Width(), 4);
  auto mine = Make(5, 4, im24RGB);
  proc.AttachIMBitmap(mine.get());
  proc.SetAttachedTImage(nullptr);
  EXPECT_EQ(mine->GetWidth(), 5);
  EXPECT_EQ(proc.WorkingBitmap(), mine.get());
}

TEST(ImagingProcFrame, ImageControlWithANewPicture) {
  auto control = MakeImageControl(4, 4);
  TImagingProc proc;
  proc.SetAttachedTImage(control.get());
  // The picture gets another bitmap: the next operation works on that one.
  auto replacement = std::make_unique<TBitmap>();
  replacement->Assign(*MakeVcl(7, 2, 99));
  TBitmap* now = replacement.get();
  control->Picture().SetGraphic(std::move(replacement));
  proc.Fill(TIMRGB{9, 8, 7});
  EXPECT_EQ(proc.AttachedVclBitmap(), now);
  EXPECT_EQ(now->GetPixelColor(6, 1), RGB(7, 8, 9));
  // No bitmap at all: nothing to work on.
  control->Picture().SetGraphic(nullptr);
  int finished = 0;
  proc.OnFinishWork = [&](TObject*) { ++finished; };
  proc.Fill(TIMRGB{1, 1, 1});
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(proc.AttachedVclBitmap(), nullptr);
  EXPECT_TRUE(proc.WorkingBitmap()->IsEmpty());
}

TEST(ImagingProcFrame, PreviewFontIsACopy) {
  TImagingProc proc;
  EXPECT_EQ(proc.PreviewFont(), TFont{});
  TFont font;
  font.Name = "Arial";
  font.SetSize(12);
  font.Style.insert(fsBold);
  proc.SetPreviewFont(font);
  EXPECT_EQ(proc.PreviewFont(), font);
  font.Name = "Courier New";
  EXPECT_EQ(proc.PreviewFont().Name, "Arial");
  int previews = 0;
  proc.OnPreview = [&](TObject* sender, TForm* form) {
    EXPECT_EQ(sender, &proc);
    EXPECT_EQ(form, nullptr);
    ++previews;
  };
  proc.OnPreview(&proc, nullptr);
  EXPECT_EQ(previews, 1);
}

TEST(ImagingProcFrame, DestroyingTheComponentUnregistersFromTheView) {
  FakeView view;
  {
    TImagingProc proc;
    proc.SetAttachedImaging(&view);
    EXPECT_EQ(view.callbacks.size(), 1u);
  }
  EXPECT_TRUE(view.callbacks.empty());
}

TEST(ImagingProcFrame, SelectionAreaNeedsAnActiveSelectionOfAFullView) {
  auto image = Make(20, 10, im24RGB);
  FakeView view;
  view.im = image.get();
  TImagingProc proc;
  proc.SetAttachedImaging(&view);
  int32_t x1, y1, x2, y2, count;
  const TPoint* points;
  TIMMask* mask;
  EXPECT_FALSE(proc.GetSelectionArea(x1, y1, x2, y2, points, count, mask));
  EXPECT_EQ(x2, 20);
  EXPECT_EQ(y2, 10);
  EXPECT_EQ(mask, nullptr);
  view.imagingView = true;
  TIMMask selection;  // allocated but empty
  selection.AllocateMask(20, 10, 1);
  view.mask = &selection;
  EXPECT_FALSE(proc.GetSelectionArea(x1, y1, x2, y2, points, count, mask));
  EXPECT_EQ(mask, view.mask);  // the mask comes back even without an active selection
  view.selectionActive = true;
  EXPECT_TRUE(proc.GetSelectionArea(x1, y1, x2, y2, points, count, mask));
  EXPECT_EQ(x2, 20);  // an empty mask: the whole image
}

// A component whose masks are rectangles with a checkerboard inside: stands
// in for the mask module to test the area frame.
class BoxMaskProc : public TImagingProc {
 public:
  TRect box{2, 1, 12, 6};
  int32_t workWidth = 0, workHeight = 0;

 protected:
  bool SelectionMaskBox(TIMMask* Mask, TRect& Box) override {
    if (!Mask) return false;
    Box = box;
    return true;
  }
  void MergeThroughMask(TIMBitmap& Work, TIMMask*, const TRect& Box) override {
    workWidth = Work.GetWidth();
    workHeight = Work.GetHeight();
    for (int32_t y = 0; y < Work.GetHeight(); ++y) {
      for (int32_t x = 0; x < Work.GetWidth(); ++x) {
        if ((x + y) % 2 == 0) WorkingBitmap()->SetPixel24(Box.Left + x, Box.Top + y, Work.GetPixel24(x, y));
      }
    }
  }
};

TEST(ImagingProcFrame, SelectionAwareOperationWorksOnTheBoxAndMergesThroughTheMask) {
  auto image = Make(20, 10, im24RGB);
  const std::vector<uint8_t> before = Pixels(*image);
  FakeView view;
  view.im = image.get();
  view.imagingView = true;
  view.selectionActive = true;
  view.mask = reinterpret_cast<TIMMask*>(&view);
  BoxMaskProc proc;
  proc.SetAttachedImaging(&view);
  proc.Sharpen(5, 0);  // half 0: every channel times 1.5, clamped
  EXPECT_EQ(proc.workWidth, 10);
  EXPECT_EQ(proc.workHeight, 5);
  const std::vector<uint8_t> after = Pixels(*image);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 1 && y < 6 && ((x - 2) + (y - 1)) % 2 == 0;
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * 20 + x) * 3 + c;
        const int expected = inside ? std::min(255, before[i] * 15 / 10) : before[i];
        ASSERT_EQ(after[i], expected) << x << "," << y;
      }
    }
  }
}

TEST(ImagingProcFrame, NegativeUndoLimitMeansNoUndo) {
  auto image = Make(8, 8, im24RGB);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(image.get());
  int saves = 0;
  proc->OnSaveUndo = [&](TObject*, TIMUndoSource s) {
    EXPECT_EQ(s, imuImage);
    ++saves;
  };
  proc->UndoLimit = -1;
  proc->Resample(4, 4, rfTriangle);
  proc->SaveUndo(imuImage);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(proc->UndoEntryCount(), 0);
  EXPECT_EQ(image->GetWidth(), 4);  // the operation itself ran

  proc->UndoLimit = 0;
  proc->Rotate(90, true, rqStandard, -1);
  EXPECT_EQ(saves, 0);

  proc->UndoLimit = 3;
  proc->Resample(-1, 6, rfTriangle);
  proc->Rotate(12.5, true, rqStandard, -1);
  proc->Sharpen(5, 4);
  proc->Resample(0, 0, rfBell);
  EXPECT_EQ(saves, 4);
  ASSERT_EQ(proc->UndoEntryCount(), 3);  // the oldest went
  EXPECT_EQ(proc->UndoCaptionAt(0), "Rotate 12.5");
  EXPECT_EQ(proc->UndoCaptionAt(1), "Sharpen");
  EXPECT_EQ(proc->UndoCaptionAt(2), "Resample 0,0");
  EXPECT_EQ(proc->UndoSourceAt(0), imuImage);
  EXPECT_EQ(proc->UndoSourceAt(3), imuUnknown);

  // Images smaller than 2 x 2 save nothing.
  auto tiny = Make(1, 5, im24RGB);
  proc->AttachIMBitmap(tiny.get());
  proc->Sharpen(5, 4);
  EXPECT_EQ(saves, 4);
}

TEST(ImagingProcFrame, AngleCaptionText) {
  EXPECT_EQ(FloatToStrGeneral(90), "90");
  EXPECT_EQ(FloatToStrGeneral(12.5), "12.5");
  EXPECT_EQ(FloatToStrGeneral(-0.1), "-0.1");
  EXPECT_EQ(FloatToStrGeneral(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FloatToStrGeneral(1e20), "1E20");
  EXPECT_EQ(FloatToStrGeneral(0.00001234), "0.00001234");
  EXPECT_EQ(FloatToStrGeneral(1.5e-7), "1.5E-7");
  EXPECT_EQ(FloatToStrGeneral(123456789012345.0), "123456789012345");
  EXPECT_EQ(FloatToStrGeneral(1234567890123456.0), "1.23456789012346E15");
}

}  // namespace

}  // namespace imagingproc_test
