// Alpha read from a file survives into the next file: a picture with
// half-transparent pixels, made by outside tools in every format that
// carries alpha, is read here, saved as PNG, and ImageMagick finds the same
// alpha values in that PNG as it finds in the tool's own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace alpha_kept_interop_test {

namespace {

constexpr int32_t kW = 32, kH = 16;

// The source picture, as PAM bytes written here (no codec of ours takes
// part): colours across the picture, alpha running 0, 64, 128, 192, 255 by
// column, so that every file holds transparent, half-transparent and opaque
// pixels.
std::vector<uint8_t> SourcePam() {
  const std::string header = "P7\nWIDTH " + std::to_string(kW) + "\nHEIGHT " + std::to_string(kH) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      bytes.push_back(uint8_t(40 + 6 * x));
      bytes.push_back(uint8_t(200 - 8 * y));
      bytes.push_back(uint8_t((x * y) & 0xFF));
      bytes.push_back(uint8_t(std::min(255, 64 * (x % 5))));
    }
  return bytes;
}

// ImageMagick's alpha values of the first picture of `file`, row by row
// (empty when it cannot read it).
std::vector<uint8_t> MagickAlpha(const std::string& file) {
  if (!RunCommand(std::string(kMagickConvert) + " '" + file + "[0]' -alpha on -depth 8 rgba:'" + file + ".rgba'"))
    return {};
  const std::vector<uint8_t> rgba = ReadFileBytes(file + ".rgba");
  std::vector<uint8_t> alpha;
  for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
  return alpha;
}

// The 124-byte header of a version 5 bitmap file cut to the 108 bytes of
// version 4 (the four profile fields dropped), offsets moved to match.
std::vector<uint8_t> BmpV5ToV4(std::vector<uint8_t> v5) {
  if (v5.size() < 14 + 124 || v5[14] != 124) return {};
  v5.erase(v5.begin() + 14 + 108, v5.begin() + 14 + 124);
  v5[14] = 108;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) v5[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  auto get32 = [&](size_t at) {
    return uint32_t(v5[at]) | uint32_t(v5[at + 1]) << 8 | uint32_t(v5[at + 2]) << 16 | uint32_t(v5[at + 3]) << 24;
  };
  put32(2, uint32_t(v5.size()));
  put32(10, get32(10) - 16);
  return v5;
}

struct TAlphaCase {
  const char* Name;
  const char* File;
  // Makes `File` in the folder from src.pam / src.png; empty for the cases
  // made in code.
  const char* Command;
  bool Binary;  // the format keeps only transparent or opaque
};

const TAlphaCase kCases[] = {
    {"PNG RGBA", "a.png", "convert-im6.q16 src.pam -define png:color-type=6 a.png", false},
    {"PNG palette with tRNS", "p.png",
     "/usr/bin/python3 -c \"from PIL import Image; "
     "Image.open('src.png').quantize(256, method=Image.Quantize.FASTOCTREE).save('p.png')\"",
     false},
    {"TIFF", "a.tif", "convert-im6.q16 src.pam a.tif", false},
    {"TIFF by tiffcp with LZW", "c.tif", "convert-im6.q16 src.pam t.tif && tiffcp -c lzw t.tif c.tif", false},
    {"PSD", "a.psd", "convert-im6.q16 src.pam a.psd", false},
    {"JPEG 2000 file", "a.jp2", "opj_compress -i src.png -o a.jp2 -n 3", false},
    {"JPEG 2000 code stream", "a.j2k", "opj_compress -i src.png -o a.j2k -n 3", false},
    {"Targa", "a.tga", "convert-im6.q16 src.pam a.tga", false},
    {"Targa run-length", "r.tga", "convert-im6.q16 src.pam -compress rle r.tga", false},
    {"BMP version 5", "a.bmp", "convert-im6.q16 src.pam a.bmp", false},
    {"BMP version 4", "v4.bmp", "", false},
    {"ICO", "a.ico", "icotool -c -o a.ico src.png", false},
    {"CUR", "a.cur", "icotool -c --cursor -o a.cur src.png", false},
    {"PAM", "a.pam", "pngtopam -alphapam src.png > a.pam", false},
    {"GIF transparency", "a.gif", "convert-im6.q16 src.pam a.gif", true},
};

class InteropAlphaKept : public testing::TestWithParam<TAlphaCase> {};

TEST_P(InteropAlphaKept, ReadThenSavedAsPngKeepsTheAlpha) {
  const TAlphaCase& c = GetParam();
  wraptest::InstallCoders();
  TempFolder dir;
  WriteFileBytes(dir / "src.pam", SourcePam());
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + (dir / "src.pam") + "' -define png:color-type=6 '" +
                         (dir / "src.png") + "'"));
  const std::string file = dir / c.File;
  if (std::string(c.File) == "v4.bmp") {
    ASSERT_TRUE(RunCommand("cd '" + dir.Path() + "' && convert-im6.q16 src.pam v5.bmp"));
    WriteFileBytes(file, BmpV5ToV4(ReadFileBytes(dir / "v5.bmp")));
  } else {
    ASSERT_TRUE(RunCommand("cd '" + dir.Path() + "' && " + c.Command)) << c.Command;
  }
  // What the outside tool finds in its own file is what must survive.
  const std::vector<uint8_t> expected = MagickAlpha(file);
  ASSERT_EQ(expected.size(), size_t{kW} * kH);
  ASSERT_EQ(expected[0], 0) << "the fixture has no transparent pixel";
  if (!c.Binary) {
    ASSERT_EQ(expected[2], 128) << "the fixture has no half-transparent pixel";
  }

  TImagingIO io;
  io.LoadFileDetected(file);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  ASSERT_EQ(io.WorkBitmap()->Width(), kW);
  ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
  EXPECT_FALSE(io.WorkBitmap()->GetAlphaBitmap()->AllSet) << "a picture with transparency taken for opaque";
  const std::string png = dir / "out.png";
  io.SaveKindToFile(png, ioPNG);
  ASSERT_EQ(io.AbortFlag.load(), 0);

  EXPECT_EQ(CommandOutput(std::string(kMagickIdentify) + " -format '%[channels]' '" + png + "'"), "srgba");
  EXPECT_EQ(MagickAlpha(png), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, InteropAlphaKept, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TAlphaCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace

}  // namespace alpha_kept_interop_test
