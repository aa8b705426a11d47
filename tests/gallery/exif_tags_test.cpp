#include "gallery/ExifTags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gallery/ImageInfoFormat.h"

namespace exif_tags_test {

TEST(ExifTags, TableHasEveryDirectoryInOrder) {
  size_t perBlock[etbMinolta + 1] = {};
  TExifTagBlock last = etbStandard;
  for (const TEXIFFrmtDesc& row : ExifFormatTable) {
    EXPECT_GE(row.Block, last) << row.Name;  // directories are contiguous
    last = row.Block;
    ++perBlock[row.Block];
    EXPECT_FALSE(row.Name.empty());
    EXPECT_LE(row.Kind, ekCoded) << row.Name;
  }
  const size_t expected[] = {251, 31, 11, 28, 33, 26, 18, 16, 12, 6, 2};
  for (size_t b = 0; b <= etbMinolta; ++b) EXPECT_EQ(perBlock[b], expected[b]) << "block " << b;
}

TEST(ExifTags, FindFormatDescriptor) {
  const TEXIFFrmtDesc* row = FindFormatDescriptor(0x829A, "exposuretime");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Kind, ekReducedFraction);
  EXPECT_EQ(row->FormatRoutine, &FormatExposureSeconds);
  EXPECT_EQ(FindFormatDescriptor(0x829A, "FNumber"), nullptr);  // number and name must both match

  // A tag number and name that several makers share takes the first row.
  const TEXIFFrmtDesc* macro = FindFormatDescriptor(0x0202, "Macro");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->Maker, "OLYMPUS");
  EXPECT_EQ(macro->Block, etbOlympus);

  // Names inside one directory come from that directory.
  EXPECT_EQ(FindTagInBlock(etbGps, 0x0002)->Name, "GPSLatitude");
  EXPECT_EQ(FindTagInBlock(etbStandard, 0x0002)->Name, "InteroperabilityVersion");
  EXPECT_EQ(FindTagInBlock(etbNikonOld, 0x0002)->Name, "FamilyID");
  EXPECT_EQ(FindTagInBlock(etbNikon, 0x0002)->Name, "ISOSpeed");
  EXPECT_EQ(FindTagInBlock(etbEpson, 0x0202)->Name, "Macro");
  EXPECT_EQ(FindTagInBlock(etbStandard, 0xA434), nullptr);
}

TEST(ExifTags, TellingRows) {
  struct Row {
    uint16_t tag;
    const char* name;
    uint8_t kind;
    const char* picture;
  };
  const Row rows[] = {
      {0x0100, "ImageWidth", ekNumber, "XXX,XXX,XXX \"pixels\""},
      {0x011A, "XResolution", ekReducedFraction, ""},
      {0x013E, "WhitePoint", ekFraction, ""},
      {0x829D, "FNumber", ekNumber, "\"f/\"XXX,XXX,XXX.XX"},
      {0x8827, "ISOSpeedRatings", ekNumber, "\"ISO\" XXX,XXX,XXX"},
      {0x9000, "ExifVersion", ekNumber, "VX.00"},
      {0x9003, "DateTimeOriginal", ekDateTime, ""},
      {0xA405, "FocalLengthin35mmFilm", ekNumber, "XXX,XXX,XXX.XX \"mm\""},
      {0x0002, "GPSLatitude", ekNumber, "XX0.XXXXXX"},
      {0x0007, "GPSTimeStamp", ekDateTime, ""},
      {0x0008, "Focus", ekReducedFraction, ""},
      {0x1011, "FlashStrength", ekFraction, ""},
  };
  for (const Row& r : rows) {
    const TEXIFFrmtDesc* row = FindFormatDescriptor(r.tag, r.name);
    ASSERT_NE(row, nullptr) << r.name;
    EXPECT_EQ(row->Kind, r.kind) << r.name;
    EXPECT_EQ(row->FormatPicture, r.picture) << r.name;
  }
  EXPECT_EQ(FindFormatDescriptor(0x0002, "ISOSpeed")->Maker, "NIKON");
  EXPECT_EQ(FindFormatDescriptor(0x0002, "ISOSpeed")->Block, etbNikon);
}

}  // namespace exif_tags_test
