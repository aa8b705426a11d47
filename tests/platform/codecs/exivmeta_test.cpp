// The exiv2 border: every directory's entries come back with exiv2's group
// name and the value's type, count and little-endian bytes; files exiv2
// cannot read give nothing and raise nothing.
#include "platform/codecs/exivmeta.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/jpeg.h"
#include "tests/support/exiv_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace exivmeta_test {

namespace {

// A small JPEG at `path` with what `fill` puts in its EXIF and IPTC data.
void WriteJpeg(const std::string& path, void (*fill)(Exiv2::ExifData&, Exiv2::IptcData&)) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(8, 8);
  std::vector<uint8_t> bytes;
  EncodeJpeg(bmp, 80, bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  test_support::SetExivMetadata(path, fill);
}

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/exivmeta_" + std::to_string(::getpid()) + "_" + name;
}

const TExivExifEntry* Find(const TExivMetadata& m, const std::string& group, uint16_t tag) {
  for (const TExivExifEntry& e : m.Exif)
    if (e.Group == group && e.TagId == tag) return &e;
  return nullptr;
}

TEST(ExivMetadata, EntriesOfEveryGroupWithTypeCountAndBytes) {
  const std::string path = TempPath("groups.jpg");
  WriteJpeg(path, [](Exiv2::ExifData& exif, Exiv2::IptcData& iptc) {
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Thumbnail.XResolution"] = Exiv2::URational(72, 1);
    iptc["Iptc.Application2.City"] = "Bern";
  });
  TExivMetadata m;
  ASSERT_TRUE(ReadExivMetadata(path, m));
  std::remove(path.c_str());
  struct Case {
    const char* group;
    uint16_t tag, type;
    uint32_t count;
    std::string raw;
  };
  const Case cases[] = {
      {"Image", 0x010F, 2, 6, std::string("Maker\0", 6)},
      {"Image", 0x0112, 3, 1, std::string("\x06\x00", 2)},
      {"Photo", 0x829D, 5, 1, std::string("\x1C\0\0\0\x0A\0\0\0", 8)},
      // The border leaves out nothing: which directories count is the caller's choice.
      {"Thumbnail", 0x011A, 5, 1, std::string("\x48\0\0\0\x01\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    const TExivExifEntry* e = Find(m, c.group, c.tag);
    ASSERT_NE(e, nullptr) << c.group << " " << c.tag;
    EXPECT_EQ(e->Type, c.type) << c.group << " " << c.tag;
    EXPECT_EQ(e->Count, c.count) << c.group << " " << c.tag;
    EXPECT_EQ(e->Raw, c.raw) << c.group << " " << c.tag;
  }
  ASSERT_EQ(m.Iptc.size(), 1u);
  EXPECT_EQ(m.Iptc[0].Record, 2);
  EXPECT_EQ(m.Iptc[0].DataSet, 90);
  EXPECT_EQ(m.Iptc[0].Value, "Bern");
  EXPECT_EQ(m.ExifError, "");
}

TEST(ExivMetadata, WhatIsNoPictureGivesNothing) {
  const std::string text = TempPath("text.jpg");
  FILE* f = std::fopen(text.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("no picture at all", f);
  std::fclose(f);
  for (const std::string& path : {text, TempPath("missing.jpg"), std::string("/")}) {
    TExivMetadata m;
    m.ExifError = "left over";
    EXPECT_FALSE(ReadExivMetadata(path, m)) << path;
    EXPECT_TRUE(m.Exif.empty() && m.Iptc.empty() && m.ExifError.empty()) << path;
  }
  std::remove(text.c_str());
}

}  // namespace

#pragma GCC diagnostic pop

}  // namespace exivmeta_test
