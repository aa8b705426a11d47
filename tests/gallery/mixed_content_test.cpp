// Markup in the text of a known element (<b>, <br/>, a comment, a CDATA
// section) is part of its value, and a rewrite gives the element back as it
// was written; text that stands between elements is kept where it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "definition_file_fixture.h"
#include "gallery_test_support.h"

namespace mixed_content_test {

namespace {

class MixedContent : public DefinitionFileTest {
 protected:
  // A file with one picture whose block holds `element` (and a head that
  // holds `head`), lines ended by CR LF.
  static std::string File(const std::string& element, const std::string& head = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>" + head +
           "</head>\r\n  <data>\r\n    <image>\r\n      <filename>a.jpg</filename>\r\n      " + element +
           "\r\n    </image>\r\n  </data>\r\n</quillory>\r\n";
  }
  static void Find(const std::string& text, const std::string& what) {
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  }
};

struct TCase {
  const char* what;
  std::string element;  // as written in the picture's block
  std::string caption, description;
  std::string written;  // the element's line as rewritten: "" for as written
};

// The value is the element's text with the tags of its elements as written
// (comments and processing instructions are no text), its blanks and line
// breaks read by the element's rules; the rewrite writes the content as it
// stands, and reads back the same.
TEST_F(MixedContent, MarkupIsPartOfTheValueAndWrittenBackAsItStands) {
  const TCase cases[] = {
      {"an element in a caption", "<caption>Am <b>See</b> bei Nacht</caption>", "Am <b>See</b> bei Nacht", "", ""},
      {"a line break in a description", "<description>Erste Zeile<br/>zweite Zeile</description>", "",
       "Erste Zeile<br/>zweite Zeile", ""},
      {"lines with markup", "<description>\r\n  Erste <i>Zeile</i>  \r\n\r\n  zweite   Zeile\r\n</description>", "",
       "Erste <i>Zeile</i>\r\n\r\nzweite Zeile", ""},
      {"blanks around elements", "<caption>Am <b><i>See</i></b>\r\n   bei   Nacht </caption>",
       "Am <b><i>See</i></b> bei Nacht", "", ""},
      {"blanks kept", "<caption xml:space=\"preserve\"> Am  <b>See</b> </caption>", " Am  <b>See</b> ", "", ""},
      {"a comment", "<caption>Am <!-- welcher? --> See</caption>", "Am See", "", ""},
      {"a CDATA section", "<caption><![CDATA[1 < 2]]> &amp; 3</caption>", "1 < 2 & 3", "", ""},
      {"attributes on an element in it", "<caption lang=\"de\">Am <a href=\"s.htm?a=1&amp;b=2\">See</a></caption>",
       "Am <a href=\"s.htm?a=1&amp;b=2\">See</a>", "", ""},
      {"only a comment", "<caption><!-- kommt noch --></caption>", "", "", ""},
      {"a reference to markup", "<caption>Am &lt;b&gt;See&lt;/b&gt;</caption>", "Am <b>See</b>", "", ""},
      // A known element in a text ends it (a forgotten end tag): both are read.
      {"a known element in it", "<caption>Am See<date>heute</date></caption>", "Am See", "",
       "<caption>Am See</caption>\r\n      <date>heute</date>"},
  };
  for (const TCase& c : cases) {
    TGallery g;
    Load(g, File(c.element));
    EXPECT_EQ(warnings, std::vector<std::string>{}) << c.what;
    ASSERT_EQ(g.PictureCount(), 1) << c.what;
    EXPECT_EQ(g.PictureAt(0)->Caption, c.caption) << c.what;
    EXPECT_EQ(g.PictureAt(0)->Description, c.description) << c.what;
    const std::string xml = GalleryXml(g);
    Find(xml, "      " + (c.written.empty() ? c.element : c.written) + "\r\n");
    TGallery again;
    Load(again, xml);
    EXPECT_EQ(again.PictureAt(0)->Caption, c.caption) << c.what;
    EXPECT_EQ(again.PictureAt(0)->Description, c.description) << c.what;
    EXPECT_EQ(GalleryXml(again), xml) << c.what;
  }
}

TEST_F(MixedContent, SettingsOfTheHeadKeepTheirMarkupToo) {
  TGallery g;
  Load(g, File("<caption>x</caption>", "<gallery-name>Sommer <small>2024</small></gallery-name>"
                                       "<gallery-description>Am See<br/>und am Berg</gallery-description>"));
  EXPECT_EQ(g.GalleryName, "Sommer <small>2024</small>");
  EXPECT_EQ(g.GalleryDescription, "Am See<br/>und am Berg");
  const std::string xml = GalleryXml(g);
  Find(xml, "    <gallery-name>Sommer <small>2024</small></gallery-name>\r\n");
  Find(xml, "    <gallery-description>Am See<br/>und am Berg</gallery-description>\r\n");
}

// A value that changed since it was read is written as the value it is.
TEST_F(MixedContent, AChangedValueIsWrittenAsItIs) {
  TGallery g;
  Load(g, File("<caption>Am <b>See</b></caption>"));
  g.PictureAt(0)->Caption = "Am <i>Berg</i>";
  Find(GalleryXml(g), "      <caption>Am &lt;i&gt;Berg&lt;/i&gt;</caption>\r\n");
}

// An element in a text whose name is a typing slip away from a known one is
// named; it stays part of the text.
TEST_F(MixedContent, ATypingSlipInATextIsNamed) {
  TGallery g;
  const std::string path = Load(g, File("<caption>Am <dat>heute</dat></caption>"));
  EXPECT_EQ(warnings, std::vector<std::string>{"Warnung: " + path +
                                               ": unbekanntes Element <dat> in Zeile 7, Spalte 19; gemeint: <date>?"});
  EXPECT_EQ(g.PictureAt(0)->Caption, "Am <dat>heute</dat>");
}

// Text between the elements of a picture (no element reads it) is kept
// where it stands, and named.
TEST_F(MixedContent, TextBetweenElementsIsKeptAndNamed) {
  TGallery g;
  const std::string path = Load(g, File("Am See <caption>x</caption>"));
  EXPECT_EQ(warnings, std::vector<std::string>{"Warnung: " + path +
                                               ": Text zwischen den Elementen in Zeile 7, Spalte 7 ist kein Wert: "
                                               "\"Am See\""});
  EXPECT_EQ(g.PictureAt(0)->Caption, "x");
  const std::string xml = GalleryXml(g);
  Find(xml, "      <filename xml:space=\"preserve\">a.jpg</filename>\r\n      Am See\r\n      <caption>x</caption>\r\n");
  TGallery again;
  Load(again, xml);
  EXPECT_EQ(GalleryXml(again), xml);
}

}  // namespace

}  // namespace mixed_content_test
