// PSD files made by ImageMagick (convert-im6.q16), flattened and layered,
// read here with the same pixels.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/psd/psdcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace psd_interop_test {

using namespace codec_test;

namespace {

const char* kConvert = "convert-im6.q16";

struct Read {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  TPsdLayerList Layers;
  Read(const std::string& path, bool loadLayers) {
    TMemoryStream s;
    LoadBytes(s, ReadFile(path));
    ReadPsdStream(s, Bitmap, Params, Progress.Record, loadLayers, &Layers);
  }
};

}  // namespace

TEST(InteropPsd, FlattenedFilesOfEveryCompression) {
  ASSERT_TRUE(HasTool(kConvert)) << "imagemagick is installed by scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(37, 11, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  for (const char* options : {"-compress none", "-compress rle", "-density 300 -units PixelsPerInch"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("a.ppm") + " " + options + " " + dir.File("a.psd")));
    Read r(dir.File("a.psd"), false);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(r.Bitmap, *image));
    if (std::string(options).find("300") != std::string::npos) {
      EXPECT_EQ(r.Params.DpiX, 300);
    }
  }
  // Gray.
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("a.ppm") + " -colorspace gray " + dir.File("g.psd")));
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("g.psd") + " " + dir.File("g.pgm")));
  Read g(dir.File("g.psd"), false);
  ASSERT_FALSE(g.Progress.Failed()) << LastIOErrorTag();
  TNetpbm pgm;
  ASSERT_TRUE(ReadNetpbm(dir.File("g.pgm"), pgm));
  ASSERT_EQ(g.Bitmap.Width(), pgm.Width);
  for (int32_t y = 0; y < pgm.Height; ++y)
    for (int32_t x = 0; x < pgm.Width; ++x)
      ASSERT_EQ(PixelOf(g.Bitmap, x, y).Red, pgm.Samples[size_t(y * pgm.Width + x) * size_t(pgm.Depth)]);
}

TEST(InteropPsd, LayersOfAnImageMagickFile) {
  ASSERT_TRUE(HasTool(kConvert));
  TScratch dir;
  auto a = MakeRgb(20, 10, Pattern);
  auto b = MakeRgb(8, 6, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 20), uint8_t(y * 30), 99}; });
  WriteFile(dir.File("a.ppm"), ToPpm(*a));
  WriteFile(dir.File("b.ppm"), ToPpm(*b));
  // The first image is the merged one, the others the layers.
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("a.ppm") + " " + dir.File("a.ppm") + " \\( " +
                      dir.File("b.ppm") + " -repage +5+3 \\) " + dir.File("l.psd")));
  Read r(dir.File("l.psd"), true);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  ASSERT_EQ(r.Layers.size(), 2u);
  EXPECT_TRUE(SameRgb(*r.Layers[0].Bitmap, *a));
  EXPECT_TRUE(SameRgb(*r.Layers[1].Bitmap, *b));
  EXPECT_EQ(r.Layers[1].OffsetX, 5);
  EXPECT_EQ(r.Layers[1].OffsetY, 3);
  Read merged(dir.File("l.psd"), false);
  ASSERT_FALSE(merged.Progress.Failed());
  EXPECT_TRUE(merged.Layers.empty());
  EXPECT_TRUE(SameRgb(merged.Bitmap, *a));
}

TEST(InteropPsd, WrittenFilesReadByImageMagick) {
  ASSERT_TRUE(HasTool(kConvert));
  TScratch dir;
  auto image = MakeRgb(41, 9, Pattern);
  TPsdLayerList layers(1);
  layers[0].Bitmap = MakeRgb(7, 5, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 30), 10, uint8_t(y * 40)}; });
  layers[0].OffsetX = 4;
  layers[0].OffsetY = 2;
  layers[0].Name = "top";
  TMemoryStream s;
  TIOParamsVals p;
  TProgress progress;
  WritePsdStream(s, p, progress.Record, *image, &layers);
  ASSERT_FALSE(progress.Failed());
  WriteFile(dir.File("w.psd"), BytesOf(s));
  // Frame 0 is the merged image, frame 1 the layer.
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("w.psd") + "[0] " + dir.File("m.ppm")));
  TNetpbm merged;
  ASSERT_TRUE(ReadNetpbm(dir.File("m.ppm"), merged));
  EXPECT_TRUE(SameAsNetpbm(*image, merged));
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + dir.File("w.psd") + "[1] -alpha off " + dir.File("l.ppm")));
  TNetpbm layer;
  ASSERT_TRUE(ReadNetpbm(dir.File("l.ppm"), layer));
  EXPECT_TRUE(SameAsNetpbm(*layers[0].Bitmap, layer));
  std::string info;
  ASSERT_TRUE(RunTool("identify -format '%[label]|%X|%Y\\n' " + dir.File("w.psd") + "[1]", &info));
  EXPECT_NE(info.find("top|+4|+2"), std::string::npos) << info;
}

TEST(InteropPsd, ThumbnailAndResampledLayerSeenByExiftoolAndImageMagick) {
  ASSERT_TRUE(HasTool("exiftool") && HasTool(kConvert) && HasTool("identify-im6.q16"))
      << "libimage-exiftool-perl and imagemagick: scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(30, 20, Pattern);
  TPsdLayerList layers(1);
  layers[0].Bitmap = MakeRgb(5, 4, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 50), uint8_t(y * 60), 90}; });
  layers[0].OffsetX = 6;
  layers[0].OffsetY = 3;
  layers[0].Width = 10;
  layers[0].Height = 8;
  TMemoryStream s;
  TIOParamsVals p;
  p.SetDpiX(200);
  p.SetDpiY(200);
  p.GetExifThumbnailBitmap().AssignFrom(*MakeRgb(24, 16, [](int32_t, int32_t) { return TIMRGB{40, 200, 90}; }));
  TProgress progress;
  WritePsdStream(s, p, progress.Record, *image, &layers);
  ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
  WriteFile(dir.File("w.psd"), BytesOf(s));
  const std::string psd = dir.File("w.psd");

  // exiftool: the resolution, the layer at its shown size, the thumbnail.
  std::string facts;
  ASSERT_TRUE(RunTool("exiftool -s -s -s -XResolution -LayerCount -LayerRectangles " + psd, &facts));
  EXPECT_EQ(facts, "200\n1\n3 6 11 16\n");
  ASSERT_TRUE(RunTool("exiftool -b -PhotoshopThumbnail " + psd + " > " + dir.File("t.jpg")));
  std::string thumb;
  ASSERT_TRUE(RunTool("identify-im6.q16 -format '%m %wx%h %[pixel:p{5,5}]' " + dir.File("t.jpg"), &thumb));
  EXPECT_EQ(thumb.substr(0, 10), "JPEG 24x16") << thumb;
  int r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(thumb.c_str() + 11, "srgb(%d,%d,%d)", &r, &g, &b), 3) << thumb;
  EXPECT_NEAR(r, 90, 6);
  EXPECT_NEAR(g, 200, 6);
  EXPECT_NEAR(b, 40, 6);

  // ImageMagick: the resources block, and the layer at its place and size
  // with the pixels stretched to the nearest source pixel.
  std::string verbose;
  ASSERT_TRUE(RunTool("identify-im6.q16 -verbose " + psd + "[1]", &verbose));
  EXPECT_NE(verbose.find("Page geometry: 10x8+6+3"), std::string::npos) << verbose.substr(0, 600);
  EXPECT_NE(verbose.find("Resolution: 200x200"), std::string::npos);
  EXPECT_NE(verbose.find("Profile-8bim: "), std::string::npos);
  ASSERT_TRUE(RunTool(std::string(kConvert) + " " + psd + "[1] -alpha off " + dir.File("l.ppm")));
  TNetpbm layer;
  ASSERT_TRUE(ReadNetpbm(dir.File("l.ppm"), layer));
  auto stretched = MakeRgb(10, 8, [&](int32_t x, int32_t y) { return PixelOf(*layers[0].Bitmap, x / 2, y / 2); });
  EXPECT_TRUE(SameAsNetpbm(*stretched, layer));
}

}  // namespace psd_interop_test
