// Half-transparent pixels written by the library keep their colours in
// other programs: TIFF marks its alpha as unassociated (the colours stored
// are not multiplied by alpha), and files written before with the
// associated mark still read the same here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace semitransparent_interop_test {

namespace {

constexpr int32_t kW = 8, kH = 4;

// Light colours under alpha 0, 64, 128, 192, 255 ...: premultiplying would
// darken every one that is not opaque. The gray one gives every pixel its
// own level (ImageMagick keeps one alpha per gray level of a PSD).
std::unique_ptr<TIMBitmap> HalfTransparent(bool gray = false) {
  auto image = MakeRgb(kW, kH, [gray](int32_t x, int32_t y) {
    const auto v = uint8_t(60 + 5 * (y * kW + x));
    return gray ? Rgb(v, v, v) : Rgb(200, uint8_t(150 + 10 * y), uint8_t(100 + 10 * x));
  });
  if (gray) image->ChangePixelFormat(im8g);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) image->SetAlphaAt(x, y, uint8_t(std::min(255, 64 * (x % 5))));
  image->GetAlphaBitmap()->AllSet = false;
  return image;
}

// Compares ImageMagick's RGBA decode of `file` with `image`: alpha exactly,
// colours within 1 wherever a pixel is not fully transparent.
void ExpectMagickAgrees(TIMBitmap& image, const std::string& file, const std::string& options = "") {
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + options + " '" + file + "[0]' -depth 8 rgba:'" + file +
                         ".rgba'"));
  const std::vector<uint8_t> rgba = ReadFileBytes(file + ".rgba");
  ASSERT_EQ(rgba.size(), size_t{kW} * kH * 4);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint8_t* p = rgba.data() + (size_t(y) * kW + size_t(x)) * 4;
      const uint8_t a = image.GetAlphaAt(x, y);
      EXPECT_EQ(p[3], a);
      if (a == 0) continue;
      const TIMRGB e = image.GetPixelAsRGB(x, y);
      EXPECT_LE(std::abs(p[0] - e.Red), 1);
      EXPECT_LE(std::abs(p[1] - e.Green), 1);
      EXPECT_LE(std::abs(p[2] - e.Blue), 1);
    }
}

// Our own reading of `file`: the stored colours and alpha, as saved.
void ExpectReadsAsSaved(TIMBitmap& image, const std::string& file) {
  TImagingIO io;
  io.LoadFileDetected(file);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  TIMBitmap& got = *io.WorkBitmap();
  ASSERT_TRUE(got.HasAlphaBitmap());
  EXPECT_EQ(wraptest::MaxDifference(image, got), 0);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(got.GetAlphaAt(x, y), image.GetAlphaAt(x, y)) << x << "," << y;
}

}  // namespace

TEST(InteropSemiTransparent, TiffAlphaIsUnassociatedAndOldFilesReadTheSame) {
  wraptest::InstallCoders();
  TempFolder dir;
  auto image = HalfTransparent();
  const std::string file = dir / "a.tif";
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*image);
  io.SaveKindToFile(file, ioTIFF);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  // libtiff names the mark: unassociated alpha.
  EXPECT_NE(CommandOutput("tiffinfo '" + file + "' 2>&1").find("Extra Samples: 1<unassoc-alpha>"), std::string::npos)
      << CommandOutput("tiffinfo '" + file + "' 2>&1");
  ExpectMagickAgrees(*image, file);
  ExpectReadsAsSaved(*image, file);

  // The same file with the associated mark, as the library wrote it before:
  // read here exactly as it was (the colours are taken as they stand).
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  const uint8_t entry[] = {0x52, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(entry), std::end(entry));
  ASSERT_NE(at, bytes.end());
  at[8] = 1;
  const std::string old = dir / "old.tif";
  WriteFileBytes(old, bytes);
  ASSERT_NE(CommandOutput("tiffinfo '" + old + "' 2>&1").find("assoc-alpha"), std::string::npos);
  ExpectReadsAsSaved(*image, old);
}

// The merged image of a PSD holds the alpha channel as its last channel:
// ImageMagick's composite (the first image) shows the transparency, and
// our reader takes it back, with and without the layers.
TEST(InteropSemiTransparent, PsdMergedImageCarriesTheAlpha) {
  TempFolder dir;
  auto colour = HalfTransparent();
  auto gray = HalfTransparent(true);
  for (TIMBitmap* image : {colour.get(), gray.get()}) {
    SCOPED_TRACE(image == gray.get() ? "gray" : "rgb");
    const std::string file = dir / (image == gray.get() ? "g.psd" : "c.psd");
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*image);
    io.SaveKindToFile(file, ioPSD);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes[13], image == gray.get() ? 2 : 4) << "channels of the merged image";
    // The composite's colours are compared as stored (ImageMagick would
    // otherwise take them as blended over white).
    ExpectMagickAgrees(*image, file, "-define psd:alpha-unblend=off");
    auto expected = std::make_unique<TIMBitmap>();
    expected->AssignFrom(*image);
    if (image == gray.get()) expected->ChangePixelFormat(im24RGB);
    ExpectReadsAsSaved(*expected, file);
  }
}

}  // namespace semitransparent_interop_test
