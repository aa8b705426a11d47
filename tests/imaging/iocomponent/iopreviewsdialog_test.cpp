// The I/O component's entry to the parameters dialog: the dialog library's
// hook does the showing; without it the entry answers false, and
// OnDoPreviews may take the call over.
#include <gtest/gtest.h>

#include "imaging/iocomponent/imagingio.h"

namespace iopreviewsdialog_test {

namespace {

struct HookScope {
  explicit HookScope(TShowPreviewsDialogHook hook) : previous(SetShowPreviewsDialogHook(std::move(hook))) {}
  ~HookScope() { SetShowPreviewsDialogHook(std::move(previous)); }
  TShowPreviewsDialogHook previous;
};

TEST(ShowPreviewsDialog, AnswersFalseWithoutTheDialogLibrary) {
  HookScope none(nullptr);
  TImagingIO io;
  io.WorkBitmap()->AllocateImage(4, 4, im8g);
  EXPECT_FALSE(io.ShowPreviewsDialog(TIOPreviewPages{iopgAll}));
  EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), im8g) << "nothing converted without a dialog";
}

TEST(ShowPreviewsDialog, OnDoPreviewsHandlingItEndsWithTrue) {
  int shown = 0;
  HookScope hook([&](TImagingIO&, TIOPreviewPages) { return ++shown, false; });
  TImagingIO io;
  io.OnDoPreviews = [](TObject*, bool& handled) { handled = true; };
  EXPECT_TRUE(io.ShowPreviewsDialog(TIOPreviewPages{iopgAll}));
  EXPECT_EQ(shown, 0);
  io.OnDoPreviews = [](TObject*, bool&) {};
  EXPECT_FALSE(io.ShowPreviewsDialog(TIOPreviewPages{iopgAll}));
  EXPECT_EQ(shown, 1);
}

// The dialog sees the working bitmap in im24RGB (or im1g as it is) and the
// pages asked for; its answer is the entry's.
TEST(ShowPreviewsDialog, HandsAPreparedBitmapAndThePagesToTheDialog) {
  struct Row {
    TIMPixelFormatKind before, seen;
  } rows[] = {{im8g, im24RGB}, {im8p, im24RGB}, {im1g, im1g}, {im24RGB, im24RGB}, {im32f, im24RGB}};
  for (const Row& row : rows) {
    TIMPixelFormatKind seen = imNoFormat;
    TIOPreviewPages pages;
    HookScope hook([&](TImagingIO& io, TIOPreviewPages p) {
      seen = io.WorkBitmap()->GetPixelFormat();
      pages = p;
      return true;
    });
    TImagingIO io;
    io.WorkBitmap()->AllocateImage(3, 2, row.before);
    EXPECT_TRUE(io.ShowPreviewsDialog(TIOPreviewPages{iopgFileType, iopgPNG}));
    EXPECT_EQ(seen, row.seen) << int(row.before);
    EXPECT_EQ(pages.Bits, 2 | 128);
  }
}

// The low bits are the two non-page items; the page bits are the values
// format records keep.
TEST(ShowPreviewsDialog, PageSetValues) {
  EXPECT_EQ(TIOPreviewPages{iopgAll}.Bits, 1);
  EXPECT_EQ(TIOPreviewPages{iopgFileType}.Bits, 2);
  EXPECT_EQ(TIOPreviewPages{iopgJPEG}.Bits, 4);
  EXPECT_EQ(TIOPreviewPages{iopgTIFF}.Bits, 8);
  EXPECT_EQ(TIOPreviewPages{iopgGIF}.Bits, 16);
  EXPECT_EQ(TIOPreviewPages{iopgBMP}.Bits, 32);
  EXPECT_EQ(TIOPreviewPages{iopgPCX}.Bits, 64);
  EXPECT_EQ(TIOPreviewPages{iopgPNG}.Bits, 128);
  EXPECT_EQ(TIOPreviewPages{iopgTGA}.Bits, 256);
  EXPECT_EQ(TIOPreviewPages{iopgJ2000}.Bits, 512);
  EXPECT_TRUE(TIOPreviewPages::FromBits(4 | 512).contains(iopgJ2000));
}

// The dialog options set through the accessors are the ones the dialog
// reads.
TEST(ShowPreviewsDialog, PreviewsParamsAccessorsReachTheDialog) {
  TIOPreviewsParams seen;
  HookScope hook([&](TImagingIO& io, TIOPreviewPages) { return seen = io.PreviewsParams, true; });
  TImagingIO io;
  io.WorkBitmap()->AllocateImage(2, 2, im24RGB);
  EXPECT_TRUE(io.GetPreviewsParams().empty());
  TIOPreviewsParams options;
  options.insert(ioppApplyButton);
  io.SetPreviewsParams(options);
  EXPECT_TRUE(io.GetPreviewsParams().contains(ioppApplyButton));
  EXPECT_FALSE(io.GetPreviewsParams().contains(ioppDefaultLockPreview));
  EXPECT_TRUE(io.ShowPreviewsDialog(TIOPreviewPages{iopgAll}));
  EXPECT_EQ(seen.Bits, options.Bits);
}

}  // namespace

}  // namespace iopreviewsdialog_test
