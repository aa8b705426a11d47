// What a run says about its inputs before it makes anything: a template that
// cannot serve is named before the first picture (the pictures are still
// made); run from another folder than its relative paths were written for,
// a gallery is told where they count from, and one that finds not one of
// its pictures and templates makes nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery_test_support.h"
#include "process_support.h"

namespace run_inputs_test {

namespace {

class RunInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "gal/pics");
    std::filesystem::create_directories(dir / "elsewhere");
    WritePlainTemplates(dir / "gal/tpl");
    WriteRampJpeg(dir / "gal/pics/a.jpg", 320, 240);
    WriteRampJpeg(dir / "gal/pics/b.jpg", 240, 320);
  }
  // A gallery in gal/ whose paths are relative to gal/, unless given.
  void WriteGallery(const std::string& indexTemplate, const std::string& pictureA) {
    WriteWholeFile(dir / "gal/g.gdf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                   "    <html-template-index>" + indexTemplate + "</html-template-index>\r\n"
                   "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                   "    <dest-dir>out</dest-dir>\r\n"
                   "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
                   "  </head>\r\n  <data>\r\n"
                   "    <image><filename>" + pictureA + "</filename></image>\r\n"
                   "    <image><filename>pics/b.jpg</filename></image>\r\n"
                   "  </data>\r\n</quillory>\r\n");
  }
  // A gallery in gal/ of the pictures a, b and c in pics/, with the
  // templates in tpl/, paths relative to gal/.
  void WriteThreePictureGallery() {
  WriteWholeFile(dir / "gal/g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                    "<html-template-index>tpl/index.htm</html-template-index>"
                                    "<html-template-page>tpl/page.htm</html-template-page>"
                                    "<dest-dir>out</dest-dir></head><data>"
                                    "<image><filename>pics/a.jpg</filename></image>"
                                    "<image><filename>pics/b.jpg</filename></image>"
                                    "<image><filename>pics/c.jpg</filename></image></data></quillory>\r\n");
  }
  RunOutcome RunIn(const std::string& folder, const std::string& gdf) {
    RunOptions options;
    options.WorkingFolder = folder;
    return RunQrclProcess(dir, {gdf}, "qrcl.ini", "C.UTF-8", options);
  }
  TempDir dir;
};

// Run from a folder where none of the relative paths lead anywhere: each
// input is named, then where relative paths count from, and nothing is made
// or rewritten.
TEST_F(RunInputs, NothingFoundFromAnotherFolderMakesNothing) {
  WriteGallery("tpl/index.htm", "pics/a.jpg");
  const std::string before = ReadWholeFile(dir / "gal/g.gdf");
  const RunOutcome r = RunIn("elsewhere", "../gal/g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kBanner + "Lese Galerie-Datei ../gal/g.gdf\n"
                             "Fehler: Template \"tpl/index.htm\" nicht gefunden; keine Seite daraus geschrieben\n"
                             "Fehler: Template \"tpl/page.htm\" nicht gefunden; keine Seite daraus geschrieben\n"
                             "Fehler beim Lesen von  [0/2] pics/a.jpg: Die Datei existiert nicht\n"
                             "Fehler beim Lesen von  [1/2] pics/b.jpg: Die Datei existiert nicht\n"
                             "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                             dir / "elsewhere" + "\"; die Galerie-Datei liegt in \"" + dir / "gal" +
                             "\", und von \"" + dir / "gal" + "\" aus gibt es \"tpl/index.htm\": qrcl dort starten.\n"
                             "Fehler: Weder ein Bild noch ein Template wurde gefunden; es wird nichts erzeugt, und die "
                             "Galerie-Datei bleibt, wie sie ist\n");
  EXPECT_FALSE(PathExists(dir / "elsewhere/out"));
  EXPECT_EQ(ReadWholeFile(dir / "gal/g.gdf"), before);
  // From the definition file's folder, the same file builds.
  const RunOutcome there = RunIn("gal", "g.gdf");
  EXPECT_EQ(there.exitCode, 0) << there.out;
  EXPECT_TRUE(PathExists(dir / "gal/out/index.htm"));
}

// Something is found: the build runs as ever, and the first missing input
// with a relative path brings the hint once, after the build's lines.
TEST_F(RunInputs, SomeFoundFromAnotherFolderBuildsAndHints) {
  WriteGallery(dir / "gal/tpl/index.htm", dir / "gal/pics/a.jpg");
  const RunOutcome r = RunIn("elsewhere", "../gal/g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Fehler beim Lesen von  [1/2] pics/b.jpg: Die Datei existiert nicht\n"), std::string::npos)
      << r.out;
  const std::string hint = "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                           dir / "elsewhere" + "\"; die Galerie-Datei liegt in \"" + dir / "gal" +
                           "\", und von \"" + dir / "gal" + "\" aus gibt es \"tpl/page.htm\": qrcl dort starten.\n";
  const size_t at = r.out.find(hint);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Hinweis", at + 1), std::string::npos) << r.out;
  EXPECT_GT(at, r.out.find("Erzeuge  [1/2] page-0002.htm")) << r.out;
  EXPECT_TRUE(PathExists(dir / "elsewhere/out/thumbnail-0001.jpg"));
}

// A template that cannot be read is named before the first picture is
// made, and the pictures are still made; the pages from it are not.
// A gallery kept in a subfolder of the folder its paths were written for
// (as the example's) is pointed there.
TEST_F(RunInputs, TheFolderAboveIsNamedWhenThePathsLeadFromThere) {
  std::filesystem::create_directories(dir / "gal/sub");
  WriteWholeFile(dir / "gal/sub/g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                        "<html-template-index>gal/tpl/index.htm</html-template-index>"
                                        "<html-template-page>gal/tpl/page.htm</html-template-page>"
                                        "<dest-dir>out</dest-dir></head><data>"
                                        "<image><filename>gal/pics/a.jpg</filename></image></data></quillory>\r\n");
  const RunOutcome r = RunIn("gal/sub", "g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                       dir / "gal/sub" + "\", in dem auch die Galerie-Datei liegt; von \"" + dir.Path() +
                       "\" aus gibt es \"gal/tpl/index.htm\": qrcl dort starten.\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(PathExists(dir / "gal/sub/out"));
}

TEST_F(RunInputs, AMissingTemplateIsNamedBeforeThePictures) {
  WriteGallery("tpl/indx.htm", "pics/a.jpg");
  const RunOutcome r = RunIn("gal", "g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  const std::string line = "Fehler: Template \"tpl/indx.htm\" nicht gefunden; keine Seite daraus geschrieben\n";
  const size_t at = r.out.find(line);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << r.out;
  EXPECT_LT(at, r.out.find("Lese Metadaten  [0/2]")) << r.out;
  // Run where the definition file lies, with the template missing there.
  EXPECT_NE(r.out.find("Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" + dir / "gal" +
                       "\", in dem auch die Galerie-Datei liegt.\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(PathExists(dir / "gal/out/picture-0002.jpg"));
  EXPECT_TRUE(PathExists(dir / "gal/out/page-0002.htm"));
  EXPECT_FALSE(PathExists(dir / "gal/out/index.htm"));
}

// A picture of the missing name one folder up is no reason to move there
// when the templates and the other pictures are found here; a folder from
// which more of the run's files are found is named.
TEST_F(RunInputs, AnotherFolderIsNamedOnlyWhenMoreIsFoundFromThere) {
  WriteThreePictureGallery();
  const std::string here = "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                           dir / "gal" + "\", in dem auch die Galerie-Datei liegt";
  // Only the missing picture is found one folder up: 1 there against 4 here.
  std::filesystem::create_directories(dir / "pics");
  WriteRampJpeg(dir / "pics/c.jpg", 64, 48);
  RunOutcome r = RunIn("gal", "g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Fehler beim Lesen von  [2/3] pics/c.jpg: Die Datei existiert nicht\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(here + ".\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("dort starten"), std::string::npos) << r.out;
  // Everything is found one folder up: 5 there against 4 here.
  WritePlainTemplates(dir / "tpl");
  WriteRampJpeg(dir / "pics/a.jpg", 64, 48);
  WriteRampJpeg(dir / "pics/b.jpg", 64, 48);
  r = RunIn("gal", "g.gdf");
  EXPECT_NE(r.out.find(here + "; von \"" + dir.Path() + "\" aus gibt es \"pics/c.jpg\": qrcl dort starten.\n"),
            std::string::npos)
      << r.out;
}

// The photos moved one folder up, the templates left in place: more is
// found from there, but not the templates. Following a "start qrcl there"
// would find no template and make no page, so the folder is named with what
// would be missing there instead.
TEST_F(RunInputs, AFolderThatWouldLoseFilesIsNamedWithWhatItLoses) {
  WriteThreePictureGallery();
  std::filesystem::create_directories(dir / "pics");
  std::filesystem::create_directories(dir / "tpl");
  std::filesystem::rename(dir / "gal/pics/a.jpg", dir / "pics/a.jpg");
  std::filesystem::rename(dir / "gal/pics/b.jpg", dir / "pics/b.jpg");
  WriteRampJpeg(dir / "pics/c.jpg", 64, 48);
  const std::string here = "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                           dir / "gal" + "\", in dem auch die Galerie-Datei liegt; von \"" + dir.Path() +
                           "\" aus gibt es \"pics/a.jpg\", aber von dort aus ";
  RunOutcome r = RunIn("gal", "g.gdf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(here + "fehlten \"tpl/index.htm\" und \"tpl/page.htm\", die von hier aus gefunden werden.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("dort starten"), std::string::npos) << r.out;
  // Only one of them left behind: named alone.
  WriteWholeFile(dir / "tpl/index.htm", "##THUMBS##");
  r = RunIn("gal", "g.gdf");
  EXPECT_NE(r.out.find(here + "fehlte \"tpl/page.htm\", das von hier aus gefunden wird.\n"), std::string::npos)
      << r.out;
  // Both there too: nothing is lost by going there.
  WriteWholeFile(dir / "tpl/page.htm", "##IMAGE##");
  r = RunIn("gal", "g.gdf");
  EXPECT_NE(r.out.find("aus gibt es \"pics/a.jpg\": qrcl dort starten.\n"), std::string::npos) << r.out;
}

}  // namespace

}  // namespace run_inputs_test
