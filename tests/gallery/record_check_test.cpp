// A definition file that cannot be written back is found before the first
// picture: a run that would have to record something (names, pictures made
// anew, a GUID) stops with exit code 2 and makes nothing, while a run that
// has nothing to record (a "/M" with nothing changed, a remade thumbnail of
// the recorded size) runs as ever.
#include "gallery/RecordCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gallery_test_support.h"
#include "process_support.h"

namespace record_check_test {

namespace {

class RecordCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePlainTemplates(dir / "tpl");
    std::filesystem::create_directories(dir / "pics");
    WriteRampJpeg(dir / "pics/a.jpg", 320, 240);
    WriteRampJpeg(dir / "pics/b.jpg", 240, 320);
    WriteWholeFile(gdf, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                        "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                        "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                        "    <dest-dir>out</dest-dir>\r\n"
                        "  </head>\r\n  <data>\r\n"
                        "    <image><filename>pics/a.jpg</filename></image>\r\n"
                        "    <image><filename>pics/b.jpg</filename></image>\r\n"
                        "  </data>\r\n</quillory>\r\n");
  }
  RunResult Run(const std::vector<std::string>& args) { return RunQrclProcess(dir, args, "qrcl.ini", "C.UTF-8"); }
  void ReadOnly(bool on) { ::chmod(gdf.c_str(), on ? 0444 : 0644); }

  TempDir dir;
  const std::string gdf = dir / "g.gdf";
  const std::string stop =
      "\nFehler: Galerie-Datei \"g.gdf\" lässt sich nicht schreiben: Keine Berechtigung; dieser Lauf könnte nicht "
      "verzeichnen, was er erzeugt, und erzeugt darum nichts\n";
};

TEST_F(RecordCheck, TheWriteProblemIsTheReplacementsOwn) {
  EXPECT_EQ(DefinitionWriteProblem(gdf), "");
  ReadOnly(true);
  EXPECT_EQ(DefinitionWriteProblem(gdf), "lässt sich nicht schreiben: Keine Berechtigung");
}

// Nothing recorded yet: the run stops before the first picture.
TEST_F(RecordCheck, AFirstRunOnAReadOnlyFileMakesNothing) {
  const std::string before = ReadWholeFile(gdf);
  ReadOnly(true);
  for (const char* mode : {"", "/M"}) {
    std::vector<std::string> args = {"g.gdf"};
    if (*mode != '\0') args.push_back(mode);
    const RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << mode;
    EXPECT_EQ(r.out, kBanner + "Lese Galerie-Datei g.gdf" + stop) << mode;
    EXPECT_FALSE(PathExists(dir / "out")) << mode;
    EXPECT_EQ(ReadWholeFile(gdf), before);
  }
}

// Once all is recorded, a read-only file is no obstacle to a run that
// records nothing new; one that would (an edited source, a GUID to make)
// stops.
TEST_F(RecordCheck, OnlyARunWithSomethingToRecordStops) {
  ASSERT_EQ(Run({"g.gdf"}).exitCode, 0);
  const std::string recorded = ReadWholeFile(gdf);
  ReadOnly(true);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void()> change;
    int exitCode;
  } const cases[] = {
      {"nothing changed, /M", {"g.gdf", "/M"}, [] {}, 0},
      {"nothing changed, /H", {"g.gdf", "/H"}, [] {}, 0},
      {"nothing changed, full build", {"g.gdf"}, [] {}, 0},
      {"a thumbnail deleted: made again at its recorded size",
       {"g.gdf", "/M"},
       [this] { std::filesystem::remove(dir / "out/thumbnail-0001.jpg"); },
       0},
      {"a source edited", {"g.gdf", "/M"}, [this] { WriteRampJpeg(dir / "pics/b.jpg", 200, 300); }, 2},
      {"a template that asks for a GUID", {"g.gdf", "/H"},
       [this] { WriteWholeFile(dir / "tpl/page.htm", "##IMAGE## ##IMGGUID##"); }, 2},
  };
  for (const Case& c : cases) {
    c.change();
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find(stop) != std::string::npos, c.exitCode == 2) << c.what << "\n" << r.out;
    EXPECT_EQ(ReadWholeFile(gdf), recorded) << c.what;
  }
  EXPECT_TRUE(PathExists(dir / "out/thumbnail-0001.jpg"));
}

// The forecast asks the build's own rule which outputs are stale: a run it
// stops for a read-only file would have recorded something, and one it
// lets run records nothing, also for records no build writes (a negative
// width, a display image of 0 bytes).
TEST_F(RecordCheck, TheForecastFollowsTheBuildsRule) {
  ASSERT_EQ(Run({"g.gdf"}).exitCode, 0);
  const std::string recorded = ReadWholeFile(gdf);
  auto replaceValue = [this](const std::string& element, const std::string& value) {
    std::string text = ReadWholeFile(gdf);
    const std::string open = "<" + element + ">";
    const size_t at = text.find(open) + open.size();
    text.replace(at, text.find('<', at) - at, value);
    WriteWholeFile(gdf, text);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool records;
  } const cases[] = {
      {"nothing changed", [] {}, false},
      {"a thumbnail deleted", [this] { std::filesystem::remove(dir / "out/thumbnail-0001.jpg"); }, false},
      {"a source edited", [this] { WriteRampJpeg(dir / "pics/a.jpg", 200, 300); }, true},
      {"a negative thumbnail width recorded", [&] { replaceValue("last-thumb-width", "-1"); }, true},
      {"a display image of 0 bytes, recorded so",
       [&] {
         replaceValue("last-image-filesize", "0");
         WriteWholeFile(dir / "out/picture-0001.jpg", "");
       },
       true},
  };
  for (const Case& c : cases) {
    // From the recorded state: what the forecast says, and what a build
    // that may write the file records.
    auto start = [&] {
      ReadOnly(false);
      WriteWholeFile(gdf, recorded);
      EXPECT_EQ(Run({"g.gdf"}).exitCode, 0) << c.what;
      c.change();
      return ReadWholeFile(gdf);
    };
    start();
    ReadOnly(true);
    const RunResult forecast = Run({"g.gdf", "/M"});
    EXPECT_EQ(forecast.exitCode == 2, c.records) << c.what << "\n" << forecast.out;
    const std::string before = start();
    ASSERT_EQ(Run({"g.gdf", "/M"}).exitCode, 0) << c.what;
    EXPECT_EQ(ReadWholeFile(gdf) != before, c.records) << c.what;
  }
  ReadOnly(false);
}

}  // namespace

}  // namespace record_check_test
