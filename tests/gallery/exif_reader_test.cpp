// Metadata read from picture files made by the tests.
#include "gallery/ExifReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gallery/ImageInfo.h"
#include "metadata_support.h"

namespace exif_reader_test {

namespace {

std::string Text(const TImageInfo& info, const std::string& name, const std::string& format = "",
                 int32_t index = -1) {
  return info.GetAttributeText(name, -1, format, index, "<none>", DefaultFormatSettings());
}

bool HasErrors(const TImageInfo& info) {
  for (int32_t i = 0; i < info.AttributeCount(); ++i) {
    if (info.AttributeAt(i).Name.rfind("ERROR-", 0) == 0) return true;
  }
  return false;
}

void SetAscii(Exiv2::ExifData& exif, const char* key, const std::string& bytes) {
  Exiv2::AsciiValue value;
  value.read(bytes);
  exif.add(Exiv2::ExifKey(key), &value);
}

void SetIptcString(Exiv2::IptcData& iptc, const char* key, const std::string& bytes) {
  Exiv2::StringValue value(bytes);
  iptc.add(Exiv2::IptcKey(key), &value);
}

}  // namespace

TEST(ExifReader, CameraPicture) {
  TempDir folder;
  const std::string file = (folder / "camera.JPG");
  WriteJpegWithMetadata(file, [](Exiv2::ExifData& exif, Exiv2::IptcData&) {
    exif["Exif.Image.Make"] = "Canon";
    SetAscii(exif, "Exif.Image.Artist", "M\xFCller");                 // Windows-1252
    SetAscii(exif, "Exif.Image.ImageDescription", "\"Café\"");  // UTF-8, quoted
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.XResolution"] = Exiv2::Rational(72, 1);
    exif["Exif.Image.YResolution"] = Exiv2::Rational(300, 7);
    exif["Exif.Image.WhitePoint"] = "3127/10000 3290/10000";
    exif["Exif.Image.DateTime"] = "2001:01:01 00:00:00";
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(10, 1600);
    exif["Exif.Photo.FNumber"] = Exiv2::Rational(28, 10);
    exif["Exif.Photo.DateTimeOriginal"] = "2007:08:15 14:03:22";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(3072);
    exif["Exif.Photo.Flash"] = uint16_t(0x19);
    Exiv2::DataValue version(Exiv2::undefined);
    version.read(reinterpret_cast<const Exiv2::byte*>("0220"), 4);
    exif.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &version);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "50/1 30/1 45/1";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    exif["Exif.GPSInfo.GPSLongitude"] = "7/1 6/1 3600/100";
    exif["Exif.GPSInfo.GPSAltitudeRef"] = uint8_t(1);
  });
  TImageInfo info;
  info.LoadMetadata(file);
  EXPECT_FALSE(HasErrors(info)) << Text(info, "ERROR-EXIF") << Text(info, "ERROR-TImageInfo-AddEXIFTag");

  const struct {
    const char* name;
    const char* format;
    const char* expected;
  } cases[] = {
      {"EXIF-MAKE", "", "Canon"},
      {"EXIF-ARTIST", "", "Müller"},
      {"EXIF-IMAGEDESCRIPTION", "", "Café"},
      {"EXIF-ORIENTATION", "", "Right side, top"},
      {"EXIF-ORIENTATION", "1:normal,6:gedreht", "gedreht"},
      {"EXIF-XRESOLUTION", "", "72"},
      {"EXIF-YRESOLUTION", "", "300/7"},
      {"EXIF-WHITEPOINT", "0", "3127/10000, 3290/10000"},
      {"EXIF-EXPOSURETIME", "", "1/160 s"},
      {"EXIF-FNUMBER", "", "f/2.8"},
      {"EXIF-FNUMBER", "0.0", "2.8"},
      {"EXIF-DATETIMEORIGINAL", "", "2007-08-15 14:03:22"},
      {"EXIF-DATETIMEORIGINAL", "dd.mm.yyyy", "15.08.2007"},
      {"EXIF-ISOSPEEDRATINGS", "", "ISO 200"},
      {"EXIF-EXIFIMAGEWIDTH", "", "3,072 pixels"},
      {"EXIF-EXIFVERSION", "", "V2.20"},
      {"EXIF-FLASH", "", "Fired, auto mode"},
      {"EXIF-GPSLATITUDEREF", "", "N"},  // the file's text, not a reading of it
      {"EXIF-GPSLATITUDE", "", "50.5125"},
      {"EXIF-GPSALTITUDEREF", "", "Below sea level"},
      {"CALC-EXPOSURETIME", "", "1/160 s"},
      {"CALC-EXPOSURETIME-RAW", "", "1/160"},
      {"CALC-FNUMBER", "", "f/2.8"},
      {"CALC-DATE-CREATED", "", "2007-08-15 14:03:22"},
      {"CALC-GPSLATITUDE-DEG", "", "50"},
      {"CALC-GPSLATITUDE-MIN", "", "30"},
      {"CALC-GPSLATITUDE-SEC", "", "45"},
      {"CALC-GPSLATITUDE-SIG", "", "50.5125"},
      {"CALC-GPSLONGITUDE-DEG", "", "7"},
      {"CALC-GPSLONGITUDE-MIN", "", "6"},
      {"CALC-GPSLONGITUDE-SEC", "", "36"},
      {"CALC-GPSLONGITUDE-SIG", "", "-7.11"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(info, c.name, c.format), c.expected) << c.name << " " << c.format;

  TImageAttribute* attribute = nullptr;
  ASSERT_TRUE(info.FindAttribute("exif-fnumber", attribute, 33437));
  EXPECT_EQ(attribute->TagId, 0x829D);
  ASSERT_TRUE(info.FindAttribute("CALC-FNUMBER", attribute));
  EXPECT_EQ(attribute->TagId, 1);
  ASSERT_TRUE(info.FindAttribute("CALC-EXPOSURETIME", attribute));
  EXPECT_EQ(attribute->TagId, 0);
}

TEST(ExifReader, CameraNamesTheMakerOnce) {
  struct Case {
    const char* make;
    const char* model;
    const char* expected;
  };
  const Case cases[] = {
      {"Canon", "Canon PowerShot SX60 HS", "Canon PowerShot SX60 HS"},
      {"NIKON CORPORATION", "NIKON D750", "NIKON D750"},
      {"SONY", "ILCE-7M3", "SONY ILCE-7M3"},
      {"Apple", "iPhone 12", "Apple iPhone 12"},
      {"Canonical", "Canon X", "Canonical Canon X"},  // a longer maker name is no prefix
      {"Canon ", "", "Canon"},
      {nullptr, "EOS 5D", "EOS 5D"},
  };
  TempDir folder;
  for (const auto& c : cases) {
    const std::string file = (folder / "camera.jpg");
    WriteJpegWithMetadata(file, [&c](Exiv2::ExifData& exif, Exiv2::IptcData&) {
      if (c.make != nullptr) exif["Exif.Image.Make"] = c.make;
      if (*c.model != '\0') exif["Exif.Image.Model"] = c.model;
    });
    TImageInfo info;
    info.LoadMetadata(file);
    EXPECT_EQ(Text(info, "CALC-CAMERA", ""), c.expected) << (c.make ? c.make : "-") << " / " << c.model;
  }
}

TEST(ExifReader, ExposureTimeZeroAndLongExposure) {
  TempDir folder;
  const std::string zero = (folder / "zero.jpg");
  WriteJpegWithMetadata(zero, [](Exiv2::ExifData& exif, Exiv2::IptcData&) {
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(0, 1);
  });
  const std::string longer = (folder / "long.jpeg");
  WriteJpegWithMetadata(longer, [](Exiv2::ExifData& exif, Exiv2::IptcData&) {
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(30, 1);
  });
  TImageInfo info;
  info.LoadMetadata(zero);
  EXPECT_FALSE(HasErrors(info));
  EXPECT_EQ(Text(info, "EXIF-EXPOSURETIME"), "0 s");
  EXPECT_EQ(Text(info, "CALC-EXPOSURETIME"), "0 s");
  EXPECT_EQ(Text(info, "CALC-EXPOSURETIME-RAW"), "0");
  info.LoadMetadata(longer);
  EXPECT_EQ(Text(info, "EXIF-EXPOSURETIME"), "30 s");
  EXPECT_EQ(Text(info, "CALC-EXPOSURETIME-RAW"), "30");
}

TEST(ExifReader, BadValuesDoNotEndTheExifPart) {
  TempDir folder;
  const std::string file = (folder / "bad.jpg");
  WriteJpegWithMetadata(file, [](Exiv2::ExifData& exif, Exiv2::IptcData&) {
    exif["Exif.Photo.ApertureValue"] = Exiv2::Rational(5, 0);
    exif["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(1, 0);
    exif["Exif.Photo.FocalLength"] = Exiv2::Rational(50, 0);
    exif["Exif.Photo.LensModel"] = "unknown to the table";
    SetAscii(exif, "Exif.Photo.ExposureTime", "1/60");  // a text where a number belongs
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    exif["Exif.GPSInfo.GPSLatitude"] = "10/1 30/0 0/0";
    exif["Exif.GPSInfo.GPSDestLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSDestLatitude"] = "10/1";  // too short for three rationals
  });
  TImageInfo info;
  info.LoadMetadata(file);
  EXPECT_EQ(Text(info, "ERROR-EXIF"), "<none>");
  EXPECT_EQ(Text(info, "EXIF-APERTUREVALUE", "0.##"), "0");
  EXPECT_EQ(Text(info, "EXIF-SHUTTERSPEEDVALUE"), "0 s");
  EXPECT_EQ(Text(info, "EXIF-FOCALLENGTH"), " mm");  // the picture prints no digit for 0
  EXPECT_EQ(Text(info, "EXIF-EXPOSURETIME"), "1/60");
  EXPECT_EQ(Text(info, "ERROR-TImageInfo-AddEXIFTag"), "Format descriptor for tag TAG A434 not found");
  // The exposure time cannot be calculated from a text; the other values still are.
  EXPECT_EQ(Text(info, "CALC-EXPOSURETIME"), "<none>");
  EXPECT_EQ(Text(info, "ERROR-GENERAL"),
            "EImageInfoException : TImageAttribute.GetAsFloat : Value cannot be accessed as float");
  EXPECT_EQ(Text(info, "CALC-FNUMBER", "0.##"), "0");
  EXPECT_EQ(Text(info, "CALC-GPSLATITUDE-SIG"), "-10");
  EXPECT_EQ(Text(info, "CALC-GPSDESTLATITUDE-SIG"), "10");
}

TEST(ExifReader, Iptc) {
  TempDir folder;
  const std::string file = (folder / "iptc.jpg");
  WriteJpegWithMetadata(file, [](Exiv2::ExifData&, Exiv2::IptcData& iptc) {
    SetIptcString(iptc, "Iptc.Application2.Keywords", "Berg");
    SetIptcString(iptc, "Iptc.Application2.Keywords", "See");
    iptc["Iptc.Application2.DateCreated"] = "2007-08-15";  // stored as 20070815
    SetIptcString(iptc, "Iptc.Application2.Caption", "Gr\xFC\xDF" "e");  // Windows-1252
    SetIptcString(iptc, "Iptc.Application2.City", "Köln");         // UTF-8
    SetIptcString(iptc, "Iptc.Application2.ProvinceState", "NRW");
    SetIptcString(iptc, "Iptc.Application2.Byline", " 'Anna' ");
    SetIptcString(iptc, "Iptc.Application2.0x00fa", "custom");
  });
  TImageInfo info;
  info.LoadMetadata(file);
  EXPECT_FALSE(HasErrors(info));
  EXPECT_EQ(Text(info, "IPTC-KEYWORDS"), "Berg, See");
  EXPECT_EQ(Text(info, "IPTC-KEYWORDS", "", 1), "See");
  EXPECT_EQ(Text(info, "IPTC-DATE-CREATED"), "2007-08-15 00:00:00");
  EXPECT_EQ(Text(info, "IPTC-IMAGE-CAPTION"), "Grüße");
  EXPECT_EQ(Text(info, "IPTC-CITY"), "Köln");
  EXPECT_EQ(Text(info, "IPTC-PROVINCE-STATE"), "NRW");
  EXPECT_EQ(Text(info, "IPTC-BYLINE"), "Anna");
  EXPECT_EQ(Text(info, "IPTC-CUSTOM-250"), "custom");
  EXPECT_EQ(Text(info, "CALC-DATE-CREATED", "dd.mm.yyyy"), "15.08.2007");
}

TEST(ExifReader, IptcDateWithDashesRaises) {
  TempDir folder;
  const std::string file = (folder / "dashes.jpg");
  WriteJpegWithMetadata(file, [](Exiv2::ExifData&, Exiv2::IptcData& iptc) {
    SetIptcString(iptc, "Iptc.Application2.City", "Bonn");
    SetIptcString(iptc, "Iptc.Application2.DateCreated", "2007-08-15");
    SetIptcString(iptc, "Iptc.Application2.Caption", "after the date");
  });
  TImageInfo info;
  info.LoadMetadata(file);
  EXPECT_EQ(Text(info, "IPTC-CITY"), "Bonn");
  EXPECT_EQ(Text(info, "IPTC-DATE-CREATED"), "<none>");
  EXPECT_EQ(Text(info, "IPTC-IMAGE-CAPTION"), "<none>");  // the failure ends the IPTC part
  EXPECT_EQ(Text(info, "ERROR-IPTC").rfind("EConvertError : ", 0), 0u) << Text(info, "ERROR-IPTC");
}

TEST(ExifReader, FilesWithoutMetadata) {
  TempDir folder;
  const std::string bare = (folder / "bare.jpg");
  WriteWholeFile(bare, BareJpegBytes());
  const std::string png = (folder / "camera.png");
  WriteJpegWithMetadata(png, [](Exiv2::ExifData& exif, Exiv2::IptcData&) { exif["Exif.Image.Make"] = "Canon"; });
  const std::string notJpeg = (folder / "text.jpg");
  WriteWholeFile(notJpeg, "this is no picture");
  const std::string empty = (folder / "empty.tif");
  WriteWholeFile(empty, "");

  for (const std::string& file : {bare, png, notJpeg, empty, (folder / "missing.jpg"), (folder / "")}) {
    TPictureMetadata metadata;
    const bool parsed = ReadPictureMetadata(file, metadata);
    EXPECT_EQ(parsed, file == bare) << file;
    EXPECT_TRUE(metadata.Exif.empty() && metadata.Iptc.empty()) << file;
    TImageInfo info;
    info.LoadMetadata(file);
    EXPECT_EQ(info.AttributeCount(), 0) << file;
  }
}

// EXIF blocks with broken structure: the reader keeps what it can and the
// load never fails.
TEST(ExifReader, DamagedExifBlocks) {
  TempDir folder;
  const std::string good = (folder / "good.jpg");
  WriteJpegWithMetadata(good, [](Exiv2::ExifData& exif, Exiv2::IptcData& iptc) {
    exif["Exif.Image.Make"] = "NIKON";
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 125);
    exif["Exif.Photo.DateTimeOriginal"] = "2007:08:15 14:03:22";
    exif["Exif.GPSInfo.GPSLatitude"] = "50/1 30/1 45/1";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    SetIptcString(iptc, "Iptc.Application2.Keywords", "Berg");
  });
  const std::string bytes = ReadWholeFile(good);
  const size_t app1 = bytes.find("Exif");
  ASSERT_NE(app1, std::string::npos);

  // A TIFF header with an unknown byte order mark, and one whose first
  // directory lies far beyond the block.
  std::string badOrder = bytes;
  badOrder[app1 + 6] = 'X';
  std::string farIfd = bytes;
  farIfd[app1 + 10] = '\x7F';
  farIfd[app1 + 11] = '\x7F';

  const std::string path = (folder / "damaged.jpg");
  for (const std::string& damaged : {badOrder, farIfd}) {
    WriteWholeFile(path, damaged);
    TImageInfo info;
    info.LoadMetadata(path);
    EXPECT_EQ(Text(info, "EXIF-MAKE"), "<none>");
    EXPECT_EQ(Text(info, "IPTC-KEYWORDS"), "Berg");
    EXPECT_EQ(Text(info, "ERROR-EXIF").rfind("EReadError : ", 0), 0u) << Text(info, "ERROR-EXIF");
  }

  // Every byte of the block changed in turn (a fixed pattern, so that runs
  // repeat): whatever is read, nothing raises or crashes.
  const size_t exifEnd = std::min(bytes.size(), app1 + 200);
  for (size_t pos = app1 + 6; pos < exifEnd; ++pos) {
    for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
      std::string mutated = bytes;
      mutated[pos] = static_cast<char>(value);
      WriteWholeFile(path, mutated);
      TImageInfo info;
      info.LoadMetadata(path);
      for (int32_t i = 0; i < info.AttributeCount(); ++i) {
        (void)info.AttributeAt(i).FormatValue("", -1, DefaultFormatSettings());
      }
    }
  }
  // Cut short inside the EXIF block.
  WriteWholeFile(path, bytes.substr(0, app1 + 40));
  TImageInfo info;
  info.LoadMetadata(path);
  EXPECT_EQ(Text(info, "EXIF-MAKE"), "<none>");
}

TEST(ExifReader, MakerNoteAndGpsTime) {
  TempDir folder;
  const std::string file = (folder / "nikon.nef.jpg");
  WriteJpegWithMetadata(file, [](Exiv2::ExifData& exif, Exiv2::IptcData& iptc) {
    exif["Exif.Image.Make"] = "NIKON CORPORATION";
    exif["Exif.Nikon3.ISOSpeed"] = "0 400";
    exif["Exif.Nikon3.Quality"] = "FINE ";
    exif["Exif.GPSInfo.GPSTimeStamp"] = "14/1 3/1 22/1";
    exif["Exif.GPSInfo.GPSDateStamp"] = "2007:08:15";
    iptc["Iptc.Application2.DateCreated"] = "2001-02-03";
  });
  TImageInfo info;
  info.LoadMetadata(file);
  EXPECT_EQ(Text(info, "EXIF-NIKON-ISOSPEED", "", 1), "ISO 400");
  EXPECT_EQ(Text(info, "EXIF-NIKON-QUALITY"), "FINE");
  // The GPS time of day reads as a date together with the GPS date, and it
  // comes before the IPTC date as the picture's date.
  EXPECT_EQ(Text(info, "EXIF-GPSTIMESTAMP"), "2007-08-15 14:03:22");
  EXPECT_EQ(Text(info, "CALC-DATE-CREATED"), "2007-08-15 14:03:22");
  EXPECT_EQ(Text(info, "ERROR-EXIF"), "<none>");
}

}  // namespace exif_reader_test
