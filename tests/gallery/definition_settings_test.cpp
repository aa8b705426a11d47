// Every setting the definition file records survives writing and reading:
// a model with every field changed from its start value reads back field by
// field, and each element of the settings tables is written where it should
// be and known to the reader.
#include "gallery/DefinitionSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery_test_support.h"
#include "platform/sysutils.h"

namespace definition_settings_test {

namespace {

template <class Owner>
struct Field {
  const char* name;
  std::function<std::string(const Owner&)> value;
};

std::string Convention(const TNameConvention& c) {
  return c.Prefix + "|" + NameMiddleText(c.Middle) + "|" + c.Postfix;
}

// The fields, listed apart from the tables, so that a field the tables leave
// out fails here.
const std::vector<Field<TGallery>>& GalleryFields() {
  static const std::vector<Field<TGallery>> fields = {
      {"GalleryName", [](const TGallery& g) { return g.GalleryName; }},
      {"GalleryDescription", [](const TGallery& g) { return g.GalleryDescription; }},
      {"TemplateIndex", [](const TGallery& g) { return g.TemplateIndex; }},
      {"TemplatePage", [](const TGallery& g) { return g.TemplatePage; }},
      {"DestDir", [](const TGallery& g) { return g.DestDir; }},
      {"ThumbsDestDir", [](const TGallery& g) { return g.ThumbsDestDir; }},
      {"ThumbsUrlPrefix", [](const TGallery& g) { return g.ThumbsUrlPrefix; }},
      {"ImgDestDir", [](const TGallery& g) { return g.ImgDestDir; }},
      {"ImgUrlPrefix", [](const TGallery& g) { return g.ImgUrlPrefix; }},
      {"DestIndexFilename", [](const TGallery& g) { return g.DestIndexFilename; }},
      {"CallingPage", [](const TGallery& g) { return g.CallingPage; }},
      {"AfterLast", [](const TGallery& g) { return std::string(AfterLastText(g.AfterLast)); }},
      {"ThumbsHorz", [](const TGallery& g) { return IntToStr(g.ThumbsHorz); }},
      {"ThumbWidth", [](const TGallery& g) { return IntToStr(g.ThumbWidth); }},
      {"ThumbHeight", [](const TGallery& g) { return IntToStr(g.ThumbHeight); }},
      {"ThumbBorder", [](const TGallery& g) { return IntToStr(g.ThumbBorder); }},
      {"ThumbsPerPage", [](const TGallery& g) { return IntToStr(g.ThumbsPerPage); }},
      {"KeepImageSize", [](const TGallery& g) { return IntToStr(g.KeepImageSize); }},
      {"ImgMaxWidth", [](const TGallery& g) { return IntToStr(g.ImgMaxWidth); }},
      {"ImgMaxHeight", [](const TGallery& g) { return IntToStr(g.ImgMaxHeight); }},
      {"ImgBorder", [](const TGallery& g) { return IntToStr(g.ImgBorder); }},
      {"JpegQuality", [](const TGallery& g) { return IntToStr(g.JpegQuality); }},
      {"ThumbsJpegQuality", [](const TGallery& g) { return IntToStr(g.ThumbsJpegQuality); }},
      {"JpegOnlyCopy", [](const TGallery& g) { return IntToStr(g.JpegOnlyCopy); }},
      {"SharpenThumbnails", [](const TGallery& g) { return IntToStr(g.SharpenThumbnails); }},
      {"SharpenImages", [](const TGallery& g) { return IntToStr(g.SharpenImages); }},
      {"ThumbTableStartTag", [](const TGallery& g) { return g.ThumbTableStartTag; }},
      {"ThumbTableEndTag", [](const TGallery& g) { return g.ThumbTableEndTag; }},
      {"ThumbRowStartTag", [](const TGallery& g) { return g.ThumbRowStartTag; }},
      {"ThumbRowEndTag", [](const TGallery& g) { return g.ThumbRowEndTag; }},
      {"ThumbCellHtml", [](const TGallery& g) { return g.ThumbCellHtml; }},
      {"HandleGridThumbs", [](const TGallery& g) { return IntToStr(g.HandleGridThumbs); }},
      {"NcIndexPages", [](const TGallery& g) { return Convention(g.NcIndexPages); }},
      {"NcThumbnails", [](const TGallery& g) { return Convention(g.NcThumbnails); }},
      {"NcImgPages", [](const TGallery& g) { return Convention(g.NcImgPages); }},
      {"NcImages", [](const TGallery& g) { return Convention(g.NcImages); }},
      {"NcLeadingZeros", [](const TGallery& g) { return IntToStr(g.NcLeadingZeros); }},
      {"NcAllLowercase", [](const TGallery& g) { return IntToStr(g.NcAllLowercase); }},
      {"LastImgDir", [](const TGallery& g) { return g.LastImgDir; }},
      {"Xhtml", [](const TGallery& g) { return IntToStr(g.Xhtml); }},
  };
  return fields;
}

const std::vector<Field<TImageNode>>& PictureFields() {
  static const std::vector<Field<TImageNode>> fields = {
      {"Filename", [](const TImageNode& n) { return n.Filename; }},
      {"Caption", [](const TImageNode& n) { return n.Caption; }},
      {"Description", [](const TImageNode& n) { return n.Description; }},
      {"Date", [](const TImageNode& n) { return n.Date; }},
      {"ImageId", [](const TImageNode& n) { return n.ImageId; }},
      {"Technicals", [](const TImageNode& n) { return n.Technicals; }},
      {"AltText", [](const TImageNode& n) { return n.AltText; }},
      {"Guid", [](const TImageNode& n) { return n.Guid; }},
      {"Rotate", [](const TImageNode& n) { return IntToStr(n.Rotate); }},
      {"ImgSizeType", [](const TImageNode& n) { return std::string(ImgSizeModeText(n.ImgSizeType)); }},
      {"ImgMaxWidth", [](const TImageNode& n) { return IntToStr(n.ImgMaxWidth); }},
      {"ImgMaxHeight", [](const TImageNode& n) { return IntToStr(n.ImgMaxHeight); }},
      {"ImgJpegType", [](const TImageNode& n) { return std::string(ImgJpegModeText(n.ImgJpegType)); }},
      {"ImgJpegQuality", [](const TImageNode& n) { return IntToStr(n.ImgJpegQuality); }},
      {"DestThumbFilename", [](const TImageNode& n) { return n.DestThumbFilename; }},
      {"DestImgFilename", [](const TImageNode& n) { return n.DestImgFilename; }},
      {"DestPageFilename", [](const TImageNode& n) { return n.DestPageFilename; }},
      {"OriginalWidth", [](const TImageNode& n) { return IntToStr(n.OriginalWidth); }},
      {"OriginalHeight", [](const TImageNode& n) { return IntToStr(n.OriginalHeight); }},
      {"LastImageFilename", [](const TImageNode& n) { return n.LastImageFilename; }},
      {"LastImageWidth", [](const TImageNode& n) { return IntToStr(n.LastImageWidth); }},
      {"LastImageHeight", [](const TImageNode& n) { return IntToStr(n.LastImageHeight); }},
      {"LastImageFilesize", [](const TImageNode& n) { return IntToStr(n.LastImageFilesize); }},
      {"LastSourceFilesize", [](const TImageNode& n) { return IntToStr(n.LastSourceFilesize); }},
      {"LastSourceModified", [](const TImageNode& n) { return IntToStr(n.LastSourceModified); }},
      {"LastThumbFilename", [](const TImageNode& n) { return n.LastThumbFilename; }},
      {"LastThumbWidth", [](const TImageNode& n) { return IntToStr(n.LastThumbWidth); }},
      {"LastThumbHeight", [](const TImageNode& n) { return IntToStr(n.LastThumbHeight); }},
      {"LastPageFilename", [](const TImageNode& n) { return n.LastPageFilename; }},
  };
  return fields;
}

// Every recorded field of the gallery and of two pictures changed from its
// start value (the two pictures differ where a field has two written forms).
void SetEveryField(TGallery& g) {
  const TGallery start;
  g.GalleryName = "Name ä";
  g.GalleryDescription = " zwei\r\nZeilen ";
  g.TemplateIndex = "ti.htm";
  g.TemplatePage = "tp.htm";
  g.DestDir = "/dest/";
  g.ThumbsDestDir = "/dest/t/";
  g.ThumbsUrlPrefix = "tu/";
  g.ImgDestDir = "/dest/i/";
  g.ImgUrlPrefix = "iu/";
  g.DestIndexFilename = "start.htm";
  g.CallingPage = "../home.htm";
  g.AfterLast = start.AfterLast == alOverview ? alFirstImage : alOverview;
  g.ThumbsHorz = start.ThumbsHorz + 1;
  g.ThumbWidth = start.ThumbWidth + 2;
  g.ThumbHeight = start.ThumbHeight + 3;
  g.ThumbBorder = start.ThumbBorder + 4;
  g.ThumbsPerPage = start.ThumbsPerPage + 5;
  g.KeepImageSize = !start.KeepImageSize;
  g.ImgMaxWidth = start.ImgMaxWidth + 6;
  g.ImgMaxHeight = start.ImgMaxHeight + 7;
  g.ImgBorder = start.ImgBorder + 8;
  g.JpegQuality = start.JpegQuality == 77 ? 78 : 77;
  g.ThumbsJpegQuality = start.ThumbsJpegQuality == 66 ? 67 : 66;
  g.JpegOnlyCopy = !start.JpegOnlyCopy;
  g.SharpenThumbnails = true;
  g.SharpenImages = true;
  g.ThumbTableStartTag = "<table id=\"a\">";
  g.ThumbTableEndTag = "</table><!--a-->";
  g.ThumbRowStartTag = "<tr class=\"r\">";
  g.ThumbRowEndTag = "</tr><!--r-->";
  g.ThumbCellHtml = "<td>\r\n ##THUMB## </td>";
  g.HandleGridThumbs = !start.HandleGridThumbs;
  g.NcIndexPages = {"ix_", nmOriginal, "_ix"};
  g.NcThumbnails = {"th_", nmOriginal, "_th"};
  g.NcImgPages = {"pg_", nmOriginal, "_pg"};
  g.NcImages = {"im_", nmOriginal, "_im"};
  g.NcLeadingZeros = !start.NcLeadingZeros;
  g.NcAllLowercase = !start.NcAllLowercase;
  g.LastImgDir = "/last/dir";
  g.Xhtml = true;
  for (int i = 0; i < 2; ++i) {
    TImageNode* p = g.AddPicture();
    const std::string n = std::to_string(i);
    p->Filename = "/pics/" + n + ".jpg";
    p->Caption = "caption " + n;
    p->Description = " description\r\n" + n;
    p->Date = "2001-02-0" + n;
    p->ImageId = "id" + n;
    p->Technicals = "tech  " + n;
    p->AltText = "alt " + n;
    p->Guid = "{0000000" + n + "-0000-0000-0000-000000000000}";
    p->Rotate = i == 0 ? 270 : -1;
    p->ImgSizeType = i == 0 ? ismSpecify : ismUnchanged;
    p->ImgMaxWidth = i == 0 ? 640 : 0;
    p->ImgMaxHeight = i == 0 ? 480 : 0;
    p->ImgJpegType = i == 0 ? ijmSpecify : ijmOnlyCopy;
    p->ImgJpegQuality = i == 0 ? 55 : 80;
    p->DestThumbFilename = "t" + n + ".jpg";
    p->DestImgFilename = "i" + n + ".jpg";
    p->DestPageFilename = "p" + n + ".htm";
    p->OriginalWidth = 4000 + i;
    p->OriginalHeight = 3000 + i;
    p->LastImageFilename = "li" + n + ".jpg";
    p->LastImageWidth = 700 + i;
    p->LastImageHeight = 500 + i;
    p->LastImageFilesize = (int64_t{5} << 32) + i;
    p->LastSourceFilesize = (int64_t{6} << 32) + i;
    p->LastSourceModified = 1700000000123456789 + i;
    p->LastThumbFilename = "lt" + n + ".jpg";
    p->LastThumbWidth = 150 + i;
    p->LastThumbHeight = 100 + i;
    p->LastPageFilename = "lp" + n + ".htm";
  }
}

class DefinitionSettings : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  TempDir dir;
};

TEST_F(DefinitionSettings, EveryFieldSetSurvivesWriteAndRead) {
  TGallery g;
  SetEveryField(g);
  const TGallery start;
  for (const auto& f : GalleryFields()) EXPECT_NE(f.value(g), f.value(start)) << f.name << " is not changed";
  const std::string path = dir / "g.gdf";
  SaveGallery(g, path);
  TGallery back;
  std::vector<std::string> warnings;
  int64_t recoveries = -1;
  ASSERT_TRUE(LoadGallery(back, path, [&](const std::string& w) { warnings.push_back(w); }, &recoveries));
  EXPECT_EQ(recoveries, 0);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  for (const auto& f : GalleryFields()) EXPECT_EQ(f.value(back), f.value(g)) << f.name;
  ASSERT_EQ(back.PictureCount(), g.PictureCount());
  for (int32_t i = 0; i < g.PictureCount(); ++i)
    for (const auto& f : PictureFields())
      EXPECT_EQ(f.value(*back.PictureAt(i)), f.value(*g.PictureAt(i))) << "picture " << i << ", " << f.name;
  EXPECT_EQ(GalleryXml(back), ReadWholeFile(path));
}

// Each element of the tables is written once in its block when its field is
// set (the older names never), and none of them is unknown to the reader.
TEST_F(DefinitionSettings, EachElementIsWrittenOnceAndKnown) {
  TGallery g;
  SetEveryField(g);
  const std::string xml = GalleryXml(g);
  const size_t headEnd = xml.find("</head>");
  const size_t firstImageEnd = xml.find("</image>");
  ASSERT_NE(headEnd, std::string::npos);
  ASSERT_NE(firstImageEnd, std::string::npos);
  auto count = [](const std::string& text, const std::string& element) {
    size_t n = 0;
    for (size_t at = text.find("<" + element); at != std::string::npos; at = text.find("<" + element, at + 1)) {
      const char after = text[at + 1 + element.size()];
      if (after == '>' || after == ' ') ++n;
    }
    return n;
  };
  const std::string head = xml.substr(0, headEnd);
  for (const THeadSetting& s : HeadSettings())
    EXPECT_EQ(count(head, s.Element), s.Write ? 1u : 0u) << s.Element;
  const std::string image = xml.substr(headEnd, firstImageEnd - headEnd);
  for (const TImageSetting& s : ImageSettings()) EXPECT_EQ(count(image, s.Element), 1u) << s.Element;

  std::string data;
  for (const TImageSetting& s : ImageSettings())
    data += s.Form == TValueForm::Attributes ? "<" + std::string(s.Element) + " type=\"unchanged\" />"
                                             : "<" + std::string(s.Element) + ">1</" + s.Element + ">";
  std::string body = "<head>";
  for (const THeadSetting& s : HeadSettings()) body += "<" + std::string(s.Element) + ">1</" + s.Element + ">";
  body += "</head><data><image>" + data + "</image></data>";
  const std::string path = dir / "all.gdf";
  WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>" + body + "</quillory>\r\n");
  TGallery back;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(back, path, [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace

}  // namespace definition_settings_test
