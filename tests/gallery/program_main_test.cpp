#include "gallery/ProgramMain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery_test_support.h"

namespace {

class ProgramMainTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  int Run(const std::vector<std::string>& args) {
    lines.clear();
    return ProgramMain(args, [this](const std::string& l) { lines.push_back(l); });
  }
  // The lines after the five banner lines.
  std::vector<std::string> Body() const { return {lines.begin() + 5, lines.end()}; }
  std::string Gdf(const std::string& head, const std::string& data = "") {
    const std::string path = dir / "g.gdf";
    WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>" + head + "</head><data>" +
                             data + "</data></quillory>\r\n");
    return path;
  }
  std::string FullHead() {
    WriteWholeFile(dir / "i.tpl", "##IMGCOUNT##");
    WriteWholeFile(dir / "p.tpl", "##CAPTION##");
    return "<html-template-index>" + dir / "i.tpl" + "</html-template-index><html-template-page>" + dir / "p.tpl" +
           "</html-template-page><dest-dir>" + dir / "out/sub" + "</dest-dir>";
  }

  TempDir dir;
  std::vector<std::string> lines;
};

TEST_F(ProgramMainTest, UsageWithoutArguments) {
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "Quillory Command Line Version 1.5.1");
  EXPECT_EQ(lines[1], "");
  EXPECT_NE(lines[2], "");
  // The web-address line is indented by 23 spaces.
  EXPECT_EQ(lines[3].find_first_not_of(' '), 23u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]");
  EXPECT_EQ(lines[7], "                 mit  /M werden nur neu benötigte Teile erzeugt");
  EXPECT_EQ(lines[12], "");
}

TEST_F(ProgramMainTest, MissingFileOrFolder) {
  EXPECT_EQ(Run({dir / "none.gdf"}), 0);
  EXPECT_EQ(Body(), std::vector<std::string>{"Kann Datei \"" + dir / "none.gdf" + "\" nicht finden."});
  EXPECT_EQ(Run({dir.Path(), "/H"}), 0);
  EXPECT_EQ(Body(), std::vector<std::string>{"Kann Datei \"" + dir.Path() + "\" nicht finden."});
  EXPECT_EQ(Run({"/M", dir / "none.gdf"}), 0);
  EXPECT_EQ(Body(), std::vector<std::string>{"Kann Datei \"/M\" nicht finden."});
}

TEST_F(ProgramMainTest, RequiredSettingsInOrder) {
  struct Case {
    std::string head;
    std::string message;
  };
  const std::string i = "<html-template-index>i</html-template-index>";
  const std::string p = "<html-template-page>p</html-template-page>";
  const std::string d = "<dest-dir>" + dir / "out" + "</dest-dir>";
  const Case cases[] = {
      {"", "Es ist kein Template für die Index-Seiten-Datei angegeben."},
      {i, "Es ist kein Template für die Bild-Seiten-Datei angegeben."},
      {i + p, "Es ist kein Ziel-Verzeichnis angegeben."},
      {i + p + d + "<thumbs-horz>0</thumbs-horz>", "Es ist kein sinnvoller Wert (> 0) für die Anzahl Thumbnails angegeben."},
  };
  for (const Case& c : cases) {
    const std::string path = Gdf(c.head);
    const std::string before = ReadWholeFile(path);
    EXPECT_EQ(Run({path}), 0);
    EXPECT_EQ(Body(), (std::vector<std::string>{"Lese Galerie-Datei " + path, c.message})) << c.head;
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_FALSE(PathExists(dir / "out"));
  }
  // An index file name can only be missing through the settings file.
  WriteWholeFile(TestSettingsFile(), "[Defaults]\nDefault Index Filename=\n");
  const std::string path = Gdf(i + p + d);
  EXPECT_EQ(Run({path}), 0);
  EXPECT_EQ(Body(), (std::vector<std::string>{"Lese Galerie-Datei " + path,
                                              "Es ist kein Name für die Ziel-Index-Datei angegeben."}));
}

TEST_F(ProgramMainTest, HtmlOnlyNeedsPictureInformation) {
  const std::string path = Gdf(FullHead(), "<image><filename>a.jpg</filename></image>");
  EXPECT_EQ(Run({path, "/h"}), 0);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        "Lese Galerie-Datei " + path,
                        "Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen."}));
}

TEST_F(ProgramMainTest, FullRunThenNothingChanges) {
  const std::string path = Gdf(FullHead(), "<image><filename>/nowhere/a.jpg</filename><caption>A</caption></image>");
  EXPECT_EQ(Run({path, "/x"}), 0);
  const std::vector<std::string> expected = {
      "Lese Galerie-Datei " + path,
      "Lese Metadaten  [0/1] ",
      // A missing source picture is reported, in every build that tries it.
      "Fehler beim Lesen von  [0/1] /nowhere/a.jpg: File does not exist",
      "Erzeuge Index-Seite 1 ",
      "Erzeuge  [0/1] page-0001.htm",
      "Evtl. geänderte Werte werden zurück geschrieben",
      "",
      "Fertig.",
      "",
  };
  EXPECT_EQ(Body(), expected);
  EXPECT_EQ(ReadWholeFile(dir / "out/sub/index.htm"), "1\r\n<!-- Erstellt mit Quillory 1.5.1 -->");
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, path));
  EXPECT_EQ(g.PictureAt(0)->DestThumbFilename, "thumbnail-0001.jpg");
  EXPECT_EQ(g.PictureAt(0)->LastPageFilename, "page-0001.htm");

  const std::string saved = ReadWholeFile(path);
  EXPECT_EQ(Run({path, "/M"}), 0);
  EXPECT_EQ(Body().size(), expected.size() - 1);
  for (const auto& l : Body()) EXPECT_NE(l, "Evtl. geänderte Werte werden zurück geschrieben");
  EXPECT_EQ(ReadWholeFile(path), saved);
}

TEST_F(ProgramMainTest, ProgressLineForm) {
  EXPECT_EQ(TCallbackObject::ProgressLine("Lese Metadaten", "x", 0, 12), "Lese Metadaten  [0/12] x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Erzeuge Index-Seite 2", "", -1, 12), "Erzeuge Index-Seite 2 ");
}

}  // namespace
