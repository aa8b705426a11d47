// PNG files checked against pngcheck, netpbm's pngtopam and pamtopng, and
// ImageMagick: everything written here passes pngcheck and reads back there
// with the same pixels and alpha; their files read here the same.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/png/pngcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace png_interop_test {

using namespace codec_test;

TEST(InteropPng, WrittenLayoutsPassPngcheckAndPngtopam) {
  ASSERT_TRUE(HasTool("pngcheck") && HasTool("pngtopam")) << "pngcheck and netpbm are installed by scripts/install-deps.sh";
  TScratch dir;
  struct Case {
    const char* name;
    int32_t spp, bps;
    bool interlaced, mask;
    const char* colorType;  // as pngcheck -v names it
  };
  const Case cases[] = {
      {"rgb", 3, 8, false, false, "RGB"},
      {"rgba interlaced", 3, 8, true, true, "RGB+alpha"},
      {"palette", 1, 8, false, false, "palette"},
      {"palette with transparency", 1, 8, true, true, "palette"},
      {"gray 1", 1, 1, false, false, "grayscale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = c.bps == 1 ? MakeRgb(19, 11, [](int32_t x, int32_t y) {
      return (x * y) % 3 ? TIMRGB{255, 255, 255} : TIMRGB{0, 0, 0};
    })
                            : MakeRgb(19, 11, Pattern);
    TIMMask mask;
    if (c.mask) {
      mask.AllocateMask(19, 11, 8);
      mask.FillWithValue(255);
      mask.SetPixel(2, 3, 0);
      mask.AllSet = false;
    }
    TIOParamsVals wp;
    wp.SamplesPerPixel = c.spp;
    wp.BitsPerSample = c.bps;
    wp.PngInterlaced = c.interlaced;
    wp.PngTextKeys.Add("Title");
    wp.PngTextValues.Add("qrcl test");
    TMemoryStream s;
    TProgress progress;
    WritePngStream(s, *image, wp, progress.Record, c.mask ? &mask : nullptr);
    ASSERT_FALSE(progress.Failed());
    WriteFile(dir.File("w.png"), BytesOf(s));
    std::string out;
    EXPECT_TRUE(RunTool("pngcheck -vt " + dir.File("w.png"), &out)) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    EXPECT_NE(out.find(c.colorType), std::string::npos) << out;
    EXPECT_NE(out.find("qrcl test"), std::string::npos) << out;
    EXPECT_NE(out.find(c.interlaced ? "interlaced" : "non-interlaced"), std::string::npos) << out;
    ASSERT_TRUE(RunTool("pngtopam -alphapam " + dir.File("w.png") + " > " + dir.File("w.pam")));
    TNetpbm pam;
    ASSERT_TRUE(ReadNetpbm(dir.File("w.pam"), pam));
    if (c.bps == 1) {
      ASSERT_EQ(pam.Depth, 2);  // gray and alpha
      for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 19; ++x)
          ASSERT_EQ(pam.Samples[(static_cast<size_t>(y) * 19 + x) * 2] != 0, PixelOf(*image, x, y).Red == 255);
      continue;
    }
    ASSERT_EQ(pam.Depth, 4);  // -alphapam always adds the alpha plane
    for (int32_t y = 0; y < 11; ++y)
      for (int32_t x = 0; x < 19; ++x) {
        const uint8_t* px = pam.Samples.data() + (static_cast<size_t>(y) * 19 + x) * pam.Depth;
        const bool hidden = c.mask && mask.GetPixel(x, y) == 0;
        ASSERT_EQ(px[3], hidden ? 0 : 255);
        if (hidden) continue;
        const TIMRGB col = PixelOf(*image, x, y);
        ASSERT_TRUE(px[0] == col.Red && px[1] == col.Green && px[2] == col.Blue) << x << "," << y;
      }
  }
}

TEST(InteropPng, ReadsFilesOfPamtopngAndImageMagick) {
  ASSERT_TRUE(HasTool("pamtopng") && HasTool("convert"));
  TScratch dir;
  auto image = MakeRgb(23, 14, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  const std::string ppm = dir.File("a.ppm");
  const std::string png = dir.File("a.png");
  const std::string makers[] = {
      "pamtopng " + ppm + " > " + png,
      "pamtopng -interlace " + ppm + " > " + png,
      "convert " + ppm + " png8:" + png,
      "convert " + ppm + " -depth 16 png48:" + png,
      "convert " + ppm + " -interlace PNG png24:" + png,
  };
  for (const std::string& make : makers) {
    SCOPED_TRACE(make);
    ASSERT_TRUE(RunTool(make));
    TMemoryStream s;
    LoadBytes(s, ReadFile(png));
    TIMBitmap b;
    TIOParamsVals p;
    TProgress progress;
    ReadPngStream(s, b, p, progress.Record, false);
    ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(b, *image));
  }
}

}  // namespace png_interop_test
