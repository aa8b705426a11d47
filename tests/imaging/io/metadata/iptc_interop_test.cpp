// IPTC blocks built here must read back the same in exiftool: each block is
// wrapped as the APP13 marker of a small JPEG that cjpeg makes at test time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/io/metadata/imiptc.h"
#include "tests/support/outside_tools.h"

namespace iptc_interop_test {

namespace {

std::string Shell(const std::string& command) { return ShellOutput(command); }
std::vector<uint8_t> ReadFile(const std::string& path) { return ReadFileBytes(path); }
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) { WriteFileBytes(path, bytes); }

// The payload of the first APP13 marker of a JPEG file (empty when none).
std::vector<uint8_t> App13Payload(const std::vector<uint8_t>& jpeg) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
    const size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
    if (length < 2 || pos + 2 + length > jpeg.size()) break;
    if (jpeg[pos + 1] == 0xED) return std::vector<uint8_t>(jpeg.begin() + pos + 4, jpeg.begin() + pos + 2 + length);
    pos += 2 + length;
  }
  return {};
}

class InteropIptc : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (std::filesystem::temp_directory_path() / "iptcXXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A JPEG from cjpeg with `block` as an APP13 marker right after SOI.
  std::string JpegWithApp13(const std::vector<uint8_t>& block) {
    const std::string ppm = dir_ + "/in.ppm", jpg = dir_ + "/plain.jpg", out = dir_ + "/iptc.jpg";
    std::vector<uint8_t> image = {'P', '6', '\n', '8', ' ', '8', '\n', '2', '5', '5', '\n'};
    for (int i = 0; i < 8 * 8 * 3; ++i) image.push_back(static_cast<uint8_t>(i * 5));
    WriteFile(ppm, image);
    Shell("cjpeg -quality 90 '" + ppm + "' > '" + jpg + "'");
    std::vector<uint8_t> jpeg = ReadFile(jpg);
    EXPECT_GE(jpeg.size(), 4u);
    EXPECT_LE(block.size(), 65533u);
    const size_t segment = block.size() + 2;
    std::vector<uint8_t> app13 = {0xFF, 0xED, static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
    app13.insert(app13.end(), block.begin(), block.end());
    jpeg.insert(jpeg.begin() + 2, app13.begin(), app13.end());
    WriteFile(out, jpeg);
    return out;
  }

  std::string dir_;
};

TEST_F(InteropIptc, BuiltBlockReadsBackInExiftool) {
  TIMIPTCInfoList l;
  const std::string title = "Harbour at dawn";
  const std::string caption = "Boats, gulls and one lighthouse";
  l.AddRecord(2, 5, title.data(), static_cast<int32_t>(title.size()));
  l.AddRecord(2, 25, "sea", 3);
  l.AddRecord(2, 25, "boat", 4);
  l.AddRecord(2, 120, caption.data(), static_cast<int32_t>(caption.size()));
  l.AddRecord(2, 80, "Ann", 3);  // odd total: the block gets a pad byte
  std::vector<uint8_t> preview(40000);
  for (size_t i = 0; i < preview.size(); ++i) preview[i] = static_cast<uint8_t>(i * 13 + 1);
  l.AddRecord(2, 202, preview.data(), static_cast<int32_t>(preview.size()));  // extended length

  const std::string file = JpegWithApp13(l.BuildBlock(true));
  const std::string tags = Shell("exiftool -q -q -S -IPTC:ObjectName -IPTC:Keywords -IPTC:Caption-Abstract "
                               "-IPTC:By-line '" + file + "'");
  EXPECT_NE(tags.find("ObjectName: " + title + "\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("Keywords: sea, boat\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("Caption-Abstract: " + caption + "\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("By-line: Ann\n"), std::string::npos) << tags;
  const std::string bytes = Shell("exiftool -q -q -b -IPTC:ObjectPreviewData '" + file + "'");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), preview);

  // And what exiftool writes into such a file parses back here.
  Shell("exiftool -q -q -overwrite_original -IPTC:Headline='From exiftool' '" + file + "'");
  const std::vector<uint8_t> raw = App13Payload(ReadFile(file));
  TIMIPTCInfoList back;
  ASSERT_TRUE(back.ParseBlock(raw.data(), static_cast<int64_t>(raw.size())));
  bool headline = false, big = false;
  for (int32_t i = 0; i < back.Count(); ++i) {
    const std::string v(reinterpret_cast<const char*>(back.Data(i)), static_cast<size_t>(back.Length(i)));
    if (back.DataSet(i) == 105 && v == "From exiftool") headline = true;
    if (back.DataSet(i) == 202 && back.Length(i) == 40000) big = true;
  }
  EXPECT_TRUE(headline);
  EXPECT_TRUE(big);
}

}  // namespace

}  // namespace iptc_interop_test
