// What a definition file holds that qrcl does not know (misspelt elements,
// other programs' elements, comments, processing instructions) survives a
// rewrite in place, and the rewrite keeps the file's line end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "definition_file_fixture.h"
#include "gallery_test_support.h"

namespace foreign_xml_test {

namespace {

// A definition file with something unknown at every level, lines ended by
// `eol`.
std::string ForeignFile(const std::string& eol) {
  const std::vector<std::string> lines = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
      "<!-- Galerie von Anna, bitte nicht löschen -->",
      "<?editor version=\"2\"?>",
      "<quillory>",
      "  <head>",
      "    <!-- Kopf -->",
      "    <gallery-name>Sommer</gallery-name>",
      "    <thumbs-per-pge>2</thumbs-per-pge>",
      "    <editor-state zoom=\"2\"><pane id=\"a\">links &amp; rechts</pane></editor-state>",
      "  </head>",
      "  <data>",
      "    <image>",
      "      <filename>a.jpg</filename>",
      "      <captoin>Eins</captoin>",
      "      <!-- im Bild -->",
      "      <rating stars=\"4\"/>",
      "    </image>",
      "    <!-- zwischen den Bildern -->",
      "    <image>",
      "      <filename>b.jpg</filename>",
      "      <caption>Zwei</caption>",
      "    </image>",
      "  </data>",
      "  <extra>frei</extra>",
      "</quillory>",
      "<!-- Ende -->",
  };
  std::string text;
  for (const std::string& l : lines) text += l + eol;
  return text;
}

class ForeignXml : public DefinitionFileTest {
 protected:
  static size_t Find(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what << "\n" << text;
    return at;
  }
};

TEST_F(ForeignXml, EveryPieceIsKeptInPlaceAndEachUnknownElementNamed) {
  TGallery g;
  const std::string path = Load(g, ForeignFile("\r\n"));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Warnung: " + path + ": unbekanntes Element <thumbs-per-pge> in Zeile 8, Spalte 5; gemeint: "
                                               "<thumbs-per-page>?",
                          "Warnung: " + path + ": unbekanntes Element <editor-state> in Zeile 9, Spalte 5",
                          "Warnung: " + path + ": unbekanntes Element <captoin> in Zeile 14, Spalte 7; gemeint: "
                                               "<caption>?",
                          "Warnung: " + path + ": unbekanntes Element <rating> in Zeile 16, Spalte 7",
                          "Warnung: " + path + ": unbekanntes Element <extra> in Zeile 24, Spalte 3",
                      }));
  // Known values are read as ever; the misspelt ones are no values.
  EXPECT_EQ(g.GalleryName, "Sommer");
  ASSERT_EQ(g.PictureCount(), 2);
  EXPECT_EQ(g.PictureAt(0)->Caption, "");

  const std::string xml = GalleryXml(g);
  // Each piece stands in its parent, after the known element it followed.
  const size_t declaration = Find(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
  const size_t comment = Find(xml, "\r\n<!-- Galerie von Anna, bitte nicht löschen -->\r\n<?editor version=\"2\"?>\r\n<quillory>\r\n");
  EXPECT_LT(declaration, comment);
  Find(xml, "  <head>\r\n    <!-- Kopf -->\r\n    <gallery-name>Sommer</gallery-name>\r\n"
            "    <thumbs-per-pge>2</thumbs-per-pge>\r\n"
            "    <editor-state zoom=\"2\"><pane id=\"a\">links &amp; rechts</pane></editor-state>\r\n"
            "    <gallery-description");
  Find(xml, "      <filename xml:space=\"preserve\">a.jpg</filename>\r\n      <captoin>Eins</captoin>\r\n"
            "      <!-- im Bild -->\r\n      <rating stars=\"4\"/>\r\n      <dest-thumb-filename>");
  Find(xml, "    </image>\r\n    <!-- zwischen den Bildern -->\r\n    <image index=\"1\" >\r\n");
  Find(xml, "  </data>\r\n  <extra>frei</extra>\r\n  <binary>\r\n");
  const std::string tail = "  </binary>\r\n</quillory>\r\n<!-- Ende -->\r\n";
  EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);

  // Read again, the file gives the same text: nothing is lost or moved by
  // a second rewrite.
  TGallery again;
  Load(again, xml);
  EXPECT_EQ(GalleryXml(again), xml);
}

TEST_F(ForeignXml, KnownValuesChangeAndUnknownOnesStay) {
  TGallery g;
  Load(g, ForeignFile("\r\n"));
  g.PictureAt(0)->Caption = "Eins, richtig geschrieben";
  g.PictureAt(1)->LastThumbWidth = 150;
  g.GalleryName = "Herbst";
  const std::string xml = GalleryXml(g);
  Find(xml, "      <caption>Eins, richtig geschrieben</caption>\r\n");
  Find(xml, "      <captoin>Eins</captoin>\r\n");
  Find(xml, "    <gallery-name>Herbst</gallery-name>\r\n    <thumbs-per-pge>2</thumbs-per-pge>\r\n");
  Find(xml, "      <last-thumb-width>150</last-thumb-width>\r\n");
  // A piece whose known element is not written any more moves to the end of
  // its parent instead of being lost.
  g.PictureAt(1)->Caption.clear();
  TGallery withCaption;
  Load(withCaption, "<?xml version=\"1.0\"?>\n<quillory><data><image><filename>b.jpg</filename><caption>x</caption>"
                    "<!-- zur Beschriftung --></image></data></quillory>\n");
  withCaption.PictureAt(0)->Caption.clear();
  Find(GalleryXml(withCaption), "<last-page-filename></last-page-filename>\n      <!-- zur Beschriftung -->\n    </image>");
}

// An element that an entity's text brings in is placed where the entity is
// referred to, and the entity is named.
TEST_F(ForeignXml, AnElementFromAnEntityIsPlacedAtItsReference) {
  TGallery g;
  const std::string path =
      Load(g, "<?xml version=\"1.0\"?>\n<!DOCTYPE quillory [<!ENTITY r \"<rating stars='4'/>\">]>\n"
              "<quillory><data><image>\n  <filename>a.jpg</filename>&r;</image></data></quillory>\n");
  EXPECT_EQ(warnings, std::vector<std::string>{"Warnung: " + path +
                                               ": unbekanntes Element <rating> in Zeile 4, Spalte 29 (im Text der "
                                               "Entität &r;)"});
}

// The rewrite keeps the file's line end throughout, also inside values and
// kept pieces; line breaks of a value that are not the file's own are
// written as references, so the value reads back as it was.
TEST_F(ForeignXml, OneLineEndThroughout) {
  for (const std::string eol : {"\n", "\r\n"}) {
    TGallery g;
    std::string text = ForeignFile(eol);
    // A kept piece written with the other line end inside it.
    const std::string other = eol == "\n" ? "\r\n" : "\n";
    text.replace(text.find("<!-- Kopf -->"), 13, "<!-- Kopf" + other + "     zweite Zeile -->");
    Load(g, text);
    g.PictureAt(0)->Description = "Zeile 1\r\nZeile 2\nZeile 3\rEnde";
    const std::string xml = GalleryXml(g);
    if (eol == "\n") {
      EXPECT_EQ(xml.find('\r'), std::string::npos);
    }
    size_t breaks = 0;
    for (size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1)) {
      EXPECT_EQ(at > 0 && xml[at - 1] == '\r', eol == "\r\n") << at;
      ++breaks;
    }
    EXPECT_GT(breaks, 60u);
    Find(xml, "<!-- Kopf" + eol + "     zweite Zeile -->");
    TGallery again;
    Load(again, xml);
    EXPECT_EQ(again.PictureAt(0)->Description, "Zeile 1\r\nZeile 2\nZeile 3\rEnde") << eol.size();
    EXPECT_EQ(again.ThumbCellHtml, g.ThumbCellHtml);
    EXPECT_EQ(GalleryXml(again), xml);
  }
  // A file of one line has no line end to keep: it is written with "\n".
  TGallery one;
  Load(one, "<?xml version=\"1.0\"?><quillory><head><gallery-name>x</gallery-name></head></quillory>");
  EXPECT_EQ(GalleryXml(one).find('\r'), std::string::npos);
}

}  // namespace

}  // namespace foreign_xml_test
