#include "gallery/FileNaming.h"

#include <gtest/gtest.h>

#include "gallery/Bib.h"
#include "gallery/GalleryBib.h"
#include "gallery_test_support.h"

namespace file_naming_test {

namespace {

class FileNaming : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestSettings();
    g = std::make_unique<TGallery>();
  }
  TImageNode* Add(const std::string& file) {
    TImageNode* p = g->AddPicture();
    p->Filename = file;
    return p;
  }
  std::unique_ptr<TGallery> g;
};

TEST_F(FileNaming, NewPicturesShareOneNumberPerPictureAndASecondRunChangesNothing) {
  for (int i = 0; i < 3; ++i) Add("/pics/p" + std::to_string(i) + ".jpg");
  bool changed = false;
  AssignFileNames(*g, changed, false);
  EXPECT_TRUE(changed);
  const auto& p = g->Pictures();
  EXPECT_EQ(p[0]->DestThumbFilename, "thumbnail-0001.jpg");
  EXPECT_EQ(p[0]->DestImgFilename, "picture-0001.jpg");
  EXPECT_EQ(p[0]->DestPageFilename, "page-0001.htm");
  EXPECT_EQ(p[2]->DestThumbFilename, "thumbnail-0003.jpg");
  EXPECT_EQ(p[2]->DestPageFilename, "page-0003.htm");
  AssignFileNames(*g, changed, false);
  EXPECT_FALSE(changed);
}

TEST_F(FileNaming, CounterContinuesAfterTheLargestRecordedNumber) {
  Add("/a.jpg")->DestThumbFilename = "thumbnail-0007.jpg";
  Add("/b.jpg")->DestThumbFilename = "thumbnail-0002.jpg";
  Add("/c.jpg");
  EXPECT_EQ(MaxUsedNumber(*g), 7);
  bool changed = false;
  AssignFileNames(*g, changed, false);
  // The first two get 0008 and 0009 for their missing image and page names.
  EXPECT_EQ(g->PictureAt(0)->DestImgFilename, "picture-0008.jpg");
  EXPECT_EQ(g->PictureAt(2)->DestThumbFilename, "thumbnail-0010.jpg");
  EXPECT_EQ(g->PictureAt(2)->DestPageFilename, "page-0010.htm");
}

TEST_F(FileNaming, OriginalNamesAreLowerCasedAndMadeUnique) {
  g->NcThumbnails.Middle = nmOriginal;
  g->NcImages.Middle = nmOriginal;
  g->NcImgPages.Middle = nmOriginal;
  Add("/a/IMG_1.JPG");
  Add("/b/IMG_2.jpg");
  Add("/c/img_1.jpg");  // same base name as the first, other folder
  Add("/d/IMG_1.jpeg");
  bool changed = false;
  AssignFileNames(*g, changed, false);
  const auto& p = g->Pictures();
  EXPECT_EQ(p[0]->DestThumbFilename, "thumbnail-img_1.jpg");
  EXPECT_EQ(p[1]->DestThumbFilename, "thumbnail-img_2.jpg");
  EXPECT_EQ(p[2]->DestThumbFilename, "thumbnail-img_1-2.jpg");
  EXPECT_EQ(p[3]->DestThumbFilename, "thumbnail-img_1-3.jpg");
  EXPECT_EQ(p[2]->DestImgFilename, "picture-img_1-2.jpg");
  EXPECT_EQ(p[3]->DestPageFilename, "page-img_1-3.htm");
  EXPECT_EQ(MaxUsedNumber(*g), 0);
  AssignFileNames(*g, changed, false);
  EXPECT_FALSE(changed);
}

TEST_F(FileNaming, DuplicatesUnallowedCharactersAndLetterCase) {
  g->NcAllLowercase = false;
  TImageNode* a = Add("/a.jpg");
  TImageNode* b = Add("/b.jpg");
  a->DestThumbFilename = "t1.jpg";
  b->DestThumbFilename = "t2.jpg";
  a->DestImgFilename = "Picture-0004.jpg";
  b->DestImgFilename = "picture-0004.JPG";
  a->DestPageFilename = "my;page.htm";
  b->DestPageFilename = "p2.htm";
  bool changed = false;
  AssignFileNames(*g, changed, false);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a->DestImgFilename, "Picture-0004.jpg");
  EXPECT_EQ(b->DestImgFilename, "picture-0005.jpg");
  EXPECT_EQ(a->DestPageFilename, "my_page.htm");
  AssignFileNames(*g, changed, false);
  EXPECT_FALSE(changed);
}

TEST_F(FileNaming, GeneratedNamesAreCleanedAtOnce) {
  g->NcThumbnails.Middle = nmOriginal;
  Add("/pics/a;b.jpg");
  bool changed = false;
  AssignFileNames(*g, changed, false);
  EXPECT_EQ(g->PictureAt(0)->DestThumbFilename, "thumbnail-a_b.jpg");
  AssignFileNames(*g, changed, false);
  EXPECT_FALSE(changed);
}

TEST_F(FileNaming, ResetMakesEveryNameAnew) {
  TImageNode* a = Add("/a.jpg");
  bool changed = false;
  AssignFileNames(*g, changed, false);
  a->LastThumbFilename = "thumbnail-0001.jpg";
  AssignFileNames(*g, changed, true);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a->LastThumbFilename, "");
  EXPECT_EQ(a->DestThumbFilename, "thumbnail-0001.jpg");
}

TEST_F(FileNaming, IndexPageNames) {
  g->DestIndexFilename = "Index.HTML";
  EXPECT_EQ(IndexPageName(*g, 1), "index.html");
  EXPECT_EQ(IndexPageName(*g, 2), "index-0002.html");
  EXPECT_EQ(IndexPageName(*g, 12345), "index-12345.html");
  // Picture pages (page 0) ask for index page -1 as their previous one.
  EXPECT_EQ(IndexPageName(*g, -1), "index--0001.html");
  g->NcAllLowercase = false;
  g->NcLeadingZeros = false;
  EXPECT_EQ(IndexPageName(*g, 1), "Index.HTML");
  EXPECT_EQ(IndexPageName(*g, 12), "index-12.HTML");
  g->DestIndexFilename = "start";
  EXPECT_EQ(IndexPageName(*g, 3), "index-3");
  // Picture pages take the first index page's extension in lower case.
  g->DestIndexFilename = "Index.HTML";
  Add("/x.jpg");
  bool changed = false;
  AssignFileNames(*g, changed, false);
  EXPECT_EQ(g->PictureAt(0)->DestPageFilename, "page-1.html");
}

// The name settings of index pages are names, not paths: a "/" (or any
// other character a file name may not hold) becomes "_", so no page lands
// outside the page folder, and the links to the page follow the name.
TEST_F(FileNaming, IndexPageNamesNeverLeaveThePageFolder) {
  struct Case {
    const char* index;
    const char* prefix;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"../outside/evil.htm", "index-", ".._outside_evil.htm", "index-0002.htm"},
      {"/tmp/evil.htm", "index-", "_tmp_evil.htm", "index-0002.htm"},
      {"index.htm", "../outside/", "index.htm", ".._outside_0002.htm"},
      {"index.htm", "/tmp/i", "index.htm", "_tmp_i0002.htm"},
      {"sub\\index.htm", "a:b", "sub_index.htm", "a_b0002.htm"},
  };
  for (const Case& c : cases) {
    g->DestIndexFilename = c.index;
    g->NcIndexPages.Prefix = c.prefix;
    EXPECT_EQ(IndexPageName(*g, 1), c.first) << c.index;
    EXPECT_EQ(IndexPageName(*g, 2), c.second) << c.prefix;
  }
}

// A recorded name that names a folder ("." or "..") is no file name: it is
// given anew, as a removed one would be, instead of being written to.
TEST_F(FileNaming, NamesOfFoldersAreGivenAnew) {
  TImageNode* a = Add("/a.jpg");
  a->DestThumbFilename = "..";
  a->DestImgFilename = ".";
  a->DestPageFilename = "..";
  bool changed = false;
  AssignFileNames(*g, changed, false);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a->DestThumbFilename, "thumbnail-0001.jpg");
  EXPECT_EQ(a->DestImgFilename, "picture-0001.jpg");
  EXPECT_EQ(a->DestPageFilename, "page-0001.htm");
  for (const char* name : {"", ".", ".."}) EXPECT_TRUE(IsNoFileName(name)) << name;
  for (const char* name : {"...", ".htm", "..htm", "a"}) EXPECT_FALSE(IsNoFileName(name)) << name;
}

TEST_F(FileNaming, PageOfPicture) {
  for (int i = 0; i < 11; ++i) Add("/p.jpg");
  g->ThumbsPerPage = 10;
  EXPECT_EQ(g->PageOfPicture(g->PictureAt(0)), 1);
  EXPECT_EQ(g->PageOfPicture(g->PictureAt(9)), 1);
  EXPECT_EQ(g->PageOfPicture(g->PictureAt(10)), 2);
  g->ThumbsPerPage = 0;
  EXPECT_EQ(g->PageOfPicture(g->PictureAt(10)), 1);
  g->ThumbsPerPage = -5;
  EXPECT_EQ(g->PageOfPicture(g->PictureAt(10)), 1);
}

TEST_F(FileNaming, FoldersAndUrlPrefixes) {
  g->DestDir = "/out";
  EXPECT_EQ(g->PageDir(), "/out/");
  EXPECT_EQ(g->ThumbDir(), "/out/");
  EXPECT_EQ(g->ImageDir(), "/out/");
  EXPECT_EQ(g->ThumbUrlPrefix(), "");
  EXPECT_EQ(g->ImageUrlPrefix(), "");
  g->ImgDestDir = ":=Thumbs";
  EXPECT_EQ(g->ImageDir(), "/out/");
  g->ThumbsDestDir = "/out/t";
  g->ThumbsUrlPrefix = "t";
  EXPECT_EQ(g->ThumbDir(), "/out/t/");
  EXPECT_EQ(g->ImageDir(), "/out/t/");
  EXPECT_EQ(g->ThumbUrlPrefix(), "t/");
  EXPECT_EQ(g->ImageUrlPrefix(), "t/");
  g->ImgDestDir = "/out/i/";
  g->ImgUrlPrefix = "img";
  EXPECT_EQ(g->ImageDir(), "/out/i/");
  EXPECT_EQ(g->ImageUrlPrefix(), "img/");
}

TEST_F(FileNaming, MakeUrl) {
  EXPECT_EQ(MakeUrl(*g, "./thumbs", "Bild 1&2.jpg"), "thumbs/bild%201%262.jpg");
  EXPECT_EQ(MakeUrl(*g, "././t/", "a.jpg"), "t/a.jpg");
  EXPECT_EQ(MakeUrl(*g, "", "Ärger.jpg"), "%C3%A4rger.jpg");
  EXPECT_EQ(MakeUrl(*g, "", "100%.jpg"), "100%25.jpg");
  EXPECT_EQ(MakeUrl(*g, "", "a#b?c+d'e\"f.htm"), "a%23b%3Fc%2Bd%27e%22f.htm");
  EXPECT_EQ(MakeUrl(*g, "", "<svg onload=x>.jpg"), "%3Csvg%20onload=x%3E.jpg");
  EXPECT_EQ(MakeUrl(*g, "Dir", "A.JPG", '"'), "\"Dir/a.jpg\"");
  EXPECT_EQ(MakeUrl(*g, "", "x'y", '\''), "'x%27y'");
  g->NcAllLowercase = false;
  EXPECT_EQ(MakeUrl(*g, "http://host/P", "A:b.JPG"), "http://host/P/A:b.JPG");
}

// A prefix is a URL as the user wrote it: its "%" already encodes something
// and stays. A file name is a name: its "%" is a character and is encoded.
TEST_F(FileNaming, PercentSignsInPrefixesAndNames) {
  struct Case {
    const char* prefix;
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {"my%20thumbs", "thumbnail-0001.jpg", "my%20thumbs/thumbnail-0001.jpg"},
      {"./my%20thumbs/", "a.jpg", "my%20thumbs/a.jpg"},
      {"my%2520thumbs", "a.jpg", "my%2520thumbs/a.jpg"},
      {"", "100%.jpg", "100%25.jpg"},
      {"my%20thumbs", "100%.jpg", "my%20thumbs/100%25.jpg"},
      {"100%", "100%25.jpg", "100%/100%2525.jpg"},
      // Everything else in a prefix is encoded as before.
      {"my thumbs", "a b.jpg", "my%20thumbs/a%20b.jpg"},
      {"a#b?c", "d.jpg", "a%23b%3Fc/d.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeUrl(*g, c.prefix, c.name), c.url) << c.prefix << " " << c.name;
  EXPECT_EQ(MakeUrl(*g, "my%20t", "x.jpg", '"'), "\"my%20t/x.jpg\"");
}

}  // namespace

}  // namespace file_naming_test
