// CMYK files without a profile of their own convert through the library's
// built-in press profile: ImageMagick, given that profile and the same sRGB
// profile, gives the same colours (both run LittleCMS, perceptual intent,
// no black point compensation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/model/colour/imicc.h"
#include "imaging/model/colour/iminflate.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace cmyk_interop_test {

namespace {

constexpr int kSide = 16;

// Every mix of 0, 33, 67 and 100 % of the four inks: cyan and magenta run
// along the rows, yellow and black down the columns (bytes are ink).
Bytes InkGrid() {
  Bytes b;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      b.push_back(uint8_t((x % 4) * 85));
      b.push_back(uint8_t((x / 4) * 85));
      b.push_back(uint8_t((y % 4) * 85));
      b.push_back(uint8_t((y / 4) * 85));
    }
  return b;
}

struct Difference {
  int Max = 0;
  double Mean = 0;
};

Difference Compare(TIMBitmap& ours, const Bytes& rgb) {
  Difference d;
  int64_t sum = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const TIMRGB p = ours.GetPixelAsRGB(x, y);
      const uint8_t* q = &rgb[size_t(3 * (y * kSide + x))];
      for (int e : {std::abs(p.Red - q[0]), std::abs(p.Green - q[1]), std::abs(p.Blue - q[2])}) {
        d.Max = std::max(d.Max, e);
        sum += e;
      }
    }
  d.Mean = double(sum) / (3.0 * kSide * kSide);
  return d;
}

// The press profile and the sRGB profile the library converts with, as
// files for the tool.
struct Profiles {
  std::string Press, Srgb;
  explicit Profiles(const TempFolder& dir) : Press(dir / "press.icc"), Srgb(dir / "srgb.icc") {
    const std::vector<uint8_t> press = InflateBuffer(DefaultCmykProfile, DefaultCmykProfileSize, 0);
    WriteFileBytes(Press, Bytes(press.begin(), press.end()));
    TIMICC* srgb = SrgbProfile();
    if (srgb != nullptr) WriteFileBytes(Srgb, Bytes(srgb->RawData(), srgb->RawData() + srgb->RawLength()));
  }
};

// ImageMagick makes `name` from the ink grid with `options`; the file is
// then loaded here and compared with the tool's own colours for it (the
// press profile assigned, then converted to sRGB).
Difference AgainstImageMagick(const TempFolder& dir, const std::string& name, const std::string& options) {
  wraptest::InstallCoders();
  Profiles profiles(dir);
  WriteFileBytes(dir / "inks.cmyk", InkGrid());
  const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
  const std::string file = dir / name, ref = dir / (name + ".rgb");
  EXPECT_TRUE(RunCommand(std::string(kMagickConvert) + " -size " + size + " -depth 8 cmyk:'" + (dir / "inks.cmyk") +
                         "' " + options + " '" + file + "'"));
  EXPECT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + file + "' -intent Perceptual -profile '" +
                         profiles.Press + "' -profile '" + profiles.Srgb + "' -depth 8 rgb:'" + ref + "'"));
  const Bytes rgb = ReadFileBytes(ref);
  TImagingIO io;
  io.LoadFileDetected(file);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  if (rgb.size() != size_t(3 * kSide * kSide) || io.WorkBitmap()->Width() != kSide) return {999, 999};
  const Difference d = Compare(*io.WorkBitmap(), rgb);
  std::printf("%s: max %d, mean %.3f\n", name.c_str(), d.Max, d.Mean);
  return d;
}

}  // namespace

TEST(InteropCmykProfile, TiffWithoutAProfileMatchesImageMagickWithTheBuiltInOne) {
  ASSERT_TRUE(InitCmykTransforms());
  TempFolder dir;
  const Difference d = AgainstImageMagick(dir, "inks.tif", "-compress none");
  // Both sides interpolate the same tables; they differ in rounding and in
  // the precalculated grid of the library's 8-bit transform, most in the
  // darkest mixes.
  EXPECT_LE(d.Max, 6);
  EXPECT_LE(d.Mean, 1.0);
}

// Besides the profile, the two JPEG decoders differ by a level or two per
// ink, which the darkest mixes magnify.
TEST(InteropCmykProfile, JpegWithoutAProfileMatchesImageMagickWithTheBuiltInOne) {
  ASSERT_TRUE(InitCmykTransforms());
  TempFolder dir;
  const Difference d = AgainstImageMagick(dir, "inks.jpg", "-quality 100 -sampling-factor 1x1");
  EXPECT_LE(d.Max, 32);
  EXPECT_LE(d.Mean, 2.5);
}

}  // namespace cmyk_interop_test
