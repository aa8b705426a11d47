// The dialog backgrounds and the font styles of a logical font.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/view/display/imbackgrounds.h"
#include "platform/classes.h"

namespace backgrounds_test {

namespace {
TEST(Backgrounds, StripesAndNoise) {
  TBitmap bmp;
  FillStripedBackground(bmp, 3, 9);
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 9);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  const int expected[4] = {240, 251, 255, 251};
  for (int y = 0; y < 9; ++y)
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bmp.ScanLine(y)[i], expected[y % 4]) << y;

  std::vector<double> ramp;
  GaussianRamp(4, 130, 255, 0.5, ramp);
  ASSERT_EQ(ramp.size(), 4u);
  EXPECT_DOUBLE_EQ(ramp[2], 255.0);
  GaussianRamp(0, 1, 2, 1, ramp);
  EXPECT_TRUE(ramp.empty());

  TBitmap noise;
  FillNoiseBackground(noise, 300, 4);
  TBitmap again;
  FillNoiseBackground(again, 300, 4);
  for (int y = 0; y < 4; ++y) {
    const uint8_t* p = noise.ScanLine(y);
    EXPECT_EQ(std::memcmp(p, again.ScanLine(y), 900), 0);
    for (int x = 0; x < 300; ++x) {
      EXPECT_EQ(p[3 * x], p[3 * x + 1]);
      EXPECT_EQ(p[3 * x], p[3 * x + 2]);
      EXPECT_GE(p[3 * x], 160);
      EXPECT_LE(p[3 * x], 218);
    }
    EXPECT_GE(p[3 * 150], 208);  // the middle of the bell
  }
}

TEST(Backgrounds, FontStyles) {
  EXPECT_TRUE(LogFontToStyles(nullptr).empty());
  TLogFont lf;
  lf.lfWeight = 700;
  lf.lfUnderline = 1;
  TFontStyles st = LogFontToStyles(&lf);
  EXPECT_TRUE(st.contains(fsBold));
  EXPECT_TRUE(st.contains(fsUnderline));
  EXPECT_FALSE(st.contains(fsItalic));
  EXPECT_FALSE(st.contains(fsStrikeOut));
  lf.lfWeight = 699;
  lf.lfItalic = 1;
  lf.lfStrikeOut = 1;
  st = LogFontToStyles(&lf);
  EXPECT_FALSE(st.contains(fsBold));
  EXPECT_TRUE(st.contains(fsItalic));
  EXPECT_TRUE(st.contains(fsStrikeOut));
}
}  // namespace

}  // namespace backgrounds_test
