#include "imaging/model/transform/imrotate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/core/imarith.h"
#include "tests/imaging/model/proc_test_support.h"

namespace rotate_test {

namespace {

using proctest::Make;
using proctest::MakeVcl;
using proctest::Pixels;
using proctest::VclPixels;

const uint8_t* VclPx(const TBitmap& v, int x, int y) { return v.ScanLine(y) + 3 * x; }

TEST(Rotate, QuarterAndHalfTurnsOfTheGalleryBitmapArePixelExact) {
  struct Case {
    double angle;
    int w, h;
  } cases[] = {{90, 480, 640}, {-90, 480, 640}, {180, 640, 480}, {270, 480, 640}, {-270, 480, 640}};
  auto original = MakeVcl(640, 480);
  for (const Case& c : cases) {
    TBitmap vcl;
    vcl.Assign(*original);
    TImagingProc proc;
    proc.AttachVclBitmap(&vcl);
    proc.Rotate(c.angle, true, rqStandard, -1);
    ASSERT_EQ(vcl.Width(), c.w) << c.angle;
    ASSERT_EQ(vcl.Height(), c.h) << c.angle;
    EXPECT_TRUE(vcl.Modified);
    for (int y = 0; y < c.h; y += 7) {
      for (int x = 0; x < c.w; x += 5) {
        int sx, sy;
        if (c.angle == 90 || c.angle == -270) {  // counter-clockwise
          sx = 639 - y;
          sy = x;
        } else if (c.angle == 180) {
          sx = 639 - x;
          sy = 479 - y;
        } else {  // clockwise
          sx = y;
          sy = 479 - x;
        }
        ASSERT_EQ(std::memcmp(VclPx(vcl, x, y), VclPx(*original, sx, sy), 3), 0) << c.angle << " " << x << "," << y;
      }
    }
  }
}

TEST(Rotate, FullTurnKeepsPixelsButCountsAsAnOperation) {
  auto b = Make(20, 10, im24RGB);
  const auto before = Pixels(*b);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(b.get());
  int saves = 0, finishes = 0;
  proc->OnSaveUndo = [&](TObject*, TIMUndoSource) { ++saves; };
  proc->OnFinishWork = [&](TObject*) { ++finishes; };
  proc->Rotate(360, true, rqStandard, -1);
  EXPECT_EQ(Pixels(*b), before);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(proc->UndoCaptionAt(0), "Rotate 360");
  proc->Rotate(0, true, rqStandard, -1);
  proc->Rotate(std::numeric_limits<double>::quiet_NaN(), true, rqStandard, -1);
  proc->Rotate(std::numeric_limits<double>::infinity(), true, rqBicubic, -1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(Pixels(*b), before);
}

TEST(Rotate, ThirtyDegreesByShearsGivesTheShearSize) {
  auto b = Make(100, 50, im24RGB);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  std::vector<int> progress;
  proc.OnProgress = [&](TObject*, int32_t p) { progress.push_back(p); };
  proc.Rotate(30, true, rqStandard, clWhite);
  EXPECT_EQ(b->GetWidth(), 112);
  EXPECT_EQ(b->GetHeight(), 94);
  EXPECT_EQ(b->GetPixel24(0, 0), MakeRGB(255, 255, 255));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress.size(), 50u + 114u + 94u + 1u);
}

TEST(Rotate, InterpolatingQualityOnlyForOtherAngles) {
  auto original = Make(30, 20, im24RGB);
  // 90 degrees with rqBilinear still takes the exact standard engine.
  auto b = Make(30, 20, im24RGB);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Rotate(90, true, rqBilinear, -1);
  ASSERT_EQ(b->GetWidth(), 20);
  ASSERT_EQ(b->GetHeight(), 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(b->GetPixel24(x, y), original->GetPixel24(29 - y, x));

  auto big = Make(100, 50, im24RGB);
  proc.AttachIMBitmap(big.get());
  proc.Rotate(45, true, rqBicubic, -1);
  EXPECT_EQ(big->GetWidth(), 107);
  EXPECT_EQ(big->GetHeight(), 107);
  // Without antialias the quality is ignored: the shear size.
  auto plain = Make(100, 50, im24RGB);
  proc.AttachIMBitmap(plain.get());
  proc.Rotate(30, false, rqBilinear, -1);
  EXPECT_EQ(plain->GetWidth(), 112);
}

TEST(Rotate, AlphaChannelFollowsTheImageGeometryInEveryEngine) {
  struct Case {
    TIMPixelFormatKind format;
    double angle;
    bool antialias;
    TIMRotateQuality mode;
  } cases[] = {
      {im24RGB, 30, true, rqStandard}, {im24RGB, -45, true, rqBicubic}, {im24RGB, 20, true, rqBilinear},
      {im24RGB, 90, true, rqStandard}, {im1g, 30, true, rqStandard},    {im1g, 90, true, rqStandard},
      {im8g, 30, true, rqStandard},    {im8g, 90, false, rqStandard},   {im16gray, 33, true, rqStandard},
      {im32f, -90, true, rqStandard},  {imRGB48, 180, true, rqStandard}, {im32RGBX, 10, true, rqStandard},
      {im8p, 270, true, rqStandard},
  };
  for (const Case& c : cases) {
    auto b = Make(23, 11, c.format);
    TIMBitmap* alpha = b->GetAlphaBitmap();
    for (int32_t y = 0; y < 11; ++y) std::memset(alpha->RowPointer(y), 255, 23);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.Rotate(c.angle, c.antialias, c.mode, -1);
    ASSERT_TRUE(b->HasAlphaBitmap());
    TIMBitmap* turned = b->GetAlphaBitmap();
    EXPECT_EQ(turned->GetWidth(), b->GetWidth()) << int(c.format) << " " << c.angle;
    EXPECT_EQ(turned->GetHeight(), b->GetHeight()) << int(c.format) << " " << c.angle;
    EXPECT_EQ(b->GetPixelFormat(), c.format);
    if (IsMultipleOf90(c.angle)) {
      const bool quarter = std::fmod(c.angle, 180) != 0;
      EXPECT_EQ(b->GetWidth(), quarter ? 11 : 23) << int(c.format) << " " << c.angle;
      EXPECT_EQ(b->GetHeight(), quarter ? 23 : 11) << int(c.format) << " " << c.angle;
      EXPECT_TRUE(turned->AllSet);
    } else {
      EXPECT_EQ(turned->GetPixel8(0, 0), 0) << int(c.format) << " " << c.angle;  // new corner: transparent
      EXPECT_FALSE(turned->AllSet);
    }
  }
}

TEST(Rotate, QuarterTurnsOfOtherFormatsAreExact) {
  for (TIMPixelFormatKind f : {im8g, im16gray, im32f, imCMYK, imRGB48, imCIELab, im32RGBX}) {
    auto b = Make(7, 4, f);
    auto original = Make(7, 4, f);
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    proc.Rotate(-90, true, rqStandard, -1);
    ASSERT_EQ(b->GetWidth(), 4) << int(f);
    ASSERT_EQ(b->GetHeight(), 7) << int(f);
    const int bpp = b->GetBitsPerPixel() / 8;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 4; ++x)  // clockwise: Dest(x, y) = Source(y, H - 1 - x)
        ASSERT_EQ(std::memcmp(b->RowPointer(y) + x * bpp, original->RowPointer(3 - x) + y * bpp, bpp), 0) << int(f);
  }
}

TEST(Rotate, OneBitImages) {
  auto b = Make(40, 40, im1g);
  for (int32_t y = 0; y < 40; ++y) std::memset(b->RowPointer(y), 0, 5);
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Rotate(45, true, rqStandard, clWhite);
  EXPECT_EQ(b->GetPixelFormat(), im1g);
  EXPECT_EQ(b->GetWidth(), 56);
  EXPECT_NE(TestBit(b->RowPointer(0), 0), 0);    // a new corner, white background
  EXPECT_EQ(TestBit(b->RowPointer(28), 28), 0);  // the black picture

  // Whole turns stay exact (no row or column lost to four-decimal cosines).
  auto c = Make(13, 9, im1g);
  const auto before = Pixels(*c);
  proc.AttachIMBitmap(c.get());
  proc.Rotate(360, true, rqStandard, -1);
  EXPECT_EQ(c->GetWidth(), 13);
  EXPECT_EQ(Pixels(*c), before);
  proc.Rotate(450, true, rqStandard, -1);
  EXPECT_EQ(c->GetWidth(), 9);
  EXPECT_EQ(c->GetHeight(), 13);

  // Called directly, the turn reports through the record, with its sender,
  // Trunc(k x 100 / height) after target row k.
  auto d = Make(16, 8, im1g);
  ProgressRecord record;
  record.Sender = &proc;
  std::vector<int32_t> seen;
  record.OnProgress = [&](TObject* sender, int32_t per) {
    EXPECT_EQ(sender, &proc);
    seen.push_back(per);
  };
  RotateMono(*d, false, record, 30);
  ASSERT_EQ(seen.size(), static_cast<size_t>(d->GetHeight()));
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), (d->GetHeight() - 1) * 100 / d->GetHeight());
}

TEST(Rotate, PaletteImagesKeepTheirPalette) {
  auto b = Make(9, 5, im8p);
  for (int i = 0; i < 256; ++i) b->SetPaletteEntry(i, MakeRGB(static_cast<uint8_t>(i), 1, 2));
  TImagingProc proc;
  proc.AttachIMBitmap(b.get());
  proc.Rotate(33, true, rqStandard, 0);
  TIMRGB c;
  b->GetPaletteEntry(200, c);
  EXPECT_EQ(c, MakeRGB(200, 1, 2));
}

TEST(Rotate, IsMultipleOf90) {
  for (double a : {0.0, 90.0, -90.0, 180.0, 270.0, 360.0, -720.0, 9e18, 1e300}) EXPECT_TRUE(IsMultipleOf90(a)) << a;
  for (double a : {45.0, 90.5, 89.999, 1.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(IsMultipleOf90(a)) << a;
}

TEST(Rotate, RotateNearestForLayers) {
  auto layer = Make(20, 10, im1g);
  for (int32_t y = 0; y < 10; ++y) std::memset(layer->RowPointer(y), 0xFF, 3);
  TIMBitmap target;
  RotateNearest(*layer, target, 0, 30);
  EXPECT_EQ(target.GetPixelFormat(), im1g);
  EXPECT_EQ(target.GetWidth(), 22);   // Nearest(cos 30 * 20 + sin 30 * 10)
  EXPECT_EQ(target.GetHeight(), 19);  // Nearest(sin 30 * 20 + cos 30 * 10)
  EXPECT_EQ(TestBit(target.RowPointer(0), 0), 0);
  EXPECT_NE(TestBit(target.RowPointer(9), 11), 0);
}

}  // namespace

}  // namespace rotate_test
