// Builds the bundled example gallery with the qrcl program and has HTML Tidy
// check every page it writes: the example is what a new user copies, so its
// templates must give clean HTML, also for a picture without a description.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery_test_support.h"
#include "process_support.h"
#include "tests/support/outside_tools.h"

namespace example_gallery_interop_test {

namespace {

namespace fs = std::filesystem;

// The project's own folder: the test data lies in tests/data below it.
fs::path SourceRoot() { return fs::path(QRCL_TEST_DATA).parent_path().parent_path(); }

// Removes the first line of `text` that contains `needle` (with its line end).
std::string WithoutLine(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  if (at == std::string::npos) return text;
  const size_t start = text.rfind('\n', at) + 1;
  const size_t end = text.find('\n', at);
  return text.substr(0, start) + (end == std::string::npos ? "" : text.substr(end + 1));
}

TEST(InteropExampleGallery, EveryPageIsCleanHtml) {
  TempDir dir;
  const fs::path example = dir / "example";
  fs::create_directories(example);
  for (const char* part : {"templates", "photos"})
    fs::copy(SourceRoot() / "example" / part, example / part, fs::copy_options::recursive);
  // The second picture loses its description: its page must stay clean too.
  const std::string gdf = ReadWholeFile((SourceRoot() / "example/gallery.gdf").string());
  const std::string edited = WithoutLine(gdf, "Ein Segelboot kehrt heim");
  ASSERT_NE(edited, gdf);
  WriteWholeFile((example / "gallery.gdf").string(), edited);

  const RunResult run = RunQrclProcess(dir, {"example/gallery.gdf"}, "qrcl.ini", "C.UTF-8");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  int pages = 0;
  for (const auto& entry : fs::directory_iterator(example / "output")) {
    if (entry.path().extension() != ".htm") continue;
    ++pages;
    std::string report;
    // tidy exits 0 only when it has nothing to say; its messages go to stderr.
    const bool clean = RunShell("tidy -q -e '" + entry.path().string() + "' 2>&1", &report);
    EXPECT_TRUE(clean && report.empty()) << entry.path().filename() << ":\n" << report;
  }
  EXPECT_EQ(pages, 8);  // one index page and seven picture pages

  const std::string page = ReadWholeFile((example / "output/page-0002.htm").string());
  // The main picture is described by its caption.
  EXPECT_NE(page.find("<img src=\"images/picture-0002.jpg\" alt=\"Sonnenuntergang &uuml;ber dem Meer\""),
            std::string::npos);
  // The neighbours' thumbnails lead to their pages.
  EXPECT_NE(page.find("<a href=\"page-0001.htm\" rel=\"prev\" title=\"voriges Bild\"><img src=\"thumbs/thumbnail-0001.jpg\""),
            std::string::npos);
  EXPECT_NE(page.find("<a href=\"page-0003.htm\" rel=\"next\" title=\"nächstes Bild\"><img src=\"thumbs/thumbnail-0003.jpg\""),
            std::string::npos);
  // The camera names its maker once.
  EXPECT_NE(page.find("<dt>Kamera</dt><dd>Quillory Optics QX-1 Synthetik</dd>"), std::string::npos);
}

}  // namespace

}  // namespace example_gallery_interop_test
