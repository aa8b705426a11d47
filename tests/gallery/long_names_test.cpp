// Files whose names come up to the file system's limit are written like any
// other: the definition file is written back, and outputs named after their
// sources ("original" naming) are made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/ProgramMain.h"
#include "gallery_test_support.h"

namespace long_names_test {

namespace {

class LongNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestSettings();
    const long limit = pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    nameLimit = limit > 0 ? static_cast<size_t>(limit) : 255;
    WriteWholeFile(dir / "i.tpl", "##THUMBS##");
    WriteWholeFile(dir / "p.tpl", "##IMAGE##");
  }
  std::string Head(const std::string& more = "") const {
    return "<html-template-index>" + dir / "i.tpl" + "</html-template-index><html-template-page>" + dir / "p.tpl" +
           "</html-template-page><dest-dir>" + dir / "out" + "</dest-dir><thumb-width>20</thumb-width>"
           "<thumb-height>20</thumb-height>" + more;
  }
  int Run(const std::vector<std::string>& args) {
    lines.clear();
    return ProgramMain(args, [this](const std::string& l) { lines.push_back(l); });
  }
  bool Printed(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  bool PrintedStart(const std::string& start) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  std::string Transcript() const {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }
  static constexpr const char* kWriteBack = "Evtl. geänderte Werte werden zurück geschrieben";
  TempDir dir;
  size_t nameLimit = 255;
  std::vector<std::string> lines;
};

// A definition file with a name of the longest lengths is written back, so
// the next "/M" makes nothing again.
TEST_F(LongNames, DefinitionFileNamedUpToTheLimitIsWrittenBack) {
  WriteRampJpeg(dir / "a.jpg", 40, 30);
  for (const size_t length : {nameLimit - 15, nameLimit - 1, nameLimit}) {
    const std::string path = dir / (std::string(length - 4, 'g') + ".gdf");
    WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>" + Head() +
                             "</head><data><image><filename>" + dir / "a.jpg" + "</filename></image></data></quillory>\r\n");
    EXPECT_EQ(Run({path}), kExitDone) << Transcript();
    EXPECT_TRUE(Printed(kWriteBack)) << Transcript();
    EXPECT_FALSE(PrintedStart("Fehler")) << Transcript();
    TGallery g;
    ASSERT_TRUE(LoadGallery(g, path));
    EXPECT_EQ(g.PictureAt(0)->LastThumbFilename, "thumbnail-0001.jpg");

    const std::string saved = ReadWholeFile(path);
    EXPECT_EQ(Run({path, "/M"}), kExitDone) << Transcript();
    EXPECT_FALSE(Printed(kWriteBack)) << Transcript();
    EXPECT_FALSE(PrintedStart("Erzeuge  [0/1] thumbnail-")) << Transcript();
    EXPECT_EQ(ReadWholeFile(path), saved);
    std::filesystem::remove(path);
  }
}

// Thumbnails, display images and pages named after a source whose name
// brings theirs up to the limit are made and recorded.
TEST_F(LongNames, OutputsNamedUpToTheLimitAreMade) {
  // "thumbnail-" + stem + ".jpg" is the longest of the three names.
  const std::string stem(nameLimit - 14, 's');
  WriteRampJpeg(dir / (stem + ".jpg"), 40, 30);
  const std::string path = dir / "g.gdf";
  WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>" +
                           Head("<nc-thumbnails-middle>original</nc-thumbnails-middle>"
                                "<nc-images-middle>original</nc-images-middle>"
                                "<nc-imgpages-middle>original</nc-imgpages-middle>") +
                           "</head><data><image><filename>" + dir / (stem + ".jpg") +
                           "</filename></image></data></quillory>\r\n");
  EXPECT_EQ(Run({path}), kExitDone) << Transcript();
  EXPECT_FALSE(PrintedStart("Fehler")) << Transcript();
  const std::string thumb = "thumbnail-" + stem + ".jpg";
  ASSERT_EQ(thumb.size(), nameLimit);
  for (const std::string& made : {thumb, "picture-" + stem + ".jpg", "page-" + stem + ".htm"})
    EXPECT_TRUE(FileExists(dir / ("out/" + made))) << made.size();
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, path));
  EXPECT_EQ(g.PictureAt(0)->LastThumbFilename, thumb);
  EXPECT_GT(g.PictureAt(0)->LastImageFilesize, 0);
  EXPECT_EQ(Run({path, "/M"}), kExitDone) << Transcript();
  EXPECT_FALSE(Printed(kWriteBack)) << Transcript();
}

}  // namespace

}  // namespace long_names_test
