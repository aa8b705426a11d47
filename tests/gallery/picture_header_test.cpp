// The picture sizes the memory budget reserves by: read from the header of
// files ImageMagick writes, whatever their names say, and nothing from
// files whose header is cut short or names no size.
#include "gallery/PictureHeader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/outside_tools.h"
#include "tests/support/temp_folder.h"

namespace picture_header_test {

namespace {

TEST(InteropPictureHeader, SizesOfImageMagickFiles) {
  if (!RunShell("command -v convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder dir;
  struct Case {
    const char* name;
    const char* options;
    int32_t bits;
  };
  // The names hide the format: the header is read by the first bytes.
  const Case cases[] = {
      {"a.jpg", "-type TrueColor", 24},      {"b.png", "-depth 16 PNG48:", 48}, {"c.tif", "-depth 8 TIFF:", 24},
      {"d.jpg", "-depth 8 PSD:", 24},        {"e.bmp", "BMP3:", 24},            {"f.dat", "-colors 4 GIF:", 32},
      {"g.png", "-type Grayscale JPEG:", 8}, {"h.tif", "-alpha on -depth 16 -endian MSB TIFF:", 64},
  };
  for (const Case& c : cases) {
    const std::string file = dir.Path() + "/" + c.name;
    std::string options = c.options;
    const bool prefixed = !options.empty() && options.back() == ':';
    std::string prefix;
    if (prefixed) {
      const size_t space = options.rfind(' ');
      prefix = space == std::string::npos ? options : options.substr(space + 1);
      options = space == std::string::npos ? "" : options.substr(0, space);
    }
    ASSERT_TRUE(RunShell("convert -size 1234x567 plasma:fractal " + options + " '" + prefix + file + "'")) << c.name;
    TPictureHeader h;
    ASSERT_TRUE(ReadPictureHeader(file, h)) << c.name;
    EXPECT_EQ(h.Width, 1234) << c.name;
    EXPECT_EQ(h.Height, 567) << c.name;
    EXPECT_EQ(h.BitsPerPixel, c.bits) << c.name;
  }
}

TEST(PictureHeader, CutOrSizelessHeadersGiveNothing) {
  TempFolder dir;
  static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x05\0\0\0\x07\x08\x02";
  const std::string png(kPng, sizeof kPng - 1);
  const std::string bmpTopDown = std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0", 4) +
                                 std::string("\x05\0\0\0", 4) + std::string("\xF9\xFF\xFF\xFF", 4) +
                                 std::string("\x01\0\x18\0", 4);
  // A frame header (5 x 7, three 8-bit components) behind an application
  // segment that spans many pages of the file.
  const std::string jpegLongSegment = std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6) + std::string(65533, 'x') +
                                      std::string("\xFF\xC0\x00\x11\x08\x00\x07\x00\x05\x03", 10) +
                                      std::string(9, '\x01');
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
  };
  const std::vector<Case> cases = {
      {"jpeg frame behind a long segment", jpegLongSegment, true},
      {"png", std::string(png.data(), 26), true},
      {"png cut in its header", std::string(png.data(), 20), false},
      {"bmp stored top-down", bmpTopDown, true},
      {"jpeg without a frame", std::string("\xFF\xD8\xFF\xD9", 4), false},
      {"jpeg segment shorter than its length", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), false},
      {"jpeg of fill bytes only", std::string("\xFF\xD8") + std::string(5000, '\xFF'), false},
      {"tiff directory beyond the end", std::string("II*\0\xFF\xFF\xFF\x7F", 8), false},
      {"gif of no size", std::string("GIF89a\0\0\0\0", 10), false},
      {"text", "hello, world", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const std::string file = dir.Path() + "/picture";
    WriteFileBytes(file, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    TPictureHeader h;
    EXPECT_EQ(ReadPictureHeader(file, h), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(h.Width, 5) << c.name;
      EXPECT_EQ(h.Height, 7) << c.name;
      EXPECT_EQ(h.BitsPerPixel, 24) << c.name;
    }
  }
  TPictureHeader h;
  EXPECT_FALSE(ReadPictureHeader(dir.Path() + "/missing", h));
  EXPECT_FALSE(ReadPictureHeader(dir.Path(), h));
  // A pipe under a picture's name is not opened (that would wait for a
  // writer), nor read.
  ASSERT_EQ(::mkfifo((dir.Path() + "/pipe.jpg").c_str(), 0600), 0);
  EXPECT_FALSE(ReadPictureHeader(dir.Path() + "/pipe.jpg", h));
}

}  // namespace

}  // namespace picture_header_test
