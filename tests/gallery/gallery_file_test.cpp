#include "gallery/GalleryFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/xml_scanner.h"
#include "gallery/GalleryBib.h"
#include "gallery/MiniThumbnail.h"
#include "gallery_test_support.h"
#include "platform/sysutils.h"

namespace gallery_file_test {

namespace {

const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n";

// A small BMP file image (2 x 1 pixels, 24 bits).
std::vector<uint8_t> TinyBmp() {
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                            0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
  return b;
}

class GalleryFile : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  std::string Gdf(const std::string& body) {
    const std::string path = dir / "g.gdf";
    WriteWholeFile(path, std::string(kHeader) + body + "</quillory>\r\n");
    return path;
  }
  TempDir dir;
};

TEST_F(GalleryFile, WritesTheFixedLayout) {
  TGallery g;
  g.GalleryName = "Urlaub am Mälar & <See>";
  g.TemplateIndex = "t/index.htm";
  g.Xhtml = true;
  g.SharpenImages = true;
  TImageNode* p = g.AddPicture();
  p->Filename = "/pics/a.jpg";
  p->Caption = "<b>Dom</b>";
  p->Rotate = -1;
  p->ImgSizeType = ismSpecify;
  p->ImgMaxWidth = 640;
  p->ImgMaxHeight = 480;
  p->ImgJpegType = ijmOnlyCopy;
  p->LastImageFilesize = int64_t{5} << 32;
  std::string error;
  p->MiniThumbnail = DecodeMiniThumbnail(EncodeBase64Mime(TinyBmp()), error);
  ASSERT_TRUE(p->MiniThumbnail) << error;
  const std::string xml = GalleryXml(g);

  EXPECT_EQ(xml.rfind(kHeader, 0), 0u);
  EXPECT_NE(xml.find("  <head>\r\n    <gallery-name>Urlaub am Mälar &amp; &lt;See&gt;</gallery-name>\r\n"
                     "    <gallery-description xml:space=\"preserve\"></gallery-description>\r\n"
                     "    <html-template-index>t/index.htm</html-template-index>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("    <afterlast>overview</afterlast>\r\n    <thumbs-horz>3</thumbs-horz>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("    <sharpen-thumbnails></sharpen-thumbnails>\r\n    <sharpen-images>RodEZ</sharpen-images>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("    <thumb-cell-html xml:space=\"preserve\">&lt;td align=&quot;left&quot;"), std::string::npos);
  EXPECT_NE(xml.find("    <nc-indexpages-prefix>index-</nc-indexpages-prefix>\r\n"
                     "    <nc-indexpages-middle>posno</nc-indexpages-middle>\r\n"
                     "    <nc-indexpages-postfix></nc-indexpages-postfix>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("    <last-img-dir></last-img-dir>\r\n    <xhtml>1</xhtml>\r\n  </head>\r\n\r\n  <data>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("    <image index=\"0\" >\r\n"
                     "      <filename xml:space=\"preserve\">/pics/a.jpg</filename>\r\n"
                     "      <caption>&lt;b&gt;Dom&lt;/b&gt;</caption>\r\n"
                     "      <rotate>auto</rotate>\r\n"
                     "      <img-size type=\"specify\" maxwidth=\"640\" maxheight=\"480\" />\r\n"
                     "      <img-jpeg type=\"onlycopy\" />\r\n"
                     "      <dest-thumb-filename></dest-thumb-filename>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("      <last-image-filesize>21474836480</last-image-filesize>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("      <last-page-filename></last-page-filename>\r\n    </image>\r\n  </data>\r\n  <binary>\r\n"
                     "    <mini-thumbnail index=\"0\" >\r\n" +
                     EncodeMiniThumbnail(*p->MiniThumbnail) +
                     "\r\n      </mini-thumbnail>\r\n  </binary>\r\n</quillory>\r\n"),
            std::string::npos);
  // Without xhtml the element is left out.
  g.Xhtml = false;
  EXPECT_EQ(GalleryXml(g).find("<xhtml>"), std::string::npos);
}

TEST_F(GalleryFile, SaveAndLoadGiveTheSameModel) {
  TGallery g;
  g.GalleryName = "Köln €";
  g.GalleryDescription = "  Zeile 1\r\n  Zeile 2  ";
  g.TemplateIndex = "i.htm";
  g.TemplatePage = "p.htm";
  g.DestDir = "/out/";
  g.ThumbsDestDir = "/out/t/";
  g.ThumbsUrlPrefix = "t/";
  g.ImgDestDir = kSameAsThumbs;
  g.AfterLast = alFirstImage;
  g.ThumbsPerPage = 12;
  g.ThumbsJpegQuality = 70;
  g.KeepImageSize = true;
  g.JpegOnlyCopy = true;
  g.SharpenThumbnails = true;
  g.ThumbRowStartTag = "";
  g.NcImages = {"bild_", nmOriginal, "_x"};
  g.NcLeadingZeros = false;
  g.HandleGridThumbs = true;
  g.LastImgDir = "/pics";
  for (int i = 0; i < 3; ++i) {
    TImageNode* p = g.AddPicture();
    p->Filename = "/pics/" + std::to_string(i) + ".jpg";
    p->Caption = "<b>" + std::to_string(i) + "</b> & ä";
    p->Description = " a\r\n b ";
    p->Guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    p->Rotate = i == 1 ? -1 : 90 * i;
    p->ImgJpegType = ijmSpecify;
    p->ImgJpegQuality = 55;
    p->DestThumbFilename = "t" + std::to_string(i) + ".jpg";
    p->LastImageWidth = 700;
    p->LastImageFilesize = 123456789012;
    std::string error;
    if (i != 1) p->MiniThumbnail = DecodeMiniThumbnail(EncodeBase64Mime(TinyBmp()), error);
  }
  const std::string path = dir / "g.gdf";
  SaveGallery(g, path);
  TGallery back;
  int64_t recoveries = -1;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(back, path, [&](const std::string& w) { warnings.push_back(w); }, &recoveries));
  // What the writer writes is well-formed: nothing had to be guessed.
  EXPECT_EQ(recoveries, 0);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(GalleryXml(back), GalleryXml(g));
  EXPECT_EQ(back.PictureAt(1)->Rotate, -1);
  EXPECT_EQ(back.GalleryName, g.GalleryName);
  EXPECT_EQ(back.PictureAt(0)->Description, g.PictureAt(0)->Description);
  EXPECT_EQ(ReadWholeFile(path), GalleryXml(g));
  // No temporary file is left beside it.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

// Every text written to the file reads back byte for byte, blanks included:
// a file name with two inner blanks must keep naming the same outputs.
TEST_F(GalleryFile, TextsWithBlanksReadBackUnchanged) {
  const std::string values[] = {"a  b.jpg", " lead.jpg", "trail.jpg ", "tab\tname", "line\r\nbreak", "  ", "a b"};
  for (const std::string& v : values) {
    TGallery g;
    g.GalleryName = v;
    g.TemplateIndex = v;
    g.DestIndexFilename = v;
    g.CallingPage = v;
    g.ThumbTableStartTag = v;
    g.NcThumbnails.Prefix = v;
    g.NcImages.Postfix = v;
    TImageNode* p = g.AddPicture();
    p->Filename = "/pics/" + v;
    p->Caption = v;
    p->Date = v;
    p->ImageId = v;
    p->AltText = v;
    p->DestThumbFilename = v;
    p->DestImgFilename = v;
    p->DestPageFilename = v;
    p->LastImageFilename = v;
    p->LastThumbFilename = v;
    p->LastPageFilename = v;
    const std::string path = dir / "g.gdf";
    SaveGallery(g, path);
    TGallery back;
    ASSERT_TRUE(LoadGallery(back, path));
    EXPECT_EQ(GalleryXml(back), GalleryXml(g)) << v;
    const TImageNode* q = back.PictureAt(0);
    EXPECT_EQ(back.GalleryName, v);
    EXPECT_EQ(back.DestIndexFilename, v);
    EXPECT_EQ(back.ThumbTableStartTag, v);
    EXPECT_EQ(back.NcThumbnails.Prefix, v);
    EXPECT_EQ(q->Filename, "/pics/" + v);
    EXPECT_EQ(q->Caption, v);
    EXPECT_EQ(q->DestImgFilename, v);
    EXPECT_EQ(q->LastThumbFilename, v);
    EXPECT_EQ(q->LastPageFilename, v);
  }
  // Values that need nothing keep the usual layout.
  TGallery plain;
  plain.GalleryName = "a b";
  EXPECT_NE(GalleryXml(plain).find("    <gallery-name>a b</gallery-name>\r\n"), std::string::npos);
}

// Bytes that are no UTF-8 in a file declared UTF-8 (Latin-1 from an editor)
// are read as Windows-1252 characters, with one warning, and are written
// back as UTF-8: "Köln" stays "Köln".
TEST_F(GalleryFile, BytesThatAreNoUtf8AreReadAsWindows1252) {
  const std::string path = Gdf("<head><gallery-name>K\xF6ln \x80</gallery-name></head><data><image>"
                               "<filename>/pics/Stra\xDF" "e.jpg</filename><caption>ä und \xE4</caption>"
                               "</image></data>");
  TGallery g;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(g, path, [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_EQ(g.GalleryName, "Köln €");
  EXPECT_EQ(g.PictureAt(0)->Filename, "/pics/Straße.jpg");
  EXPECT_EQ(g.PictureAt(0)->Caption, "ä und ä");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Warnung: " + path + " enthält Bytes, die kein UTF-8 sind; sie werden als "
                         "Windows-1252 gelesen.");
  SaveGallery(g, path);
  EXPECT_NE(ReadWholeFile(path).find("<gallery-name>Köln €</gallery-name>"), std::string::npos);
  warnings.clear();
  TGallery again;
  ASSERT_TRUE(LoadGallery(again, path, [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(again.GalleryName, g.GalleryName);
}

TEST_F(GalleryFile, ReadingRules) {
  const std::string path = Gdf(
      "<head>\r\n"
      "<dest-dir>/out</dest-dir><thumbs-dest-dir>t</thumbs-dest-dir>\r\n"
      "<thumbs-url-prefix>thumbs</thumbs-url-prefix><img-dest-dir>:=thumbs</img-dest-dir>\r\n"
      "<thumbs-horz> 4 </thumbs-horz><thumb-width>x</thumb-width><thumbs-per-page>$10</thumbs-per-page>\r\n"
      "<sharpen-images>0</sharpen-images><sharpen-thumbnails></sharpen-thumbnails>\r\n"
      "<thumbrow-starttag></thumbrow-starttag><nc-images-prefix></nc-images-prefix>\r\n"
      "<dest-filename>original</dest-filename><dest-pagename>other</dest-pagename>\r\n"
      "<afterlast> FirstImg </afterlast>\r\n"
      "</head><data>\r\n"
      "<image index=\"7\"><filename>/p/a.jpg</filename><rotate>AUTO</rotate>\r\n"
      "<img-jpeg type=\"specify\" /><img-size type=\"unchanged\"/>\r\n"
      "<last-image-filename>picture-0003.jpg</last-image-filename><caption>  a   b  </caption>\r\n"
      "<description xml:space=\"preserve\">  a   b  </description></image>\r\n"
      "<image><filename>/p/b.jpg</filename><rotate>90</rotate><img-jpeg type=\"specify\">x</img-jpeg></image>\r\n"
      "</data>\r\n");
  TGallery g;
  int64_t recoveries = -1;
  ASSERT_TRUE(LoadGallery(g, path, {}, &recoveries));
  EXPECT_EQ(recoveries, 0);
  EXPECT_EQ(g.DestDir, "/out/");
  EXPECT_EQ(g.ThumbsDestDir, "t/");
  EXPECT_EQ(g.ThumbsUrlPrefix, "thumbs/");
  EXPECT_EQ(g.ImgDestDir, ":=THUMBS");
  EXPECT_EQ(g.ThumbsHorz, 4);
  EXPECT_EQ(g.ThumbWidth, 0);
  EXPECT_EQ(g.ThumbsPerPage, 16);
  EXPECT_TRUE(g.SharpenImages);
  EXPECT_FALSE(g.SharpenThumbnails);
  EXPECT_EQ(g.ThumbRowStartTag, "");
  EXPECT_EQ(g.ThumbRowEndTag, "</tr>");  // profile default kept
  EXPECT_EQ(g.NcImages.Prefix, "");
  EXPECT_EQ(g.NcImages.Middle, nmOriginal);
  EXPECT_EQ(g.NcImgPages.Middle, nmOriginal);
  EXPECT_EQ(g.AfterLast, alFirstImage);
  ASSERT_EQ(g.PictureCount(), 2);
  TImageNode* a = g.PictureAt(0);
  EXPECT_EQ(a->Rotate, -1);
  EXPECT_EQ(a->ImgJpegType, ijmSpecify);
  EXPECT_EQ(a->ImgJpegQuality, 80);
  EXPECT_EQ(a->ImgSizeType, ismUnchanged);
  EXPECT_EQ(a->DestImgFilename, "picture-0003.jpg");
  EXPECT_EQ(a->Caption, "a b");
  EXPECT_EQ(a->Description, "  a   b  ");
  TImageNode* b = g.PictureAt(1);
  EXPECT_EQ(b->Rotate, 90);
  EXPECT_EQ(b->ImgJpegType, ijmLikeHeader);
  EXPECT_EQ(b->ImgJpegQuality, 0);
}

// A file that is no definition file is refused with its reason, and the
// model stays as it was.
TEST_F(GalleryFile, ForeignFilesLeaveTheModelUntouchedAndSayWhy) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const std::string wide = "<\0?\0x\0m\0l\0 \0"s;
  const Case cases[] = {
      {"another root", "<?xml version=\"1.0\"?><other><gallery-name>x</gallery-name></other>",
       "ist keine Galerie-Datei: ihr erstes Element ist <other>, nicht <quillory>"},
      {"an empty root of another name", "<html/><quillory/>",
       "ist keine Galerie-Datei: ihr erstes Element ist <html>, nicht <quillory>"},
      {"no element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "ist keine Galerie-Datei: sie enthält kein Element <quillory>"},
      {"plain text", "Galerie vom Sommer\n", "ist keine Galerie-Datei: sie enthält kein Element <quillory>"},
      {"a picture", "\xFF\xD8\xFF\xE0<\x01\x02\xC3", "ist keine Galerie-Datei: sie enthält kein Element <quillory>"},
      {"a NUL byte before the root", "<?xml version=\"1.0\"?>\n\0<quillory/>"s,
       "ist keine Galerie-Datei: sie enthält in Zeile 2, Spalte 1 ein NUL-Byte, und davor steht kein Element <quillory>"},
      {"empty", "", "ist leer"},
      {"blanks only", " \r\n\t", "ist leer"},
      {"UTF-16 with its mark", "\xFF\xFE"s + wide, "ist in UTF-16 gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)"},
      {"UTF-16 big-endian", "\xFE\xFF\0<"s, "ist in UTF-16 gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)"},
      {"UTF-16 without a mark", wide, "ist in UTF-16 gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)"},
      {"UTF-32", "\xFF\xFE\0\0<\0\0\0"s, "ist in UTF-32 gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)"},
  };
  TGallery g;
  const std::string before = GalleryXml(g);
  const std::string path = dir / "x.gdf";
  for (const Case& c : cases) {
    WriteWholeFile(path, c.bytes);
    std::string why = "old";
    EXPECT_FALSE(LoadGallery(g, path, {}, nullptr, &why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
  std::string why;
  EXPECT_FALSE(LoadGallery(g, dir / "missing.gdf", {}, nullptr, &why));
  EXPECT_EQ(why, "wurde nicht gefunden");
  EXPECT_FALSE(LoadGallery(g, dir.Path(), {}, nullptr, &why));
  EXPECT_EQ(why, "ist keine normale Datei");
  EXPECT_EQ(GalleryXml(g), before);
}

// A file larger than the scanner takes is refused before it is read.
TEST_F(GalleryFile, OversizeFilesAreRefusedWithTheirLimit) {
  const std::string path = dir / "big.gdf";
  WriteWholeFile(path, "<quillory/>");
  std::filesystem::resize_file(path, static_cast<uintmax_t>(kMaxDocumentSize) + 1);
  TGallery g;
  std::string why;
  EXPECT_FALSE(LoadGallery(g, path, {}, nullptr, &why));
  EXPECT_EQ(why, "ist größer als die 256 MB, die qrcl von einer Galerie-Datei liest");
}

// What XML allows before the root element is read: no declaration, blank
// lines, comments, a processing instruction, a DOCTYPE; each reads as the
// plain file does.
TEST_F(GalleryFile, WhatXmlAllowsBeforeTheRootIsRead) {
  const std::string body = "<quillory><head><gallery-name>Köln</gallery-name>"
                           "<html-template-index>i.htm</html-template-index></head>"
                           "<data><image><filename>a.jpg</filename></image></data></quillory>\n";
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
  const std::string prologs[] = {
      "",
      "\n\n",
      "  \r\n" + declaration,
      "<!-- made by hand -->\n" + declaration,
      "<!-- made by hand -->\n",
      declaration + "<?editor tabs=\"2\"?>\n<!DOCTYPE quillory>\n",
      "\xEF\xBB\xBF\n" + declaration,
  };
  for (const std::string& prolog : prologs) {
    WriteWholeFile(dir / "p.gdf", prolog + body);
    TGallery g;
    std::string why;
    ASSERT_TRUE(LoadGallery(g, dir / "p.gdf", {}, nullptr, &why)) << prolog << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(g.GalleryName, "Köln") << prolog;
    EXPECT_EQ(g.TemplateIndex, "i.htm") << prolog;
    EXPECT_EQ(g.PictureCount(), 1) << prolog;
  }
  // A declaration after blanks still names the encoding.
  WriteWholeFile(dir / "l.gdf", "\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<quillory><head>"
                                "<gallery-name>K\xF6ln</gallery-name></head></quillory>\n");
  TGallery latin;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(latin, dir / "l.gdf", [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_EQ(latin.GalleryName, "Köln");
  EXPECT_TRUE(warnings.empty());
}

// Editors may begin a UTF-8 file with a byte-order mark: it is no content,
// and the file is read as without it (and written back without it).
TEST_F(GalleryFile, ByteOrderMarkIsNoContent) {
  const std::string body = "<?xml version=\"1.0\"?>\n<quillory>\n<head><gallery-name>Grüße &amp; mehr</gallery-name>"
                           "<html-template-index>i.htm</html-template-index></head>\n<data>\n"
                           "<image><filename>a.jpg</filename><caption>&lt;</caption></image></data></quillory>\n";
  WriteWholeFile(dir / "plain.gdf", body);
  WriteWholeFile(dir / "bom.gdf", "\xEF\xBB\xBF" + body);
  TGallery plain, marked;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(plain, dir / "plain.gdf"));
  ASSERT_TRUE(LoadGallery(marked, dir / "bom.gdf", [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(marked.TemplateIndex, "i.htm");
  EXPECT_EQ(marked.GalleryName, "Grüße & mehr");
  ASSERT_EQ(marked.PictureCount(), 1);
  EXPECT_EQ(marked.PictureAt(0)->Caption, "<");
  EXPECT_EQ(GalleryXml(marked), GalleryXml(plain));
  EXPECT_EQ(GalleryXml(marked).rfind("<?xml", 0), 0u);
}

// XML allows no control character but tab and line breaks; one written as
// a reference is read, but the rewrite has to leave it out: each element
// text that holds one is a warning naming the element and its place.
TEST_F(GalleryFile, ControlCharactersThatARewriteDropsAreWarnedOf) {
  const std::string path = Gdf("<head>\r\n<gallery-name>A&#27;B</gallery-name>\r\n</head>\r\n<data>\r\n"
                               "<image><filename>a.jpg</filename>\r\n"
                               "<caption>Dom&#1;&#2; am Rhein</caption>\r\n"
                               "<description xml:space=\"preserve\">Zeile&#9;eins&#13;&#10;zwei</description>"
                               "</image>\r\n</data>\r\n");
  TGallery g;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(g, path, [&](const std::string& w) { warnings.push_back(w); }));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Warnung: " + path + ", Zeile 4, Spalte 15: das Element <gallery-name> enthält ein "
                          "Steuerzeichen (&#27;), das XML nicht erlaubt; beim Zurückschreiben fällt es weg",
                          "Warnung: " + path + ", Zeile 8, Spalte 10: das Element <caption> enthält ein "
                          "Steuerzeichen (&#1;), das XML nicht erlaubt; beim Zurückschreiben fällt es weg",
                      }));
  EXPECT_EQ(g.GalleryName, "A\x1B""B");
  ASSERT_EQ(g.PictureCount(), 1);
  EXPECT_EQ(g.PictureAt(0)->Caption, "Dom\x01\x02 am Rhein");
  const std::string xml = GalleryXml(g);
  EXPECT_NE(xml.find("<gallery-name>AB</gallery-name>"), std::string::npos);
  EXPECT_NE(xml.find("<caption>Dom am Rhein</caption>"), std::string::npos);
}

// A name of a file or folder keeps every character: a control character
// in it (written raw, as a listing of the files writes it, or as a
// reference) is written back as a reference and read back, so the name
// still finds its file. No warning: nothing is lost.
TEST_F(GalleryFile, ControlCharactersInNamesAreKept) {
  const std::string path = Gdf("<head>\r\n<html-template-index>t&#27;i.htm</html-template-index>\r\n"
                               "<dest-dir>web\x7F&#31;</dest-dir>\r\n<nc-thumbnails-prefix>&#2;</nc-thumbnails-prefix>"
                               "</head>\r\n<data>\r\n<image><filename>photos/a\x01" "b.jpg</filename>\r\n"
                               "<dest-thumb-filename>t&#2;.jpg</dest-thumb-filename></image>\r\n</data>\r\n");
  for (int round = 0; round < 2; ++round) {
    TGallery g;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadGallery(g, path, [&](const std::string& w) { warnings.push_back(w); }));
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(g.TemplateIndex, "t\x1Bi.htm");
    EXPECT_EQ(g.DestDir, "web\x7F\x1F/");
    EXPECT_EQ(g.NcThumbnails.Prefix, "\x02");
    ASSERT_EQ(g.PictureCount(), 1);
    EXPECT_EQ(g.PictureAt(0)->Filename, "photos/a\x01" "b.jpg");
    EXPECT_EQ(g.PictureAt(0)->DestThumbFilename, "t\x02.jpg");
    const std::string xml = GalleryXml(g);
    for (const char* line : {"<html-template-index>t&#27;i.htm</html-template-index>", "<dest-dir>web\x7F&#31;/</dest-dir>",
                             "<nc-thumbnails-prefix>&#2;</nc-thumbnails-prefix>",
                             "<filename xml:space=\"preserve\">photos/a&#1;b.jpg</filename>",
                             "<dest-thumb-filename>t&#2;.jpg</dest-thumb-filename>"})
      EXPECT_NE(xml.find(line), std::string::npos) << line << "\n" << xml;
    WriteWholeFile(path, xml);
  }
}

TEST_F(GalleryFile, BrokenMiniThumbnailsAreDroppedWithAWarning) {
  const std::vector<uint8_t> good = TinyBmp();
  std::vector<uint8_t> cut = good;
  cut.resize(cut.size() - 3);
  const std::string path = Gdf("<data><image><filename>a</filename></image><image><filename>b</filename></image>"
                               "<image><filename>c</filename></image></data><binary>\r\n"
                               "<mini-thumbnail index=\"0\" >" + EncodeBase64Mime(good) + "</mini-thumbnail>\r\n"
                               "<mini-thumbnail index=\"1\" >" + EncodeBase64Mime(cut) + "</mini-thumbnail>\r\n"
                               "<mini-thumbnail index=\"2\" >QUJDR</mini-thumbnail>\r\n"
                               "<mini-thumbnail index=\"9\" >" + EncodeBase64Mime(good) + "</mini-thumbnail>\r\n"
                               "<mini-thumbnail>" + EncodeBase64Mime(good) + "</mini-thumbnail>\r\n"
                               "</binary>\r\n");
  TGallery g;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadGallery(g, path, [&](const std::string& w) { warnings.push_back(w); }));
  ASSERT_TRUE(g.PictureAt(0)->MiniThumbnail);
  EXPECT_EQ(g.PictureAt(0)->MiniThumbnail->Width(), 2);
  EXPECT_FALSE(g.PictureAt(1)->MiniThumbnail);
  EXPECT_FALSE(g.PictureAt(2)->MiniThumbnail);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("Bild 1"), std::string::npos);
  EXPECT_NE(warnings[1].find("Bild 2"), std::string::npos);

  // With grid thumbnails switched off they are passed over.
  const std::string off = Gdf("<head><handle-gridthumbs>0</handle-gridthumbs></head>"
                              "<data><image><filename>a</filename></image></data><binary>"
                              "<mini-thumbnail index=\"0\" >" + EncodeBase64Mime(good) + "</mini-thumbnail></binary>");
  TGallery h;
  ASSERT_TRUE(LoadGallery(h, off));
  EXPECT_FALSE(h.PictureAt(0)->MiniThumbnail);
}

TEST_F(GalleryFile, HasPictureInfo) {
  TGallery g;
  g.DestDir = dir.Path() + "/";
  EXPECT_TRUE(HasPictureInfo(g));
  TImageNode* p = g.AddPicture();
  p->LastImageFilename = "i.jpg";
  p->LastThumbFilename = "t.jpg";
  p->LastImageWidth = p->LastImageHeight = p->LastThumbWidth = p->LastThumbHeight = 10;
  p->LastImageFilesize = 3;
  EXPECT_FALSE(HasPictureInfo(g));
  WriteWholeFile(dir / "i.jpg", "abc");
  WriteWholeFile(dir / "t.jpg", "abc");
  EXPECT_TRUE(HasPictureInfo(g));
  p->LastThumbHeight = 0;
  EXPECT_FALSE(HasPictureInfo(g));
  p->LastThumbHeight = 10;
  std::filesystem::remove(dir / "t.jpg");
  EXPECT_FALSE(HasPictureInfo(g));
}

// A write that fails half-way (here: the file-size limit) must leave the
// previous definition file as it was.
TEST_F(GalleryFile, FailedSaveKeepsTheOriginal) {
  TGallery g;
  for (int i = 0; i < 50; ++i) g.AddPicture()->Filename = "/pics/picture-with-a-long-name-" + std::to_string(i);
  const std::string path = dir / "g.gdf";
  WriteWholeFile(path, "original");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      SaveGallery(g, path);
    } catch (const EInOutError&) {
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(path), "original");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_THROW(SaveGallery(g, dir / "missing/g.gdf"), EInOutError);
}

// A save by someone else that lands right after qrcl's new file took its
// name (in place or by an editor's own rename) is never taken for qrcl's:
// the next write-back leaves it alone.
TEST_F(GalleryFile, SaveRightAfterTheRenameIsNotTakenForQrclsOwn) {
  for (const bool inPlace : {true, false}) {
    const std::string path = Gdf("  <head>\r\n    <gallery-name>Sommer</gallery-name>\r\n  </head>\r\n");
    TGallery g;
    ASSERT_TRUE(LoadGallery(g, path));
    TFileStamp stamp;
    ASSERT_TRUE(GetFileStamp(path, stamp));
    const std::string users = std::string(kHeader) + "  <head><gallery-name>Winter</gallery-name></head>\r\n</quillory>\r\n";
    g.GalleryName = "Herbst";
    ASSERT_TRUE(SaveGalleryOver(g, path, stamp, [&] {
      if (inPlace) {
        WriteWholeFile(path, users);
      } else {
        WriteWholeFile(dir / "editor.tmp", users);
        ASSERT_EQ(std::rename((dir / "editor.tmp").c_str(), path.c_str()), 0);
      }
    }));
    EXPECT_EQ(ReadWholeFile(path), users);
    g.GalleryName = "Frühling";
    EXPECT_FALSE(SaveGalleryOver(g, path, stamp)) << inPlace;
    EXPECT_EQ(ReadWholeFile(path), users) << inPlace;
  }
  // Without a save in between, each write-back goes over the last one.
  const std::string path = Gdf("");
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, path));
  TFileStamp stamp;
  ASSERT_TRUE(GetFileStamp(path, stamp));
  for (const char* name : {"a", "bb", "ccc"}) {
    g.GalleryName = name;
    EXPECT_TRUE(SaveGalleryOver(g, path, stamp));
  }
  TGallery again;
  ASSERT_TRUE(LoadGallery(again, path));
  EXPECT_EQ(again.GalleryName, "ccc");
}

}  // namespace

}  // namespace gallery_file_test
