#include "imaging/model/transform/imresample.h"

#include <gtest/gtest.h>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/transform/imresample_passes.h"
#include "tests/imaging/model/proc_test_support.h"

namespace resample_test {

namespace {

using proctest::Make;
using proctest::MakeVcl;
using proctest::Pixels;
using proctest::VclPixels;

std::unique_ptr<TIMBitmap> Uniform(int32_t w, int32_t h, TIMPixelFormatKind f, uint8_t v) {
  auto b = Make(w, h, f);
  for (int32_t y = 0; y < h; ++y) std::memset(b->RowPointer(y), v, static_cast<size_t>(b->GetRowLength()));
  return b;
}

// The reference two-pass kernel resampling of a plain 24-bit raster.
std::vector<uint8_t> Reference24(const std::vector<uint8_t>& src, int sw, int sh, int tw, int th,
                                 TResampleFilter filter) {
  TResampleKernel k;
  EXPECT_TRUE(ResampleKernelFor(filter, k));
  std::vector<uint8_t> dst(static_cast<size_t>(tw) * th * 3);
  ResampleKernelRows(
      3, sw, sh, tw, th, k, [&](int32_t y) { return src.data() + static_cast<size_t>(y) * sw * 3; },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* p) {
        std::copy(p, p + (x1 - x0) * 3, dst.begin() + (static_cast<size_t>(y) * tw + x0) * 3);
      },
      nullptr);
  return dst;
}

TEST(Resample, FinalSizeRules) {
  struct Row {
    int nw, nh, w, h;
  } rows[] = {
      {200, -1, 200, 150}, {-1, 150, 200, 150}, {-200, 0, 200, 300}, {-1, 0, 1, 300},
      {0, 0, 400, 300},    {0, -1, 400, 300},   {1, -1, 1, 1},       {-1, 1, 1, 1},
  };
  for (const Row& r : rows) {
    auto b = Make(400, 300, im24RGB);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.Resample(r.nw, r.nh, rfNone);
    EXPECT_EQ(b->GetWidth(), r.w) << r.nw << "," << r.nh;
    EXPECT_EQ(b->GetHeight(), r.h) << r.nw << "," << r.nh;
  }
}

TEST(Resample, BothSizesNegativeDoNothing) {
  for (auto [nw, nh] : {std::pair{-1, -1}, std::pair{-5, -7}}) {
    auto b = Make(40, 30, im24RGB);
    const auto before = Pixels(*b);
    TComponent owner;
    TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
    proc->AttachIMBitmap(b.get());
    int events = 0;
    proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++events; };
    proc->OnFinishWork = [&](TObject*) { ++events; };
    proc->Resample(nw, nh, rfLanczos3);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Pixels(*b), before);
    TIMBitmap target;
    EXPECT_FALSE(proc->ResampleTo(&target, nw, nh, rfLanczos3));
  }
}

TEST(Resample, SameSizeStillFiltersAndEventsFireTwice) {
  auto b = Make(30, 20, im24RGB);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(b.get());
  std::vector<int> progress;
  int finishes = 0, saves = 0;
  proc->OnProgress = [&](TObject* s, int32_t p) {
    EXPECT_EQ(s, proc);
    progress.push_back(p);
  };
  proc->OnFinishWork = [&](TObject*) { ++finishes; };
  proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++saves; };
  proc->Resample(0, 0, rfLanczos3);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(proc->UndoCaptionAt(0), "Resample 0,0");
  EXPECT_EQ(finishes, 2);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 2);
  for (size_t i = 1; i + 1 < progress.size(); ++i) {
    if (progress[i] != 100 && progress[i + 1] != 100) {
      EXPECT_LT(progress[i], progress[i + 1]);
    }
  }
}

// The gallery's call: a 24-bit TBitmap resampled with Lanczos3 must give the
// reference engine's bytes, resize the TBitmap and mark it modified.
TEST(Resample, GalleryLanczosOnTBitmapMatchesReference) {
  struct Case {
    int sw, sh, tw, th;
  } cases[] = {{160, 120, 70, 55}, {97, 61, 15, 10}, {50, 40, 123, 77}, {300, 7, 29, 3}};
  for (const Case& c : cases) {
    auto vcl = MakeVcl(c.sw, c.sh, static_cast<uint32_t>(c.sw * 7 + c.th));
    const std::vector<uint8_t> src = VclPixels(*vcl);
    TImagingProc proc;
    proc.AttachVclBitmap(vcl.get());
    proc.Resample(c.tw, c.th, rfLanczos3);
    ASSERT_EQ(vcl->Width(), c.tw);
    ASSERT_EQ(vcl->Height(), c.th);
    EXPECT_EQ(vcl->PixelFormat(), pf24bit);
    EXPECT_TRUE(vcl->Modified);
    EXPECT_EQ(VclPixels(*vcl), Reference24(src, c.sw, c.sh, c.tw, c.th, rfLanczos3)) << c.sw << "->" << c.tw;
  }
}

TEST(Resample, StorageLocationDoesNotChangeBytes) {
  for (TResampleFilter f : {rfLanczos3, rfMitchell, rfTriangle, rfFastLinear, rfBicubic, rfNone}) {
    auto mem = Make(300, 41, im24RGB, true, 5);
    auto file = Make(300, 41, im24RGB, false, 5);
    ASSERT_EQ(file->Location(), imTempFile);
    ASSERT_EQ(Pixels(*mem), Pixels(*file));
    TIMBitmap t1, t2;
    t1.FileStorageThreshold = std::numeric_limits<int64_t>::max();
    t2.FileStorageThreshold = 0;
    ASSERT_TRUE(t1.AllocateImage(289, 57, im24RGB));
    ASSERT_TRUE(t2.AllocateImage(289, 57, im24RGB));
    ASSERT_EQ(t2.Location(), imTempFile);
    ResampleBitmap(*mem, t1, f);
    ResampleBitmap(*file, t2, f);
    EXPECT_EQ(Pixels(t1), Pixels(t2)) << int(f);
  }
}

TEST(Resample, EveryFilterKeepsAUniformImageUniform) {
  for (int f = rfNone; f <= rfProjectWB; ++f) {
    auto b = Uniform(37, 23, im24RGB, 200);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.Resample(17, 41, static_cast<TResampleFilter>(f));
    EXPECT_EQ(b->GetWidth(), 17) << f;
    EXPECT_EQ(b->GetHeight(), 41) << f;
    if (f == rfProjectBW || f == rfProjectWB) {
      ASSERT_EQ(b->GetPixelFormat(), im1g) << f;
      // 200 is light: nothing dark to clear (BW), something light to set (WB).
      for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 17; ++x) EXPECT_NE(TestBit(b->RowPointer(y), x), 0) << f;
      continue;
    }
    ASSERT_EQ(b->GetPixelFormat(), im24RGB) << f;
    for (uint8_t p : Pixels(*b)) ASSERT_EQ(p, 200) << f;
  }
}

TEST(Resample, TransparentPixelsTurnGrayAndAlphaIsResampled) {
  auto b = Make(8, 6, im24RGB);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) b->SetPixel24(x, y, MakeRGB(255, 0, 0));
  b->SetAlphaAt(0, 0, 0);
  b->SetAlphaAt(5, 3, 0);
  b->SetAlphaAt(6, 3, 128);
  TIMBitmap target;
  ASSERT_TRUE(target.AllocateImage(15, 11, im24RGB));
  ResampleBitmap(*b, target, rfTriangle);
  EXPECT_EQ(b->GetPixel24(0, 0), MakeRGB(128, 128, 128));  // the source itself changed
  EXPECT_EQ(b->GetPixel24(5, 3), MakeRGB(128, 128, 128));
  EXPECT_EQ(b->GetPixel24(6, 3), MakeRGB(255, 0, 0));
  ASSERT_TRUE(target.HasAlphaBitmap());
  EXPECT_EQ(target.GetAlphaBitmap()->GetWidth(), 15);
  EXPECT_EQ(target.GetAlphaBitmap()->GetHeight(), 11);
  // Scale 2 on both axes: source pixels land exactly on even target pixels.
  EXPECT_EQ(target.GetAlphaAt(0, 0), 0);
  EXPECT_EQ(target.GetAlphaAt(10, 6), 0);
  EXPECT_EQ(target.GetAlphaAt(12, 6), 128);
  EXPECT_EQ(target.GetAlphaAt(14, 10), 255);
  EXPECT_EQ(target.GetPixel24(10, 6), MakeRGB(128, 128, 128));
  EXPECT_FALSE(target.GetAlphaBitmap()->AllSet);
}

TEST(Resample, OneBitSourcesBecomeGrayOrStayOneBit) {
  auto checker = Make(16, 16, im1g);
  for (int32_t y = 0; y < 16; ++y) {
    uint8_t* row = checker->RowPointer(y);
    row[0] = row[1] = (y % 2) ? 0x55 : 0xAA;
  }
  for (TResampleFilter f : {rfLanczos3, rfBell, rfFastLinear, rfBicubic}) {
    auto b = Make(16, 16, im1g);
    b->AssignFrom(*checker);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.Resample(5, 5, f);
    ASSERT_EQ(b->GetPixelFormat(), im24RGB) << int(f);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const TIMRGB p = b->GetPixel24(x, y);
        EXPECT_EQ(p.Blue, p.Green);
        EXPECT_EQ(p.Green, p.Red);
      }
  }
  auto b = Make(16, 16, im1g);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Resample(5, 5, rfProjectBW);
  EXPECT_EQ(b->GetPixelFormat(), im1g);
}

TEST(Resample, NearestOnAPaletteImageKeepsItsColours) {
  // Two palette indices; the nearest-pixel engine copies indices, which
  // only mean the same colours under the source's palette.
  auto b = Make(2, 1, im8p);
  b->SetPaletteEntry(0, MakeRGB(10, 20, 30));
  b->SetPaletteEntry(1, MakeRGB(200, 100, 50));
  b->RowPointer(0)[0] = 1;
  b->RowPointer(0)[1] = 0;
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Resample(4, 2, rfNone);
  ASSERT_EQ(b->GetPixelFormat(), im8p);
  ASSERT_EQ(b->GetWidth(), 4);
  // Columns 0, 0, 1, 1 of the source in both rows.
  const TIMRGB expected[4] = {MakeRGB(200, 100, 50), MakeRGB(200, 100, 50), MakeRGB(10, 20, 30),
                              MakeRGB(10, 20, 30)};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(b->GetPixelAsRGB(x, y), expected[x]) << x << "," << y;
}

TEST(Resample, PairsWithoutAnEngineStillResample) {
  // im8g with a kernel: the 8-bit kernel engine.
  auto gray = Uniform(30, 20, im8g, 77);
  TImagingProc proc;
  proc.AttachIMBitmap(gray.get());
  proc.Resample(11, 9, rfLanczos3);
  EXPECT_EQ(gray->GetPixelFormat(), im8g);
  EXPECT_EQ(gray->GetWidth(), 11);
  for (uint8_t p : Pixels(*gray)) EXPECT_EQ(p, 77);

  // im16gray with a kernel: through a 24-bit copy, never unwritten pixels.
  auto deep = Uniform(30, 20, im16gray, 0x80);
  proc.AttachIMBitmap(deep.get());
  proc.Resample(11, 9, rfMitchell);
  EXPECT_EQ(deep->GetWidth(), 11);
  EXPECT_EQ(deep->GetHeight(), 9);
  EXPECT_EQ(deep->GetPixelAsRGB(5, 5), MakeRGB(0x80, 0x80, 0x80));
  EXPECT_EQ(deep->GetPixelAsRGB(0, 8), MakeRGB(0x80, 0x80, 0x80));

  // A single pixel fills the target under every kernel.
  for (TResampleFilter f : {rfLanczos3, rfTriangle, rfNearest}) {
    auto one = Make(1, 1, im24RGB);
    one->SetPixel24(0, 0, MakeRGB(10, 20, 30));
    proc.AttachIMBitmap(one.get());
    proc.Resample(3, 2, f);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(one->GetPixel24(x, y), MakeRGB(10, 20, 30)) << int(f);
  }
}

TEST(Resample, ExtremeReductionIsNotBlack) {
  auto b = Uniform(4000, 3, im24RGB, 90);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Resample(3, 1, rfLanczos3);
  for (uint8_t p : Pixels(*b)) EXPECT_EQ(p, 90);
}

TEST(Resample, ResampleToLeavesTheWorkingImage) {
  auto b = Make(20, 10, im24RGB);
  const auto before = Pixels(*b);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  int finishes = 0;
  proc.OnFinishWork = [&](TObject*) { ++finishes; };
  TIMBitmap target;
  EXPECT_TRUE(proc.ResampleTo(&target, 10, -1, rfHermite));
  EXPECT_EQ(target.GetWidth(), 10);
  EXPECT_EQ(target.GetHeight(), 5);
  EXPECT_EQ(Pixels(*b), before);
  EXPECT_EQ(finishes, 1);
  EXPECT_THROW(proc.ResampleTo(&target, 2000000000, 2000000000, rfNone), EOutOfMemory);
  EXPECT_EQ(Pixels(*b), before);
}

TEST(Resample, KernelProgressPassesRowsThenColumns) {
  auto b = Make(10, 7, im24RGB);
  TIMBitmap target;
  ASSERT_TRUE(target.AllocateImage(4, 5, im24RGB));
  std::vector<int> progress;
  TObject sender;
  ResampleBitmap(*b, target, rfLanczos3, [&](TObject* s, int32_t p) {
    EXPECT_EQ(s, &sender);
    progress.push_back(p);
  }, &sender);
  std::vector<int> expected;
  int last = -1;
  for (int k = 1; k <= 11; ++k) {
    const int v = static_cast<int>(k * 100.0L / 11.5L);
    if (v != last) expected.push_back(v);
    last = v;
  }
  EXPECT_EQ(progress, expected);
}

}  // namespace

namespace {

TEST(ResampleEngines, UnacceptedSourcesLeaveTheTargetAlone) {
  auto source = proctest::Make(6, 6, im16gray);
  auto target = proctest::Make(3, 3, im24RGB);
  const auto before = proctest::Pixels(*target);
  InterpolateResample24(*source, *target, true);
  FastLinear24(*source, *target);
  Project24(*source, *target, false);
  ResampleFiltered(*source, *target, rfLanczos3);
  EXPECT_EQ(proctest::Pixels(*target), before);
  auto rgb = proctest::Make(6, 6, im24RGB);
  auto deep = proctest::Make(3, 3, imRGB48);
  const auto deepBefore = proctest::Pixels(*deep);
  InterpolateResample48(*rgb, *deep, false);
  EXPECT_EQ(proctest::Pixels(*deep), deepBefore);
}

TEST(ResampleEngines, OneBitKernelWritesGray) {
  auto bits = proctest::Make(2, 1, im1g);
  bits->RowPointer(0)[0] = 0x80;  // white, black
  TIMBitmap target;
  ASSERT_TRUE(target.AllocateImage(3, 1, im24RGB));
  ResampleKernel1(*bits, target, rfTriangle);
  EXPECT_EQ(target.GetPixel24(0, 0), MakeRGB(255, 255, 255));
  EXPECT_EQ(target.GetPixel24(1, 0), MakeRGB(127, 127, 127));  // (128 * 255) div 256
  EXPECT_EQ(target.GetPixel24(2, 0), MakeRGB(0, 0, 0));
}

}  // namespace

}  // namespace resample_test
