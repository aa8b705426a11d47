#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imgrayfill.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/model/proc_test_support.h"

namespace colour_proc_test {

namespace {

class ColourProc : public ::testing::Test {
 protected:
  void SetUp() override { StartupImagingModel(); }
};

using proctest::Events;

TEST_F(ColourProc, ConvertToGray) {
  auto b = TIMBitmap::CreateSized(2, 2, im24RGB);
  b->SetPixel24(0, 0, TIMRGB{0, 0, 255});
  b->SetPixel24(1, 0, TIMRGB{255, 255, 255});
  b->SetPixel24(0, 1, TIMRGB{0, 255, 0});
  b->SetPixel24(1, 1, TIMRGB{255, 0, 0});
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  Events ev;
  ev.Attach(proc);
  proc.ConvertToGray();
  EXPECT_EQ(b->GetPixelFormat(), im24RGB);
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{53, 53, 53}));
  EXPECT_EQ(b->GetPixel24(1, 0), (TIMRGB{255, 255, 255}));
  EXPECT_EQ(b->GetPixel24(0, 1), (TIMRGB{181, 181, 181}));
  EXPECT_EQ(b->GetPixel24(1, 1), (TIMRGB{20, 20, 20}));
  // Rows 0 and 1 of 2: trunc(100 / 1.5) and trunc(200 / 1.5), then 100.
  EXPECT_EQ(ev.progress, (std::vector<int32_t>{66, 133, 100}));
  EXPECT_EQ(ev.finished, 1);
}

TEST_F(ColourProc, ConvertToGrayLeavesPaletteImagesButFiresEvents) {
  auto b = TIMBitmap::CreateSized(2, 2, im8p);
  b->SetPaletteEntry(3, TIMRGB{0, 0, 255});
  b->FillWithValue(3);
  TImagingProc proc;
  proc.AutoUndo = true;
  proc.AttachIMBitmap(b.get());
  Events ev;
  ev.Attach(proc);
  proc.ConvertToGray();
  EXPECT_EQ(b->GetPixelFormat(), im8p);
  TIMRGB c;
  b->GetPaletteEntry(b->GetPixel8(1, 1), c);
  EXPECT_EQ(c, (TIMRGB{0, 0, 255}));
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(ev.progress, (std::vector<int32_t>{100}));
  ASSERT_EQ(proc.UndoEntryCount(), 1);
  EXPECT_EQ(proc.UndoCaptionAt(0), "ConvertToGray");
}

TEST_F(ColourProc, FillColourAndMono) {
  auto b = TIMBitmap::CreateSized(3, 2, im24RGB);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Fill(TIMRGB{1, 2, 3});
  EXPECT_EQ(b->GetPixel24(2, 1), (TIMRGB{1, 2, 3}));

  auto m = TIMBitmap::CreateSized(10, 1, im1g);
  m->FillWithValue(1);
  proc.AttachIMBitmap(m.get());
  proc.Fill(TIMRGB{255, 255, 0});  // red 0: black
  EXPECT_EQ(m->RowPointer(0)[0], 0);
  EXPECT_EQ(m->RowPointer(0)[1] & 0xC0, 0);

  // A partial rectangle keeps the bits outside it.
  m->FillWithValue(0);
  FillAreaRect(*m, 3, 0, 9, 1, TIMRGB{0, 0, 1}, {}, nullptr);
  EXPECT_EQ(m->RowPointer(0)[0], 0x1F);
  EXPECT_EQ(m->RowPointer(0)[1] & 0xC0, 0x80);  // columns 3 .. X2 - 1 = 8
  FillAreaRect(*m, 0, 0, 10, 1, TIMRGB{0, 0, 1}, {}, nullptr);
  EXPECT_EQ(m->RowPointer(0)[1] & 0xC0, 0xC0);

  auto f = TIMBitmap::CreateSized(2, 2, im32f);
  f->FillWithValue(0.25);
  proc.AttachIMBitmap(f.get());
  proc.Fill(TIMRGB{255, 255, 255});
  EXPECT_FLOAT_EQ(f->GetPixelFloat(1, 1), 0.25f);
}

// A view with an active 1-bit selection of a triangle.
struct SelectionView {
  TIMMask mask;
  proctest::FakeView view;
  SelectionView(TIMBitmap& image, int32_t w, int32_t h) {
    mask.AllocateMask(w, h, 1);
    const TPoint tri[] = {{1, 1}, {9, 1}, {1, 5}};
    mask.FillPolygons(1, tri, 3);
    view.im = &image;
    view.imagingView = true;
    view.selectionActive = true;
    view.mask = &mask;
  }
};

TEST_F(ColourProc, GrayAndFillChangeOnlyTheSelectedPixels) {
  const TIMRGB red{0, 0, 255};
  const TIMRGB gray{53, 53, 53};
  const TIMRGB fill{10, 20, 30};
  for (bool isFill : {false, true}) {
    auto b = TIMBitmap::CreateSized(12, 7, im24RGB);
    b->FillWithValue(static_cast<double>(0x0000FF));
    SelectionView sel(*b, 12, 7);
    ASSERT_FALSE(sel.mask.IsEmpty());
    TImagingProc proc;
    proc.SetAttachedImaging(&sel.view);
    Events ev;
    ev.Attach(proc);
    if (isFill) proc.Fill(fill);
    else proc.ConvertToGray();
    int changed = 0;
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool selected = sel.mask.GetPixel(x, y) != 0;
        changed += selected;
        ASSERT_EQ(b->GetPixel24(x, y), selected ? (isFill ? fill : gray) : red) << isFill << " " << x << "," << y;
      }
    EXPECT_GT(changed, 10);
    EXPECT_EQ(ev.finished, 1);
    EXPECT_EQ(sel.view.changes, 1);
  }
}

TEST_F(ColourProc, FillOfAOneBitSelectionKeepsTheOtherBits) {
  auto m = TIMBitmap::CreateSized(12, 7, im1g);
  m->FillWithValue(1);
  SelectionView sel(*m, 12, 7);
  TImagingProc proc;
  proc.SetAttachedImaging(&sel.view);
  proc.Fill(TIMRGB{255, 255, 0});  // red 0: black
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 12; ++x)
      ASSERT_EQ(TestBit(m->RowPointer(y), x) != 0, sel.mask.GetPixel(x, y) == 0) << x << "," << y;
}

TEST_F(ColourProc, ClearFillsTheBackground) {
  auto b = TIMBitmap::CreateSized(3, 3, im24RGB);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.SetBackground(0x00336699);  // TColor: red 0x99, green 0x66, blue 0x33
  proc.Clear();
  EXPECT_EQ(b->GetPixel24(1, 1), (TIMRGB{0x33, 0x66, 0x99}));
}

std::unique_ptr<TIMBitmap> Picture(int32_t w, int32_t h) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  b->FillWithValue(static_cast<double>(0x0000FF));  // red
  return b;
}

TEST_F(ColourProc, ImageResizeCentres) {
  auto b = Picture(100, 50);
  TImagingProc proc;
  proc.AutoUndo = true;
  proc.SetBackground(0x00FF0000);  // blue
  proc.AttachIMBitmap(b.get());
  Events ev;
  ev.Attach(proc);
  proc.ImageResize(200, 100, 1, 1, 255);
  ASSERT_EQ(b->GetWidth(), 200);
  ASSERT_EQ(b->GetHeight(), 100);
  const TIMRGB blue{255, 0, 0};
  const TIMRGB red{0, 0, 255};
  EXPECT_EQ(b->GetPixel24(49, 50), blue);
  EXPECT_EQ(b->GetPixel24(50, 50), red);
  EXPECT_EQ(b->GetPixel24(149, 50), red);
  EXPECT_EQ(b->GetPixel24(150, 50), blue);
  EXPECT_EQ(b->GetPixel24(100, 24), blue);
  EXPECT_EQ(b->GetPixel24(100, 25), red);
  EXPECT_EQ(b->GetPixel24(100, 74), red);
  EXPECT_EQ(b->GetPixel24(100, 75), blue);
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(proc.UndoCaptionAt(proc.UndoEntryCount() - 1), "ImageResize 200,100");
}

TEST_F(ColourProc, ImageResizeDoesNothingForTheSameSizeOrAZeroSide) {
  auto b = Picture(10, 5);
  TImagingProc proc;
  proc.AutoUndo = true;
  proc.AttachIMBitmap(b.get());
  Events ev;
  ev.Attach(proc);
  proc.ImageResize(10, 5, 0, 0, 255);
  proc.ImageResize(0, 7, 0, 0, 255);
  proc.ImageResize(7, 0, 0, 0, 255);
  proc.ImageResize(-3, 7, 0, 0, 255);
  EXPECT_EQ(b->GetWidth(), 10);
  EXPECT_EQ(b->GetHeight(), 5);
  EXPECT_EQ(ev.finished, 0);
  EXPECT_EQ(proc.UndoEntryCount(), 0);
}

TEST_F(ColourProc, ImageResizeWithATransparentMargin) {
  auto b = Picture(4, 4);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.ImageResize(8, 6, 0, 2, 0);
  ASSERT_TRUE(b->HasAlphaBitmap());
  TIMBitmap* a = b->GetAlphaBitmap();
  EXPECT_EQ(a->GetPixel8(0, 2), 255);  // the old picture, bottom-left
  EXPECT_EQ(a->GetPixel8(3, 5), 255);
  EXPECT_EQ(a->GetPixel8(0, 1), 0);
  EXPECT_EQ(a->GetPixel8(4, 5), 0);
  EXPECT_EQ(b->GetPixel24(0, 2), (TIMRGB{0, 0, 255}));
}

}  // namespace

}  // namespace colour_proc_test
