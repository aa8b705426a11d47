// PNM and WBMP files made by netpbm read here, and ours read by netpbm;
// fixtures are made at test time.
#include <gtest/gtest.h>

#include "../../../support/temp_folder.h"
#include "../codec_test_support.h"
#include "imaging/io/pnm/pnmfilt.h"

namespace pnm_interop_test {

namespace {

class InteropPnm : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pnmtoplainpnm", "ppmtopgm", "pgmtopbm", "pamdepth", "pamtopnm", "pbmtowbmp",
                             "wbmptopbm"})
      ASSERT_TRUE(ToolPresent(tool)) << tool << " is missing (scripts/install-deps.sh)";
    image_ = MakeRgb(13, 6, [](int32_t x, int32_t y) {
      return Rgb(static_cast<uint8_t>(19 * x), static_cast<uint8_t>(40 * y + 3), static_cast<uint8_t>(250 - 17 * x));
    });
    source_ = dir_ / "source.ppm";
    WriteFileBytes(source_, PpmOf(*image_));
  }

  struct Read {
    TIMBitmap Bitmap;
    TIOParamsVals Params;
    TestProgress Progress;
  };
  std::unique_ptr<Read> ReadPnmFile(const std::string& path, bool native = false) {
    auto r = std::make_unique<Read>();
    r->Params.IsNativePixelFormat = native;
    auto s = StreamOf(ReadFileBytes(path));
    ReadPnmStream(*s, r->Bitmap, r->Params, false, r->Progress.Record);
    return r;
  }
  // The picture netpbm decodes from `path`, as 8-bit samples.
  ToolPicture Decoded(const std::string& path) {
    const std::string out = CommandOutput("pamdepth 255 " + path + " | pamtopnm");
    return ParseToolPicture(Bytes(out.begin(), out.end()));
  }

  TempFolder dir_;
  std::unique_ptr<TIMBitmap> image_;
  std::string source_;
};

TEST_F(InteropPnm, NetpbmFilesReadAsNetpbmDecodesThem) {
  struct Case {
    const char* Command;
    const char* Magic;
  };
  for (const Case& c : {Case{"cat %s", "P6"}, Case{"pnmtoplainpnm %s", "P3"}, Case{"ppmtopgm %s", "P5"},
                        Case{"ppmtopgm %s | pnmtoplainpnm", "P2"}, Case{"ppmtopgm %s | pgmtopbm -threshold", "P4"},
                        Case{"ppmtopgm %s | pgmtopbm -threshold | pnmtoplainpnm", "P1"},
                        Case{"ppmtopgm %s | pamdepth 15", "P5"}, Case{"ppmtopgm %s | pamdepth 15 | pnmtoplainpnm", "P2"},
                        Case{"pamdepth 1000 %s | pnmtoplainpnm", "P3"}, Case{"ppmtopgm %s | pamdepth 65535", "P5"}}) {
    std::string command = c.Command;
    command.replace(command.find("%s"), 2, source_);
    const std::string path = dir_ / "fixture.pnm";
    ASSERT_TRUE(RunCommand(command + " > " + path)) << command;
    const Bytes file = ReadFileBytes(path);
    ASSERT_EQ(std::string(file.begin(), file.begin() + 2), c.Magic) << command;
    auto r = ReadPnmFile(path);
    ASSERT_EQ(r->Progress.Flag(), 0) << command;
    const ToolPicture pic = Decoded(path);
    ASSERT_TRUE(pic.Ok) << command;
    const std::vector<TIMRGB> ours = PixelsOf(r->Bitmap);
    ASSERT_EQ(ours.size(), pic.Pixels.size());
    // Our scaling truncates where netpbm rounds: one level apart at most.
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_NEAR(ours[i].Red, pic.Pixels[i].Red, 1) << command << " pixel " << i;
      EXPECT_NEAR(ours[i].Green, pic.Pixels[i].Green, 1) << command << " pixel " << i;
      EXPECT_NEAR(ours[i].Blue, pic.Pixels[i].Blue, 1) << command << " pixel " << i;
    }
  }
}

TEST_F(InteropPnm, SixteenBitPixmapsKeepTheirHighBytes) {
  const std::string path = dir_ / "wide.ppm";
  ASSERT_TRUE(RunCommand("pamdepth 65535 " + source_ + " > " + path));
  auto r = ReadPnmFile(path);
  EXPECT_EQ(r->Params.BitsPerSample, 16);
  EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image_));
  auto native = ReadPnmFile(path, true);
  ASSERT_EQ(native->Bitmap.GetPixelFormat(), imRGB48);
  uint16_t red, green, blue;
  native->Bitmap.GetPixel48(4, 2, red, green, blue);
  const TIMRGB c = image_->GetPixelAsRGB(4, 2);
  EXPECT_EQ(red, c.Red * 257);
  EXPECT_EQ(blue, c.Blue * 257);
}

TEST_F(InteropPnm, OurFilesReadInNetpbm) {
  struct Case {
    int32_t BitsPerSample;
    int32_t SamplesPerPixel;
    TIMPixelFormatKind Format;
  };
  for (const Case& c : {Case{8, 3, im24RGB}, Case{16, 3, im24RGB}, Case{8, 3, imRGB48}, Case{8, 1, im24RGB},
                        Case{1, 1, im1g}}) {
    TIMBitmap image;
    image.AssignFrom(*image_);
    if (c.Format != im24RGB) image.SetPixelFormat(c.Format);
    TIOParamsVals params;
    params.BitsPerSample = c.BitsPerSample;
    params.SamplesPerPixel = c.SamplesPerPixel;
    params.PxmComments.Add("made here");
    TMemoryStream s;
    TestProgress p;
    WritePnmStream(s, image, params, p.Record);
    const std::string path = dir_ / "ours.pnm";
    WriteFileBytes(path, BytesOf(s));
    const ToolPicture pic = Decoded(path);
    ASSERT_TRUE(pic.Ok) << c.BitsPerSample << "/" << c.SamplesPerPixel;
    if (c.SamplesPerPixel == 1 && c.BitsPerSample == 8) {
      // Gray by the luminance weights.
      for (size_t i = 0; i < pic.Pixels.size(); ++i) {
        const TIMRGB s8 = PixelsOf(image)[i];
        const uint8_t g = static_cast<uint8_t>((21 * s8.Red + 71 * s8.Green + 8 * s8.Blue) / 100);
        EXPECT_EQ(pic.Pixels[i], Rgb(g, g, g)) << i;
      }
    } else {
      EXPECT_EQ(pic.Pixels, PixelsOf(image)) << c.BitsPerSample << "/" << c.SamplesPerPixel;
    }
  }
}

TEST_F(InteropPnm, WirelessBitmapsBothWays) {
  const std::string pbm = dir_ / "mono.pbm";
  const std::string wbmp = dir_ / "netpbm.wbmp";
  ASSERT_TRUE(RunCommand("ppmtopgm " + source_ + " | pgmtopbm -threshold > " + pbm));
  ASSERT_TRUE(RunCommand("pbmtowbmp " + pbm + " > " + wbmp));
  TIMBitmap ours;
  TIOParamsVals params;
  TestProgress p;
  auto s = StreamOf(ReadFileBytes(wbmp));
  ReadWbmpStream(*s, ours, params, false, p.Record);
  ASSERT_EQ(p.Flag(), 0);
  const ToolPicture reference = ParseToolPicture(ReadFileBytes(pbm));
  ASSERT_TRUE(reference.Ok);
  EXPECT_EQ(PixelsOf(ours), reference.Pixels);

  TMemoryStream out;
  TestProgress wp;
  WriteWbmpStream(out, ours, wp.Record);
  const std::string back = dir_ / "ours.wbmp";
  WriteFileBytes(back, BytesOf(out));
  const std::string decoded = CommandOutput("wbmptopbm " + back);
  const ToolPicture pic = ParseToolPicture(Bytes(decoded.begin(), decoded.end()));
  ASSERT_TRUE(pic.Ok);
  EXPECT_EQ(pic.Pixels, reference.Pixels);
}

}  // namespace

}  // namespace pnm_interop_test
