// Photo-CD packs written by ImageMagick read here: the base image's size,
// orientation, luma and upsampled chroma agree with ImageMagick's own
// reading of the pack, and the colours are the PhotoYCC conversion of them.
// (ImageMagick's conversion to RGB lays a tone curve of its own over the
// highlights, so its RGB is not the reference for ours; its YCC planes are.)
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/pcd/pcdcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace pcd_interop_test {

using namespace codec_test;

namespace {

constexpr const char* kMagick = "convert-im6.q16";

// PhotoYCC to RGB as published, written out here on its own.
std::array<int, 3> Reference(int y, int c1, int c2) {
  const double l = 1.3584 * y, a = 2.2179 * (c1 - 156), b = 1.8215 * (c2 - 137);
  auto clamp = [](double v) { return static_cast<int>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
  return {clamp(l + b), clamp(l - 0.194 * a - 0.509 * b), clamp(l + a)};
}

// Writes `picture` (a PPM made by ImageMagick from `source`) as a pack and
// compares our decode with ImageMagick's YCC planes of the base image.
void CheckPack(TScratch& dir, const std::string& source, int32_t w, int32_t h) {
  ASSERT_TRUE(RunTool(std::string(kMagick) + " " + source + " " + dir.File("in.ppm")));
  ASSERT_TRUE(RunTool(std::string(kMagick) + " " + dir.File("in.ppm") + " " + dir.File("out.pcd")));
  // The base image is the pack's fourth resolution; relabelled as RGB its
  // channels come out unconverted: luma, chroma 1, chroma 2.
  ASSERT_TRUE(RunTool(std::string(kMagick) + " '" + dir.File("out.pcd") + "[3]' -set colorspace sRGB -depth 8 " +
                      dir.File("ycc.ppm")));
  TNetpbm ycc;
  ASSERT_TRUE(ReadNetpbm(dir.File("ycc.ppm"), ycc));
  ASSERT_EQ(ycc.Width, w);
  ASSERT_EQ(ycc.Height, h);

  TMemoryStream s;
  LoadBytes(s, ReadFile(dir.File("out.pcd")));
  ASSERT_TRUE(IsPcdStream(s));
  TIMBitmap b;
  TIOParamsVals p;
  TProgress progress;
  ReadPcd(s, b, p, progress.Record, false);
  ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
  ASSERT_EQ(b.Width(), w);
  ASSERT_EQ(b.Height(), h);
  int worst = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* q = ycc.Samples.data() + 3 * (static_cast<size_t>(y) * w + x);
      const std::array<int, 3> want = Reference(q[0], q[1], q[2]);
      const uint8_t* got = b.RowPointer(y) + 3 * x;
      worst = std::max({worst, std::abs(got[2] - want[0]), std::abs(got[1] - want[1]), std::abs(got[0] - want[2])});
    }
  // Only the rounding of the conversion may differ.
  EXPECT_LE(worst, 1);
}

}  // namespace

TEST(InteropPcd, LandscapePackMatchesImageMagicksPlanes) {
  ASSERT_TRUE(HasTool(kMagick)) << "imagemagick is installed by scripts/install-deps.sh";
  TScratch dir;
  // Smooth colour changes and a sharp edge, so both chroma means and samples count.
  CheckPack(dir,
            "-size 768x512 gradient:'rgb(20,40,200)-rgb(230,200,30)' -fill 'rgb(200,30,60)' "
            "-draw 'rectangle 100,100 301,211'",
            768, 512);
}

TEST(InteropPcd, PortraitPackComesOutUpright) {
  ASSERT_TRUE(HasTool(kMagick));
  TScratch dir;
  CheckPack(dir,
            "-size 512x768 gradient:'rgb(250,250,250)-rgb(10,60,90)' -fill 'rgb(0,180,40)' "
            "-draw 'rectangle 0,0 60,40'",
            512, 768);
}

}  // namespace pcd_interop_test
