#include "gallery/FileNaming.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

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

// Two outputs never share a file: a thumbnail and a display image in one
// folder (empty prefixes, names after the source; or one prefix for both),
// a picture page and an index page, or names given by hand. A later kind
// gets another name, as a repeated name does; a second run keeps them all.
TEST_F(FileNaming, OutputsNeverShareAFile) {
  struct Case {
    const char* what;
    std::function<void(TGallery&)> settings;
    std::vector<std::array<const char*, 3>> names;  // thumbnail, display image, page of each picture
  };
  const auto original = [](TGallery& g) {
    g.NcThumbnails = {"", nmOriginal, ""};
    g.NcImages = {"", nmOriginal, ""};
  };
  const Case cases[] = {
      {"empty prefixes, names after the source", original,
       {{"img_1.jpg", "img_1-2.jpg", "page-0001.htm"}, {"img_2.jpg", "img_2-2.jpg", "page-0002.htm"}}},
      {"the same, display images in the thumbnails' folder",
       [&](TGallery& g) {
         original(g);
         g.ThumbsDestDir = "/web/t";
         g.ImgDestDir = ":=thumbs";
       },
       {{"img_1.jpg", "img_1-2.jpg", "page-0001.htm"}, {"img_2.jpg", "img_2-2.jpg", "page-0002.htm"}}},
      {"the same, one folder named two ways",
       [&](TGallery& g) {
         original(g);
         g.ThumbsDestDir = "/web/t";
         g.ImgDestDir = "/web/x/../t/";
       },
       {{"img_1.jpg", "img_1-2.jpg", "page-0001.htm"}, {"img_2.jpg", "img_2-2.jpg", "page-0002.htm"}}},
      {"the same, folders apart",
       [&](TGallery& g) {
         original(g);
         g.ThumbsDestDir = "/web/t";
         g.ImgDestDir = "/web/i";
       },
       {{"img_1.jpg", "img_1.jpg", "page-0001.htm"}, {"img_2.jpg", "img_2.jpg", "page-0002.htm"}}},
      {"one prefix with running numbers",
       [](TGallery& g) {
         g.NcThumbnails.Prefix = "x-";
         g.NcImages.Prefix = "x-";
       },
       {{"x-0001.jpg", "x-0003.jpg", "page-0001.htm"}, {"x-0002.jpg", "x-0004.jpg", "page-0002.htm"}}},
      {"picture pages named like index pages",
       [](TGallery& g) {
         g.NcImgPages.Prefix = "index-";
         g.ThumbsPerPage = 1;
       },
       {{"thumbnail-0001.jpg", "picture-0001.jpg", "index-0001.htm"},
        {"thumbnail-0002.jpg", "picture-0002.jpg", "index-0003.htm"}}},
      {"an index page named like a thumbnail",
       [](TGallery& g) { g.DestIndexFilename = "thumbnail-0001.jpg"; },
       {{"thumbnail-0001-2.jpg", "picture-0001.jpg", "page-0001.jpg"},
        {"thumbnail-0002.jpg", "picture-0002.jpg", "page-0002.jpg"}}},
      {"names given by hand",
       [](TGallery& g) {
         g.PictureAt(0)->DestThumbFilename = "same.jpg";
         g.PictureAt(0)->DestImgFilename = "same.jpg";
         g.PictureAt(0)->DestPageFilename = "index.htm";
         g.PictureAt(1)->DestThumbFilename = "Picture-0001.jpg";
       },
       {{"same.jpg", "picture-0003.jpg", "page-0004.htm"},
        {"picture-0001.jpg", "picture-0002.jpg", "page-0002.htm"}}},
  };
  for (const Case& c : cases) {
    SetUp();
    g->DestDir = "/web";
    Add("/pics/IMG_1.JPG");
    Add("/pics/IMG_2.JPG");
    c.settings(*g);
    bool changed = false;
    AssignFileNames(*g, changed, false);
    EXPECT_TRUE(changed) << c.what;
    for (size_t i = 0; i < c.names.size(); ++i) {
      const TImageNode& p = *g->PictureAt(static_cast<int32_t>(i));
      EXPECT_EQ(p.DestThumbFilename, c.names[i][0]) << c.what << " " << i;
      EXPECT_EQ(p.DestImgFilename, c.names[i][1]) << c.what << " " << i;
      EXPECT_EQ(p.DestPageFilename, c.names[i][2]) << c.what << " " << i;
    }
    AssignFileNames(*g, changed, false);
    EXPECT_FALSE(changed) << c.what;
  }
}

// A gallery built by an earlier version, whose display image was written
// over the thumbnail at one name: the display image gets a name of its own,
// and the thumbnail, which that file no longer is, is made again.
TEST_F(FileNaming, AnOutputWrittenOverAnotherIsMadeAgainWithTheOther) {
  for (const bool written : {true, false}) {
    SetUp();
    g->NcThumbnails = {"", nmOriginal, ""};
    g->NcImages = {"", nmOriginal, ""};
    TImageNode* p = Add("/pics/foto.jpg");
    p->DestThumbFilename = p->LastThumbFilename = "foto.jpg";
    p->DestImgFilename = "foto.jpg";
    p->LastImageFilename = written ? "foto.jpg" : "";
    p->DestPageFilename = p->LastPageFilename = "page-0001.htm";
    bool changed = false;
    AssignFileNames(*g, changed, false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(p->DestThumbFilename, "foto.jpg");
    EXPECT_EQ(p->DestImgFilename, "foto-2.jpg");
    // Made again: the thumbnail when the display image was written over it.
    EXPECT_EQ(p->LastThumbFilename, written ? "" : "foto.jpg") << written;
    EXPECT_NE(p->LastImageFilename, p->DestImgFilename);
    AssignFileNames(*g, changed, false);
    EXPECT_FALSE(changed);
  }
}

// Index pages have fixed names: two of them at one name are found, for the
// run to stop before it builds.
TEST_F(FileNaming, IndexPagesAtOneName) {
  for (int i = 0; i < 3; ++i) Add("/p.jpg");
  g->DestIndexFilename = "Index-0003.htm";
  EXPECT_EQ(IndexPageCount(*g), 1);
  EXPECT_EQ(IndexPageClash(*g), 0);
  g->ThumbsPerPage = 2;
  EXPECT_EQ(IndexPageCount(*g), 2);
  EXPECT_EQ(IndexPageClash(*g), 0);
  g->ThumbsPerPage = 1;
  EXPECT_EQ(IndexPageCount(*g), 3);
  EXPECT_EQ(IndexPageClash(*g), 3);
  g->NcIndexPages.Postfix = "b";
  EXPECT_EQ(IndexPageClash(*g), 0);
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
