// Semi-transparent pictures of every format that carries alpha, written by
// ImageMagick: the gallery lays each on white by the stored values, rounded,
// which is ImageMagick's own "-background white -flatten" but for its
// rounding, and makes the thumbnail from exactly those pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/GalleryPictureMaker.h"
#include "picture_making_fixture.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/outside_tools.h"

namespace transparency_interop_test {

namespace {

constexpr int32_t kW = 40, kH = 12;

// Colour ramps across, opacity from clear to opaque down the picture and
// back up across it, so every row and column mixes different alphas; the
// first pixel is the 60 % red a browser shows as (255, 102, 102).
// `flat` receives the picture laid on white by the rule: a x c + (1 - a) x
// 255 of the stored values, rounded.
std::string Pam(TBitmap& flat) {
  std::string s = "P7\nWIDTH " + std::to_string(kW) + "\nHEIGHT " + std::to_string(kH) +
                  "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  flat.SetPixelFormat(pf24bit);
  flat.SetSize(kW, kH);
  auto onWhite = [](int c, int a) { return static_cast<uint8_t>((a * c + (255 - a) * 255 + 127) / 255); };
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      int r = x * 255 / (kW - 1), g = 255 - r, b = (x * 7 + y * 31) & 255;
      int a = (y * 255 / (kH - 1) + x * 13) % 256;
      if (x == 0 && y == 0) r = 255, g = 0, b = 0, a = 153;
      s += static_cast<char>(r), s += static_cast<char>(g), s += static_cast<char>(b), s += static_cast<char>(a);
      uint8_t* q = flat.ScanLine(y) + 3 * x;
      q[0] = onWhite(b, a), q[1] = onWhite(g, a), q[2] = onWhite(r, a);
    }
  return s;
}

// ImageMagick's flatten cuts the blended value toward zero where the rule
// rounds: each of its samples is the rule's or one below.
void ExpectImageMagickFlatten(const TBitmap& ours, const TBitmap& theirs) {
  int64_t below = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < 3 * kW; ++x) {
      const int d = ours.ScanLine(y)[x] - theirs.ScanLine(y)[x];
      EXPECT_TRUE(d == 0 || d == 1) << "sample " << x << "," << y << ": " << d;
      below += d;
    }
  EXPECT_GT(below, 0);  // the rule rounds up where ImageMagick cuts
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

// The netpbm picture as a pf24bit bitmap (three samples a pixel).
std::unique_ptr<TBitmap> ToBitmap(const codec_test::TNetpbm& image) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(image.Width, image.Height);
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint8_t* p = image.Samples.data() + (static_cast<size_t>(y) * image.Width + x) * 3;
      uint8_t* q = b->ScanLine(y) + 3 * x;
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  return b;
}

}  // namespace

class InteropTransparency : public PictureMaking {};

TEST_F(InteropTransparency, PicturesAreFlattenedOnWhiteAsImageMagickDoes) {
  const std::string d = dir.Path() + "/";
  TBitmap rule;
  WriteWholeFile(d + "src.pam", Pam(rule));
  const std::string im = "convert-im6.q16 " + Q(d + "src.pam") + " ";
  const char* const files[] = {"alpha.png", "alpha.tif", "zip-alpha.tiff", "alpha.psd", "alpha.ico"};
  const std::string makes[] = {
      im + Q("png32:" + d + "alpha.png"),
      im + "-compress None " + Q(d + "alpha.tif"),
      im + "-compress Zip " + Q(d + "zip-alpha.tiff"),
      im + Q(d + "alpha.psd"),
      im + Q("ico:" + d + "alpha.ico"),
  };
  for (const std::string& make : makes) ASSERT_TRUE(RunShell(make)) << make << " (imagemagick is needed)";
  // The reference: ImageMagick's flatten of the source, 8 bits a sample.
  ASSERT_TRUE(RunShell("convert-im6.q16 " + Q(d + "src.pam") + " -background white -flatten -depth 8 " +
                       Q("ppm:" + d + "flat.ppm")));
  codec_test::TNetpbm flat;
  ASSERT_TRUE(codec_test::ReadNetpbm(d + "flat.ppm", flat));
  const std::unique_ptr<TBitmap> magick = ToBitmap(flat);
  const uint8_t* first = magick->ScanLine(0);
  EXPECT_EQ((std::vector<int>{first[2], first[1], first[0]}), (std::vector<int>{255, 102, 102}));
  ExpectImageMagickFlatten(rule, *magick);

  for (const char* file : files) Add(file);
  Build(bmFull);
  EXPECT_EQ(lines, MadeLines(std::size(files)));
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i]);
    const std::unique_ptr<TBitmap> decoded = LoadAsBuilt(*g->PictureAt(static_cast<int32_t>(i)));
    ASSERT_EQ(decoded->Width(), kW);
    ASSERT_EQ(decoded->Height(), kH);
    EXPECT_EQ(MaxDifference(*decoded, rule), 0);
    // The thumbnail is the flattened picture encoded.
    const TEncodedOutput expected = EncodeOutput(rule, g->ThumbWidth, g->ThumbHeight, g->SharpenThumbnails,
                                                 g->ThumbsJpegQuality == -1 ? g->JpegQuality : g->ThumbsJpegQuality);
    EXPECT_TRUE(ReadFileBytes(Out("thumbnail-" + std::to_string(i + 1) + ".jpg")) == expected.Jpeg);
  }
}

}  // namespace transparency_interop_test
