// EXIF blocks in the forms this library wrote before its tags got their
// standard types and counts: files saved then must read as they did.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/tiff/tiffstruct.h"

namespace exifblock_oldforms_test {

namespace {

// A block laid out as the earlier writer did: references and short texts
// inline without their NUL, the version as ASCII, file source and scene
// type as SHORT, a negative bias as an unsigned RATIONAL, two ISO values,
// the user comment as ASCII, and unset fields as zeros and empty texts.
std::vector<uint8_t> OldStyleBlock() {
  TMemoryStream s;
  uint8_t aborting = 0;
  const uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
  s.WriteBuffer(header, 8);
  TiffTagList exif(s, aborting);
  exif.AddRationalsTag(37380, {-700000, 1000000});
  exif.AddShortTag(41728, 3);
  exif.AddShortTag(41729, 1);
  exif.AddShortTag(40961, 0);
  exif.AddShortsTag(34855, {200, 0});
  exif.AddInlineAsciiTag(36864, "0230");
  exif.AddAsciiTag(37510, std::string("ASCII\0\0\0hello", 13));
  const int64_t exifAt = exif.WriteIfd(0);
  TiffTagList gps(s, aborting);
  gps.AddInlineByteTag(0, std::string("\2\2\0\0", 4));
  gps.AddInlineAsciiTag(1, "S");
  gps.AddInlineAsciiTag(9, "");
  const int64_t gpsAt = gps.WriteIfd(0);
  TiffTagList image(s, aborting);
  image.AddInlineAsciiTag(271, "Cam");
  image.AddShortTag(531, 0);
  image.AddLongTag(34665, static_cast<uint32_t>(exifAt));
  image.AddLongTag(34853, static_cast<uint32_t>(gpsAt));
  const int64_t ifd = image.WriteIfd(0);
  EXPECT_EQ(aborting, 0);
  // Sized first, then filled: inserting into a six-byte vector trips GCC's
  // -Warray-bounds false alarm.
  const size_t size = static_cast<size_t>(s.GetSize());
  std::vector<uint8_t> block(6 + size);
  std::memcpy(block.data(), "Exif\0\0", 6);
  std::memcpy(block.data() + 6, s.Memory(), size);
  for (int k = 0; k < 4; ++k) block[6 + 4 + k] = static_cast<uint8_t>(ifd >> (8 * k));
  return block;
}

}  // namespace

TEST(ExifBlockOldForms, EarlierFilesReadAsBefore) {
  const std::vector<uint8_t> block = OldStyleBlock();
  TIOParamsVals p;
  ASSERT_TRUE(ParseExifBlock(block.data(), static_cast<int64_t>(block.size()), p));
  EXPECT_EQ(p.ExifMake, "Cam");
  EXPECT_DOUBLE_EQ(p.ExifExposureBiasValue, -0.7);
  EXPECT_EQ(p.ExifFileSource, 3);
  EXPECT_EQ(p.ExifSceneType, 1);
  EXPECT_EQ(p.ExifColorSpace, 0);
  EXPECT_EQ(p.ExifYCbCrPositioning, 0);
  EXPECT_EQ(p.ExifISOSpeedRatings[0], 200);
  EXPECT_EQ(p.ExifISOSpeedRatings[1], 0);
  EXPECT_EQ(p.ExifExifVersion, "0230");
  EXPECT_EQ(p.ExifUserCommentCode, std::string("ASCII\0\0\0", 8));
  EXPECT_EQ(p.ExifUserComment, "hello");
  EXPECT_EQ(p.ExifGPSVersionID, "2.2.0.0");
  EXPECT_EQ(p.ExifGPSLatitudeRef, "S");
  EXPECT_EQ(p.ExifGPSStatus, "");

  // Written again, the same fields come back.
  std::vector<uint8_t> again;
  BuildExifBlock(p, again);
  TIOParamsVals q;
  ASSERT_TRUE(ParseExifBlock(again.data(), static_cast<int64_t>(again.size()), q));
  EXPECT_EQ(q.ExifMake, p.ExifMake);
  EXPECT_DOUBLE_EQ(q.ExifExposureBiasValue, p.ExifExposureBiasValue);
  EXPECT_EQ(q.ExifFileSource, p.ExifFileSource);
  EXPECT_EQ(q.ExifSceneType, p.ExifSceneType);
  EXPECT_EQ(q.ExifISOSpeedRatings, p.ExifISOSpeedRatings);
  EXPECT_EQ(q.ExifExifVersion, p.ExifExifVersion);
  EXPECT_EQ(q.ExifUserCommentCode, p.ExifUserCommentCode);
  EXPECT_EQ(q.ExifUserComment, p.ExifUserComment);
  EXPECT_EQ(q.ExifGPSLatitudeRef, p.ExifGPSLatitudeRef);
  EXPECT_EQ(q.ExifGPSStatus, p.ExifGPSStatus);
}

}  // namespace exifblock_oldforms_test
