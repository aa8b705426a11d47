// Runs the built qrcl program as a process on galleries in temporary folders
// and compares its console output and the files it writes byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "gallery/TemplateEngine.h"
#include "gallery_test_support.h"
#include "process_support.h"

namespace qrcl_integration_test {

namespace {

// The settings file is the fixture's, in a subfolder of the run folder.
RunResult RunQrcl(const TempDir& dir, const std::vector<std::string>& args, const std::string& locale = "C.UTF-8") {
  return RunQrclProcess(dir, args, ".settings/qrcl.ini", locale);
}

const std::string kTrailer = "\r\n<!-- Erstellt mit Quillory 1.5.1 -->";

// A gallery of `count` pictures whose thumbnails and display images were made
// before (files and recorded sizes), with relative paths as a user writes them.
std::string GalleryFile(int count, const std::string& extraHead = "") {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
      "    <gallery-name>Sommer in Köln &amp; Bonn</gallery-name>\r\n"
      "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
      "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
      "    <dest-dir>out</dest-dir>\r\n"
      "    <thumbs-dest-dir>out/thumbs</thumbs-dest-dir>\r\n"
      "    <thumbs-url-prefix>thumbs</thumbs-url-prefix>\r\n"
      "    <img-dest-dir>:=thumbs</img-dest-dir>\r\n"
      "    <thumbs-per-page>4</thumbs-per-page>\r\n"
      "    <thumbs-horz>2</thumbs-horz>\r\n"
      "    <thumb-cell-html xml:space=\"preserve\">&lt;td&gt;&lt;a href=&quot;##IMGURL##&quot;&gt;&lt;img "
      "src=&quot;##THUMBURL##&quot; alt=&quot;##IMGALTTEXT##&quot;&gt;&lt;/a&gt;&lt;/td&gt;</thumb-cell-html>\r\n" +
      extraHead + "  </head>\r\n  <data>\r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = (i < 10 ? "000" : "00") + std::to_string(i);
    xml += "    <image index=\"" + std::to_string(i - 1) + "\" >\r\n"
           "      <filename xml:space=\"preserve\">pics/bild" + std::to_string(i) + ".jpg</filename>\r\n"
           "      <caption>Bild &lt;b&gt;" + std::to_string(i) + "&lt;/b&gt; &amp; \"März\"</caption>\r\n"
           "      <dest-thumb-filename>thumbnail-" + n + ".jpg</dest-thumb-filename>\r\n"
           "      <dest-img-filename>picture-" + n + ".jpg</dest-img-filename>\r\n"
           "      <dest-page-filename>page-" + n + ".htm</dest-page-filename>\r\n"
           "      <last-image-filename>picture-" + n + ".jpg</last-image-filename>\r\n"
           "      <last-image-width>700</last-image-width>\r\n"
           "      <last-image-height>466</last-image-height>\r\n"
           "      <last-image-filesize>5</last-image-filesize>\r\n"
           "      <last-thumb-filename>thumbnail-" + n + ".jpg</last-thumb-filename>\r\n"
           "      <last-thumb-width>150</last-thumb-width>\r\n"
           "      <last-thumb-height>100</last-thumb-height>\r\n"
           "    </image>\r\n";
  }
  xml += "  </data>\r\n</quillory>\r\n";
  return xml;
}

class QrclProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / ".settings");
    // A settings file that already holds every default spares each run the
    // writing of them; one test starts without it.
    ResetTestSettings();
    std::filesystem::copy_file(TestSettingsFile(), dir / ".settings/qrcl.ini");
    std::filesystem::create_directories(dir / "tpl");
    std::filesystem::create_directories(dir / "out/thumbs");
    WriteWholeFile(dir / "tpl/index.htm",
                   "<h1>##GALLERYNAME##</h1>\r\n##THUMBS##<p>##PAGEINDEX##/##PAGECOUNT## "
                   "##PAGEPREVLINK text=\"zurück\"## ##PAGENEXTLINK text=\"weiter\"##</p>");
    WriteWholeFile(dir / "tpl/page.htm",
                   "<h1>##CAPTION##</h1>##IMAGE##\r\n<a href=\"##OVERVIEW##\">##IMGINDEX##/##IMGCOUNT##</a>"
                   "##NEXTLINK text=\"&gt;\" none=\"-\"##");
  }
  // The sources (never decoded by "/H", whose runs only need them to be
  // there) and what was made from them.
  void MakePictureFiles(int count) {
    std::filesystem::create_directories(dir / "pics");
    for (int i = 1; i <= count; ++i) {
      const std::string n = (i < 10 ? "000" : "00") + std::to_string(i);
      WriteWholeFile(dir / ("pics/bild" + std::to_string(i) + ".jpg"), "photo");
      WriteWholeFile(dir / ("out/thumbs/thumbnail-" + n + ".jpg"), "thumb");
      WriteWholeFile(dir / ("out/thumbs/picture-" + n + ".jpg"), "image");
    }
  }
  std::set<std::string> Pages() {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir / "out"))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }
  TempDir dir;
};

TEST_F(QrclProgram, UsageWithoutArguments) {
  const RunResult r = RunQrcl(dir, {});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner +
                       "Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]\n"
                       "                 ohne Optionen wird die ganze Galerie erzeugt\n"
                       "                 mit  /M werden nur neu benötigte Teile erzeugt\n"
                       "                 mit  /H wird nur das HTML erzeugt\n"
                       "\n"
                       "Beispiel:        qrcl meinegalerie.gdf\n"
                       "                 qrcl meinegalerie.gdf /M\n"
                       "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(QrclProgram, ConsoleFollowsTheLocaleEncoding) {
  const RunResult r = RunQrcl(dir, {}, "C");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("                 mit  /M werden nur neu ben?tigte Teile erzeugt\n"), std::string::npos);
}

TEST_F(QrclProgram, MissingIndexTemplate) {
  WriteWholeFile(dir / "g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                "<dest-dir>out2</dest-dir></head></quillory>\r\n");
  const RunResult r = RunQrcl(dir, {"g.gdf"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Lese Galerie-Datei g.gdf\n"
                             "Fehler: Es ist kein Template für die Index-Seiten-Datei angegeben.\n");
  EXPECT_FALSE(PathExists(dir / "out2"));
}

TEST_F(QrclProgram, HtmlOnlyBuildOfTenPictures) {
  WriteWholeFile(dir / "g.gdf", GalleryFile(10));
  MakePictureFiles(10);
  const RunResult r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  std::string expected = kBanner + "Lese Galerie-Datei g.gdf\n";
  for (int i = 0; i < 10; ++i) expected += "Lese Metadaten  [" + std::to_string(i) + "/10] \n";
  for (int n = 1; n <= 3; ++n) expected += "Erzeuge Index-Seite " + std::to_string(n) + " \n";
  for (int i = 0; i < 10; ++i)
    expected += "Erzeuge  [" + std::to_string(i) + "/10] page-00" + (i < 9 ? "0" : "") + std::to_string(i + 1) + ".htm\n";
  expected += "Evtl. geänderte Werte werden zurück geschrieben\n\nFertig.\n\n";
  EXPECT_EQ(r.out, expected);

  std::set<std::string> pages = {"index.htm", "index-0002.htm", "index-0003.htm"};
  for (int i = 1; i <= 10; ++i) pages.insert("page-00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".htm");
  EXPECT_EQ(Pages(), pages);

  const std::string cell = "<td><a href=\"page-0009.htm\"><img src=\"thumbs/thumbnail-0009.jpg\" "
                           "alt=\"Bild <b>9</b> &amp; &quot;M&auml;rz&quot;\"></a></td>";
  EXPECT_EQ(ReadWholeFile(dir / "out/index-0003.htm"),
            "<h1>Sommer in K&ouml;ln &amp; Bonn</h1>\r\n<table>\r\n  <tr>\r\n" + cell +
                "<td><a href=\"page-0010.htm\"><img src=\"thumbs/thumbnail-0010.jpg\" "
                "alt=\"Bild <b>10</b> &amp; &quot;M&auml;rz&quot;\"></a></td>  </tr>\r\n</table>\r\n"
                "<p>3/3 <a href=\"index-0002.htm\">zurück</a> </p>" + kTrailer);
  EXPECT_EQ(ReadWholeFile(dir / "out/page-0004.htm"),
            "<h1>Bild <b>4</b> &amp; &quot;M&auml;rz&quot;</h1><img src=\"thumbs/picture-0004.jpg\" alt=\"\" title=\"\" "
            "width=\"700\" height=\"466\" border=\"0\">\r\n<a href=\"index.htm\">4/10</a>"
            "<a href=\"page-0005.htm\">&gt;</a>" + kTrailer);
  EXPECT_NE(ReadWholeFile(dir / "out/page-0010.htm").find("<a href=\"index-0003.htm\">10/10</a>-"), std::string::npos);

  // The definition file now records the pages written, in the writer's layout.
  const std::string gdf = ReadWholeFile(dir / "g.gdf");
  EXPECT_EQ(gdf.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                      "    <gallery-name>Sommer in Köln &amp; Bonn</gallery-name>\r\n", 0), 0u);
  EXPECT_NE(gdf.find("      <caption>Bild &lt;b&gt;1&lt;/b&gt; &amp; &quot;März&quot;</caption>\r\n"),
            std::string::npos);
  EXPECT_NE(gdf.find("      <last-page-filename>page-0010.htm</last-page-filename>\r\n    </image>\r\n  </data>\r\n"
                     "  <binary>\r\n  </binary>\r\n</quillory>\r\n"),
            std::string::npos);

  // A second HTML-only build changes no recorded value.
  const auto stamp = std::filesystem::last_write_time(dir / "g.gdf");
  const RunResult again = RunQrcl(dir, {"g.gdf", "/h"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out.find("Evtl."), std::string::npos);
  EXPECT_EQ(again.out.substr(again.out.size() - 10), "\nFertig.\n\n");
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), gdf);
  EXPECT_EQ(std::filesystem::last_write_time(dir / "g.gdf"), stamp);
}

// The thumbnail prefix is used as written ("%20" stays one blank), and a
// prefix that misses the thumbnail folder gives one "Warnung" before the
// pages are written (the run still succeeds: the pages are what was asked).
TEST_F(QrclProgram, ThumbnailPrefixesAsWrittenAndOnesThatMissTheirFolder) {
  struct Case {
    const char* folder;  // under out/
    const char* prefix;
    const char* src;     // of the index page's first thumbnail
    const char* warning;
  };
  const Case cases[] = {
      {"thumbs", "thumbs", "thumbs/thumbnail-0001.jpg", ""},
      {"my thumbs", "my%20thumbs", "my%20thumbs/thumbnail-0001.jpg", ""},
      {"thumbs", "bilder", "bilder/thumbnail-0001.jpg",
       "Warnung: thumbs-dest-dir \"out/thumbs/\" ist von den Seiten in \"out/\" aus nicht erreichbar: mit "
       "thumbs-url-prefix \"bilder/\" verweisen sie auf \"bilder/thumbnail-0001.jpg\"; passend wäre "
       "thumbs-url-prefix \"thumbs\"\n"},
  };
  MakePictureFiles(2);
  for (const Case& c : cases) {
    std::string gdf = GalleryFile(2);
    const std::string folder = std::string("out/") + c.folder;
    gdf.replace(gdf.find("out/thumbs"), 10, folder);
    gdf.replace(gdf.find(">thumbs<"), 8, std::string(">") + c.prefix + "<");
    WriteWholeFile(dir / "g.gdf", gdf);
    if (!PathExists(dir / folder)) std::filesystem::copy(dir / "out/thumbs", dir / folder);
    const RunResult r = RunQrcl(dir, {"g.gdf", "/H"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string warning = c.warning;
    const size_t at = r.out.find("Warnung");
    EXPECT_EQ(at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) + 1 - at), warning) << c.prefix;
    EXPECT_NE(ReadWholeFile(dir / "out/index.htm").find(std::string("<img src=\"") + c.src + "\""), std::string::npos)
        << c.prefix;
  }
}

TEST_F(QrclProgram, HtmlOnlyRefusedWithoutPictures) {
  WriteWholeFile(dir / "g.gdf", GalleryFile(2));
  MakePictureFiles(1);
  const RunResult r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Lese Galerie-Datei g.gdf\n"
                             "Bild-Informationen fehlen  [1/2] pics/bild2.jpg: das Anzeigebild "
                             "\"out/thumbs/picture-0002.jpg\" fehlt\n"
                             "Fehler: Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu "
                             "Bild-Informationen fehlen.\n");
  EXPECT_TRUE(Pages().empty());
}

TEST_F(QrclProgram, SettingsFileIsCreatedWithItsDefaults) {
  std::filesystem::remove(dir / ".settings/qrcl.ini");
  WriteWholeFile(dir / "g.gdf", GalleryFile(1));
  MakePictureFiles(1);
  ASSERT_EQ(RunQrcl(dir, {"g.gdf", "/H"}).exitCode, 0);
  const std::string ini = ReadWholeFile(dir / ".settings/qrcl.ini");
  EXPECT_NE(ini.find("[General]"), std::string::npos);
  EXPECT_NE(ini.find("Date Format=DD.MM.YYYY HH:NN:SS"), std::string::npos);
  EXPECT_EQ(ini.find("Unallowed Filename Chars"), std::string::npos);
  EXPECT_NE(ini.find("Default Thumbs Horizontal=3"), std::string::npos);
  EXPECT_NE(ini.find("[Naming Convention Defaults]"), std::string::npos);
}

TEST_F(QrclProgram, ReadOnlySettingsFileIsNotFatal) {
  WriteWholeFile(dir / ".settings/qrcl.ini", "");
  std::filesystem::permissions(dir / ".settings/qrcl.ini", std::filesystem::perms::owner_read);
  WriteWholeFile(dir / "g.gdf", GalleryFile(1));
  MakePictureFiles(1);
  const RunResult r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Erzeuge  [0/1] page-0001.htm\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nFertig.\n"), std::string::npos);
  EXPECT_NE(r.err, "");
  EXPECT_EQ(ReadWholeFile(dir / ".settings/qrcl.ini"), "");
  EXPECT_TRUE(PathExists(dir / "out/index.htm"));
}

TEST_F(QrclProgram, UnwritablePagesAreErrorsAndTheRunFinishes) {
  // The destination lies below a plain file, so no page can be written.
  WriteWholeFile(dir / "blocker", "x");
  std::string gdf = GalleryFile(1);
  gdf.replace(gdf.find("<dest-dir>out</dest-dir>"), 24, "<dest-dir>blocker/out</dest-dir>");
  WriteWholeFile(dir / "g.gdf", gdf);
  const RunResult r = RunQrcl(dir, {"g.gdf", "/M"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "");
  // One line names the folder and the reason; no page is tried one by one.
  EXPECT_NE(r.out.find("\nFehler: Verzeichnis \"blocker/out\" lässt sich nicht anlegen: Ist kein Verzeichnis\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Erzeuge"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("I/O error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nFertig.\n"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), gdf);
}

// A definition file that cannot be written back (here the disk is full for
// it) is one "Fehler" line with the file and the reason; the run still ends
// with "Fertig.", exit code 1, and the file stays as it was.
TEST_F(QrclProgram, DefinitionFileThatCannotBeWrittenIsAnError) {
  const std::string gdf = GalleryFile(10);
  ASSERT_GT(gdf.size(), 4096u);
  WriteWholeFile(dir / "g.gdf", gdf);
  MakePictureFiles(10);
  const RunResult r = RunQrclProcess(dir, {"g.gdf", "/H"}, ".settings/qrcl.ini", "C.UTF-8", 4096);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nFehler: Galerie-Datei \"g.gdf\" lässt sich nicht schreiben: Die Datei ist zu groß\n"
                       "\nFertig.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), gdf);
  EXPECT_TRUE(PathExists(dir / "out/page-0010.htm"));
}

// A full disk never cuts a page: the old page stays whole, the page is a
// "Fehler" line, and the pages that fit are still written.
TEST_F(QrclProgram, FullDiskKeepsEveryPageWhole) {
  WriteWholeFile(dir / "g.gdf", GalleryFile(2));
  MakePictureFiles(2);
  ASSERT_EQ(RunQrcl(dir, {"g.gdf", "/H"}).exitCode, 0);
  const std::string oldPage = ReadWholeFile(dir / "out/page-0001.htm");
  const std::string gdf = ReadWholeFile(dir / "g.gdf");
  WriteWholeFile(dir / "tpl/page.htm", "<h1>##CAPTION##</h1>" + std::string(6000, 'x'));
  // A first build of the index page, which does not fit either.
  WriteWholeFile(dir / "tpl/index.htm", std::string(6000, 'i'));
  std::filesystem::remove(dir / "out/index.htm");

  const RunResult r = RunQrclProcess(dir, {"g.gdf", "/H"}, ".settings/qrcl.ini", "C.UTF-8", 4096);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "");
  const std::string tooLarge = "\" lässt sich nicht schreiben: Die Datei ist zu groß\n";
  EXPECT_NE(r.out.find("Erzeuge Index-Seite 1 \nFehler: Datei \"out/index.htm" + tooLarge), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Erzeuge  [0/2] page-0001.htm\nFehler  [0/2] Datei \"out/page-0001.htm" + tooLarge),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Erzeuge  [1/2] page-0002.htm\nFehler  [1/2] Datei \"out/page-0002.htm" + tooLarge),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nFertig.\n"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir / "out/page-0001.htm"), oldPage);
  EXPECT_FALSE(PathExists(dir / "out/index.htm"));
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), gdf);
  EXPECT_EQ(Pages(), (std::set<std::string>{"page-0001.htm", "page-0002.htm"}));
}

// The definition file and the pictures are the user's: no page is written
// over them, whatever the settings say.
TEST_F(QrclProgram, PagesNeverReplaceTheDefinitionFileOrAPicture) {
  std::string gdf = GalleryFile(1, "    <dest-index-filename>g.gdf</dest-index-filename>\r\n");
  gdf.replace(gdf.find("<dest-dir>out</dest-dir>"), 24, "<dest-dir>.</dest-dir>");
  WriteWholeFile(dir / "g.gdf", gdf);
  MakePictureFiles(1);
  RunResult r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Erzeuge Index-Seite 1 \nFehler: Die Seite \"./g.gdf\" würde die Galerie-Datei "
                       "überschreiben und wird nicht geschrieben\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf").rfind("<?xml", 0), 0u);

  // The photo folder as destination, and the index named like a photo.
  std::filesystem::create_directories(dir / "pics");
  WriteWholeFile(dir / "pics/bild1.jpg", "photo");
  gdf = GalleryFile(1, "    <dest-index-filename>bild1.jpg</dest-index-filename>\r\n");
  gdf.replace(gdf.find("<dest-dir>out</dest-dir>"), 24, "<dest-dir>pics</dest-dir>");
  WriteWholeFile(dir / "g.gdf", gdf);
  r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Fehler: Die Seite \"pics/bild1.jpg\" würde ein Quellbild überschreiben und wird "
                       "nicht geschrieben\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadWholeFile(dir / "pics/bild1.jpg"), "photo");
}

// Temporary files that a stopped run left behind (qrcl's name for one of
// the gallery's own files, older than the run, or dated far ahead by a clock
// that ran ahead) go; anything else stays: a temporary file of another
// program (of the same form, a second before the run) is never qrcl's to
// remove, nor is one of a file that is none of the gallery's.
TEST_F(QrclProgram, LeftoverTemporaryFilesAreRemoved) {
  WriteWholeFile(dir / "g.gdf", GalleryFile(1));
  MakePictureFiles(1);
  const auto now = std::filesystem::file_time_type::clock::now();
  const auto old = now - std::chrono::hours(1);
  const auto justBefore = now - std::chrono::seconds(1);
  const auto later = now + std::chrono::minutes(1);
  const auto farAhead = now + std::chrono::hours(24 * 30);
  struct Case {
    std::string path;
    std::filesystem::file_time_type dated;
    bool removed;
  };
  const Case cases[] = {
      {".g.gdf.qrcl-0123456789ab.tmp", old, true},
      {"out/.index.htm.qrcl-00000000abcd.tmp", old, true},
      {"out/thumbs/.picture-0001.jpg.qrcl-fedcba987654.tmp", old, true},
      {"out/thumbs/.thumbnail-0001.jpg.qrcl-fedcba987654.tmp", justBefore, true},
      {"out/.page-0001.htm.qrcl-0123456789ab.tmp", later, false},  // another run's, still being written
      {"out/.page-0001.htm.qrcl-00000000ffff.tmp", farAhead, true},  // left while the clock ran ahead
      {"out/.notes.tmp", old, false},
      {"out/.index.htm.qrcl-0123456789AB.tmp", old, false},
      {"out/index.htm.qrcl-0123456789ab.tmp", old, false},
      // Not qrcl's, or of no file of this gallery.
      {"out/.thesis.odt.aaaaaaaaaaaa.tmp", justBefore, false},
      {".thesis.odt.aaaaaaaaaaaa.tmp", old, false},
      {"out/.thesis.odt.qrcl-aaaaaaaaaaaa.tmp", old, false},
      {"out/.index.htm.00000000abcd.tmp", old, false},
      {".g.gdf.0123456789ab.tmp", old, false},
      {"out/.page-0002.htm.qrcl-0123456789ab.tmp", old, false},
      {"out/thumbs/.page-0001.htm.qrcl-0123456789ab.tmp", old, false},
      {"out/.thumbnail-0001.jpg.qrcl-0123456789ab.tmp", old, false},
      {".other.gdf.qrcl-0123456789ab.tmp", old, false},
  };
  for (const Case& c : cases) {
    WriteWholeFile(dir / c.path, "x");
    std::filesystem::last_write_time(dir / c.path, c.dated);
  }
  ASSERT_EQ(RunQrcl(dir, {"g.gdf", "/H"}).exitCode, 0);
  for (const Case& c : cases) EXPECT_EQ(PathExists(dir / c.path), !c.removed) << c.path;
}

// A file name holding terminal control (a title change, a screen clear) and
// a template of binary bytes: the console shows the name escaped and not one
// byte of the template, and names a few of the template's cut placeholders
// by line, then how many more there are.
TEST_F(QrclProgram, NamesAndTemplatesNeverControlTheTerminal) {
  const std::string hostile = "x\x1b]0;PWNED\x07\x1b[2J.jpg";
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += std::string("\x1b##\x07\"\x9b##\n", 9);
  WriteWholeFile(dir / "tpl/page.htm", binary);
  WriteWholeFile(dir / "g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                "<html-template-index>tpl/index.htm</html-template-index>"
                                "<html-template-page>tpl/page.htm</html-template-page>"
                                "<dest-dir>out</dest-dir></head><data>"
                                "<image><filename>pics/x&#27;]0;PWNED&#7;&#27;[2J.jpg</filename></image>"
                                "</data></quillory>\r\n");
  std::filesystem::create_directories(dir / "pics");
  WriteWholeFile(dir / ("pics/" + hostile), "no picture");
  const RunResult r = RunQrcl(dir, {"g.gdf", "/M"});
  EXPECT_EQ(r.exitCode, 1);
  for (const char c : r.out + r.err) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == '\n') << static_cast<int>(b);
  }
  EXPECT_NE(r.out.find("pics/x\\x1B]0;PWNED\\x07\\x1B[2J.jpg: Die Datei ist kein JPEG-Bild"), std::string::npos)
      << r.out;
  size_t warnings = 0;
  for (size_t at = r.out.find("Warnung: Template \"tpl/page.htm\", Zeile "); at != std::string::npos;
       at = r.out.find("Warnung: Template \"tpl/page.htm\", Zeile ", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 10u) << r.out;
  EXPECT_NE(r.out.find("Warnung: Template \"tpl/page.htm\", Zeile 1: ein \"##\" in einem Attributwert beendet "
                       "einen Platzhalter vorzeitig"),
            std::string::npos)
      << r.out;
  const size_t broken = FindBrokenPlaceholders(binary).size();
  ASSERT_GT(broken, 10u);
  EXPECT_NE(r.out.find("Warnung: Template \"tpl/page.htm\": " + std::to_string(broken - 10) +
                       " weitere solche Stellen\n"),
            std::string::npos)
      << r.out;
}

}  // namespace

}  // namespace qrcl_integration_test
