// Icons and cursors made by icoutils read here, and our icons read by
// icoutils; fixtures are made at test time (netpbm and ImageMagick make the
// PNG pictures icotool takes).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../../../support/temp_folder.h"
#include "../codec_test_support.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/model/mask/immask.h"

namespace ico_interop_test {

namespace {

class InteropIco : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"icotool", "pngtopam", kMagickConvert})
      ASSERT_TRUE(ToolPresent(tool)) << tool << " is missing (scripts/install-deps.sh)";
    // Few colours, a transparent left band and one transparent pixel.
    image_ = MakeRgb(16, 16, [](int32_t x, int32_t y) { return PaletteColour((x / 4 + y / 5) % 6 + 2); });
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) alpha_.push_back((x < 3 || (x == 9 && y == 4)) ? 0 : 255);
    const std::string pam = dir_ / "source.pam";
    WriteFileBytes(pam, PamOf(*image_, alpha_));
    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + pam + " PNG8:" + (dir_ / "palette.png")));
    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + pam + " PNG32:" + (dir_ / "true.png")));
  }

  struct Read {
    TIMBitmap Bitmap;
    std::unique_ptr<TIMMask> Mask;
    TIOParamsVals Params;
    TestProgress Progress;
  };
  std::unique_ptr<Read> ReadIcon(const Bytes& file, int32_t index, bool cursor = false) {
    auto r = std::make_unique<Read>();
    r->Params.IcoImageIndex = r->Params.CurImageIndex = index;
    auto s = StreamOf(file);
    if (cursor)
      ReadCurStream(*s, r->Bitmap, r->Params, false, r->Mask, r->Progress.Record, false);
    else
      ReadIcoStream(*s, r->Bitmap, r->Params, false, r->Mask, r->Progress.Record, false);
    return r;
  }
  // Opaque pixels keep their colour; transparent ones are 0 in the mask.
  void ExpectSourcePicture(Read& r, const std::string& what) {
    ASSERT_EQ(r.Progress.Flag(), 0) << what;
    ASSERT_EQ(r.Bitmap.GetWidth(), 16) << what;
    ASSERT_TRUE(r.Mask) << what;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const bool opaque = alpha_[static_cast<size_t>(y * 16 + x)] == 255;
        EXPECT_EQ(r.Mask->GetPixel(x, y) != 0, opaque) << what << " " << x << "," << y;
        if (opaque) {
          EXPECT_EQ(r.Bitmap.GetPixelAsRGB(x, y), image_->GetPixelAsRGB(x, y)) << what << " " << x << "," << y;
        }
      }
  }

  TempFolder dir_;
  std::unique_ptr<TIMBitmap> image_;
  std::vector<uint8_t> alpha_;
};

TEST_F(InteropIco, IcotoolIconsReadBack) {
  const std::string ico = dir_ / "made.ico";
  ASSERT_TRUE(RunCommand("icotool -c -o " + ico + " -b 4 " + (dir_ / "palette.png") + " -b 8 " +
                         (dir_ / "palette.png") + " -b 32 " + (dir_ / "true.png")));
  const Bytes file = ReadFileBytes(ico);
  EXPECT_TRUE(IsIcoStream(*StreamOf(file)));
  const int32_t bits[3] = {4, 8, 32};
  for (int32_t index = 0; index < 3; ++index) {
    auto r = ReadIcon(file, index);
    EXPECT_EQ(r->Params.IcoBitCounts[index], bits[index]);
    ExpectSourcePicture(*r, "icon " + std::to_string(index));
  }
}

TEST_F(InteropIco, IcotoolCursorReadsBack) {
  const std::string cur = dir_ / "made.cur";
  ASSERT_TRUE(RunCommand("icotool -c --cursor -X 5 -Y 7 -o " + cur + " -b 8 " + (dir_ / "palette.png")));
  const Bytes file = ReadFileBytes(cur);
  EXPECT_TRUE(IsCurStream(*StreamOf(file)));
  EXPECT_FALSE(IsIcoStream(*StreamOf(file)));
  auto r = ReadIcon(file, 0, true);
  EXPECT_EQ(r->Params.CurHotSpotX, 5);
  EXPECT_EQ(r->Params.CurHotSpotY, 7);
  ExpectSourcePicture(*r, "cursor");
}

TEST_F(InteropIco, OurIconsReadInIcotool) {
  TIMBitmap image;
  image.AssignFrom(*image_);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) image.SetAlphaAt(x, y, alpha_[static_cast<size_t>(y * 16 + x)]);
  TIOParamsVals params;
  TestProgress p;
  TMemoryStream s;
  const std::vector<int32_t> bits = {4, 8, 1, 24, 32};
  const std::vector<TIOIcoSize> sizes = {{16, 16}, {32, 32}, {24, 24}, {20, 20}, {48, 48}};
  WriteIcoStream(s, image, params, bits, sizes, p.Record);
  ASSERT_EQ(p.Flag(), 0);
  const std::string ico = dir_ / "ours.ico";
  const Bytes file = BytesOf(s);
  WriteFileBytes(ico, file);

  std::istringstream list(CommandOutput("icotool -l " + ico));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(list, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string side = std::to_string(sizes[i].Width);
    EXPECT_NE(lines[i].find("--width=" + side + " --height=" + side), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("--bit-depth=" + std::to_string(bits[i])), std::string::npos) << lines[i];
  }

  const std::string out = dir_ / "extracted";
  std::filesystem::create_directory(out);
  ASSERT_TRUE(RunCommand("icotool -x -o " + out + " " + ico));
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int32_t side = sizes[i].Width;
    const std::string png = out + "/ours_" + std::to_string(i + 1) + "_" + std::to_string(side) + "x" +
                            std::to_string(side) + "x" + std::to_string(bits[i]) + ".png";
    const std::string decoded = CommandOutput("pngtopam -alphapam " + png);
    const ToolPicture pic = ParseToolPicture(Bytes(decoded.begin(), decoded.end()));
    ASSERT_TRUE(pic.Ok) << png;
    auto r = ReadIcon(file, static_cast<int32_t>(i));
    ASSERT_EQ(r->Bitmap.GetWidth(), side);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const size_t k = static_cast<size_t>(y * side + x);
        const uint8_t toolAlpha = pic.Alpha.empty() ? 255 : pic.Alpha[k];
        const int32_t ourAlpha = r->Mask ? r->Mask->GetPixel(x, y) : 255;
        EXPECT_EQ(toolAlpha, ourAlpha) << png << " " << x << "," << y;
        if (toolAlpha == 255) {
          EXPECT_EQ(pic.Pixels[k], r->Bitmap.GetPixelAsRGB(x, y)) << png << " " << x << "," << y;
        }
      }
  }
}

}  // namespace

}  // namespace ico_interop_test
