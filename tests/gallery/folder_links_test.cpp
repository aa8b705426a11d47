// A thumbnail or display-image folder of its own whose URL prefix does not
// lead there from the pages: one warning naming both settings, the URL a
// page would use and the prefix that would fit.
#include "gallery/FolderLinks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery_test_support.h"

namespace folder_links_test {

namespace {

struct TLinkCase {
  const char* Name;
  const char* ThumbsDir;   // under the test folder ("" for none)
  const char* ThumbsPrefix;
  const char* ImgDir;      // under the test folder, or ":=thumbs" ("" for none)
  const char* ImgPrefix;
  // The warnings expected, "@" standing for the test folder; "" for none.
  const char* ThumbsWarning;
  const char* ImgWarning;
};

// The pages go to "@web/".
const TLinkCase kLinkCases[] = {
    {"prefix_leads_there", "web/thumbs", "thumbs", "web/images", "images", "", ""},
    {"dot_and_final_slash", "web/thumbs", "./thumbs/", "web/a/b", "a/./b/", "", ""},
    {"encoded_blank", "web/my thumbs", "my%20thumbs", "web/my images", "my images", "", ""},
    {"round_about", "web/thumbs", "../web/thumbs", "", "", "", ""},
    {"sibling_folder", "thumbs", "../thumbs", "", "", "", ""},
    {"absolute_urls_are_trusted", "elsewhere", "/gallery/thumbs", "images", "https://cdn.example.org/i", "", ""},
    {"shared_folder", "web/thumbs", "thumbs", ":=thumbs", "", "", ""},
    {"empty_prefix", "web/thumbs", "", "", "",
     "thumbs-dest-dir \"@web/thumbs\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit thumbs-url-prefix "
     "\"\" verweisen sie auf \"thumbnail-0001.jpg\"; passend wäre thumbs-url-prefix \"thumbs\"",
     ""},
    {"other_name", "web/t", "bilder", "web/images", "img",
     "thumbs-dest-dir \"@web/t\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit thumbs-url-prefix "
     "\"bilder\" verweisen sie auf \"bilder/thumbnail-0001.jpg\"; passend wäre thumbs-url-prefix \"t\"",
     "img-dest-dir \"@web/images\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit img-url-prefix "
     "\"img\" verweisen sie auf \"img/picture-0001.jpg\"; passend wäre img-url-prefix \"images\""},
    {"encoded_twice", "web/my thumbs", "my%2520thumbs", "", "",
     "thumbs-dest-dir \"@web/my thumbs\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit "
     "thumbs-url-prefix \"my%2520thumbs\" verweisen sie auf \"my%2520thumbs/thumbnail-0001.jpg\"; passend "
     "wäre thumbs-url-prefix \"my thumbs\"",
     ""},
    // A folder named with a "%" is reached by a prefix with "%25" in its
    // place; the prefix already set is never what is suggested.
    {"percent_in_the_folder_name", "web/my%20thumbs", "my%20thumbs", "", "",
     "thumbs-dest-dir \"@web/my%20thumbs\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit "
     "thumbs-url-prefix \"my%20thumbs\" verweisen sie auf \"my%20thumbs/thumbnail-0001.jpg\"; passend wäre "
     "thumbs-url-prefix \"my%2520thumbs\"",
     ""},
    {"percent_in_the_folder_name_reached", "web/my%20thumbs", "my%2520thumbs", "web/100%", "100%25", "", ""},
    {"beside_the_pages", "thumbs", "thumbs", "", "",
     "thumbs-dest-dir \"@thumbs\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit thumbs-url-prefix "
     "\"thumbs\" verweisen sie auf \"thumbs/thumbnail-0001.jpg\"; passend wäre thumbs-url-prefix \"../thumbs\"",
     ""},
    {"the_pages_folder_itself", "web", "thumbs", "", "",
     "thumbs-dest-dir \"@web\" ist von den Seiten in \"@web/\" aus nicht erreichbar: mit thumbs-url-prefix "
     "\"thumbs\" verweisen sie auf \"thumbs/thumbnail-0001.jpg\"; passend wäre ein leerer thumbs-url-prefix",
     ""},
};

std::string Placed(const std::string& text, const std::string& folder) {
  std::string out = text;
  for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + folder.size()))
    out.replace(at, 1, folder);
  return out;
}

class FolderLinks : public ::testing::TestWithParam<TLinkCase> {
 protected:
  void SetUp() override { ResetTestSettings(); }
  TempDir dir;
};

TEST_P(FolderLinks, WarnsOnlyWhenThePrefixMissesTheFolder) {
  const TLinkCase& c = GetParam();
  const std::string root = IncludeTrailingPathDelimiter(dir.Path());
  const auto under = [&](const char* path) { return *path == '\0' || *path == ':' ? std::string(path) : root + path; };
  TGallery g;
  g.DestDir = root + "web/";
  g.ThumbsDestDir = under(c.ThumbsDir);
  g.ThumbsUrlPrefix = c.ThumbsPrefix;
  g.ImgDestDir = under(c.ImgDir);
  g.ImgUrlPrefix = c.ImgPrefix;
  g.AddPicture()->Filename = root + "IMG_1.JPG";
  bool changed = false;
  AssignFileNames(g, changed, false);
  std::vector<std::string> expected;
  if (*c.ThumbsWarning != '\0') expected.push_back(Placed(c.ThumbsWarning, root));
  if (*c.ImgWarning != '\0') expected.push_back(Placed(c.ImgWarning, root));
  EXPECT_EQ(UnreachableFolderWarnings(g), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderLinks, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<TLinkCase>& info) { return std::string(info.param.Name); });

// The same folder reached through a symbolic link is reached; a gallery
// without pictures has no link that could break.
TEST(FolderLinksBeyondText, LinksAndEmptyGalleries) {
  ResetTestSettings();
  TempDir dir;
  const std::string root = IncludeTrailingPathDelimiter(dir.Path());
  std::filesystem::create_directories(root + "web");
  std::filesystem::create_directories(root + "store/thumbs");
  std::filesystem::create_directory_symlink(root + "store/thumbs", root + "web/thumbs");
  TGallery g;
  g.DestDir = root + "web/";
  g.ThumbsDestDir = root + "store/thumbs";
  g.ThumbsUrlPrefix = "thumbs";
  EXPECT_TRUE(UnreachableFolderWarnings(g).empty());
  g.ThumbsUrlPrefix = "elsewhere";
  EXPECT_TRUE(UnreachableFolderWarnings(g).empty());
  g.AddPicture()->Filename = root + "a.jpg";
  EXPECT_EQ(UnreachableFolderWarnings(g).size(), 1u);
  g.ThumbsUrlPrefix = "thumbs";
  EXPECT_TRUE(UnreachableFolderWarnings(g).empty());
}

}  // namespace

}  // namespace folder_links_test
