#include "gallery/ProgramMain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery_test_support.h"

namespace program_main_test {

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
  EXPECT_EQ(Run({}), kExitStopped);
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

// A file that is really missing is not found; one that is there but is no
// file (a folder, a FIFO, also behind a link) is named for what it is.
TEST_F(ProgramMainTest, MissingFileOrFolder) {
  ASSERT_EQ(::mkfifo((dir / "pipe.gdf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.gdf");
  std::filesystem::create_symlink(dir / "pipe.gdf", dir / "link.gdf");
  std::filesystem::create_symlink(dir / "gone.gdf", dir / "dangling.gdf");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } const cases[] = {
      {{dir / "none.gdf"}, "Fehler: Kann Datei \"" + dir / "none.gdf" + "\" nicht finden."},
      {{dir / "dangling.gdf"}, "Fehler: Kann Datei \"" + dir / "dangling.gdf" + "\" nicht finden."},
      {{"/M", dir / "none.gdf"}, "Fehler: Kann Datei \"/M\" nicht finden."},
      {{dir / "folder.gdf", "/H"},
       "Fehler: Galerie-Datei \"" + dir / "folder.gdf" + "\" ist keine normale Datei, sondern ein Verzeichnis"},
      {{dir / "pipe.gdf"},
       "Fehler: Galerie-Datei \"" + dir / "pipe.gdf" + "\" ist keine normale Datei, sondern eine benannte Pipe (FIFO)"},
      {{dir / "link.gdf", "/M"},
       "Fehler: Galerie-Datei \"" + dir / "link.gdf" + "\" ist keine normale Datei, sondern eine benannte Pipe (FIFO)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kExitStopped) << c.line;
    EXPECT_EQ(Body(), std::vector<std::string>{c.line});
  }
}

// A picture whose name holds a control character, listed raw into the
// definition file: every run finds it, also after the file was written back.
TEST_F(ProgramMainTest, APictureNamedWithAControlCharacterIsFoundAgain) {
  const std::string photo = dir / "a\x01" "b.jpg";
  WriteRampJpeg(photo, 40, 30);
  const std::string path = Gdf(FullHead(), "<image><filename xml:space=\"preserve\">" + photo + "</filename></image>");
  for (const char* mode : {"", "/M", "/M"}) {
    const int code = *mode ? Run({path, mode}) : Run({path});
    EXPECT_EQ(code, kExitDone) << mode;
    for (const std::string& l : lines) EXPECT_EQ(l.find("Fehler"), std::string::npos) << mode << ": " << l;
  }
  EXPECT_NE(ReadWholeFile(path).find(">" + dir / "a&#1;b.jpg</filename>"), std::string::npos) << ReadWholeFile(path);
}

// A file that cannot be read as a definition file is one "Fehler" line with
// the reason (not the first setting the defaults lack); one that XML allows
// (no declaration, a blank line or a comment before it) is read.
TEST_F(ProgramMainTest, DefinitionFileThatIsNoneSaysWhy) {
  using namespace std::string_literals;
  const std::string body = "<quillory><head>" + FullHead() + "</head><data></data></quillory>\r\n";
  struct Case {
    std::string bytes;
    std::string reason;  // "" when it is read
  };
  const Case cases[] = {
      {"\xFF\xFE<\0q\0"s, "ist in UTF-16 gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)"},
      {"<html><head>" + FullHead() + "</head></html>", "ist keine Galerie-Datei: ihr erstes Element ist <html>, nicht <quillory>"},
      {body, ""},
      {"\r\n<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + body, ""},
      {"<!-- Sommer -->\r\n<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" + body, ""},
  };
  const std::string path = dir / "g.gdf";
  for (const Case& c : cases) {
    WriteWholeFile(path, c.bytes);
    const int code = Run({path});
    if (c.reason.empty()) {
      EXPECT_EQ(code, kExitDone) << c.bytes;
      EXPECT_EQ(Body().back(), "") << c.bytes;
      EXPECT_EQ(Body()[Body().size() - 2], "Fertig.") << c.bytes;
      continue;
    }
    EXPECT_EQ(code, kExitStopped);
    EXPECT_EQ(Body(), (std::vector<std::string>{"Lese Galerie-Datei " + path,
                                                "Fehler: Galerie-Datei \"" + path + "\" " + c.reason}));
    EXPECT_EQ(ReadWholeFile(path), c.bytes);
    EXPECT_FALSE(PathExists(dir / "out"));
  }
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
      {"", "Fehler: Es ist kein Template für die Index-Seiten-Datei angegeben."},
      {i, "Fehler: Es ist kein Template für die Bild-Seiten-Datei angegeben."},
      {i + p, "Fehler: Es ist kein Ziel-Verzeichnis angegeben."},
      {i + p + d + "<thumbs-horz>0</thumbs-horz>",
       "Fehler: Es ist kein sinnvoller Wert (> 0) für die Anzahl Thumbnails angegeben."},
      // A name that is a folder's, never a file's: said so, not as the
      // system's reason when the page cannot be written.
      {i + p + d + "<dest-index-filename>..</dest-index-filename>",
       "Fehler: Der Name der Ziel-Index-Datei \"..\" ist kein Dateiname, sondern benennt ein Verzeichnis."},
      {i + p + d + "<dest-index-filename>.</dest-index-filename>",
       "Fehler: Der Name der Ziel-Index-Datei \".\" ist kein Dateiname, sondern benennt ein Verzeichnis."},
  };
  for (const Case& c : cases) {
    const std::string path = Gdf(c.head);
    const std::string before = ReadWholeFile(path);
    EXPECT_EQ(Run({path}), kExitStopped);
    EXPECT_EQ(Body(), (std::vector<std::string>{"Lese Galerie-Datei " + path, c.message})) << c.head;
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_FALSE(PathExists(dir / "out"));
  }
  // An index file name can only be missing through the settings file.
  WriteWholeFile(TestSettingsFile(), "[Defaults]\nDefault Index Filename=\n");
  const std::string path = Gdf(i + p + d);
  EXPECT_EQ(Run({path}), kExitStopped);
  EXPECT_EQ(Body(), (std::vector<std::string>{"Lese Galerie-Datei " + path,
                                              "Fehler: Es ist kein Name für die Ziel-Index-Datei angegeben."}));
}

// Two index pages at one name cannot be named apart, as other outputs are:
// the run stops before it builds, naming the settings that make it.
TEST_F(ProgramMainTest, IndexPagesAtOneNameStopTheRun) {
  const std::string path = Gdf(FullHead() + "<dest-index-filename>Index-0002.htm</dest-index-filename>"
                                            "<thumbs-per-page>1</thumbs-per-page>",
                               "<image><filename>a.jpg</filename></image><image><filename>b.jpg</filename></image>");
  const std::string before = ReadWholeFile(path);
  EXPECT_EQ(Run({path}), kExitStopped);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        "Lese Galerie-Datei " + path,
                        "Fehler: Die Index-Seite 2 bekäme denselben Dateinamen \"index-0002.htm\" wie die erste, und "
                        "beide landeten in einer Datei; bitte <dest-index-filename> (\"Index-0002.htm\"), "
                        "<nc-indexpages-prefix> (\"index-\") oder <nc-indexpages-postfix> (\"\") ändern."}));
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_FALSE(PathExists(dir / "out"));
  // With one index page there is no second one to meet.
  Gdf(FullHead() + "<dest-index-filename>Index-0002.htm</dest-index-filename>",
      "<image><filename>a.jpg</filename></image><image><filename>b.jpg</filename></image>");
  EXPECT_EQ(Run({path}), kExitWithErrors);
}

TEST_F(ProgramMainTest, HtmlOnlyNeedsPictureInformation) {
  const std::string path = Gdf(FullHead(), "<image><filename>a.jpg</filename></image>");
  EXPECT_EQ(Run({path, "/h"}), kExitStopped);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        "Lese Galerie-Datei " + path,
                        "Bild-Informationen fehlen  [0/1] a.jpg: es wurde noch kein Anzeigebild erzeugt",
                        "Fehler: Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen."}));
}

// "/H" names every picture that blocks it, and what it lacks, before it
// refuses; pictures that have what they need are not named.
TEST_F(ProgramMainTest, HtmlOnlyNamesEveryPictureThatBlocksIt) {
  const std::string out = dir / "out/sub/";
  std::filesystem::create_directories(out);
  for (const char* name : {"picture-1.jpg", "thumbnail-1.jpg", "picture-2.jpg", "picture-4.jpg"})
    WriteWholeFile(out + name, "x");
  auto image = [](int n, int thumbWidth) {
    const std::string i = std::to_string(n);
    return "<image><filename>p" + i + ".jpg</filename><last-image-filename>picture-" + i +
           ".jpg</last-image-filename><last-image-width>8</last-image-width><last-image-height>6</last-image-height>"
           "<last-image-filesize>1</last-image-filesize><last-thumb-filename>thumbnail-" + i +
           ".jpg</last-thumb-filename><last-thumb-width>" + std::to_string(thumbWidth) +
           "</last-thumb-width><last-thumb-height>3</last-thumb-height></image>";
  };
  const std::string path = Gdf(FullHead(), image(1, 4) + image(2, 4) + image(3, 4) +
                                               "<image><filename>p4.jpg</filename></image>");
  WriteWholeFile(out + "thumbnail-4.jpg", "x");
  EXPECT_EQ(Run({path, "-H"}), kExitStopped);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        "Lese Galerie-Datei " + path,
                        "Bild-Informationen fehlen  [1/4] p2.jpg: das Thumbnail \"" + out + "thumbnail-2.jpg\" fehlt",
                        "Bild-Informationen fehlen  [2/4] p3.jpg: das Anzeigebild \"" + out + "picture-3.jpg\" fehlt",
                        "Bild-Informationen fehlen  [3/4] p4.jpg: es wurde noch kein Anzeigebild erzeugt",
                        "Fehler: Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen."}));
}

// "/H" refused for a picture whose file is there but cannot be read says
// so, as a full run would, with what can be done; it does not wait for a
// run that would make it. A picture not made yet, or whose file is gone,
// is named as before.
TEST_F(ProgramMainTest, HtmlOnlySaysWhichPicturesNoRunCanMake) {
  WriteWholeFile(dir / "leer.jpg", "");
  WriteWholeFile(dir / "text.jpg", "kein Bild");
  WriteRampJpeg(dir / "gut.jpg", 40, 30);
  std::filesystem::create_directory(dir / "ordner.jpg");
  std::string data;
  for (const char* name : {"leer.jpg", "text.jpg", "gut.jpg", "fort.jpg", "ordner.jpg"})
    data += "<image><filename>" + dir / name + "</filename></image>";
  const std::string path = Gdf(FullHead(), data);
  const std::string before = ReadWholeFile(path);
  const std::string advice =
      "; kein Lauf kann daraus ein Anzeigebild erzeugen. Das Bild aus der Galerie-Datei entfernen (oder die Datei "
      "durch ein lesbares Bild ersetzen), oder ohne /H erzeugen: ein Lauf ohne /H macht die Seiten aller Bilder und "
      "meldet dieses als Fehler";
  EXPECT_EQ(Run({path, "/H"}), kExitStopped);
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 7u);
  EXPECT_EQ(body[0], "Lese Galerie-Datei " + path);
  EXPECT_EQ(body[1].rfind("Fehler beim Lesen von  [0/5] " + dir / "leer.jpg: ", 0), 0u) << body[1];
  EXPECT_EQ(body[2].rfind("Fehler beim Lesen von  [1/5] " + dir / "text.jpg: ", 0), 0u) << body[2];
  for (const std::string& line : {body[1], body[2], body[5]}) {
    ASSERT_GE(line.size(), advice.size());
    EXPECT_EQ(line.substr(line.size() - advice.size()), advice) << line;
    // The reader's reason comes first.
    EXPECT_GT(line.size(), line.find(".jpg: ") + 6 + advice.size()) << line;
  }
  EXPECT_EQ(body[3], "Bild-Informationen fehlen  [2/5] " + dir / "gut.jpg: es wurde noch kein Anzeigebild erzeugt");
  EXPECT_EQ(body[4], "Bild-Informationen fehlen  [3/5] " + dir / "fort.jpg: es wurde noch kein Anzeigebild erzeugt");
  EXPECT_EQ(body[5], "Fehler beim Lesen von  [4/5] " + dir / "ordner.jpg: Das ist ein Verzeichnis, keine Bilddatei" + advice);
  EXPECT_EQ(body[6],
            "Fehler: Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen.");
  EXPECT_EQ(ReadWholeFile(path), before);
}

// Names given by hand never lead a thumbnail or a display image over a
// template or the definition file: each is a "Fehler" line, and the file
// stays.
TEST_F(ProgramMainTest, PicturesAreNeverWrittenOverTemplatesOrTheDefinitionFile) {
  WriteRampJpeg(dir / "a.jpg", 40, 30);
  WriteRampJpeg(dir / "b.jpg", 40, 30);
  WriteWholeFile(dir / "i.tpl", "##IMGCOUNT##");
  WriteWholeFile(dir / "p.tpl", "##CAPTION##");
  const std::string path = Gdf("<html-template-index>" + dir / "i.tpl" + "</html-template-index><html-template-page>" +
                                   dir / "p.tpl" + "</html-template-page><dest-dir>" + dir.Path() +
                                   "</dest-dir><img-dest-dir>" + dir / "web" + "</img-dest-dir>",
                               "<image><filename>" + dir / "a.jpg" +
                                   "</filename><dest-thumb-filename>i.tpl</dest-thumb-filename></image>"
                                   "<image><filename>" + dir / "b.jpg" +
                                   "</filename><dest-thumb-filename>g.gdf</dest-thumb-filename></image>");
  EXPECT_EQ(Run({path}), kExitWithErrors);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("Fehler  [0/2] Das Thumbnail \"" + dir.Path() + "/i.tpl\" würde ein Template überschreiben und wird "
                  "nicht geschrieben"));
  EXPECT_TRUE(has("Fehler  [1/2] Das Thumbnail \"" + dir.Path() + "/g.gdf\" würde die Galerie-Datei überschreiben und "
                  "wird nicht geschrieben"));
  EXPECT_EQ(ReadWholeFile(dir / "i.tpl"), "##IMGCOUNT##");
  EXPECT_NE(ReadWholeFile(path).find("<quillory>"), std::string::npos);
}

// "--help" and "-h" print the usage text; "-M" and "-H" stand for "/M" and
// "/H"; any other option, or two modes at once, stops the run before it
// builds anything: a typo never turns into a full build.
TEST_F(ProgramMainTest, OptionsAreCheckedBeforeAnythingIsBuilt) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"x", "-h"}}) {
    EXPECT_EQ(Run(args), kExitDone) << args.back();
    ASSERT_EQ(Body().size(), 8u) << args.back();
    EXPECT_EQ(Body()[0], "Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]");
  }
  const std::string path = Gdf(FullHead(), "<image><filename>/nowhere/a.jpg</filename></image>");
  const std::string before = ReadWholeFile(path);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{path, "/x"}, "Fehler: Unbekannte Option \"/x\"; erlaubt sind /M und /H."},
      {{path, "--m"}, "Fehler: Unbekannte Option \"--m\"; erlaubt sind /M und /H."},
      {{path, "/M", "/Mx"}, "Fehler: Unbekannte Option \"/Mx\"; erlaubt sind /M und /H."},
      {{path, "other.gdf"}, "Fehler: Unbekannte Option \"other.gdf\"; erlaubt sind /M und /H."},
      {{path, "/M", "-h"}, ""},
      {{path, "-m", "/H"}, "Fehler: Die Optionen /M und /H schließen einander aus; bitte nur eine angeben."},
      // The option before the file: said so, not "Kann Datei "/M" nicht finden."
      {{"/M", path}, "Fehler: Die Galerie-Datei kommt zuerst, die Option danach: qrcl " + path + " /M"},
      {{"-h", path}, ""},
      {{"/h", path, "/M"}, "Fehler: Die Galerie-Datei kommt zuerst, die Option danach: qrcl " + path + " /h"},
  };
  for (const Case& c : cases) {
    const int code = Run(c.args);
    if (c.message.empty()) {
      EXPECT_EQ(code, kExitDone);
      continue;
    }
    EXPECT_EQ(code, kExitStopped) << c.message;
    ASSERT_GE(Body().size(), 3u);
    EXPECT_EQ(Body()[0], c.message);
    EXPECT_EQ(Body()[2], "Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]");
  }
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_FALSE(PathExists(dir / "out"));
  // The dash forms build like the slash forms.
  EXPECT_EQ(Run({path, "-M"}), kExitWithErrors);
  EXPECT_EQ(Body()[1], "Lese Metadaten  [0/1] ");
}

TEST_F(ProgramMainTest, FullRunThenNothingChanges) {
  const std::string path = Gdf(FullHead(), "<image><filename>/nowhere/a.jpg</filename><caption>A</caption></image>");
  // The missing picture is a "Fehler" line: finished, but not all was made.
  EXPECT_EQ(Run({path}), kExitWithErrors);
  const std::vector<std::string> expected = {
      "Lese Galerie-Datei " + path,
      "Lese Metadaten  [0/1] ",
      // A missing source picture is reported, in every build that tries it.
      "Fehler beim Lesen von  [0/1] /nowhere/a.jpg: Die Datei existiert nicht",
      "Warnung  [0/1] /nowhere/a.jpg: Thumbnail und Anzeigebild fehlen; die Seiten zeigen an seiner Stelle kein Bild",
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
  EXPECT_EQ(Run({path, "/M"}), kExitWithErrors);
  EXPECT_EQ(Body().size(), expected.size() - 1);
  for (const auto& l : Body()) EXPECT_NE(l, "Evtl. geänderte Werte werden zurück geschrieben");
  EXPECT_EQ(ReadWholeFile(path), saved);
}

// An <image> without <filename> says so, in every mode that reads the
// pictures, instead of naming an empty file.
TEST_F(ProgramMainTest, APictureWithoutFilenameSaysSo) {
  WriteRampJpeg(dir / "a.jpg", 64, 48);
  const std::string path =
      Gdf(FullHead(), "<image><filename>" + dir / "a.jpg" + "</filename></image><image><caption>x</caption></image>");
  for (const char* mode : {"", "/M"}) {
    std::vector<std::string> args = {path};
    if (*mode != '\0') args.push_back(mode);
    EXPECT_EQ(Run(args), kExitWithErrors) << mode;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fehler  [1/2] Das Bild hat kein <filename> und damit keine Quelldatei"),
              1)
        << mode;
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Warnung  [1/2] Thumbnail und Anzeigebild fehlen; die Seiten zeigen an seiner Stelle kein Bild"),
              1)
        << mode;
    for (const std::string& l : lines) EXPECT_EQ(l.find(" : "), std::string::npos) << l;
  }
  // "/H" names it among the pictures that lack what their pages need.
  EXPECT_EQ(Run({path, "/H"}), kExitStopped);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Bild-Informationen fehlen  [1/2] Das Bild hat kein <filename> und damit keine Quelldatei"),
            1);
}

TEST_F(ProgramMainTest, ProgressLineForm) {
  EXPECT_EQ(TCallbackObject::ProgressLine("Lese Metadaten", "x", 0, 12), "Lese Metadaten  [0/12] x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Erzeuge Index-Seite 2", "", -1, 12), "Erzeuge Index-Seite 2 ");
  // Every "Fehler" and "Warnung" line has a separator after the word: the
  // picture's place or, without one, a colon.
  EXPECT_EQ(TCallbackObject::ProgressLine("Fehler", "x", 3, 12), "Fehler  [3/12] x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Fehler", "x", -1, 12), "Fehler: x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Fehler beim Lesen von", "x", 0, 12), "Fehler beim Lesen von  [0/12] x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Warnung", "x", -1, 12), "Warnung: x");
  EXPECT_EQ(TCallbackObject::ProgressLine("Warnung", "x", 2, 12), "Warnung  [2/12] x");
}

}  // namespace

namespace {

struct StubPicture : TSourcePicture {
  int32_t Width() const override { return 40; }
  int32_t Height() const override { return 30; }
};

// Records small outputs without decoding anything; `during` runs when the
// named picture is loaded, and `failAt` makes that thumbnail raise.
class StubPictureMaker : public TPictureMaker {
 public:
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& w) override {
    const TImageNode& p = *w.Picture;
    loaded.push_back(p.Filename);
    if (during && ExtractFileName(p.Filename) == duringAt) during();
    return std::make_unique<StubPicture>();
  }
  void MakeThumbnail(TBuildRecord& m, const TPictureWork& w, int32_t, TSourcePicture&) override {
    TImageNode& p = *w.Picture;
    if (ExtractFileName(p.Filename) == failAt) throw std::bad_alloc();
    m.SetStringTracked(p.LastThumbFilename, w.ThumbName);
    m.SetIntTracked(p.LastThumbWidth, 4);
    m.SetIntTracked(p.LastThumbHeight, 3);
  }
  void MakeImage(TBuildRecord& m, const TPictureWork& w, int32_t, TSourcePicture&) override {
    TImageNode& p = *w.Picture;
    m.SetStringTracked(p.LastImageFilename, w.ImageName);
    m.SetIntTracked(p.LastImageWidth, 40);
    m.SetIntTracked(p.LastImageHeight, 30);
  }
  std::function<void()> during;
  std::string duringAt, failAt;
  std::vector<std::string> loaded;  // the source names asked for, in order
};

class ProgramMainBuild : public ProgramMainTest {
 protected:
  std::string FourPictures() {
    std::string data;
    for (int i = 1; i <= 4; ++i) data += "<image><filename>p" + std::to_string(i) + ".jpg</filename></image>";
    return Gdf(FullHead(), data);
  }
  int RunWith(const std::vector<std::string>& args, double checkpointSeconds = 60) {
    lines.clear();
    TProgramOptions options;
    options.Pictures = &stub;
    options.Checkpoints.Seconds = checkpointSeconds;
    return ProgramMain(args, [this](const std::string& l) { lines.push_back(l); }, options);
  }
  std::vector<int32_t> RecordedThumbWidths(const std::string& path) {
    TGallery g;
    EXPECT_TRUE(LoadGallery(g, path));
    std::vector<int32_t> widths;
    for (const TImageNode* p : g.Pictures()) widths.push_back(p->LastThumbWidth);
    return widths;
  }
  StubPictureMaker stub;
};

// An exception that ends the run still leaves the work done recorded, so
// that "/M" does not make it again.
TEST_F(ProgramMainBuild, ExceptionStillWritesBackWhatWasMade) {
  const std::string path = FourPictures();
  stub.failAt = "p3.jpg";
  EXPECT_THROW(RunWith({path}), std::bad_alloc);
  EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 4, 0, 0}));
  for (const auto& l : lines) EXPECT_NE(l, "Fertig.");
}

// During a long build the definition file is written back now and then, so
// a build that is killed loses at most the last stretch of work.
TEST_F(ProgramMainBuild, LongBuildsAreCheckpointed) {
  const std::string path = FourPictures();
  stub.duringAt = "p3.jpg";
  std::vector<int32_t> seen;
  stub.during = [&] { seen = RecordedThumbWidths(path); };
  EXPECT_EQ(RunWith({path}, 0), kExitDone);
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 4, 0, 0}));
  EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 4, 4, 4}));
  // No temporary file is left beside the definition file.
  for (auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_FALSE(IsReplacementTempName(e.path().filename().string())) << e.path();
}

// A definition file saved by someone else while the build runs is left
// alone: it is not the file that was read.
TEST_F(ProgramMainBuild, DefinitionFileChangedDuringTheRunIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> edit;
  };
  const Case cases[] = {
      {"replaced by an editor", [](const std::string& p) {
         const std::string text = ReadWholeFile(p);
         WriteWholeFile(p + ".new", text + "<!-- edited -->");
         std::filesystem::rename(p + ".new", p);
       }},
      {"rewritten in place, same size", [](const std::string& p) {
         std::string text = ReadWholeFile(p);
         text.back() = ' ';
         WriteWholeFile(p, text);
         // A coarse clock could leave the time as it was.
         std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(2));
       }},
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }},
  };
  for (const Case& c : cases) {
    const std::string path = FourPictures();
    std::string edited;
    stub.duringAt = "p2.jpg";
    stub.during = [&] {
      c.edit(path);
      edited = PathExists(path) ? ReadWholeFile(path) : "";
    };
    EXPECT_EQ(RunWith({path}), kExitWithErrors) << c.what;
    EXPECT_EQ(PathExists(path) ? ReadWholeFile(path) : "", edited) << c.what;
    const std::string message = "Fehler: Galerie-Datei \"" + path +
                                "\" wurde während des Laufs geändert und bleibt, wie sie ist; die Werte dieses "
                                "Laufs werden nicht zurück geschrieben";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), message), 1) << c.what;
    EXPECT_EQ(lines[lines.size() - 2], "Fertig.") << c.what;
  }
  // Checkpoints see the change as well, and say so once.
  const std::string path = FourPictures();
  stub.duringAt = "p2.jpg";
  stub.during = [&] { WriteWholeFile(path, ReadWholeFile(path) + " "); };
  EXPECT_EQ(RunWith({path}, 0), kExitWithErrors);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Fehler", 0) == 0; }),
            1);
  EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 0, 0, 0}));
}

}  // namespace

namespace {

// A symbolic link and the file it names are one gallery: a run through
// either holds the lock of the file itself, so a second run through the
// other stops; the link stays a link, and the file it names is written.
TEST_F(ProgramMainBuild, ALinkAndItsFileShareOneLock) {
  const std::string path = FourPictures();
  const std::string link = dir / "link.gdf";
  std::filesystem::create_symlink(path, link);
  struct Case {
    std::string outer, inner;
  } const cases[] = {{link, path}, {path, link}};
  for (const Case& c : cases) {
    FourPictures();
    std::vector<std::string> inner;
    int innerCode = -1;
    stub.duringAt = "p2.jpg";
    stub.during = [&] {
      innerCode = ProgramMain({c.inner, "/M"}, [&inner](const std::string& l) { inner.push_back(l); });
    };
    EXPECT_EQ(RunWith({c.outer}), kExitDone) << c.outer;
    EXPECT_EQ(innerCode, kExitStopped) << c.outer;
    ASSERT_FALSE(inner.empty());
    EXPECT_EQ(inner.back(), "Fehler: Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei \"" + c.inner +
                                "\"; dieser Lauf endet, ohne etwas zu ändern");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.outer;
    EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 4, 4, 4})) << c.outer;
  }
}

// Markup written in a caption and a description reaches the page as it was
// written, and the rewrite of the definition file keeps it as it stands: a
// second run finds nothing to change.
TEST_F(ProgramMainBuild, MarkupInTextsReachesThePageAndStaysInTheFile) {
  const std::string head = FullHead();
  WriteWholeFile(dir / "p.tpl", "##CAPTION##|##DESCRIPTION##");
  WriteWholeFile(dir / "p1.jpg", "x");
  const std::string path =
      Gdf(head, "<image><filename>" + dir / "p1.jpg" +
                    "</filename><caption>Am <b>See</b> bei Nacht</caption>"
                    "<description>Erste Zeile<br/>zweite Zeile</description></image>");
  const std::string page = "Am <b>See</b> bei Nacht|Erste Zeile<br/>zweite Zeile\r\n<!-- Erstellt mit Quillory 1.5.1 -->";
  EXPECT_EQ(RunWith({path}), kExitDone);
  EXPECT_EQ(ReadWholeFile(dir / "out/sub/page-0001.htm"), page);
  const std::string written = ReadWholeFile(path);
  EXPECT_NE(written.find("\r\n      <caption>Am <b>See</b> bei Nacht</caption>\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\r\n      <description>Erste Zeile<br/>zweite Zeile</description>\r\n"), std::string::npos)
      << written;
  EXPECT_EQ(RunWith({path, "/M"}), kExitDone);
  EXPECT_EQ(ReadWholeFile(path), written);
  EXPECT_EQ(ReadWholeFile(dir / "out/sub/page-0001.htm"), page);
}

// A recorded name removed by hand is taken from the name recorded last, and
// the run records it again: the file holds it after one run, and the next
// run changes nothing.
TEST_F(ProgramMainBuild, ARemovedRecordedNameIsRecordedAgain) {
  const std::string path = FourPictures();
  ASSERT_EQ(RunWith({path}), kExitDone);
  const std::string made = ReadWholeFile(path);
  for (const char* element : {"dest-thumb-filename", "dest-img-filename", "dest-page-filename"}) {
    const std::string line = std::string("      <") + element + ">";
    const size_t at = made.find(line);
    ASSERT_NE(at, std::string::npos) << element;
    std::string removed = made;
    removed.erase(at, made.find('\n', at) + 1 - at);
    WriteWholeFile(path, removed);
    EXPECT_EQ(RunWith({path, "/M"}), kExitDone) << element;
    EXPECT_EQ(ReadWholeFile(path), made) << element;
    EXPECT_EQ(RunWith({path, "/M"}), kExitDone) << element;
    EXPECT_EQ(ReadWholeFile(path), made) << element;
  }
}

// A stop request (Ctrl-C, a termination signal) ends the build at its next
// step; what was made is written back and a "Fehler" line says why.
// A hard link to the definition file is the same gallery under another
// name: a run on either holds the lock of the file itself, so a second run
// on the other name stops before it touches anything, also once the first
// run has written the file back (a new file, which a new hard link may name).
TEST_F(ProgramMainBuild, AHardLinkAndItsFileShareOneLock) {
  const std::string path = FourPictures();
  const std::string hard = dir / "h.gdf";
  for (const double checkpointSeconds : {60.0, 0.0}) {
    std::filesystem::remove(hard);
    FourPictures();
    std::filesystem::create_hard_link(path, hard);
    std::vector<std::string> inner;
    int innerCode = -1;
    stub.duringAt = "p3.jpg";
    stub.during = [&] {
      // After a write-back (every picture with checkpoints at 0 seconds)
      // the file is a new one: a link made now names that one.
      if (checkpointSeconds == 0.0) {
        std::filesystem::remove(hard);
        std::filesystem::create_hard_link(path, hard);
      }
      innerCode = ProgramMain({hard, "/M"}, [&inner](const std::string& l) { inner.push_back(l); });
    };
    EXPECT_EQ(RunWith({path}, checkpointSeconds), kExitDone) << checkpointSeconds;
    EXPECT_EQ(innerCode, kExitStopped) << checkpointSeconds;
    ASSERT_FALSE(inner.empty());
    EXPECT_EQ(inner.back(), "Fehler: Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei \"" + hard +
                                "\"; dieser Lauf endet, ohne etwas zu ändern");
    EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 4, 4, 4})) << checkpointSeconds;
  }
}

TEST_F(ProgramMainBuild, InterruptedBuildsRecordWhatWasMade) {
  const std::string path = FourPictures();
  std::atomic<bool> interrupted{false};
  stub.duringAt = "p2.jpg";
  stub.during = [&] { interrupted = true; };
  lines.clear();
  TProgramOptions options;
  options.Pictures = &stub;
  options.Interrupted = &interrupted;
  EXPECT_EQ(ProgramMain({path}, [this](const std::string& l) { lines.push_back(l); }, options), kExitWithErrors);
  EXPECT_EQ(RecordedThumbWidths(path), (std::vector<int32_t>{4, 0, 0, 0}));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Fehler: Abgebrochen; was bis hierher erzeugt wurde, bleibt erhalten"),
            lines.end());
  EXPECT_FALSE(PathExists(dir / "out/sub/index.htm"));
}

// A stop request while the definition file is read (a large one) ends the
// reading at once, and the run before it builds anything.
TEST_F(ProgramMainBuild, AStopRequestWhileReadingEndsTheRunBeforeTheBuild) {
  const std::string path = FourPictures();
  std::atomic<bool> stop{true};
  lines.clear();
  TProgramOptions options;
  options.Pictures = &stub;
  options.Interrupted = &stop;
  options.StopSignal = &stop;
  EXPECT_EQ(ProgramMain({path}, [this](const std::string& l) { lines.push_back(l); }, options), kExitStopped);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Fehler: Galerie-Datei \"" + path + "\" wurde nicht zu Ende gelesen: der Lauf wurde abgebrochen"),
            lines.end());
  EXPECT_FALSE(PathExists(dir / "out/sub/index.htm"));
}

}  // namespace

namespace {

// A hand-written definition file with a slip in it is read as far as sense
// can be made of it and built, but never written back: the rewrite would
// make every guess permanent (a picture gone from the list, "&" lost from a
// caption or a file name). Each guess is one warning with its place.
TEST_F(ProgramMainBuild, MalformedDefinitionFileIsBuiltButNeverWrittenBack) {
  struct Case {
    const char* what;
    std::vector<std::string> data;  // lines 4 on; line 3 is "<data>"
    bool cut;                       // the file ends right after the data lines
    std::vector<std::string> files, captions;  // captions as the pages show them
    // "line:column message"; a column given as 0 means one past the line's end.
    std::vector<std::string> warnings;
    std::string prolog;  // after the declaration, on its line
  };
  const Case cases[] = {
      {"an <image> left open",
       {"<image><filename>p1.jpg</filename></image>", "<image><filename>p2.jpg</filename><caption>two</caption>",
        "<image><filename>p3.jpg</filename></image>"},
       false,
       {"p1.jpg", "p2.jpg", "p3.jpg"},
       {"", "two", ""},
       {"6:1 das Element <image>, das in Zeile 5, Spalte 1 beginnt, ist nicht geschlossen; <image> schließt es"},
       ""},
      {"a bare & in a file name and a caption",
       {"<image><filename>Tom & Jerry.jpg</filename><caption>Tom & Jerry</caption></image>"},
       false,
       {"Tom & Jerry.jpg"},
       {"Tom &amp; Jerry"},
       {"4:22 ein \"&\", das keinen Verweis beginnt, bleibt stehen",
        "4:57 ein \"&\", das keinen Verweis beginnt, bleibt stehen"},
       ""},
      {"a misspelt end tag",
       {"<image><filename>p1.jpg</filename><caption>two</captoin></image>"},
       false,
       {"p1.jpg"},
       {"two"},
       {"4:47 das End-Tag </captoin> schließt kein offenes Element und wird übergangen",
        "4:57 das Element <caption>, das in Zeile 4, Spalte 35 beginnt, ist nicht geschlossen; </image> schließt "
        "es"},
       ""},
      {"a file cut off halfway",
       {"<image><filename>p1.jpg</filename></image>", "<image><filename>p2.jpg</filename><capt"},
       true,
       {"p1.jpg", "p2.jpg"},
       {"", ""},
       {"5:35 der Text endet im Tag <capt>", "5:0 die Datei endet im Element <capt>, das in Zeile 5, Spalte 35 beginnt"},
       ""},
      {"an attribute given twice",
       {"<image note=\"1\" note=\"2\"><filename>p1.jpg</filename></image>"},
       false,
       {"p1.jpg"},
       {""},
       {"4:17 das Attribut note steht zweimal im Tag <image>"},
       ""},
      {"an attribute value without quotes",
       {"<image rating=5><filename>p1.jpg</filename></image>"},
       false,
       {"p1.jpg"},
       {""},
       {"4:15 der Wert des Attributs rating im Tag <image> steht nicht in Anführungszeichen"},
       ""},
      {"a \"<\" in an attribute value",
       {"<image><filename>p1.jpg</filename><caption note=\"a<b\">x</caption></image>"},
       false,
       {"p1.jpg"},
       {"x"},
       {"4:51 ein \"<\" im Wert des Attributs note im Tag <caption> bleibt stehen"},
       ""},
      {"a NUL byte",
       {std::string("<image><filename>p1.jpg</filename><caption>Am\0See</caption></image>", 66)},
       false,
       {"p1.jpg"},
       {"Am"},
       {"4:46 ein NUL-Byte beendet den Text im Element <caption>, das in Zeile 4, Spalte 35 beginnt; was danach "
        "steht, wird nicht gelesen"},
       ""},
      {"two DOCTYPEs",
       {"<image><filename>p1.jpg</filename></image>"},
       false,
       {"p1.jpg"},
       {""},
       {"1:59 eine zweite DOCTYPE-Deklaration"},
       "<!DOCTYPE quillory><!DOCTYPE quillory>"},
      {"a DOCTYPE after the first element",
       {"<!DOCTYPE quillory><image><filename>p1.jpg</filename></image>"},
       false,
       {"p1.jpg"},
       {""},
       {"4:1 eine DOCTYPE-Deklaration steht erst nach dem ersten Element"},
       ""},
      {"a DOCTYPE that is not closed",
       {"<image><filename>p1.jpg</filename><caption>Am &ort;</caption></image>"},
       false,
       {"p1.jpg"},
       {"Am See"},
       {"1:40 die DOCTYPE-Deklaration ist nicht geschlossen; sie endet vor dem Tag <quillory>"},
       "<!DOCTYPE quillory [<!ENTITY ort \"See\">"},
      {"an element from an entity that is not closed",
       {"<image><filename>p1.jpg</filename></image>&bild;"},
       false,
       {"p1.jpg", "p2.jpg"},
       {"", ""},
       {"5:1 das Element <image>, das in Zeile 4, Spalte 43 (im Text der Entität &bild;) beginnt, ist nicht "
        "geschlossen; </data> schließt es"},
       "<!DOCTYPE quillory [<!ENTITY bild \"<image><filename>p2.jpg</filename>\">]>"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "g.gdf";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" + c.prolog + "\r\n<quillory><head>" + FullHead() +
                       "</head>\r\n<data>";
    for (const std::string& line : c.data) text += "\r\n" + line;
    if (!c.cut) text += "\r\n</data></quillory>\r\n";
    WriteWholeFile(path, text);
    stub.loaded.clear();
    EXPECT_EQ(RunWith({path}), kExitWithErrors) << c.what;

    EXPECT_EQ(ReadWholeFile(path), text) << c.what;
    std::vector<std::string> expected;
    for (const std::string& w : c.warnings) {
      const size_t colon = w.find(':'), blank = w.find(' ');
      const int line = std::stoi(w.substr(0, colon));
      int column = std::stoi(w.substr(colon + 1, blank - colon - 1));
      if (column == 0) column = static_cast<int>(c.data[static_cast<size_t>(line - 4)].size()) + 1;
      expected.push_back("Warnung: " + path + ", Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column) +
                         ": " + w.substr(blank + 1));
    }
    std::vector<std::string> warnings, errors;
    for (const std::string& l : lines) {
      if (l.rfind("Warnung", 0) == 0) warnings.push_back(l);
      if (l.rfind("Fehler", 0) == 0) errors.push_back(l);
    }
    EXPECT_EQ(warnings, expected) << c.what;
    const std::string places = expected.size() == 1 ? "1 Stelle" : std::to_string(expected.size()) + " Stellen";
    EXPECT_EQ(errors, std::vector<std::string>{"Fehler: Galerie-Datei \"" + path + "\" ist kein wohlgeformtes XML (" +
                                               places + ", siehe oben) und bleibt, wie sie ist; die Werte dieses "
                                               "Laufs werden nicht zurück geschrieben"})
        << c.what;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Evtl. geänderte Werte werden zurück geschrieben"), 0) << c.what;
    EXPECT_EQ(lines[lines.size() - 2], "Fertig.") << c.what;
    // What could be read was built.
    EXPECT_EQ(stub.loaded, c.files) << c.what;
    for (size_t i = 0; i < c.captions.size(); ++i)
      EXPECT_EQ(ReadWholeFile(dir / ("out/sub/page-000" + std::to_string(i + 1) + ".htm")),
                c.captions[i] + "\r\n<!-- Erstellt mit Quillory 1.5.1 -->")
          << c.what;
  }
}

}  // namespace

}  // namespace program_main_test
