// Every CMYK file the library writes carries the profile its ink values are
// in, so that other programs show the colours this library shows: Pillow
// finds the profile (JPEG APP2, TIFF tag 34675, PSD resource 1039), and the
// file's colours converted through it to sRGB with ImageCms come within 3
// of the library's own reading of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/io/common/iocmykprofile.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/model/colour/imicc.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/cmyk_formula.h"
#include "tests/support/temp_folder.h"

namespace cmyk_profile_interop_test {

namespace {

constexpr int32_t kW = 24, kH = 16;

// Ramps of every hue, grays down to black and white: colours inside and
// outside the press gamut.
std::unique_ptr<TIMBitmap> Colours() {
  return MakeRgb(kW, kH, [](int32_t x, int32_t y) {
    if (y < 2) return Rgb(uint8_t(x * 255 / (kW - 1)), uint8_t(x * 255 / (kW - 1)), uint8_t(x * 255 / (kW - 1)));
    return Rgb(uint8_t(x * 11), uint8_t(255 - y * 16), uint8_t((x * y * 7) & 0xFF));
  });
}

// Pillow's conversion of `file` through its embedded profile to sRGB
// (perceptual, as the library converts), as RGB bytes; "no profile" when
// the file has none.
std::string PillowThroughProfile(const std::string& file) {
  const std::string script =
      "import io, sys\n"
      "from PIL import Image, ImageCms\n"
      "im = Image.open(sys.argv[1])\n"
      "icc = im.info.get('icc_profile')\n"
      "if not icc:\n"
      "    print('no profile'); sys.exit(0)\n"
      "if im.mode != 'CMYK': im = im.convert('CMYK')\n"
      "src = ImageCms.ImageCmsProfile(io.BytesIO(icc))\n"
      "out = ImageCms.profileToProfile(im, src, ImageCms.createProfile('sRGB'), renderingIntent=0, outputMode='RGB', flags=ImageCms.FLAGS['HIGHRESPRECALC'])\n"
      "open(sys.argv[2], 'wb').write(out.tobytes())\n"
      "open(sys.argv[3], 'wb').write(icc)\n"
      "print('ok')\n";
  TempFolder::WriteText(file + ".py", script);
  return CommandOutput("/usr/bin/python3 '" + file + ".py' '" + file + "' '" + file + ".rgb' '" + file + ".icc'");
}

struct TCmykCase {
  const char* Name;
  const char* File;
  int32_t Kind;
  bool NativeCmyk;  // the picture itself is held as CMYK (the PSD writer's CMYK mode)
};

const TCmykCase kCases[] = {
    {"JPEG CMYK", "c.jpg", ioJPEG, false},
    {"TIFF separated from RGB", "c.tif", ioTIFF, false},
    {"TIFF of a CMYK picture", "n.tif", ioTIFF, true},
    {"PSD of a CMYK picture", "c.psd", ioPSD, true},
};

class InteropCmykProfile : public testing::TestWithParam<TCmykCase> {};

TEST_P(InteropCmykProfile, WrittenFileCarriesTheProfileItsInksAreIn) {
  const TCmykCase& c = GetParam();
  wraptest::InstallCoders();
  TempFolder dir;
  const std::string file = dir / c.File;
  {
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*Colours());
    if (c.NativeCmyk) io.WorkBitmap()->SetPixelFormat(imCMYK);
    TIOParamsVals& p = io.Parameters();
    p.JpegColorSpace = 3;
    p.JpegQuality = 100;
    p.TiffPhotometInterpret = 5;
    p.SamplesPerPixel = 4;
    p.BitsPerSample = 8;
    io.SaveKindToFile(file, c.Kind);
    ASSERT_EQ(io.AbortFlag.load(), 0);
  }
  ASSERT_EQ(PillowThroughProfile(file), "ok\n") << "Pillow finds no profile in the file";
  // The profile is the built-in press profile the inks were made with.
  const std::vector<uint8_t> icc = ReadFileBytes(file + ".icc");
  const TIMICC* press = CmykProfile();
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(icc, std::vector<uint8_t>(press->RawData(), press->RawData() + press->RawLength()));
  // ImageMagick finds it as well.
  EXPECT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + file + "[0]' '" + file + ".im.icc'"));
  EXPECT_EQ(ReadFileBytes(file + ".im.icc"), icc);

  TImagingIO back;
  back.LoadFileDetected(file);
  ASSERT_EQ(back.AbortFlag.load(), 0);
  TIMBitmap& ours = *back.WorkBitmap();
  ASSERT_EQ(ours.Width(), kW);
  const std::vector<uint8_t> rgb = ReadFileBytes(file + ".rgb");
  ASSERT_EQ(rgb.size(), size_t{kW} * kH * 3);
  int worst = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const TIMRGB p = ours.GetPixelAsRGB(x, y);
      const uint8_t* q = &rgb[size_t(3 * (y * kW + x))];
      worst = std::max({worst, std::abs(p.Red - q[0]), std::abs(p.Green - q[1]), std::abs(p.Blue - q[2])});
    }
  RecordProperty("MaxDifference", worst);
  std::printf("%s: largest difference %d\n", c.Name, worst);
  EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(Writers, InteropCmykProfile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCmykCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace

// Which profile a CMYK writer embeds: the picture's own CMYK profile for
// its own ink values, the built-in one for inks made here from RGB, none
// for the plain formula, and never an RGB or gray profile.
TEST(CmykProfileToEmbed, OwnBuiltInOrNone) {
  const std::vector<uint8_t> ownBytes = ReadFileBytes(std::string(QRCL_TEST_DATA) + "/icc/test_cmyk.icc");
  const std::vector<uint8_t> grayBytes = ReadFileBytes(std::string(QRCL_TEST_DATA) + "/icc/test_gray.icc");
  ASSERT_FALSE(ownBytes.empty());
  TIOParamsVals p;
  const TIMICC* press = CmykProfile();
  EXPECT_EQ(CmykProfileToEmbed(p, true), press);
  EXPECT_EQ(CmykProfileToEmbed(p, false), press);
  p.InputICCProfile = std::make_unique<TIMICC>();
  p.InputICCProfile->LoadFromBuffer(ownBytes.data(), int64_t(ownBytes.size()));
  ASSERT_TRUE(IsCmykProfile(*p.InputICCProfile));
  EXPECT_EQ(CmykProfileToEmbed(p, true), p.InputICCProfile.get());
  EXPECT_EQ(CmykProfileToEmbed(p, false), press);
  p.InputICCProfile->Applied = true;  // the pixels were converted through it
  EXPECT_EQ(CmykProfileToEmbed(p, true), press);
  p.InputICCProfile->LoadFromBuffer(grayBytes.data(), int64_t(grayBytes.size()));
  EXPECT_FALSE(IsCmykProfile(*p.InputICCProfile));
  EXPECT_EQ(CmykProfileToEmbed(p, true), press);
  {
    FormulaCmykScope formula;
    EXPECT_EQ(CmykProfileToEmbed(p, false), nullptr);
  }
}

}  // namespace cmyk_profile_interop_test
