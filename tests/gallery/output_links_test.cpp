// A symbolic link that stands at the name of an output (a thumbnail, a
// display image, a page, an index page) is replaced by the output: the run
// writes nothing through it, so no file outside the output folders changes
// or comes into being, whatever the link names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "gallery_test_support.h"
#include "process_support.h"

namespace output_links_test {

namespace {

RunResult RunQrcl(const TempDir& dir, const std::vector<std::string>& args) {
  return RunQrclProcess(dir, args, "qrcl.ini", "C.UTF-8");
}

// Every regular file below `folder` with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadWholeFile(e.path().string());
  return files;
}

class OutputLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "pics");
    std::filesystem::create_directories(dir / "web");
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directories(dir / "other");
    WritePlainTemplates(dir / "tpl");
    WriteRampJpeg(dir / "pics/gross.jpg", 1600, 1200);  // scaled: an encoded display image
    WriteRampJpeg(dir / "pics/klein.jpg", 400, 300);    // copied as its display image
    WriteWholeFile(dir / "outside/notes.txt", "my notes");
    WriteWholeFile(dir / "outside/locked.txt", "read-only notes");
    std::filesystem::permissions(dir / "outside/locked.txt", std::filesystem::perms::owner_read);
    WriteWholeFile(dir / "other/g.gdf", "<quillory><head/><data/></quillory>");
    WriteWholeFile(dir / "g.gdf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                   "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                   "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                   "    <dest-dir>web</dest-dir>\r\n"
                   "  </head>\r\n  <data>\r\n"
                   "    <image><filename>pics/gross.jpg</filename></image>\r\n"
                   "    <image><filename>pics/klein.jpg</filename></image>\r\n"
                   "  </data>\r\n</quillory>\r\n");
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (dir / ("web/" + name)).c_str()), 0) << name;
  }
  TempDir dir;
};

TEST_F(OutputLinks, ALinkAtAnOutputNameIsReplacedNeverWrittenThrough) {
  const std::map<std::string, std::string> links = {
      {"thumbnail-0001.jpg", "../outside/notes.txt"},
      {"picture-0001.jpg", "../outside/locked.txt"},
      {"thumbnail-0002.jpg", "../outside/new-thumbnail.jpg"},  // names nothing yet
      {"picture-0002.jpg", "../outside/notes.txt"},
      {"page-0001.htm", "../other/g.gdf"},
      {"page-0002.htm", "../outside/new-page.htm"},
      {"index.htm", "../outside/notes.txt"},
  };
  for (const auto& [name, target] : links) Link(name, target);
  const auto outsideBefore = FilesBelow(dir / "outside");
  const auto otherBefore = FilesBelow(dir / "other");

  for (const char* mode : {"", "/M", "/H"}) {
    SCOPED_TRACE(mode);
    const RunResult r = RunQrcl(dir, *mode ? std::vector<std::string>{"g.gdf", mode} : std::vector<std::string>{"g.gdf"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Fehler"), std::string::npos) << r.out;
    EXPECT_EQ(FilesBelow(dir / "outside"), outsideBefore);
    EXPECT_EQ(FilesBelow(dir / "other"), otherBefore);
    for (const auto& [name, target] : links) {
      const std::string path = dir / ("web/" + name);
      EXPECT_FALSE(IsSymbolicLink(path)) << name;
      EXPECT_TRUE(FileExists(path)) << name;
    }
  }
  // What was made is the gallery's: the pictures are JPEG files, the pages
  // are pages.
  EXPECT_EQ(ReadWholeFile(dir / "web/thumbnail-0001.jpg").substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(ReadWholeFile(dir / "web/picture-0002.jpg"), ReadWholeFile(dir / "pics/klein.jpg"));
  EXPECT_NE(ReadWholeFile(dir / "web/page-0001.htm").find("picture-0001.jpg"), std::string::npos);
  // No temporary file stays anywhere.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
    EXPECT_FALSE(IsReplacementTempName(e.path().filename().string())) << e.path();
}

// A link put at the name of a thumbnail or display image that was made is
// no output of the gallery's: /M makes it again, in place of the link.
TEST_F(OutputLinks, ALinkAtAMadeOutputIsMadeAgainByM) {
  const RunResult full = RunQrcl(dir, {"g.gdf"});
  ASSERT_EQ(full.exitCode, 0) << full.out << full.err;
  for (const char* name : {"thumbnail-0001.jpg", "picture-0001.jpg", "picture-0002.jpg"}) {
    std::filesystem::remove(dir / (std::string("web/") + name));
    Link(name, "../outside/notes.txt");
  }
  const auto outsideBefore = FilesBelow(dir / "outside");
  const RunResult m = RunQrcl(dir, {"g.gdf", "/M"});
  EXPECT_EQ(m.exitCode, 0) << m.out << m.err;
  EXPECT_EQ(FilesBelow(dir / "outside"), outsideBefore);
  for (const char* name : {"thumbnail-0001.jpg", "picture-0001.jpg", "picture-0002.jpg"}) {
    const std::string path = dir / (std::string("web/") + name);
    EXPECT_FALSE(IsSymbolicLink(path)) << name;
    EXPECT_EQ(ReadWholeFile(path).substr(0, 2), "\xFF\xD8") << name;
  }
  EXPECT_EQ(ReadWholeFile(dir / "web/picture-0002.jpg"), ReadWholeFile(dir / "pics/klein.jpg"));
}

}  // namespace

}  // namespace output_links_test
