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
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/wrappers/iojpegmarkers.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"
#include "tests/support/temp_folder.h"

namespace jpeg_exif_interop_test {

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
  EXPECT_EQ(p.ExifGPSLatitudeRef, "N");
  EXPECT_DOUBLE_EQ(p.ExifGPSLatitude[0] + p.ExifGPSLatitude[1] / 60 + p.ExifGPSLatitude[2] / 3600, 48.5);
  EXPECT_DOUBLE_EQ(p.ExifGPSLongitude[0] + p.ExifGPSLongitude[1] / 60 + p.ExifGPSLongitude[2] / 3600, 11.25);
  EXPECT_DOUBLE_EQ(p.ExifGPSAltitude, 520);
  EXPECT_EQ(p.ExifGPSDestLatitudeRef, "S");
  EXPECT_EQ(p.ExifGPSDestLongitudeRef, "W");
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
  EXPECT_EQ(again.ExifGPSLongitudeRef, "E");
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

// exiftool -validate's warnings on a file, less those exiftool's own files
// show too: it asks for the image size in the EXIF directory, which the
// writer cannot know to be right once the picture was resized.
std::vector<std::string> ValidationWarnings(const std::string& file) {
  std::vector<std::string> warnings;
  std::istringstream out(Capture("exiftool -validate -warning -a -s " + file));
  std::string line;
  while (std::getline(out, line)) {
    if (line.rfind("Warning", 0) != 0) continue;
    if (line.find("ExifImageWidth") != std::string::npos || line.find("ExifImageHeight") != std::string::npos) continue;
    warnings.push_back(line);
  }
  return warnings;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The EXIF we write passes exiftool's validation: each tag with its standard
// type and count (the version as 4 undefined bytes, signed APEX values as
// SRATIONAL, file source and scene type as one byte, references with their
// NUL), no tag for a field that holds nothing (the tags a JPEG file requires
// get their standard values), the resolutions always, and IPTC, XMP and the
// ICC profile in their own markers rather than in IFD0.
TEST_F(InteropJpegExif, ExiftoolFindsNothingToWarnAboutInOurExif) {
  const std::string source = Fixture(
      "val.jpg", std::string(kCameraTags) +
                     " -ExposureCompensation=-0.7 -BrightnessValue=-1.5 -ShutterSpeedValue=0.004 -FileSource#=3 "
                     "-SceneType#=1 -ColorSpace#=1 -GPSStatus#=A -ExifVersion=0231");
  TIOParamsVals read;
  Decoded d = Decode(ReadFile(source), read);
  ASSERT_EQ(read.ExifHasExifData, 1);
  EXPECT_DOUBLE_EQ(read.ExifExposureBiasValue, -0.7);
  EXPECT_EQ(read.ExifFileSource, 3);
  EXPECT_EQ(read.ExifGPSStatus, "A");

  struct Case {
    const char* name;
    bool fromCamera;  // the fields read above, or none at all
  };
  for (const Case& c : {Case{"camera fields", true}, Case{"no fields", false}}) {
    SCOPED_TRACE(c.name);
    TIOParamsVals p;
    if (c.fromCamera) {
      CopyExifFields(read, p);
      p.XmpPacket =
          "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>"
          "<?xpacket end='w'?>";
      p.IptcRecords.AddRecord(2, 5, "Titel", 5);
    }
    p.ExifHasExifData = 1;
    p.SetDpiX(0);
    p.SetDpiY(0);
    p.JpegMarkers.Clear();
    PrepareJpegMarkers(p);
    const std::string out = dir / "out.jpg";
    WriteFile(out, Encode(*d.Bitmap, p));
    const std::vector<std::string> warnings = ValidationWarnings(out);
    EXPECT_TRUE(warnings.empty()) << Joined(warnings);
    const auto tags = ExifTags(out);
    EXPECT_EQ(tags.count("IFD0:XResolution"), 1u);
    EXPECT_EQ(tags.count("IFD0:ApplicationRecordVersion") + tags.count("IFD0:XMP") + tags.count("IFD0:ObjectName"), 0u);
    // Required in a JPEG file: the written value, or the standard one.
    EXPECT_EQ(tags.count("ExifIFD:ColorSpace") ? tags.at("ExifIFD:ColorSpace") : "", c.fromCamera ? "1" : "65535");
    EXPECT_EQ(tags.count("IFD0:YCbCrPositioning") ? tags.at("IFD0:YCbCrPositioning") : "", "1");
    if (!c.fromCamera) continue;
    for (const char* key : {"ExifIFD:ISO", "ExifIFD:ExifVersion", "ExifIFD:FileSource", "ExifIFD:SceneType",
                            "GPS:GPSLatitudeRef", "GPS:GPSStatus", "IPTC:ObjectName"})
      ASSERT_EQ(tags.count(key), 1u) << key;
    EXPECT_EQ(tags.at("ExifIFD:ISO"), "200");
    EXPECT_EQ(tags.at("ExifIFD:ExifVersion"), "0231");
    EXPECT_DOUBLE_EQ(Number(tags, "ExifIFD:ExposureCompensation"), -0.7);
    EXPECT_DOUBLE_EQ(Number(tags, "ExifIFD:BrightnessValue"), -1.5);
    EXPECT_EQ(tags.at("ExifIFD:FileSource"), "3");
    EXPECT_EQ(tags.at("ExifIFD:SceneType"), "1");
    EXPECT_EQ(tags.at("GPS:GPSLatitudeRef"), "N");
    EXPECT_EQ(tags.at("GPS:GPSStatus"), "A");
    EXPECT_EQ(tags.at("IPTC:ObjectName"), "Titel");
    // And back through our reader, to the same fields.
    TIOParamsVals again;
    Decode(ReadFile(out), again);
    EXPECT_DOUBLE_EQ(again.ExifExposureBiasValue, -0.7);
    EXPECT_NEAR(again.ExifShutterSpeedValue, read.ExifShutterSpeedValue, 1e-6);
    EXPECT_EQ(again.ExifFileSource, 3);
    EXPECT_EQ(again.ExifSceneType, 1);
    EXPECT_EQ(again.ExifISOSpeedRatings[0], 200);
    EXPECT_EQ(again.ExifExifVersion, "0231");
    EXPECT_EQ(again.ExifGPSLatitudeRef, "N");
    EXPECT_EQ(again.ExifUserComment.substr(0, 5), "hello");
  }
}

// A TIFF file with EXIF and GPS directories passes the same validation
// (exiftool asks for a GPS processing method in TIFF files, its own too).
TEST_F(InteropJpegExif, ExiftoolFindsNothingToWarnAboutInOurTiffExif) {
  TIOParamsVals read;
  Decoded d = Decode(ReadFile(Fixture("t.jpg", kCameraTags)), read);
  TIOParamsVals p;
  CopyExifFields(read, p);
  p.ExifHasExifData = 1;
  TMemoryStream s;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  WriteTiff(s, false, d.Bitmap.get(), progress, p);
  ASSERT_EQ(abort.load(), 0);
  const std::string out = dir / "out.tif";
  WriteFile(out, BytesOf(s));
  std::vector<std::string> warnings = ValidationWarnings(out);
  std::erase_if(warnings, [](const std::string& w) { return w.find("GPSProcessingMethod") != std::string::npos; });
  EXPECT_TRUE(warnings.empty()) << Joined(warnings);
  const auto tags = ExifTags(out);
  ASSERT_EQ(tags.count("GPS:GPSLongitudeRef"), 1u);
  EXPECT_EQ(tags.at("GPS:GPSLongitudeRef"), "E");
}

// The input profile is written as APP2 chunks, where exiftool and our own
// reader find it; a profile larger than one marker is split and joined.
TEST_F(InteropJpegExif, InputProfileGoesIntoApp2Chunks) {
  TIOParamsVals p;
  p.GetInputICCProfile().LoadSystemSRGB();
  ASSERT_TRUE(p.InputICCProfile->IsValid());
  auto image = Gradient(24, 16);
  const std::string out = dir / "icc.jpg";
  WriteFile(out, Encode(*image, p));
  const std::string profileFile = dir / "icc.icc";
  ASSERT_EQ(Shell("exiftool -b -ICC_Profile " + out + " > " + profileFile), 0);
  const std::vector<uint8_t> fromTool = ReadFile(profileFile);
  const std::vector<uint8_t> ours(p.InputICCProfile->RawData(), p.InputICCProfile->RawData() + p.InputICCProfile->RawLength());
  EXPECT_EQ(fromTool, ours);
  TIOParamsVals back;
  ReadOptions o;
  o.DiscardIcc = false;
  Decode(ReadFile(out), back, o);
  ASSERT_NE(back.InputICCProfile, nullptr);
  const std::vector<uint8_t> read(back.InputICCProfile->RawData(),
                                  back.InputICCProfile->RawData() + back.InputICCProfile->RawLength());
  EXPECT_EQ(read, ours);

  // 150000 bytes: three chunks, numbered 1..3 of 3, joined back in order.
  std::vector<uint8_t> big(150000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
  const auto chunks = JpegIccChunks(big.data(), static_cast<int64_t>(big.size()));
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<uint8_t> segments;
  for (size_t i = chunks.size(); i-- > 0;) {  // out of order in the file
    EXPECT_LE(chunks[i].size(), 65533u);
    EXPECT_EQ(chunks[i][12], i + 1);
    EXPECT_EQ(chunks[i][13], 3);
    const std::vector<uint8_t> seg = Segment(0xE2, chunks[i]);
    segments.insert(segments.end(), seg.begin(), seg.end());
  }
  const std::string split = dir / "split.jpg";
  WriteFile(split, InsertAfterSoi(Encode(*image, back), segments));
  ASSERT_EQ(Shell("exiftool -b -ICC_Profile " + split + " > " + profileFile), 0);
  EXPECT_EQ(ReadFile(profileFile), big);
}

}  // namespace

}  // namespace jpeg_exif_interop_test
