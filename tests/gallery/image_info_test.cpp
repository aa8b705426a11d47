#include "gallery/ImageInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gallery/Bib.h"
#include "gallery/ExifDecode.h"
#include "gallery/ImageInfoFormat.h"

namespace image_info_test {

namespace {

TImageAttributeNumber* AddNumber(TImageInfo& info, const std::string& name, const TEXIFFrmtDesc* row,
                                 int32_t count, int32_t tagId) {
  return static_cast<TImageAttributeNumber*>(
      &info.AddAttribute(std::make_unique<TImageAttributeNumber>(name, row, count, tagId)));
}

const TEXIFFrmtDesc* Row(uint16_t tag, const char* name) {
  const TEXIFFrmtDesc* row = FindFormatDescriptor(tag, name);
  EXPECT_NE(row, nullptr) << name;
  return row;
}

}  // namespace

TEST(ImageInfoHelpers, TextHelpers) {
  EXPECT_EQ(UnquoteText("  \"Hello\"  "), "Hello");
  EXPECT_EQ(UnquoteText("' x '"), "x");
  EXPECT_EQ(UnquoteText("\"a\"b\""), "\"a\"b\"");  // a quote inside: kept as written
  EXPECT_EQ(UnquoteText("\"'"), "");
  EXPECT_EQ(UnquoteText("\""), "\"");
  EXPECT_EQ(SanitizeAttributeName("IPTC-DATE CREATED"), "IPTC-DATE-CREATED");
  EXPECT_EQ(SanitizeAttributeName("ERROR-TImageInfo.AddEXIFTag"), "ERROR-TImageInfo-AddEXIFTag");
  EXPECT_EQ(SanitizeAttributeName("EXIF-TIFF/EPSTANDARDID"), "EXIF-TIFF-EPSTANDARDID");
  EXPECT_EQ(SanitizeAttributeName("AÄB"), "A-B");  // one sign per character

  std::vector<std::string> parts;
  SplitAtChars("0:Auto,1:Manual", ",:", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"0", "Auto", "1", "Manual"}));
  parts.clear();
  SplitAtChars(",a,", ",", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"", "a", ""}));
  parts.clear();
  SplitAtChars("no separator", ",", parts);
  EXPECT_TRUE(parts.empty());

  const std::vector<std::string> list{"0", "Auto", "1", " ", "x", "Bad", "2"};
  EXPECT_EQ(CodeListLookup(0, "fallback", list), "Auto");
  EXPECT_EQ(CodeListLookup(1, "fallback", list), "fallback");  // blank text
  EXPECT_EQ(CodeListLookup(-1, "fallback", list), "Bad");      // not a number reads as -1
  EXPECT_EQ(CodeListLookup(2, "fallback", list), "fallback");  // no text after it

  EXPECT_EQ(Gcd(0, 7), 7u);
  EXPECT_EQ(Gcd(7, 0), 7u);
  EXPECT_EQ(Gcd(1600, 10), 10u);
  EXPECT_EQ(Gcd(0, 0), 0u);
}

TEST(ImageInfoHelpers, ParseExifDateTime) {
  TDateTime expected = 0, time = 0;
  ASSERT_TRUE(TryEncodeDate(2007, 8, 15, expected));
  ASSERT_TRUE(TryEncodeTime(14, 3, 22, 0, time));
  EXPECT_DOUBLE_EQ(ParseExifDateTime("2007:08:15 14:03:22"), expected + time);
  EXPECT_EQ(ParseExifDateTime("0000:00:00 00:00:00"), 0);  // written by some cameras
  EXPECT_EQ(ParseExifDateTime("2007:02:30 10:00:00"), 0);
  EXPECT_EQ(ParseExifDateTime("2007:08:15 24:00:00"), 0);
  EXPECT_EQ(ParseExifDateTime("2007:08:15"), 0);
  EXPECT_EQ(ParseExifDateTime(""), 0);
  EXPECT_DOUBLE_EQ(ParseExifDateTime("2007:08:15 14:03:xx"), expected + time - 22.0 / 86400);
  // Before 1899-12-30 the day count is negative; the time of day must still
  // print as written.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", ParseExifDateTime("1850:06:01 18:00:00"), DefaultFormatSettings()),
            "1850-06-01 18:00:00");
}

TEST(ImageInfoAttributes, WrongKindRaises) {
  TImageAttributeString text("EXIF-MAKE", nullptr, 1, 0x010F);
  try {
    text.GetAsFloat(0);
    FAIL();
  } catch (const EImageInfoException& e) {
    EXPECT_STREQ(e.ClassName(), "EImageInfoException");
    EXPECT_EQ(e.Message(), "TImageAttribute.GetAsFloat : Value cannot be accessed as float");
  }
  EXPECT_THROW(text.GetAsInteger(0), EImageInfoException);
  EXPECT_THROW(text.GetAsDateTime(0), EImageInfoException);
  TImageAttributeNumber number("N", nullptr, 1, 0);
  EXPECT_THROW(number.GetAsFloat(1), ERangeError);
  EXPECT_THROW(number.SetFloat(-1, 0), ERangeError);
}

TEST(ImageInfoAttributes, SetFractionByKind) {
  struct Case {
    const char* row;
    uint16_t tag;
    int64_t n, d;
    bool fraction;
    int64_t shownN, shownD;
    double value;
  };
  const Case cases[] = {
      {"XResolution", 0x011A, 72, 1, false, 72, 1, 72},               // reduced kind, whole
      {"XResolution", 0x011A, 300, 7, true, 300, 7, 300.0 / 7},
      {"ExposureTime", 0x829A, 10, 1600, true, 1, 160, 10.0 / 1600},  // reduced
      {"WhitePoint", 0x013E, 3127, 10000, true, 3127, 10000, 0.3127},  // fraction kind: not reduced
      {"WhitePoint", 0x013E, 20, 10, false, 20, 10, 2},                // whole: stays a plain number
      {"FNumber", 0x829D, 28, 10, false, 28, 10, 2.8},                 // number kind: plain
      {"ExposureBiasValue", 0x9204, -2, 3, false, -2, 3, -2.0 / 3},
      {"ExposureTime", 0x829A, -10, 20, true, 1, -2, -0.5},           // sign goes with the divisor
      {"ExposureTime", 0x829A, 5, 0, true, 1, 0, 0},                   // zero denominator: value 0
  };
  for (const Case& c : cases) {
    TImageAttributeNumber a("A", Row(c.tag, c.row), 1, c.tag);
    a.SetFraction(0, c.n, c.d);
    SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.n) + "/" + std::to_string(c.d));
    EXPECT_EQ(a.IsFraction[0], c.fraction);
    EXPECT_EQ(a.Numerators[0], c.fraction ? c.shownN : c.n);
    EXPECT_EQ(a.Denominators[0], c.fraction ? c.shownD : c.d);
    EXPECT_DOUBLE_EQ(a.Values[0], c.value);
  }
}

// The formatting examples: attribute, format picture, decimal separator,
// component index and the text expected.
TEST(ImageInfoFormatting, Examples) {
  TImageInfo info;
  AddNumber(info, "EXIF-FNUMBER", Row(0x829D, "FNumber"), 1, 0x829D)->SetFraction(0, 28, 10);
  AddNumber(info, "EXIF-EXPOSURETIME", Row(0x829A, "ExposureTime"), 1, 0x829A)->SetFraction(0, 10, 1600);
  AddNumber(info, "EXIF-SHUTTERSPEEDVALUE", Row(0x9201, "ShutterSpeedValue"), 1, 0x9201)->SetFloat(0, 30);
  AddNumber(info, "LONG-EXPOSURE", Row(0x829A, "ExposureTime"), 1, 0x829A)->SetFraction(0, 30, 1);
  AddNumber(info, "ZERO-EXPOSURE", Row(0x829A, "ExposureTime"), 1, 0x829A)->SetFraction(0, 0, 1);
  AddNumber(info, "RAW-EXPOSURE", &CalcExposureTimeRawDescriptor, 1, 0)->SetFloat(0, 0.004);
  AddNumber(info, "RAW-LONG", &CalcExposureTimeRawDescriptor, 1, 0)->SetFloat(0, 2.5);
  AddNumber(info, "EXIF-XRESOLUTION", Row(0x011A, "XResolution"), 1, 0x011A)->SetFraction(0, 72, 1);
  AddNumber(info, "EXIF-YRESOLUTION", Row(0x011B, "YResolution"), 1, 0x011B)->SetFraction(0, 300, 7);
  auto* white = AddNumber(info, "EXIF-WHITEPOINT", Row(0x013E, "WhitePoint"), 2, 0x013E);
  white->SetFraction(0, 3127, 10000);
  white->SetFraction(1, 3290, 10000);
  AddNumber(info, "EXIF-EXIFVERSION", Row(0x9000, "ExifVersion"), 1, 0x9000)->SetFloat(0, 2.2);
  AddNumber(info, "EXIF-IMAGEWIDTH", Row(0x0100, "ImageWidth"), 1, 0x0100)->SetFloat(0, 3072);
  AddNumber(info, "EXIF-ISOSPEEDRATINGS", Row(0x8827, "ISOSpeedRatings"), 1, 0x8827)->SetFloat(0, 200);
  AddNumber(info, "PLAIN", nullptr, 1, 0)->SetFloat(0, 1234.5678);
  auto* date = static_cast<TImageAttributeDateTime*>(&info.AddAttribute(
      std::make_unique<TImageAttributeDateTime>("EXIF-DATETIMEORIGINAL", Row(0x9003, "DateTimeOriginal"), 1, 0x9003)));
  date->SetDateTime(0, ParseExifDateTime("2007:08:15 14:03:22"));
  info.AddAttribute(std::make_unique<TImageAttributeDateTime>("UNSET-DATE", Row(0x9003, "DateTimeOriginal"), 1, 0));
  auto* macro = static_cast<TImageAttributeCode*>(&info.AddAttribute(
      std::make_unique<TImageAttributeCode>("EXIF-OLYMPUS-MACRO", Row(0x0202, "Macro"), 3, 0x0202)));
  macro->SetCode(0, 1, "On");
  macro->SetCode(1, 7, "Super");
  macro->SetCode(2, -1, "Minus");
  auto* text = static_cast<TImageAttributeString*>(
      &info.AddAttribute(std::make_unique<TImageAttributeString>("EXIF-IMAGEDESCRIPTION", nullptr, 1, 0x010E)));
  text->SetString(0, "line one\r\nline two");

  struct Case {
    const char* name;
    const char* format;
    const char* decsep;
    int32_t index;
    const char* expected;
  };
  const Case cases[] = {
      {"EXIF-FNUMBER", "", ".", -1, "f/2.8"},
      {"EXIF-FNUMBER", "0.0", ".", -1, "2.8"},
      {"EXIF-FNUMBER", "0.0", ",", -1, "2,8"},
      {"exif-fnumber", "", ",", -1, "f/2,8"},
      {"EXIF-EXPOSURETIME", "", ".", -1, "1/160 s"},
      {"EXIF-SHUTTERSPEEDVALUE", "", ".", -1, "30 s"},
      {"LONG-EXPOSURE", "", ".", -1, "30 s"},
      {"ZERO-EXPOSURE", "", ".", -1, "0 s"},
      {"RAW-EXPOSURE", "", ".", -1, "1/250"},
      {"RAW-LONG", "", ".", -1, "2.5"},
      {"EXIF-XRESOLUTION", "", ".", -1, "72"},
      {"EXIF-YRESOLUTION", "", ".", -1, "300/7"},
      // Both parts of a fraction go through the default picture, thousands
      // separators included.
      {"EXIF-WHITEPOINT", "", ".", -1, "3,127/10,000, 3,290/10,000"},
      {"EXIF-WHITEPOINT", "0", ".", 1, "3290/10000"},
      {"EXIF-WHITEPOINT", "", ".", 2, ""},
      {"EXIF-EXIFVERSION", "", ".", -1, "V2.20"},
      {"EXIF-IMAGEWIDTH", "", ".", -1, "3,072 pixels"},
      {"EXIF-ISOSPEEDRATINGS", "", ".", -1, "ISO 200"},
      {"EXIF-ISOSPEEDRATINGS", "", ".", 5, ""},
      {"EXIF-ISOSPEEDRATINGS", "x", ".", -1, "200"},
      {"EXIF-ISOSPEEDRATINGS", "\"Xx\" 0", ".", -1, "Xx 200"},
      {"PLAIN", "", ".", -1, "1234.5678"},  // no descriptor, no picture
      {"EXIF-DATETIMEORIGINAL", "", ".", -1, "2007-08-15 14:03:22"},
      {"EXIF-DATETIMEORIGINAL", "dd.mm.yyyy", ".", -1, "15.08.2007"},
      {"UNSET-DATE", "", ".", -1, ""},
      {"EXIF-OLYMPUS-MACRO", "0:Normal,1:Makro", ".", 0, "Makro"},
      {"EXIF-OLYMPUS-MACRO", "0:Normal,1:Makro", ".", 1, "Super"},
      {"EXIF-OLYMPUS-MACRO", "", ".", -1, "On, Super, Minus"},
      {"EXIF-IMAGEDESCRIPTION", "0.00", ".", -1, "line one, line two"},
  };
  for (const Case& c : cases) {
    TFormatSettings settings = DefaultFormatSettings();
    settings.DecimalSeparator = c.decsep;
    EXPECT_EQ(info.GetAttributeText(c.name, -1, c.format, c.index, "?", settings), c.expected)
        << c.name << " format=" << c.format << " index=" << c.index;
  }
  EXPECT_EQ(info.GetAttributeText("EXIF-NOTHERE", -1, "", -1, "default"), "default");
}

// Values follow the locale's separators; a C or POSIX locale has no
// thousands separator, so 1250 never reads as "1,250" (1.25 to a German).
TEST(ImageInfoFormatting, ThousandsFollowTheLocale) {
  TImageInfo info;
  AddNumber(info, "EXIF-EXPOSURETIME", Row(0x829A, "ExposureTime"), 1, 0x829A)->SetFraction(0, 1, 1250);
  AddNumber(info, "EXIF-ISOSPEEDRATINGS", Row(0x8827, "ISOSpeedRatings"), 1, 0x8827)->SetFloat(0, 1000);
  AddNumber(info, "EXIF-FNUMBER", Row(0x829D, "FNumber"), 1, 0x829D)->SetFraction(0, 56, 10);
  AddNumber(info, "LONG-EXPOSURE", Row(0x829A, "ExposureTime"), 1, 0x829A)->SetFraction(0, 5, 2);
  AddNumber(info, "RAW-EXPOSURE", &CalcExposureTimeRawDescriptor, 1, 0)->SetFloat(0, 1.0 / 1250);
  AddNumber(info, "EXIF-SUBJECTDISTANCE", Row(0x9206, "SubjectDistance"), 1, 0x9206)->SetFraction(0, 35, 10);
  struct Case {
    const char* locale;
    const char* decimal;
    const char* thousands;
    const char* exposure;
    const char* iso;
    const char* fnumber;
  };
  const Case cases[] = {
      {"C.UTF-8", ".", ",", "1/1250 s", "ISO 1000", "f/5.6"},
      {"POSIX", ".", ",", "1/1250 s", "ISO 1000", "f/5.6"},
      {"de_DE.UTF-8", ",", ".", "1/1.250 s", "ISO 1.000", "f/5,6"},
      {"en_US.UTF-8", ".", ",", "1/1,250 s", "ISO 1,000", "f/5.6"},
  };
  const TFormatSettings saved = FormatSettings;
  for (const Case& c : cases) {
    FormatSettings = DefaultFormatSettings();
    FormatSettings.DecimalSeparator = c.decimal;
    FormatSettings.ThousandSeparator = c.thousands;
    UseLocaleThousandSeparator(c.locale);
    EXPECT_EQ(info.GetAttributeText("EXIF-EXPOSURETIME", -1, "", -1, "?", FormatSettings), c.exposure) << c.locale;
    EXPECT_EQ(info.GetAttributeText("EXIF-ISOSPEEDRATINGS", -1, "", -1, "?", FormatSettings), c.iso) << c.locale;
    EXPECT_EQ(info.GetAttributeText("EXIF-FNUMBER", -1, "", -1, "?", FormatSettings), c.fnumber) << c.locale;
    // The README's table shows these.
    const std::string dec = c.decimal;
    EXPECT_EQ(info.GetAttributeText("LONG-EXPOSURE", -1, "", -1, "?", FormatSettings), "2" + dec + "5 s");
    EXPECT_EQ(info.GetAttributeText("RAW-EXPOSURE", -1, "", -1, "?", FormatSettings),
              std::string(c.exposure).substr(0, std::string(c.exposure).size() - 2));
    EXPECT_EQ(info.GetAttributeText("EXIF-SUBJECTDISTANCE", -1, "", -1, "?", FormatSettings), "3" + dec + "5 m");
  }
  FormatSettings = saved;
}

TEST(ImageInfoList, SortedNewestFirstAndTagIdLookup) {
  TImageInfo info;
  info.AddError("EXIF", "first");
  AddNumber(info, "EXIF-FNUMBER", Row(0x829D, "FNumber"), 1, 0x829D)->SetFloat(0, 2.8);
  info.AddError("EXIF", "second");
  AddNumber(info, "CALC-FNUMBER", Row(0x829D, "FNumber"), 1, 1)->SetFloat(0, 2.8);
  ASSERT_EQ(info.AttributeCount(), 4);
  EXPECT_EQ(info.AttributeAt(0).Name, "CALC-FNUMBER");
  EXPECT_EQ(info.AttributeAt(1).Name, "ERROR-EXIF");
  EXPECT_EQ(info.AttributeAt(1).GetAsString(0), "second");
  EXPECT_EQ(info.GetAttributeText("error-exif", -1, "", -1, ""), "second");
  EXPECT_THROW(info.AttributeAt(4), ERangeError);

  TImageAttribute* found = nullptr;
  EXPECT_TRUE(info.FindAttribute("exif-fnumber", found, 33437));
  EXPECT_EQ(found->Name, "EXIF-FNUMBER");
  EXPECT_FALSE(info.FindAttribute("exif-fnumber", found, 1));
  EXPECT_TRUE(info.FindAttribute("calc-fnumber", found, 1));
  EXPECT_FALSE(info.FindAttribute("calc-fnumber", found, 0));
}

TEST(ImageInfoLoad, EntriesBuiltByHand) {
  // Entries as the reader gives them; this drives the naming and kind rules
  // without a file.
  auto entry = [](TExifTagBlock block, uint16_t tag, uint16_t type, std::string raw) {
    TExifRawEntry e;
    e.Block = block;
    e.TagId = tag;
    e.Type = type;
    e.Raw = std::move(raw);
    e.Count = static_cast<uint32_t>(e.Raw.size() / std::max<size_t>(ExifTypeSize(type), 1));
    return e;
  };
  const std::vector<TExifRawEntry> raw{
      entry(etbEpson, 0x0202, eftShort, std::string("\x01\x00", 2)),
      entry(etbStandard, 0x0102, eftShort, std::string("\x08\x00\x08\x00\x08\x00", 6)),
      entry(etbStandard, 0xA434, eftAscii, std::string("Lens\0", 5)),
      entry(etbStandard, 0xA431, eftAscii, std::string("123\0", 4)),
      entry(etbStandard, 0x9202, eftRational, std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8)),
      entry(etbStandard, 0x0000, eftShort, std::string("\x01\x00", 2)),
      entry(etbStandard, 0x0112, eftShort, std::string("\x06\x00", 2)),
      entry(etbStandard, 0x0112, eftLong, std::string("\xFF\xFF\xFF\xFF", 4)),
      // No value bytes: the display text is no number. It counts as 0 instead
      // of ending the EXIF part, so the entry after it is still read.
      entry(etbStandard, 0xA405, eftShort, std::string()),
      entry(etbStandard, 0x010F, eftAscii, std::string("Maker\0", 6)),
  };
  TImageInfo info;
  for (const TExifEntry& e : DescribeExifEntries(raw)) {
    const size_t size = std::max<size_t>(ExifTypeSize(e.Type), 1);
    const size_t n = std::max<size_t>(e.Type == eftAscii ? 1 : e.Raw.size() / size, 1);
    for (size_t k = 0; k < n; ++k) info.AddEXIFTag(e, static_cast<int32_t>(n), static_cast<int32_t>(k));
  }
  EXPECT_EQ(info.GetAttributeText("EXIF-OLYMPUS-MACRO", -1, "", -1, "?"), "1");
  EXPECT_EQ(info.GetAttributeText("EXIF-BITSPERSAMPLE", -1, "", -1, "?"), "8, 8, 8");
  // Tags the table lacks are recorded; the newest message is the one found.
  EXPECT_EQ(info.GetAttributeText("ERROR-TImageInfo-AddEXIFTag", -1, "", -1, "?"),
            "Format descriptor for tag TAG A431 not found");
  // An aperture with denominator 0 has no value, and no error follows.
  EXPECT_EQ(info.GetAttributeText("EXIF-APERTUREVALUE", -1, "0.###", -1, "?"), "0");
  // Orientation codes: the first entry is found after the newer one of the
  // same name; a code that does not fit 32 bits wraps as the runtime's does.
  TImageAttribute* orientation = nullptr;
  ASSERT_TRUE(info.FindAttribute("EXIF-ORIENTATION", orientation));
  EXPECT_EQ(orientation->GetAsInteger(0), -1);
  EXPECT_EQ(orientation->FormatValue("", -1), "4294967295");
  EXPECT_EQ(info.GetAttributeText("EXIF-FOCALLENGTHIN35MMFILM", -1, "0", -1, "?"), "0");
  EXPECT_EQ(info.GetAttributeText("EXIF-MAKE", -1, "", -1, "?"), "Maker");
  int orientations = 0;
  for (int32_t i = 0; i < info.AttributeCount(); ++i) orientations += info.AttributeAt(i).Name == "EXIF-ORIENTATION";
  EXPECT_EQ(orientations, 2);
}

}  // namespace image_info_test
