// PCX files checked against netpbm's ppmtopcx and pcxtoppm: their files
// read here with the same pixels, and ours read there the same.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace pcx_interop_test {

using namespace codec_test;

TEST(InteropPcx, ReadsPpmtopcxFiles) {
  ASSERT_TRUE(HasTool("ppmtopcx")) << "netpbm is installed by scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(27, 9, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  // Default (8 colours in 3 planes of one bit), 8 bits with the end palette, 24 bits
  // in 3 planes.
  for (const char* options : {"", "-8bit", "-24bit"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(RunTool(std::string("ppmtopcx ") + options + " " + dir.File("a.ppm") + " > " + dir.File("a.pcx")));
    TMemoryStream s;
    LoadBytes(s, ReadFile(dir.File("a.pcx")));
    TIMBitmap b;
    TIOParamsVals p;
    TProgress progress;
    PcxReadStream(s, b, p, s.GetSize(), progress.Record, false);
    ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(b, *image));
  }
}

TEST(InteropPcx, WrittenFilesReadInPcxtoppm) {
  ASSERT_TRUE(HasTool("pcxtoppm") && HasTool("convert"));
  TScratch dir;
  struct Case {
    int32_t bps, spp;
    bool rle;
  };
  for (const Case& c : {Case{8, 3, true}, Case{8, 3, false}, Case{8, 1, true}, Case{4, 1, true}, Case{1, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.bps << "x" << c.spp << " rle " << c.rle);
    auto image = c.bps == 1 ? MakeRgb(21, 7, [](int32_t x, int32_t y) {
      return (x + 2 * y) % 5 ? TIMRGB{255, 255, 255} : TIMRGB{0, 0, 0};
    })
                            : MakeRgb(21, 7, Pattern);
    TIOParamsVals wp;
    wp.BitsPerSample = c.bps;
    wp.SamplesPerPixel = c.spp;
    wp.PcxCompression = c.rle;
    TMemoryStream s;
    TProgress progress;
    PcxWriteStream(s, *image, wp, progress.Record);
    ASSERT_FALSE(progress.Failed());
    WriteFile(dir.File("w.pcx"), BytesOf(s));
    // pcxtoppm takes run-length files only; ImageMagick reads the others.
    ASSERT_TRUE(RunTool((c.rle ? "pcxtoppm " : "convert ") + dir.File("w.pcx") + (c.rle ? " > " : " ppm:") +
                        dir.File("w.ppm")));
    TNetpbm ppm;
    ASSERT_TRUE(ReadNetpbm(dir.File("w.ppm"), ppm));
    EXPECT_TRUE(SameAsNetpbm(*image, ppm));
  }
}

}  // namespace pcx_interop_test
