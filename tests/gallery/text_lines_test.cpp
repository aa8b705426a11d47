// The texts shown with a line break per line (a picture's description and
// technicals, the gallery's description) keep the line breaks a user typed,
// also without xml:space="preserve": in the model, in the rewritten file
// and, as <br>, on the pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/ProgramMain.h"
#include "gallery_test_support.h"

namespace text_lines_test {

namespace {

class TextLines : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  std::string Write(const std::string& head, const std::string& image, const std::string& eol = "\n") {
    const std::string path = dir / "g.gdf";
    WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" + eol + "<quillory>" + eol + "<head>" + head +
                             "</head>" + eol + "<data><image><filename>a.jpg</filename>" + image +
                             "</image></data>" + eol + "</quillory>" + eol);
    return path;
  }
  TempDir dir;
};

// What a text of lines reads as, written without xml:space, in each of the
// three elements; other texts are normalised as ever.
TEST_F(TextLines, LineBreaksStayWhileBlanksAreNormalisedAsEver) {
  struct Case {
    std::string written;
    std::string read;
  };
  const Case cases[] = {
      {"Zeile 1\nZeile 2", "Zeile 1\nZeile 2"},
      // An indented block: blanks at the ends of each line and empty lines
      // at either end are dropped.
      {"\n        Erste  Zeile \n\t  zweite\t\tZeile  \n      ", "Erste Zeile\nzweite Zeile"},
      // An empty line between two paragraphs stays.
      {"Absatz 1\n   \nAbsatz 2", "Absatz 1\n\nAbsatz 2"},
      {"a\r\n  b\rc", "a\r\nb\rc"},
      // Without a line break, as any other text.
      {"  a   b\t c  ", "a b c"},
      {" \n \n ", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Write("<gallery-description>" + c.written + "</gallery-description>",
                                   "<description>" + c.written + "</description><technicals>" + c.written +
                                       "</technicals><caption>" + c.written + "</caption>");
    TGallery g;
    ASSERT_TRUE(LoadGallery(g, path));
    EXPECT_EQ(g.GalleryDescription, c.read) << c.written;
    EXPECT_EQ(g.PictureAt(0)->Description, c.read) << c.written;
    EXPECT_EQ(g.PictureAt(0)->Technicals, c.read) << c.written;
    // A caption is one line: its breaks become blanks, as before.
    EXPECT_EQ(g.PictureAt(0)->Caption.find('\n'), std::string::npos) << c.written;
  }
  // Written with xml:space="preserve", a text is read byte for byte.
  const std::string path = Write("", "<description xml:space=\"preserve\">  a \n\n b </description>");
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, path));
  EXPECT_EQ(g.PictureAt(0)->Description, "  a \n\n b ");
}

// The rewrite keeps the line break in the file, so the text reads back with
// it, in files with either line end.
TEST_F(TextLines, RewriteKeepsTheLineBreak) {
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string path = Write("<gallery-description>Sommer" + eol + "  am See</gallery-description>",
                                   "<description>Zeile 1" + eol + "      Zeile 2</description>", eol);
    TGallery g;
    ASSERT_TRUE(LoadGallery(g, path));
    EXPECT_EQ(g.PictureAt(0)->Description, "Zeile 1" + eol + "Zeile 2");
    SaveGallery(g, path);
    const std::string xml = ReadWholeFile(path);
    EXPECT_NE(xml.find("<description xml:space=\"preserve\">Zeile 1" + eol + "Zeile 2</description>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<gallery-description xml:space=\"preserve\">Sommer" + eol + "am See</gallery-description>"),
              std::string::npos)
        << xml;
    TGallery again;
    ASSERT_TRUE(LoadGallery(again, path));
    EXPECT_EQ(again.GalleryDescription, "Sommer" + eol + "am See");
    EXPECT_EQ(again.PictureAt(0)->Description, "Zeile 1" + eol + "Zeile 2");
    EXPECT_EQ(GalleryXml(again), xml);
  }
}

// On the page each line break of such a text is a <br>.
TEST_F(TextLines, PagesShowEachLineBreakAsBr) {
  WriteWholeFile(dir / "i.tpl", "##GALLERYDESCRIPTION##");
  WriteWholeFile(dir / "p.tpl", "##DESCRIPTION##|##TECHNICALS##");
  const std::string path =
      Write("<gallery-description>\n  Sommer\n  am See\n</gallery-description><html-template-index>" + dir / "i.tpl" +
                "</html-template-index><html-template-page>" + dir / "p.tpl" + "</html-template-page><dest-dir>" +
                dir / "out" + "</dest-dir>",
            "<description>Zeile 1\nZeile 2</description><technicals>f/8\n1/250 s</technicals>");
  std::vector<std::string> lines;
  // The picture does not exist: a "Fehler" line, but the pages are written.
  EXPECT_EQ(ProgramMain({path}, [&](const std::string& l) { lines.push_back(l); }), kExitWithErrors);
  const std::string trailer = "\r\n<!-- Erstellt mit Quillory 1.5.1 -->";
  EXPECT_EQ(ReadWholeFile(dir / "out/index.htm"), "Sommer<br>\r\nam See" + trailer);
  EXPECT_EQ(ReadWholeFile(dir / "out/page-0001.htm"), "Zeile 1<br>\r\nZeile 2|f/8<br>\r\n1/250 s" + trailer);
}

}  // namespace

}  // namespace text_lines_test
