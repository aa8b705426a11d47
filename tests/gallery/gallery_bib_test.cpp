#include "gallery/GalleryBib.h"

#include <gtest/gtest.h>

#include "gallery/MiniThumbnail.h"
#include "gallery_test_support.h"

namespace gallery_bib_test {

namespace {

class GalleryModel : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  void TearDown() override { ResetTestSettings(); }
};

TEST_F(GalleryModel, NewGalleryTakesAndWritesTheBuiltInDefaults) {
  WriteWholeFile(TestSettingsFile(), "");
  TGallery g;
  EXPECT_EQ(g.ThumbsHorz, 3);
  EXPECT_EQ(g.ThumbWidth, 150);
  EXPECT_EQ(g.ThumbHeight, 150);
  EXPECT_EQ(g.ThumbsPerPage, 0);
  EXPECT_FALSE(g.KeepImageSize);
  EXPECT_EQ(g.ImgMaxWidth, 700);
  EXPECT_EQ(g.ImgMaxHeight, 550);
  EXPECT_EQ(g.JpegQuality, 80);
  EXPECT_EQ(g.ThumbsJpegQuality, -1);
  EXPECT_EQ(g.DestIndexFilename, "index.htm");
  EXPECT_FALSE(g.Xhtml);
  EXPECT_EQ(g.ThumbTableStartTag, "<table>");
  EXPECT_EQ(g.ThumbTableEndTag, "</table>");
  EXPECT_EQ(g.ThumbRowStartTag, "<tr>");
  EXPECT_EQ(g.ThumbRowEndTag, "</tr>");
  EXPECT_EQ(g.ThumbCellHtml,
            "<td align=\"left\" valign=\"top\">\r\n"
            "  <a href=\"##IMGURL##\">\r\n"
            "    <img src=\"##THUMBURL##\" alt=\"##CAPTION##\" border=\"##THUMBBORDER##\"\r\n"
            "     width=\"##THUMBWIDTH##\" height=\"##THUMBHEIGHT##\"></a>\r\n"
            "</td>\r\n");
  EXPECT_EQ(g.NcIndexPages, (TNameConvention{"index-", nmPosNo, ""}));
  EXPECT_EQ(g.NcThumbnails, (TNameConvention{"thumbnail-", nmPosNo, ""}));
  EXPECT_EQ(g.NcImgPages, (TNameConvention{"page-", nmPosNo, ""}));
  EXPECT_EQ(g.NcImages, (TNameConvention{"picture-", nmPosNo, ""}));
  EXPECT_TRUE(g.NcLeadingZeros);
  EXPECT_TRUE(g.NcAllLowercase);
  // Fields without a profile default.
  EXPECT_TRUE(g.HandleGridThumbs);
  EXPECT_EQ(g.AfterLast, alOverview);
  EXPECT_EQ(g.ThumbBorder, 0);
  EXPECT_EQ(g.ImgBorder, 0);
  EXPECT_FALSE(g.JpegOnlyCopy);
  EXPECT_FALSE(g.SharpenThumbnails);
  EXPECT_FALSE(g.SharpenImages);
  EXPECT_EQ(g.DestDir, "");
  EXPECT_EQ(g.PictureCount(), 0);

  const std::string ini = ReadWholeFile(TestSettingsFile());
  for (const char* line :
       {"[Defaults]", "Default Thumbs Horizontal=3", "Default Thumb Width=150", "Default Thumb Height=150",
        "Default Thumbs per Page=0", "Default Keep Image Size=0", "Default Image max Width=700",
        "Default Image max Height=550", "Default JPEG Quality=80", "Default Thumbs JPEG Quality=-1",
        "Default Index Filename=index.htm", "XHTML=0", "[Thumbs]", "Default Table Start Tag=<table>",
        "Default Table End Tag=</table>", "Default Row Start Tag=<tr>", "Default Row End Tag=</tr>", "Count=5", "1=",
        "5=", "[Naming Convention Defaults]", "Default Indexpage Prefix=index-", "Default Indexpage Middle=posno",
        "Default Indexpage Postfix=", "Default Thumbnail Prefix=thumbnail-", "Default Thumbnail Middle=posno",
        "Default Imagepage Prefix=page-", "Default Image Prefix=picture-", "Default Image Postfix=",
        "Default Leading Zeros=1", "Default All Lowercase=1"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST_F(GalleryModel, SettingsFileValuesBecomeTheDefaults) {
  WriteWholeFile(TestSettingsFile(),
                 "[Defaults]\nDefault Thumbs Horizontal=5\nDefault Index Filename=start.html\nXHTML=1\n"
                 "[Thumbs]\nCount=2\n1=<td>\n2=</td>\n"
                 "[Naming Convention Defaults]\nDefault Image Middle=Original\nDefault All Lowercase=0\n");
  TGallery g;
  EXPECT_EQ(g.ThumbsHorz, 5);
  EXPECT_EQ(g.DestIndexFilename, "start.html");
  EXPECT_TRUE(g.Xhtml);
  EXPECT_EQ(g.ThumbCellHtml, "<td>\r\n</td>\r\n");
  EXPECT_EQ(g.NcImages.Middle, nmOriginal);
  EXPECT_FALSE(g.NcAllLowercase);
}

TEST(GalleryModelParsers, TrimAndCompareWithoutLetterCase) {
  EXPECT_EQ(ParseAfterLast("  FirstImg \t"), alFirstImage);
  EXPECT_EQ(ParseAfterLast("last"), alOverview);
  EXPECT_EQ(ParseImgJpegMode(""), ijmLikeHeader);
  EXPECT_EQ(ParseImgJpegMode("ONLYCOPY"), ijmOnlyCopy);
  EXPECT_EQ(ParseImgSizeMode("\r\nspecify\r\n"), ismSpecify);
  EXPECT_EQ(ParseImgSizeMode("unchanged"), ismUnchanged);
  EXPECT_EQ(ParseNameMiddle("Original"), nmOriginal);
  EXPECT_EQ(ParseNameMiddle("orig"), nmPosNo);
  EXPECT_STREQ(AfterLastText(alFirstImage), "firstimg");
  EXPECT_STREQ(ImgJpegModeText(ijmSpecify), "specify");
}

TEST_F(GalleryModel, NeighboursFollowTheAfterLastSetting) {
  TGallery g;
  TImageNode* a = g.AddPicture();
  EXPECT_EQ(a->NextPicture(), nullptr);
  g.AfterLast = alFirstImage;
  EXPECT_EQ(a->NextPicture(), a);
  EXPECT_EQ(a->PrevPicture(), a);
  TImageNode* b = g.AddPicture();
  TImageNode* c = g.AddPicture();
  EXPECT_EQ(a->NextPicture(), b);
  EXPECT_EQ(c->NextPicture(), a);
  EXPECT_EQ(a->PrevPicture(), c);
  EXPECT_EQ(b->PrevPicture(), a);
  g.AfterLast = alOverview;
  EXPECT_EQ(c->NextPicture(), nullptr);
  EXPECT_EQ(a->PrevPicture(), nullptr);
  EXPECT_EQ(c->Position(), 2);
}

TEST_F(GalleryModel, SetFilenameDropsWhatBelongsToTheOldSource) {
  TGallery g;
  TImageNode* p = g.AddPicture();
  auto fill = [p] {
    std::string error;
    // A 2 x 1 BMP file image with 24 bits per pixel.
    const std::vector<uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0,
                                      0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
    p->MiniThumbnail = DecodeMiniThumbnail(EncodeBase64Mime(bmp), error);
    p->OriginalWidth = p->OriginalHeight = 9;
    p->LastThumbWidth = p->LastThumbHeight = 9;
    p->LastImageWidth = p->LastImageHeight = 9;
    p->LastImageFilename = "picture-0001.jpg";
    p->LastThumbFilename = "thumbnail-0001.jpg";
    p->LastPageFilename = "page-0001.htm";
    p->LastImageFilesize = 1234;
    p->DestImgFilename = "picture-0001.jpg";
  };
  p->Filename = "/pics/Bild.JPG";
  fill();
  ASSERT_TRUE(p->MiniThumbnail);
  // The same file in other letter case changes nothing.
  p->SetFilename("/PICS/bild.jpg");
  EXPECT_EQ(p->Filename, "/pics/Bild.JPG");
  EXPECT_TRUE(p->MiniThumbnail);
  EXPECT_EQ(p->LastImageWidth, 9);
  EXPECT_EQ(p->LastThumbFilename, "thumbnail-0001.jpg");

  p->SetFilename("/pics/other.jpg");
  EXPECT_EQ(p->Filename, "/pics/other.jpg");
  EXPECT_FALSE(p->MiniThumbnail);
  EXPECT_EQ(p->OriginalWidth, 0);
  EXPECT_EQ(p->OriginalHeight, 0);
  EXPECT_EQ(p->LastThumbWidth, 0);
  EXPECT_EQ(p->LastThumbHeight, 0);
  EXPECT_EQ(p->LastImageWidth, 0);
  EXPECT_EQ(p->LastImageHeight, 0);
  EXPECT_EQ(p->LastImageFilename, "");
  EXPECT_EQ(p->LastThumbFilename, "");
  // Kept: the page name, the file size and the generated names.
  EXPECT_EQ(p->LastPageFilename, "page-0001.htm");
  EXPECT_EQ(p->LastImageFilesize, 1234);
  EXPECT_EQ(p->DestImgFilename, "picture-0001.jpg");
}

TEST_F(GalleryModel, GuidsNamesAndConventions) {
  TGallery g;
  TImageNode* p = g.AddPicture();
  p->Guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
  for (bool before : {false, true}) {
    bool changed = before;
    EXPECT_EQ(p->EnsureGuid(changed), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(changed, before);
  }
  p->AltText = "";
  p->Caption = "c";
  EXPECT_EQ(p->AltOrCaption(), "c");
  p->AltText = "a";
  EXPECT_EQ(p->AltOrCaption(), "a");

  g.NcThumbnails = {"t-", nmOriginal, "-x"};
  TNameConvention nc{"keep", nmPosNo, "me"};
  g.GetNameConvention(3, nc);
  EXPECT_EQ(nc, (TNameConvention{"keep", nmPosNo, "me"}));
  g.GetNameConvention(0, nc);
  EXPECT_EQ(nc, g.NcThumbnails);
  g.GetNameConvention(1, nc);
  EXPECT_EQ(nc, g.NcImages);
  g.GetNameConvention(2, nc);
  EXPECT_EQ(nc, g.NcImgPages);
}

}  // namespace

}  // namespace gallery_bib_test
