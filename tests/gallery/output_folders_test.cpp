// Output folders that cannot be made: one "Fehler" line naming the folder and
// the system's reason, and nothing that would go into it is attempted.
#include "gallery/OutputFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/ProgramMain.h"
#include "gallery_test_support.h"

namespace output_folders_test {

namespace {

struct TFolderCase {
  const char* Name;
  const char* Option;      // build mode on the command line
  const char* Blocker;     // a regular file made at this path (under the test folder)
  const char* DestDir;     // folders of the definition file, under the test folder
  const char* ThumbsDir;   // "" = the destination folder
  const char* Expected;    // the one "Fehler" line, "@" standing for the test folder
};

const TFolderCase kFolderCases[] = {
    {"destination_below_a_file", "", "out", "out/site", "", "Fehler: Verzeichnis \"@out/site\" lässt sich nicht anlegen: Ist kein Verzeichnis"},
    {"destination_is_a_file", "/M", "site", "site", "", "Fehler: Verzeichnis \"@site\" lässt sich nicht anlegen: Ist kein Verzeichnis"},
    {"thumbnails_below_a_file", "", "thumbs", "site", "thumbs/small",
     "Fehler: Verzeichnis \"@thumbs/small\" lässt sich nicht anlegen: Ist kein Verzeichnis"},
};

class OutputFolders : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(OutputFolders, AFolderThatCannotBeMadeIsOneLineAndNothingGoesThere) {
  const TFolderCase& c = GetParam();
  ResetTestSettings();
  TempDir dir;
  WriteWholeFile(dir / c.Blocker, "not a folder");
  WriteWholeFile(dir / "i.tpl", "##IMGCOUNT##");
  WriteWholeFile(dir / "p.tpl", "##CAPTION##");
  std::string head = "<html-template-index>" + dir / "i.tpl" + "</html-template-index><html-template-page>" +
                     dir / "p.tpl" + "</html-template-page><dest-dir>" + dir / c.DestDir + "</dest-dir>";
  if (*c.ThumbsDir) head += "<thumbs-dest-dir>" + dir / c.ThumbsDir + "</thumbs-dest-dir>";
  std::string data;
  for (int i = 1; i <= 3; ++i) {
    // Pictures recorded as made, so that pages alone can be built too.
    data += "<image><filename>" + dir / ("p" + std::to_string(i) + ".jpg") +
            "</filename><original-width>4</original-width><original-height>3</original-height>"
            "<last-thumb-width>4</last-thumb-width><last-thumb-height>3</last-thumb-height>"
            "<last-image-width>4</last-image-width><last-image-height>3</last-image-height></image>";
  }
  const std::string gdf = dir / "g.gdf";
  WriteWholeFile(gdf, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory><head>" + head + "</head><data>" +
                          data + "</data></quillory>\r\n");

  std::vector<std::string> lines;
  std::vector<std::string> args = {gdf};
  if (*c.Option) args.push_back(c.Option);
  const int code = ProgramMain(args, [&lines](const std::string& l) { lines.push_back(l); });

  std::vector<std::string> errors, made;
  for (const std::string& l : lines) {
    if (l.rfind("Fehler", 0) == 0) errors.push_back(l);
    if (l.rfind("Erzeuge", 0) == 0) made.push_back(l);
  }
  std::string expected = c.Expected;
  expected.replace(expected.find('@'), 1, dir.Path() + "/");
  EXPECT_EQ(code, kExitWithErrors) << c.Name;
  EXPECT_EQ(errors, std::vector<std::string>{expected}) << c.Name;
  // Neither pictures nor pages were tried, and the file in the way is untouched.
  EXPECT_TRUE(made.empty()) << c.Name << ": " << made.front();
  EXPECT_EQ(ReadWholeFile(dir / c.Blocker), "not a folder") << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFolders, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<TFolderCase>& i) { return std::string(i.param.Name); });

TEST(OutputFoldersPrepared, MissingFoldersAreMadeAndEachIsCheckedOnce) {
  TempDir dir;
  TGallery g;
  g.DestDir = dir / "site";
  g.ThumbsDestDir = dir / "site/thumbs";
  g.ImgDestDir = dir / "site/thumbs/";  // the same folder spelt differently
  // Pages only: the picture folders are neither made nor checked.
  EXPECT_TRUE(PrepareOutputFolders(g, false).empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "site"));
  EXPECT_FALSE(std::filesystem::exists(dir / "site/thumbs"));
  EXPECT_TRUE(PrepareOutputFolders(g, true).empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "site/thumbs"));
  // A file where the page folder belongs: one message, not one per folder
  // below it.
  std::filesystem::remove_all(dir / "site");
  WriteWholeFile(dir / "site", "");
  EXPECT_EQ(PrepareOutputFolders(g, true).size(), 1u);
}

}  // namespace

}  // namespace output_folders_test
