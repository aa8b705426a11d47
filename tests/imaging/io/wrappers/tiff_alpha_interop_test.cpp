// Every lossless TIFF compression keeps the alpha sample: Deflate as well
// as LZW and PackBits (dropping it for one compression would lose the
// transparency of those files).
#include <gtest/gtest.h>

#include <string>

#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace tiff_alpha_interop_test {

TEST(InteropTiffAlpha, EveryLosslessCompressionKeepsTheAlphaSample) {
  wraptest::InstallCoders();
  TempFolder dir;
  // A 4 x 2 RGBA picture whose alpha runs 0, 85, 170, 255 along the rows.
  Bytes rgba;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      rgba.insert(rgba.end(), {uint8_t(60 * x), uint8_t(100 * y), 40});
      rgba.push_back(uint8_t(85 * x));
    }
  WriteFileBytes(dir / "in.rgba", rgba);
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " -size 4x2 -depth 8 rgba:'" + (dir / "in.rgba") +
                         "' -compress none tiff:'" + (dir / "plain.tif") + "'"));
  for (const char* compression : {"none", "lzw", "packbits", "zip"}) {
    SCOPED_TRACE(compression);
    const std::string file = dir / (std::string(compression) + ".tif");
    ASSERT_TRUE(RunCommand("tiffcp -c " + std::string(compression) + " '" + (dir / "plain.tif") + "' '" + file + "'"));
    TImagingIO io;
    io.LoadFileDetected(file);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(io.WorkBitmap()->GetAlphaAt(x, 1), 85 * x) << x;
  }
}

}  // namespace tiff_alpha_interop_test
