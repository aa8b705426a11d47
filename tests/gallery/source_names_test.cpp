// Pictures whose file names are no UTF-8 (Latin-1 or Windows-1252 bytes
// from an old system): the definition file holds the name's Windows-1252
// reading as text, as the README's listing writes it, and qrcl finds the
// file by its bytes, writes the same text back and names its outputs in
// text. A file written with the raw bytes (by the listing as it was
// before) is read too, and mended to text.
#include "gallery/SourceNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gallery_test_support.h"
#include "platform/encoding.h"
#include "process_support.h"

namespace source_names_test {

namespace {

// Every single byte above ASCII, as a name on disk, is found again from
// the text written for it; a name that is UTF-8 is its own text.
TEST(SourceNames, EveryByteComesBackFromItsText) {
  TempDir dir;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string name = dir / ("bild-" + std::string(1, static_cast<char>(b)) + ".jpg");
    WriteWholeFile(name, "x");
    const std::string text = TextOfSourceName(name);
    EXPECT_TRUE(IsValidUtf8(text)) << b;
    EXPECT_NE(text, name) << b;
    EXPECT_EQ(DiskNameOfSource(text), name) << b;
    std::filesystem::remove(name);
    // Without the file, the text stays as it is written.
    EXPECT_EQ(DiskNameOfSource(text), text) << b;
  }
  const std::string utf8 = dir / "Köln.jpg";
  WriteWholeFile(utf8, "x");
  EXPECT_EQ(TextOfSourceName(utf8), utf8);
  EXPECT_EQ(DiskNameOfSource(utf8), utf8);
  // A Latin-1 reading (byte 0x80 as U+0080, as iconv's ISO-8859-1 gives it)
  // finds the same file as the Windows-1252 one (the euro sign).
  const std::string euro = dir / "preis-\x80.jpg";
  WriteWholeFile(euro, "x");
  EXPECT_EQ(DiskNameOfSource(dir / "preis-\xC2\x80.jpg"), euro);
  EXPECT_EQ(DiskNameOfSource(dir / "preis-€.jpg"), euro);
}

class SourceNamesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePlainTemplates(dir / "tpl");
    std::filesystem::create_directories(dir / "photos");
    WriteRampJpeg(dir / "photos/caf\xE9.jpg", 64, 48);
  }
  std::string Gdf(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
           "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
           "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
           "    <dest-dir>out</dest-dir>\r\n"
           "    <nc-thumbnails-middle>original</nc-thumbnails-middle>\r\n"
           "  </head>\r\n  <data>\r\n"
           "    <image>\r\n      <filename xml:space=\"preserve\">" + name + "</filename>\r\n"
           "      <caption>Köln</caption>\r\n    </image>\r\n"
           "  </data>\r\n</quillory>\r\n";
  }
  TempDir dir;
};

TEST_F(SourceNamesRun, ALatin1NameIsFoundAndKept) {
  struct Case {
    const char* what;
    std::string name;     // as the definition file holds it
    std::string warning;  // "" for none
  } const cases[] = {
      {"the text the listing writes", "photos/café.jpg", ""},
      {"the raw bytes of an older listing", "photos/caf\xE9.jpg",
       "Warnung: g.gdf enthält Bytes, die kein UTF-8 sind; sie werden als Windows-1252 gelesen.\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "out");
    WriteWholeFile(dir / "g.gdf", Gdf(c.name));
    const RunResult r = RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8");
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("Fehler"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("Warnung") != std::string::npos, !c.warning.empty()) << c.what << "\n" << r.out;
    // Written back as text, with the caption's umlaut untouched.
    const std::string written = ReadWholeFile(dir / "g.gdf");
    EXPECT_TRUE(IsValidUtf8(written)) << c.what;
    EXPECT_NE(written.find(">photos/café.jpg</filename>"), std::string::npos) << c.what << "\n" << written;
    EXPECT_NE(written.find("<caption>Köln</caption>"), std::string::npos) << c.what;
    // The thumbnail's name is made of the text.
    EXPECT_TRUE(PathExists(dir / "out/thumbnail-café.jpg")) << c.what;
    // The next "/M" finds everything made and the file as it is.
    const RunResult again = RunQrclProcess(dir, {"g.gdf", "/M"}, "qrcl.ini", "C.UTF-8");
    EXPECT_EQ(again.exitCode, 0) << c.what << "\n" << again.out;
    EXPECT_EQ(again.out.find("Erzeuge  [0/1] thumbnail"), std::string::npos) << c.what << "\n" << again.out;
    EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), written) << c.what;
  }
}

// A name that is found neither as text nor as bytes is reported as missing
// and kept as written; its bytes reach the console escaped.
TEST_F(SourceNamesRun, AMissingNameIsKeptAsWritten) {
  WriteWholeFile(dir / "g.gdf", Gdf("photos/na\xEFve.jpg"));
  const RunResult r = RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Fehler beim Lesen von  [0/1] photos/naïve.jpg: Die Datei existiert nicht\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(ReadWholeFile(dir / "g.gdf").find(">photos/naïve.jpg</filename>"), std::string::npos);
}

// The listing the README gives, run on names in UTF-8, Latin-1 and
// Windows-1252 (one byte that Windows-1252 leaves undefined among them),
// makes a list from which qrcl finds every picture.
TEST_F(SourceNamesRun, TheReadmeListingAndTheReaderAgree) {
  const std::string readme = ReadWholeFile(
      (std::filesystem::path(QRCL_TEST_DATA).parent_path().parent_path() / "README.md").string());
  const size_t from = readme.find("find photos -type f");
  const size_t to = readme.find("done > images.xml", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  WriteWholeFile(dir / "list.sh", readme.substr(from, to + 17 - from) + "\n");
  for (const char* name : {"preis-\x80.jpg", "odd-\x81.jpg", "Köln & <Bonn>.jpg"})
    WriteRampJpeg(dir / ("photos/" + std::string(name)), 64, 48);
  ASSERT_EQ(std::system(("cd '" + dir.Path() + "' && bash list.sh").c_str()), 0);
  const std::string images = ReadWholeFile(dir / "images.xml");
  EXPECT_TRUE(IsValidUtf8(images)) << images;
  EXPECT_NE(images.find(">photos/café.jpg<"), std::string::npos) << images;
  EXPECT_NE(images.find(">photos/preis-€.jpg<"), std::string::npos) << images;
  EXPECT_NE(images.find(">photos/Köln &amp; &lt;Bonn>.jpg<"), std::string::npos) << images;
  WriteWholeFile(dir / "g.gdf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>"
                                "<html-template-index>tpl/index.htm</html-template-index>"
                                "<html-template-page>tpl/page.htm</html-template-page>"
                                "<dest-dir>out</dest-dir></head><data>\r\n" + images + "</data></quillory>\r\n");
  const RunResult r = RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.find("Fehler"), std::string::npos) << r.out;
  EXPECT_TRUE(PathExists(dir / "out/thumbnail-0004.jpg")) << r.out;
}

}  // namespace

}  // namespace source_names_test
