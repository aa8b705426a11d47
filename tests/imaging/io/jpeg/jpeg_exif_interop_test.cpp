// EXIF through the JPEG codec against exiftool: exiftool writes the tags, our
// reader fills the fields; we write the block, exiftool reads it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/imxmp.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"
#include "tests/support/temp_folder.h"

using namespace jpeg_test;

namespace {

// exiftool -a -G1 -n -s as "Group:Tag" -> value.
std::map<std::string, std::string> ExifTags(const std::string& file) {
  std::map<std::string, std::string> tags;
  FILE* p = popen(("exiftool -a -G1 -n -s " + file).c_str(), "r");
  if (p == nullptr) return tags;
  char line[4096];
  while (fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    if (s.size() < 2 || s[0] != '[') continue;
    const size_t close = s.find(']');
    const size_t colon = s.find(" : ");
    if (close == std::string::npos || colon == std::string::npos) continue;
    std::string group = s.substr(1, close - 1);
    std::istringstream name(s.substr(close + 1, colon - close - 1));
    std::string tag;
    name >> tag;
    std::string value = s.substr(colon + 3);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    tags[group + ":" + tag] = value;
  }
  pclose(p);
  return tags;
}

// GPS references are read as their inline bytes, NUL included.
std::string Ref(std::string s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

double Number(const std::map<std::string, std::string>& tags, const std::string& key) {
  auto it = tags.find(key);
  return it == tags.end() ? -12345 : std::stod(it->second);
}

class InteropJpegExif : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Shell("command -v cjpeg exiftool >/dev/null"), 0)
        << "scripts/install-deps.sh installs libjpeg-turbo-progs and libimage-exiftool-perl";
    std::string head = "P6\n40 24\n255\n";
    std::vector<uint8_t> ppm(head.begin(), head.end());
    for (int i = 0; i < 40 * 24; ++i) ppm.insert(ppm.end(), {uint8_t(i * 3), uint8_t(i / 7), uint8_t(200 - i % 50)});
    WriteFile(dir / "src.ppm", ppm);
  }
  std::string Fixture(const std::string& name, const std::string& exiftoolArgs) {
    const std::string jpg = dir / name;
    EXPECT_EQ(Shell("cjpeg -outfile " + jpg + " " + (dir / "src.ppm")), 0);
    EXPECT_EQ(Shell("exiftool -q -overwrite_original " + exiftoolArgs + " " + jpg), 0);
    return jpg;
  }
  TempFolder dir;
};

const char* const kCameraTags =
    "-IFD0:Make=Cam -IFD0:Model='M 1' -IFD0:Orientation#=6 -IFD0:XResolution=180 -IFD0:YResolution=180 "
    "-IFD0:ResolutionUnit=inches -Artist=Me -Copyright=Someone -DateTimeOriginal='2024:05:06 07:08:09' "
    "-ExposureTime=0.004 -FNumber=2.8 -ISO=200 -FocalLength=35 -ExifIFD:Flash#=16 -ExposureMode#=1 -WhiteBalance#=0 "
    "-DigitalZoomRatio=1.5 -FocalLengthIn35mmFormat=52 -UserComment=hello "
    "-GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=11.25 -GPSLongitudeRef=E -GPSAltitude=520 "
    "-GPSDestLatitudeRef=S -GPSDestLongitudeRef=W";

}  // namespace

TEST_F(InteropJpegExif, ExiftoolTagsReachOurFields) {
  const std::string jpg = Fixture("cam.jpg", kCameraTags);
  const auto tags = ExifTags(jpg);
  TIOParamsVals p;
  Decoded d = Decode(ReadFile(jpg), p);
  ASSERT_FALSE(d.Aborted);
  EXPECT_EQ(p.ExifHasExifData, 1);
  EXPECT_EQ(p.ExifMake, tags.at("IFD0:Make"));
  EXPECT_EQ(p.ExifModel, tags.at("IFD0:Model"));
  EXPECT_EQ(p.ExifOrientation, 6);
  EXPECT_EQ(p.ExifArtist, tags.at("IFD0:Artist"));
  EXPECT_EQ(p.ExifRightsNotice, tags.at("IFD0:Copyright"));
  EXPECT_EQ(p.ExifDateTimeOriginal, tags.at("ExifIFD:DateTimeOriginal"));
  EXPECT_DOUBLE_EQ(p.ExifExposureTime, Number(tags, "ExifIFD:ExposureTime"));
  EXPECT_DOUBLE_EQ(p.ExifFNumber, Number(tags, "ExifIFD:FNumber"));
  EXPECT_EQ(p.ExifISOSpeedRatings[0], Number(tags, "ExifIFD:ISO"));
  EXPECT_DOUBLE_EQ(p.ExifFocalLength, Number(tags, "ExifIFD:FocalLength"));
  EXPECT_EQ(p.ExifFlash, 16);
  EXPECT_EQ(p.ExifExposureMode, 1);
  EXPECT_EQ(p.ExifWhiteBalance, 0);
  EXPECT_DOUBLE_EQ(p.ExifDigitalZoomRatio, 1.5);
  EXPECT_EQ(p.ExifFocalLengthIn35mmFilm, 52);
  EXPECT_EQ(p.ExifUserComment.substr(0, 5), "hello");
  EXPECT_EQ(Ref(p.ExifGPSLatitudeRef), "N");
  EXPECT_DOUBLE_EQ(p.ExifGPSLatitude[0] + p.ExifGPSLatitude[1] / 60 + p.ExifGPSLatitude[2] / 3600, 48.5);
  EXPECT_DOUBLE_EQ(p.ExifGPSLongitude[0] + p.ExifGPSLongitude[1] / 60 + p.ExifGPSLongitude[2] / 3600, 11.25);
  EXPECT_DOUBLE_EQ(p.ExifGPSAltitude, 520);
  EXPECT_EQ(Ref(p.ExifGPSDestLatitudeRef), "S");
  EXPECT_EQ(Ref(p.ExifGPSDestLongitudeRef), "W");
  // cjpeg's JFIF header gives an aspect ratio only: the resolution is EXIF's.
  EXPECT_EQ(p.DpiX, 180);
  EXPECT_EQ(p.DpiY, 180);
}

TEST_F(InteropJpegExif, ResolutionPrefersRealJfifDensities) {
  struct Row {
    const char* args;
    int32_t dpi;
  } rows[] = {
      {"-IFD0:XResolution=72 -IFD0:YResolution=72 -IFD0:ResolutionUnit=inches", 72},
      {"-IFD0:XResolution=28 -IFD0:YResolution=28 -IFD0:ResolutionUnit=cm", 71},
      {"-IFD0:XResolution=72 -IFD0:YResolution=72 -IFD0:ResolutionUnit=inches -JFIF:XResolution=96 "
       "-JFIF:YResolution=96 -JFIF:ResolutionUnit=inches",
       96},
  };
  for (const Row& r : rows) {
    const std::string jpg = Fixture("dpi.jpg", r.args);
    TIOParamsVals p;
    Decode(ReadFile(jpg), p);
    EXPECT_EQ(p.DpiX, r.dpi) << r.args;
    EXPECT_EQ(p.DpiY, r.dpi) << r.args;
  }
}

TEST_F(InteropJpegExif, OnlyTheFirstApp1IsEverEXIF) {
  std::vector<uint8_t> bytes = ReadFile(Fixture("late.jpg", "-IFD0:Make=Cam -IFD0:Orientation#=6"));
  TIOParamsVals wp;
  wp.XmpPacket = "<x/>";
  const std::vector<uint8_t> xmp = BuildXmpMarker(wp);
  bytes = InsertAfterSoi(bytes, Segment(0xE1, xmp));
  TIOParamsVals p;
  p.JpegEnableAdjustOrientation = 1;
  Decoded d = Decode(bytes, p);
  EXPECT_EQ(p.ExifHasExifData, 0);
  EXPECT_EQ(p.ExifMake, "");
  EXPECT_EQ(p.XmpPacket, "<x/>");
  EXPECT_EQ(d.Bitmap->Width(), 40);  // not turned
}

TEST_F(InteropJpegExif, OrientationTurnsThePixelsOnlyWhenAsked) {
  const std::vector<uint8_t> bytes = ReadFile(Fixture("turn.jpg", "-IFD0:Orientation#=6"));
  for (uint8_t adjust : {0, 1}) {
    TIOParamsVals p;
    p.JpegEnableAdjustOrientation = adjust;
    Decoded d = Decode(bytes, p);
    EXPECT_EQ(d.Bitmap->Width(), adjust ? 24 : 40);
    // Probing the parameters never touches the pixels.
    TIOParamsVals q;
    q.JpegEnableAdjustOrientation = adjust;
    ReadOptions o;
    o.ParamsOnly = true;
    EXPECT_TRUE(Decode(bytes, q, o).Bitmap->IsEmpty());
    EXPECT_EQ(q.Width, 40);
  }
}

TEST_F(InteropJpegExif, OurExifBlockReadsBackInExiftool) {
  const std::string source = Fixture("in.jpg", kCameraTags);
  TIOParamsVals read;
  Decoded d = Decode(ReadFile(source), read);
  ASSERT_EQ(read.ExifHasExifData, 1);
  read.ExifModel = "Changed";
  read.JpegMarkers.Clear();
  ASSERT_TRUE(StoreExifMarker(read));
  const std::string out = dir / "out.jpg";
  WriteFile(out, Encode(*d.Bitmap, read));
  const auto tags = ExifTags(out);
  EXPECT_EQ(tags.count("IFD0:Make") ? tags.at("IFD0:Make") : "", "Cam");
  EXPECT_EQ(tags.count("IFD0:Model") ? tags.at("IFD0:Model") : "", "Changed");
  EXPECT_DOUBLE_EQ(Number(tags, "ExifIFD:ExposureTime"), 0.004);
  EXPECT_DOUBLE_EQ(Number(tags, "ExifIFD:FNumber"), 2.8);
  EXPECT_DOUBLE_EQ(Number(tags, "GPS:GPSLatitude"), 48.5);
  EXPECT_EQ(tags.count("IFD0:Orientation") ? tags.at("IFD0:Orientation") : "", "6");
  // And back through our reader.
  TIOParamsVals again;
  Decode(ReadFile(out), again);
  EXPECT_EQ(again.ExifModel, "Changed");
  EXPECT_EQ(Ref(again.ExifGPSLongitudeRef), "E");
}

TEST_F(InteropJpegExif, ExiftoolIptcRecordsReachTheList) {
  const std::string jpg = Fixture("iptc.jpg", "-IPTC:ObjectName=Titel -IPTC:Keywords=eins -IPTC:Keywords=zwei");
  TIOParamsVals p;
  Decode(ReadFile(jpg), p);
  std::vector<std::string> found;
  for (int32_t i = 0; i < p.IptcRecords.Count(); ++i)
    if (p.IptcRecords.RecordNumber(i) == 2 && (p.IptcRecords.DataSet(i) == 5 || p.IptcRecords.DataSet(i) == 25))
      found.emplace_back(reinterpret_cast<const char*>(p.IptcRecords.Data(i)), p.IptcRecords.Length(i));
  const std::vector<std::string> expected{"Titel", "eins", "zwei"};
  EXPECT_EQ(found, expected);
}

TEST_F(InteropJpegExif, ThumbnailsTravelBothWays) {
  // exiftool embeds a 20 x 12 JPEG made by cjpeg as the EXIF thumbnail.
  std::string head = "P6\n20 12\n255\n";
  std::vector<uint8_t> ppm(head.begin(), head.end());
  for (int i = 0; i < 20 * 12; ++i) ppm.insert(ppm.end(), {uint8_t(i), uint8_t(255 - i), 90});
  WriteFile(dir / "t.ppm", ppm);
  ASSERT_EQ(Shell("cjpeg -outfile " + (dir / "t.jpg") + " " + (dir / "t.ppm")), 0);
  const std::string jpg = Fixture("thumb.jpg", "-IFD0:Make=Cam '-ThumbnailImage<=" + (dir / "t.jpg") + "'");
  ASSERT_NE(ExifTags(jpg).count("IFD1:ThumbnailLength"), 0u);

  TIOParamsVals p;
  p.SetGetExifThumbnail(1);
  Decoded d = Decode(ReadFile(jpg), p);
  EXPECT_FALSE(d.Aborted);
  EXPECT_EQ(d.Rows, 0);
  EXPECT_EQ(d.Bitmap->Width(), 20);
  EXPECT_EQ(d.Bitmap->Height(), 12);

  // Our block carries the thumbnail on to a file exiftool reads.
  TIOParamsVals read;
  Decoded full = Decode(ReadFile(jpg), read);
  ASSERT_TRUE(read.ExifThumbnail && !read.ExifThumbnail->IsEmpty());
  read.JpegMarkers.Clear();
  ASSERT_TRUE(StoreExifMarker(read));
  const std::string out = dir / "out.jpg";
  WriteFile(out, Encode(*full.Bitmap, read));
  const auto tags = ExifTags(out);
  ASSERT_NE(tags.count("IFD1:ThumbnailLength"), 0u);
  EXPECT_GT(Number(tags, "IFD1:ThumbnailLength"), 100);
  EXPECT_EQ(Shell("exiftool -b -ThumbnailImage " + out + " > " + (dir / "back.jpg") + " && djpeg -pnm -outfile " +
                  (dir / "back.pnm") + " " + (dir / "back.jpg")),
            0);
  EXPECT_EQ(Capture("head -c 9 " + (dir / "back.pnm")), "P6\n20 12\n");
}
