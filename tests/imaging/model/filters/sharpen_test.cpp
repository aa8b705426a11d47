#include "imaging/model/filters/imsharpen.h"

#include <gtest/gtest.h>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/core/imarith.h"
#include "tests/imaging/model/proc_test_support.h"

namespace sharpen_test {

namespace {

using proctest::Make;
using proctest::MakeVcl;
using proctest::Pixels;
using proctest::VclPixels;

TEST(Sharpen, GalleryCallOnATBitmap) {
  TBitmap vcl;
  vcl.SetPixelFormat(pf24bit);
  vcl.SetSize(5, 5);
  for (int y = 0; y < 5; ++y) std::memset(vcl.ScanLine(y), 80, 15);
  std::memset(vcl.ScanLine(2) + 6, 100, 3);
  TImagingProc proc;
  proc.AttachVclBitmap(&vcl);
  int finishes = 0;
  proc.OnFinishWork = [&](TObject*) { ++finishes; };
  proc.Sharpen(5, 4);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(vcl.Modified);
  // Centre: 16 pixels of 80 around it, Trunc(20 * 0.5 + 100) = 110.
  EXPECT_EQ(vcl.ScanLine(2)[6], 110);
  EXPECT_EQ(vcl.ScanLine(2)[8], 110);
  // (0, 0): window 3 x 3, mean over (1..2, 1..2) = (3 * 80 + 100) div 4 = 85:
  // Trunc((80 - 85) * 0.5 + 80) = 77
  EXPECT_EQ(vcl.ScanLine(0)[0], 77);
}

TEST(Sharpen, StorageLocationsAgreeWithThePlainEngine) {
  auto mem = Make(41, 23, im24RGB, true, 3);
  auto file = Make(41, 23, im24RGB, false, 3);
  TPlainImage expected = BitmapToPlain(*mem);
  SharpenPlain(expected, 0, 0, 41, 23, 5, 4, nullptr);
  for (TIMBitmap* b : {mem.get(), file.get()}) {
    TImagingProc proc;
    proc.AttachIMBitmap(b);
    proc.Sharpen(5, 4);
    EXPECT_EQ(Pixels(*b), expected.Pixels);
  }
}

TEST(Sharpen, GrayImageIsConvertedOrLeftAlone) {
  auto gray = Make(6, 6, im8g);
  {
    TImagingProc proc;
    proc.AttachIMBitmap(gray.get());
    proc.Sharpen(5, 0);
    EXPECT_EQ(gray->GetPixelFormat(), im24RGB);
  }
  auto kept = Make(6, 6, im8g);
  const auto before = Pixels(*kept);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(kept.get());
  proc->AutoConvertFormat = false;
  int saves = 0, finishes = 0;
  proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++saves; };
  proc->OnFinishWork = [&](TObject*) { ++finishes; };
  proc->Sharpen(5, 4);
  EXPECT_EQ(kept->GetPixelFormat(), im8g);
  EXPECT_EQ(Pixels(*kept), before);
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(saves, 1);  // the undo step comes before the format check
}

TEST(Sharpen, EmptyImageDoesNothing) {
  TImagingProc proc;
  int events = 0;
  proc.OnFinishWork = [&](TObject*) { ++events; };
  proc.OnProgress = [&](TObject*, int32_t) { ++events; };
  proc.Sharpen(5, 4);
  proc.Resample(10, 10, rfLanczos3);
  proc.Rotate(90, true, rqStandard, -1);
  EXPECT_EQ(events, 0);
}

TEST(Sharpen, RectangleKeepsOutsidePixelsAndAlpha) {
  auto b = Make(10, 8, im24RGB);
  b->SetAlphaAt(1, 1, 7);
  const auto before = Pixels(*b);
  std::vector<int> progress;
  SharpenRect(*b, 2, 3, 6, 5, 5, 2, [&](TObject*, int32_t p) { progress.push_back(p); });
  const auto after = Pixels(*b);
  int changed = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * 10 + x) * 3 + c;
        if (x < 2 || x >= 6 || y < 3 || y >= 5) {
          ASSERT_EQ(after[i], before[i]) << x << "," << y;
        } else {
          changed += after[i] != before[i];
        }
      }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(b->GetAlphaAt(1, 1), 7);
  EXPECT_EQ(progress, (std::vector<int>{66, 100}));  // 100 / 1.5, then 200 / 1.5 limited to 100
}

TEST(Convolve3x3Gray, GrayOnlyOverTheRectangle) {
  auto rgb = Make(5, 5, im24RGB);
  const auto before = Pixels(*rgb);
  const Kernel3x3 box{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0};
  Convolve3x3Gray(*rgb, box, 0, 0, 5, 5);
  EXPECT_EQ(Pixels(*rgb), before);

  auto gray = Make(5, 5, im8g);
  for (int y = 0; y < 5; ++y) std::memset(gray->RowPointer(y), 10, 5);
  Convolve3x3Gray(*gray, box, 1, 1, 99, 3);
  EXPECT_EQ(gray->GetPixel8(0, 0), 10);
  EXPECT_EQ(gray->GetPixel8(1, 1), 90);
  EXPECT_EQ(gray->GetPixel8(4, 2), 90);
  EXPECT_EQ(gray->GetPixel8(4, 3), 10);
}

}  // namespace

}  // namespace sharpen_test
