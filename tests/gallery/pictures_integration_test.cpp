// Runs the built qrcl program as a process on a gallery of generated JPEG
// pictures in its three modes and checks the console transcript, the files
// it writes and the sizes of the thumbnails and display images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery_test_support.h"
#include "process_support.h"
#include "platform/gdi/canvas/jpeg.h"
#include "tests/support/libjpeg_writer.h"

namespace pictures_integration_test {

namespace {

RunResult RunQrcl(const TempDir& dir, const std::vector<std::string>& args) {
  return RunQrclProcess(dir, args, "qrcl.ini", "C.UTF-8");
}

std::pair<int, int> JpegSize(const std::string& path) {
  TJPEGImage j;
  j.LoadFromFile(path);
  return {j.Width(), j.Height()};
}

class QrclPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "pics");
    WritePlainTemplates(dir / "tpl");
    WriteRampJpeg(dir / "pics/gross.jpg", 1600, 1200);   // scaled into both boxes
    WriteRampJpeg(dir / "pics/klein.jpg", 400, 300);     // copied as display image
    WriteRampJpeg(dir / "pics/hoch.jpeg", 800, 600);     // turned, then scaled
    WriteWholeFile(dir / "g.gdf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                   "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                   "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                   "    <dest-dir>out</dest-dir>\r\n"
                   "    <thumbs-dest-dir>out/thumbs</thumbs-dest-dir>\r\n"
                   "    <thumbs-url-prefix>thumbs</thumbs-url-prefix>\r\n"
                   "    <img-dest-dir>out/images</img-dest-dir>\r\n"
                   "    <img-url-prefix>images</img-url-prefix>\r\n"
                   "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
                   "    <thumb-width>150</thumb-width>\r\n    <thumb-height>150</thumb-height>\r\n"
                   "    <img-max-width>700</img-max-width>\r\n    <img-max-height>550</img-max-height>\r\n"
                   "    <jpeg-quality>80</jpeg-quality>\r\n"
                   "  </head>\r\n  <data>\r\n"
                   "    <image><filename>pics/gross.jpg</filename></image>\r\n"
                   "    <image><filename>pics/klein.jpg</filename></image>\r\n"
                   "    <image><filename>pics/hoch.jpeg</filename><rotate>90</rotate></image>\r\n"
                   "  </data>\r\n</quillory>\r\n");
  }

  std::set<std::string> Files(const std::string& sub) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir / sub))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }

  // `hint`: the line on where relative paths count from, when a source is missing.
  static std::string Transcript(const std::vector<std::string>& pictureLines, bool writesBack,
                                const std::string& hint = "") {
    std::string s = kBanner + "Lese Galerie-Datei g.gdf\n";
    for (int i = 0; i < 3; ++i) s += "Lese Metadaten  [" + std::to_string(i) + "/3] \n";
    for (const auto& l : pictureLines) s += l + "\n";
    s += "Erzeuge Index-Seite 1 \n";
    for (int i = 0; i < 3; ++i) s += "Erzeuge  [" + std::to_string(i) + "/3] page-000" + std::to_string(i + 1) + ".htm\n";
    if (!hint.empty()) s += hint + "\n";
    if (writesBack) s += "Evtl. geänderte Werte werden zurück geschrieben\n";
    return s + "\nFertig.\n\n";
  }

  TempDir dir;
};

TEST_F(QrclPictures, FullChangedOnlyAndHtmlOnlyBuilds) {
  // Full build: every thumbnail and display image.
  RunResult r = RunQrcl(dir, {"g.gdf"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> all = {
      "Erzeuge  [0/3] thumbnail-0001.jpg", "Erzeuge  [0/3] picture-0001.jpg",
      "Erzeuge  [1/3] thumbnail-0002.jpg", "Erzeuge  [1/3] picture-0002.jpg",
      "Erzeuge  [2/3] thumbnail-0003.jpg", "Erzeuge  [2/3] picture-0003.jpg",
  };
  EXPECT_EQ(r.out, Transcript(all, true));
  EXPECT_EQ(Files("out"), (std::set<std::string>{"index.htm", "page-0001.htm", "page-0002.htm", "page-0003.htm"}));
  EXPECT_EQ(Files("out/thumbs"), (std::set<std::string>{"thumbnail-0001.jpg", "thumbnail-0002.jpg", "thumbnail-0003.jpg"}));
  EXPECT_EQ(Files("out/images"), (std::set<std::string>{"picture-0001.jpg", "picture-0002.jpg", "picture-0003.jpg"}));
  const std::map<std::string, std::pair<int, int>> sizes = {
      {"out/thumbs/thumbnail-0001.jpg", {150, 112}}, {"out/images/picture-0001.jpg", {700, 525}},
      {"out/thumbs/thumbnail-0002.jpg", {150, 112}}, {"out/images/picture-0002.jpg", {400, 300}},
      {"out/thumbs/thumbnail-0003.jpg", {112, 150}}, {"out/images/picture-0003.jpg", {412, 550}},
  };
  for (const auto& [file, size] : sizes) EXPECT_EQ(JpegSize(dir / file), size) << file;
  EXPECT_EQ(ReadWholeFile(dir / "out/images/picture-0002.jpg"), ReadWholeFile(dir / "pics/klein.jpg"));

  // The definition file records what was made.
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, dir / "g.gdf"));
  const TImageNode* turned = g.PictureAt(2);
  EXPECT_EQ(turned->OriginalWidth, 600);
  EXPECT_EQ(turned->OriginalHeight, 800);
  EXPECT_EQ(turned->LastImageFilename, "picture-0003.jpg");
  EXPECT_EQ(turned->LastImageWidth, 412);
  EXPECT_EQ(turned->LastImageHeight, 550);
  EXPECT_EQ(turned->LastImageFilesize, static_cast<int64_t>(ReadWholeFile(dir / "out/images/picture-0003.jpg").size()));
  EXPECT_EQ(turned->LastThumbWidth, 112);
  EXPECT_EQ(ReadWholeFile(dir / "out/page-0003.htm").find("width=\"412\" height=\"550\"") != std::string::npos, true);

  // "/M" right after: no picture is made and nothing is written back.
  const std::string gdf = ReadWholeFile(dir / "g.gdf");
  r = RunQrcl(dir, {"g.gdf", "/M"});
  EXPECT_EQ(r.out, Transcript({}, false));
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), gdf);

  // "/M" after a thumbnail was deleted makes only that one.
  std::filesystem::remove(dir / "out/thumbs/thumbnail-0002.jpg");
  r = RunQrcl(dir, {"g.gdf", "/m"});
  EXPECT_EQ(r.out, Transcript({"Erzeuge  [1/3] thumbnail-0002.jpg"}, false));
  EXPECT_EQ(JpegSize(dir / "out/thumbs/thumbnail-0002.jpg"), (std::pair<int, int>{150, 112}));

  // "/H" rewrites the pages and makes no picture; with one missing it does
  // not start at all, and "/M" then makes that one.
  const auto thumbTime = std::filesystem::last_write_time(dir / "out/thumbs/thumbnail-0001.jpg");
  r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.out, Transcript({}, false));
  EXPECT_EQ(std::filesystem::last_write_time(dir / "out/thumbs/thumbnail-0001.jpg"), thumbTime);
  std::filesystem::remove(dir / "out/images/picture-0001.jpg");
  r = RunQrcl(dir, {"g.gdf", "/H"});
  EXPECT_EQ(r.out, kBanner + "Lese Galerie-Datei g.gdf\n"
                             "Bild-Informationen fehlen  [0/3] pics/gross.jpg: das Anzeigebild "
                             "\"out/images/picture-0001.jpg\" fehlt\n"
                             "Fehler: Die alleinige Erzeugung der HTML-Dateien ist nicht "
                             "möglich, da hierzu Bild-Informationen fehlen.\n");
  r = RunQrcl(dir, {"g.gdf", "/M"});
  EXPECT_EQ(r.out, Transcript({"Erzeuge  [0/3] picture-0001.jpg"}, false));
}

// With empty prefixes and names after the source, a picture's thumbnail
// and display image would have one name in one folder: the display image
// gets another, so the thumbnail the index shows is the thumbnail.
TEST_F(QrclPictures, ThumbnailAndDisplayImageNeverShareAFile) {
  WriteRampJpeg(dir / "pics/foto.jpg", 640, 480);
  WriteWholeFile(dir / "one.gdf",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                 "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                 "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                 "    <dest-dir>one</dest-dir>\r\n"
                 "    <nc-thumbnails-prefix></nc-thumbnails-prefix>\r\n"
                 "    <nc-thumbnails-middle>original</nc-thumbnails-middle>\r\n"
                 "    <nc-images-prefix></nc-images-prefix>\r\n"
                 "    <nc-images-middle>original</nc-images-middle>\r\n"
                 "  </head>\r\n  <data>\r\n"
                 "    <image><filename>pics/foto.jpg</filename></image>\r\n"
                 "  </data>\r\n</quillory>\r\n");
  const RunResult r = RunQrcl(dir, {"one.gdf"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("Erzeuge  [0/1] foto.jpg\nErzeuge  [0/1] foto-2.jpg\n"), std::string::npos) << r.out;
  EXPECT_EQ(JpegSize(dir / "one/foto.jpg"), (std::pair<int, int>{150, 112}));
  EXPECT_EQ(JpegSize(dir / "one/foto-2.jpg"), (std::pair<int, int>{640, 480}));
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, dir / "one.gdf"));
  EXPECT_EQ(g.PictureAt(0)->DestThumbFilename, "foto.jpg");
  EXPECT_EQ(g.PictureAt(0)->DestImgFilename, "foto-2.jpg");
  EXPECT_EQ(g.PictureAt(0)->LastThumbWidth, 150);
  EXPECT_EQ(g.PictureAt(0)->LastImageWidth, 640);
  // A second run keeps the names and makes nothing.
  const std::string gdf = ReadWholeFile(dir / "one.gdf");
  EXPECT_EQ(RunQrcl(dir, {"one.gdf", "/M"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(dir / "one.gdf"), gdf);
}

TEST_F(QrclPictures, UnreadablePicturesAreReportedByName) {
  WriteWholeFile(dir / "pics/klein.jpg", "not a JPEG file");
  std::filesystem::remove(dir / "pics/hoch.jpeg");
  const RunResult r = RunQrcl(dir, {"g.gdf"});
  // Finished, but not everything was made.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Transcript({"Erzeuge  [0/3] thumbnail-0001.jpg", "Erzeuge  [0/3] picture-0001.jpg",
                               "Fehler beim Lesen von  [1/3] pics/klein.jpg: Die Datei ist kein JPEG-Bild; sie beginnt "
                               "mit den Bytes 0x6e 0x6f",
                               "Fehler beim Lesen von  [2/3] pics/hoch.jpeg: Die Datei existiert nicht",
                               "Warnung  [1/3] pics/klein.jpg: Thumbnail und Anzeigebild fehlen; die Seiten zeigen an "
                               "seiner Stelle kein Bild",
                               "Warnung  [2/3] pics/hoch.jpeg: Thumbnail und Anzeigebild fehlen; die Seiten zeigen an "
                               "seiner Stelle kein Bild"},
                              true,
                              "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" +
                                  dir.Path() + "\", in dem auch die Galerie-Datei liegt."));
  EXPECT_EQ(Files("out/thumbs"), (std::set<std::string>{"thumbnail-0001.jpg"}));
}

// A source that is gone (moved, a folder in its place, unreadable) after its
// thumbnail and display image were made is named in every mode, with the
// same line as in a full build, and the run ends with exit code 1; what was
// made from it stays.
TEST_F(QrclPictures, SourceThatIsGoneIsAnErrorInEveryMode) {
  ASSERT_EQ(RunQrcl(dir, {"g.gdf"}).exitCode, 0);
  const std::string thumb = ReadWholeFile(dir / "out/thumbs/thumbnail-0002.jpg");
  const std::string source = dir / "pics/klein.jpg";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string reason;
  };
  // Each case starts from the source moved aside (and ends with it put back).
  std::vector<Case> cases = {
      {"moved", [] {}, "Die Datei existiert nicht"},
      {"a folder in its place", [&] { std::filesystem::create_directory(source); },
       "Das ist ein Verzeichnis, keine Bilddatei"},
  };
  // Without read permission (which the superuser does not need).
  if (geteuid() != 0)
    cases.push_back({"unreadable",
                     [&] {
                       std::filesystem::copy_file(dir / "klein.jpg", source);
                       std::filesystem::permissions(source, std::filesystem::perms::none);
                     },
                     "Datei \"" + source + "\" lässt sich nicht öffnen: Keine Berechtigung"});
  for (const Case& c : cases) {
    std::filesystem::rename(source, dir / "klein.jpg");
    c.spoil();
    for (const std::string mode : {"", "/M", "/H"}) {
      std::vector<std::string> args = {"g.gdf"};
      if (!mode.empty()) args.push_back(mode);
      const RunResult r = RunQrcl(dir, args);
      EXPECT_EQ(r.exitCode, 1) << c.what << " " << mode << "\n" << r.out;
      const std::string line = "\nFehler beim Lesen von  [1/3] pics/klein.jpg: " + c.reason + "\n";
      EXPECT_NE(r.out.find(line), std::string::npos) << c.what << " " << mode << "\n" << r.out;
      EXPECT_EQ(r.out.find("Fehler", r.out.find(line) + line.size()), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("[1/3] thumbnail-0002.jpg"), std::string::npos) << r.out;
      EXPECT_EQ(ReadWholeFile(dir / "out/thumbs/thumbnail-0002.jpg"), thumb);
    }
    std::filesystem::remove_all(source);
    std::filesystem::rename(dir / "klein.jpg", source);
  }
}

// A camera picture stored on its side with rotate "auto" comes out upright
// (encoded, not copied), and "auto" survives the rewritten definition file; a
// JPEG cut short is made from what can be decoded and reported by name.
TEST_F(QrclPictures, AutoRotationAndDamagedDataThroughTheProgram) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(400, 300);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, 90, bytes);
  bytes = JpegWithOrientation(bytes, 6);
  WriteWholeFile(dir / "pics/klein.jpg", std::string(bytes.begin(), bytes.end()));
  const std::string big = ReadWholeFile(dir / "pics/gross.jpg");
  WriteWholeFile(dir / "pics/gross.jpg", big.substr(0, big.size() / 2));
  std::string gdf = ReadWholeFile(dir / "g.gdf");
  const std::string klein = "<filename>pics/klein.jpg</filename>";
  gdf.replace(gdf.find(klein), klein.size(), klein + "<rotate>auto</rotate>");
  WriteWholeFile(dir / "g.gdf", gdf);

  const RunResult r = RunQrcl(dir, {"g.gdf"});
  EXPECT_NE(r.out.find("\nFehler  [0/3] pics/gross.jpg: Die JPEG-Datei endet vorzeitig\n"), std::string::npos) << r.out;
  EXPECT_EQ(JpegSize(dir / "out/images/picture-0001.jpg"), std::make_pair(700, 525));
  EXPECT_EQ(JpegSize(dir / "out/images/picture-0002.jpg"), std::make_pair(300, 400));
  EXPECT_EQ(JpegSize(dir / "out/thumbs/thumbnail-0002.jpg"), std::make_pair(112, 150));
  EXPECT_NE(ReadWholeFile(dir / "g.gdf").find("<rotate>auto</rotate>"), std::string::npos);
}

}  // namespace

}  // namespace pictures_integration_test
