// Attributes that a user (or another program) wrote on the elements qrcl
// knows survive every rewrite of the definition file, in their order, next
// to the attributes qrcl writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "definition_file_fixture.h"
#include "gallery_test_support.h"

namespace kept_attributes_test {

namespace {

class KeptAttributes : public DefinitionFileTest {
 protected:
  static void Find(const std::string& text, const std::string& what) {
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  }
};

// Attributes on every kind of known element: the root with a namespace
// declaration, the sections, head settings, the picture block, its texts,
// numbers and attribute elements, and its mini-thumbnail.
const char* const kAttributedFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<quillory xmlns:my=\"urn:example:my\" my:version=\"3\">\n"
    "  <head my:section='kopf'>\n"
    "    <gallery-name lang=\"de\">Sommer</gallery-name>\n"
    "    <gallery-description lang=\"de\" xml:space=\"preserve\"> Am See </gallery-description>\n"
    "    <thumbs-horz my:note=\"Spalten\">3</thumbs-horz>\n"
    "    <my:tool-setting zoom=\"2\">an</my:tool-setting>\n"
    "  </head>\n"
    "  <data my:sorted=\"yes\">\n"
    "    <image id=\"IMG-1\" index=\"7\" rating=\"5\">\n"
    "      <filename my:checksum=\"sha1:0a1b\">a.jpg</filename>\n"
    "      <caption lang=\"de\" my:by=\"Anna &amp; Ben\">Dom</caption>\n"
    "      <description lang = 'de'>Zwei</description>\n"
    "      <rotate my:why=\"Hochformat\">auto</rotate>\n"
    "      <img-size type=\"specify\" my:reason=\"klein\" maxwidth=\"640\" maxheight=\"480\"/>\n"
    "      <last-thumb-width unit=\"px\">150</last-thumb-width>\n"
    "    </image>\n"
    "    <image rating=\"2\">\n"
    "      <filename>b.jpg</filename>\n"
    "    </image>\n"
    "  </data>\n"
    "  <binary my:encoding=\"bmp\">\n"
    "  </binary>\n"
    "</quillory>\n";

TEST_F(KeptAttributes, EveryAttributeIsWrittenBackInItsOrder) {
  TGallery g;
  Load(g, kAttributedFile);
  // The values are read as without the attributes.
  EXPECT_EQ(g.GalleryName, "Sommer");
  EXPECT_EQ(g.GalleryDescription, " Am See ");
  EXPECT_EQ(g.ThumbsHorz, 3);
  ASSERT_EQ(g.PictureCount(), 2);
  const TImageNode& a = *g.PictureAt(0);
  EXPECT_EQ(a.Filename, "a.jpg");
  EXPECT_EQ(a.Caption, "Dom");
  EXPECT_EQ(a.Rotate, -1);
  EXPECT_EQ(a.ImgSizeType, ismSpecify);
  EXPECT_EQ(a.ImgMaxWidth, 640);
  EXPECT_EQ(a.LastThumbWidth, 150);

  const std::string xml = GalleryXml(g);
  // Root and sections: the namespace declaration stays with its prefix.
  Find(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<quillory xmlns:my=\"urn:example:my\" my:version=\"3\">\n  <head my:section='kopf'>\n");
  Find(xml, "    <gallery-name lang=\"de\">Sommer</gallery-name>\n");
  // qrcl's own xml:space comes first, the user's attributes after it.
  Find(xml, "    <gallery-description xml:space=\"preserve\" lang=\"de\"> Am See </gallery-description>\n");
  Find(xml, "    <thumbs-horz my:note=\"Spalten\">3</thumbs-horz>\n");
  Find(xml, "    <my:tool-setting zoom=\"2\">an</my:tool-setting>\n");
  Find(xml, "  <data my:sorted=\"yes\">\n");
  // The picture's place is numbered anew; its other attributes follow.
  Find(xml, "    <image index=\"0\" id=\"IMG-1\" rating=\"5\" >\n");
  Find(xml, "      <filename xml:space=\"preserve\" my:checksum=\"sha1:0a1b\">a.jpg</filename>\n");
  Find(xml, "      <caption lang=\"de\" my:by=\"Anna &amp; Ben\">Dom</caption>\n");
  Find(xml, "      <description xml:space=\"preserve\" lang='de'>Zwei</description>\n");
  Find(xml, "      <rotate my:why=\"Hochformat\">auto</rotate>\n");
  Find(xml, "      <img-size type=\"specify\" maxwidth=\"640\" maxheight=\"480\" my:reason=\"klein\" />\n");
  Find(xml, "      <last-thumb-width unit=\"px\">150</last-thumb-width>\n");
  Find(xml, "    <image index=\"1\" rating=\"2\" >\n");
  Find(xml, "  <binary my:encoding=\"bmp\">\n");
  EXPECT_EQ(xml.find("index=\"7\""), std::string::npos);

  // Read again, the file gives the same text and the same values.
  TGallery again;
  Load(again, xml);
  EXPECT_EQ(GalleryXml(again), xml);
  EXPECT_EQ(again.PictureAt(0)->ImgMaxHeight, 480);
}

// An element that qrcl leaves out when its value is empty or the default
// is written when attributes stand on it, with a value that reads back as
// if it were not there; a value set later is written with them.
TEST_F(KeptAttributes, ElementsLeftOutOtherwiseAreWrittenForTheirAttributes) {
  TGallery g;
  Load(g,
       "<?xml version=\"1.0\"?>\n<quillory><head><xhtml my:x=\"1\">0</xhtml></head><data>"
       "<image><filename>a.jpg</filename><caption lang=\"de\"/><rotate my:r=\"1\">0</rotate>"
       "<img-jpeg type=\"likeheader\" my:j=\"2\"/><guid my:g=\"3\"></guid></image></data></quillory>\n");
  const TImageNode& p = *g.PictureAt(0);
  const std::string xml = GalleryXml(g);
  Find(xml, "    <xhtml my:x=\"1\">0</xhtml>\n");
  Find(xml, "      <caption lang=\"de\"></caption>\n");
  Find(xml, "      <rotate my:r=\"1\">0</rotate>\n");
  Find(xml, "      <img-jpeg type=\"likeheader\" my:j=\"2\" />\n");
  Find(xml, "      <guid my:g=\"3\"></guid>\n");
  TGallery again;
  Load(again, xml);
  const TImageNode& q = *again.PictureAt(0);
  EXPECT_FALSE(again.Xhtml);
  EXPECT_EQ(q.Caption, p.Caption);
  EXPECT_EQ(q.Rotate, 0);
  EXPECT_EQ(q.ImgJpegType, ijmLikeHeader);
  EXPECT_EQ(q.Guid, "");
  EXPECT_EQ(GalleryXml(again), xml);

  again.PictureAt(0)->Caption = "Neu";
  Find(GalleryXml(again), "      <caption lang=\"de\">Neu</caption>\n");
}

// The attributes qrcl writes itself are its own: a user's xml:space on a
// value, the index of a picture and the attributes of <img-size> are
// written as qrcl writes them, never twice; an element written twice keeps
// the attributes of both, the first of each name.
TEST_F(KeptAttributes, QrclsOwnAttributesAreNeverWrittenTwice) {
  TGallery g;
  Load(g,
       "<?xml version=\"1.0\"?>\n<quillory><data>"
       "<image index=\"3\" xml:space=\"default\"><filename xml:space=\"default\" a=\"1\">a.jpg</filename>"
       "<caption b=\"1\">x</caption><caption b=\"2\" c=\"3\">y</caption>"
       "<img-size type=\"unchanged\" maxwidth=\"50\" d=\"4\"/></image></data></quillory>\n");
  const std::string xml = GalleryXml(g);
  Find(xml, "    <image index=\"0\" xml:space=\"default\" >\n");
  Find(xml, "      <filename xml:space=\"preserve\" a=\"1\">a.jpg</filename>\n");
  Find(xml, "      <caption b=\"1\" c=\"3\">y</caption>\n");
  // maxwidth is not qrcl's to write for "unchanged", so it is kept as written.
  Find(xml, "      <img-size type=\"unchanged\" maxwidth=\"50\" d=\"4\" />\n");
  TGallery again;
  Load(again, xml);
  EXPECT_EQ(GalleryXml(again), xml);
}

// Without attributes of its own a file keeps the layout qrcl has always
// written.
TEST_F(KeptAttributes, FileWithoutAttributesKeepsItsLayout) {
  TGallery g;
  g.GalleryName = "x";
  TImageNode* p = g.AddPicture();
  p->Filename = "a.jpg";
  p->Caption = "c";
  const std::string xml = GalleryXml(g);
  TGallery again;
  Load(again, xml);
  EXPECT_TRUE(again.KeptAttributes.empty());
  EXPECT_TRUE(again.PictureAt(0)->KeptAttributes.empty());
  EXPECT_EQ(GalleryXml(again), xml);
  Find(xml, "\r\n<quillory>\r\n  <head>\r\n");
  Find(xml, "    <image index=\"0\" >\r\n      <filename xml:space=\"preserve\">a.jpg</filename>\r\n"
            "      <caption>c</caption>\r\n");
}

}  // namespace

}  // namespace kept_attributes_test
