#include <gtest/gtest.h>

#include "imaging/iocomponent/imagingio.h"

namespace ioresolution_test {

namespace {

// A component working on its own bitmap of w x h that the parameters
// describe at dpiX x dpiY.
void Prepare(TImagingIO& io, int32_t w, int32_t h, int32_t dpiX, int32_t dpiY, TIMPixelFormatKind f = im24RGB) {
  io.WorkBitmap()->AllocateImage(w, h, f);
  io.Parameters().Width = w;
  io.Parameters().Height = h;
  io.Parameters().DpiX = dpiX;
  io.Parameters().DpiY = dpiY;
  io.Parameters().ExifXResolution = dpiX;
  io.Parameters().ExifYResolution = dpiY;
}

}  // namespace

TEST(IOEqualizeDpi, ResamplesTheShorterSideToSquarePixels) {
  struct Case {
    int32_t w, h, dpiX, dpiY;
    bool filtered;
    int32_t wantW, wantH, wantDpiX, wantDpiY;
  };
  const Case cases[] = {
      // H < W: the height is scaled by DpiX / DpiY.
      {200, 100, 300, 100, false, 200, 300, 300, 300},
      // Otherwise the width by DpiY / DpiX.
      {300, 600, 300, 150, false, 150, 600, 150, 150},
      {300, 600, 300, 150, true, 150, 600, 150, 150},
      // Truncation: 10 / 72 x 96 = 13.33.
      {10, 10, 72, 96, false, 13, 10, 96, 96},
      // Nothing to do.
      {50, 40, 300, 300, false, 50, 40, 300, 300},
      {50, 40, 0, 300, false, 50, 40, 0, 300},
      {50, 40, 300, -5, false, 50, 40, 300, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.dpiX << "x" << c.dpiY
                                    << (c.filtered ? " filtered" : ""));
    TImagingIO io;
    io.FilteredAdjustDPI = c.filtered;
    Prepare(io, c.w, c.h, c.dpiX, c.dpiY, im8g);
    io.EqualizeDpi();
    EXPECT_EQ(io.WorkBitmap()->GetWidth(), c.wantW);
    EXPECT_EQ(io.WorkBitmap()->GetHeight(), c.wantH);
    EXPECT_EQ(io.Parameters().Width, c.wantW);
    EXPECT_EQ(io.Parameters().Height, c.wantH);
    EXPECT_EQ(io.Parameters().DpiX, c.wantDpiX);
    EXPECT_EQ(io.Parameters().DpiY, c.wantDpiY);
    // A later save must not write the old resolution.
    EXPECT_EQ(io.Parameters().ExifXResolution, c.wantDpiX);
    EXPECT_EQ(io.Parameters().ExifYResolution, c.wantDpiY);
    EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), c.filtered ? im24RGB : im8g);
  }
}

TEST(IOEqualizeDpi, NearestCopyKeepsPixelsAndTheAlphaChannelFollows) {
  TImagingIO io;
  Prepare(io, 2, 1, 200, 100, im8g);
  io.WorkBitmap()->SetPixel8(0, 0, 10);
  io.WorkBitmap()->SetPixel8(1, 0, 20);
  io.WorkBitmap()->GetAlphaBitmap()->SetPixel8(1, 0, 77);
  io.EqualizeDpi();
  ASSERT_EQ(io.WorkBitmap()->GetHeight(), 2);
  EXPECT_EQ(io.WorkBitmap()->GetPixel8(0, 1), 10);
  EXPECT_EQ(io.WorkBitmap()->GetPixel8(1, 1), 20);
  ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
  TIMBitmap* alpha = io.WorkBitmap()->GetAlphaBitmap();
  EXPECT_EQ(alpha->GetWidth(), 2);
  EXPECT_EQ(alpha->GetHeight(), 2);
  EXPECT_EQ(alpha->GetPixel8(1, 1), 77);
  EXPECT_EQ(alpha->GetPixel8(0, 1), 255);
}

TEST(IOEqualizeDpi, ResolutionsFromAFileCannotBlowThePixelBudget) {
  // 1 dpi against 60000 dpi would make a 4000 x 4000 image 240 million
  // rows high.
  TImagingIO io;
  Prepare(io, 4000, 4000, 60000, 1, im8g);
  io.Parameters().Width = 4001;  // W > H: the height would be scaled
  io.EqualizeDpi();
  EXPECT_EQ(io.WorkBitmap()->GetHeight(), 4000);
  EXPECT_EQ(io.Parameters().DpiY, 1);
  EXPECT_EQ(io.Parameters().Height, 4000);
  // A size that truncates to nothing is left alone as well.
  TImagingIO tiny;
  Prepare(tiny, 3, 3, 300, 1, im8g);
  tiny.Parameters().Width = 1;  // Trunc (1 / 300 x 1) = 0
  tiny.Parameters().Height = 2;
  tiny.EqualizeDpi();
  EXPECT_EQ(tiny.WorkBitmap()->GetWidth(), 3);
  EXPECT_EQ(tiny.Parameters().DpiX, 300);
}

TEST(IOEqualizeDpi, EmptyOrMissingBitmapIsLeftAlone) {
  TImagingIO io;
  io.Parameters().DpiX = 100;
  io.Parameters().DpiY = 200;
  io.EqualizeDpi();
  EXPECT_EQ(io.Parameters().DpiX, 100);
  io.AttachIMBitmap(nullptr);
  io.EqualizeDpi();
  EXPECT_EQ(io.Parameters().DpiX, 100);
}

TEST(IOResetUnsetDpi, OnlyResolutionsBelowTwoTakeTheDefault) {
  TImagingIO io;
  io.Parameters().DpiX = 1;
  io.Parameters().DpiY = 72;
  io.ResetUnsetDpi();
  EXPECT_EQ(io.Parameters().DpiX, 300);
  EXPECT_EQ(io.Parameters().DpiY, 72);
  io.Parameters().DpiX = 2;
  io.Parameters().DpiY = -4;
  io.ResetUnsetDpi();
  EXPECT_EQ(io.Parameters().DpiX, 2);
  EXPECT_EQ(io.Parameters().DpiY, 300);
  EXPECT_EQ(io.Parameters().ExifYResolution, 300);
}

}  // namespace ioresolution_test
