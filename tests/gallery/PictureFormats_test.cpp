#include "gallery/PictureFormats.h"

#include <gtest/gtest.h>

#include "platform/classes.h"
#include "platform/sysutils.h"

TEST(PictureFormats, ExtensionIsTheTextAfterTheLastDotOfTheName) {
  struct Case {
    const char* file;
    const char* ext;
  } cases[] = {
      {"photo.jpg", "jpg"},     {"/a/b/Photo.JPG", "JPG"},  {"holiday.2019.jpeg", "jpeg"},
      {"scan.tar.png", "png"},  {"/pics.old/photo", ""},    {"photo", ""},
      {"photo.", ""},           {"/x/.hidden", "hidden"},   {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureExtension(c.file), c.ext) << c.file;
}

TEST(PictureFormats, DefaultListChoosesTheDecoderByExtension) {
  struct Case {
    const char* file;
    const char* graphic;
  } cases[] = {
      {"a.jpg", "TJPEGImage"},   {"a.JPEG", "TJPEGImage"},     {"a.Jpe", "TJPEGImage"},
      {"a.jfif", "TJPEGImage"},  {"a.gif", "TJPEGImage"},      {"a", "TJPEGImage"},
      {"a.png.jpg", "TJPEGImage"}, {"a.jpg.png", "TPngImage"}, {"a.PNG", "TPngImage"},
      {"a.bmp", "TBitmap"},      {"a.RLE", "TBitmap"},         {"a.dib", "TBitmap"},
      {"a.ico", "TIcon"},        {"a.tif", "TUnreadableGraphic"}, {"a.TIFF", "TUnreadableGraphic"},
      {"a.psd", "TUnreadableGraphic"}, {"a.wmf", "TUnreadableGraphic"}, {"/d.ico/a", "TJPEGImage"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CreateGraphicForFile(c.file)->ClassName(), c.graphic) << c.file;
  EXPECT_EQ(TPictureFormatList::Default().Extensions().size(), 19u);
}

TEST(PictureFormats, FormatsWithoutDecoderSayWhatCannotBeRead) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"a.tif", "TIFF pictures cannot be read yet"}, {"a.fax", "Fax pictures cannot be read yet"},
      {"a.eps", "EPS pictures cannot be read yet"},  {"a.pdd", "PSD pictures cannot be read yet"},
      {"a.pcd", "Photo-CD pictures cannot be read yet"}, {"a.psp", "Paint Shop Pro pictures cannot be read yet"},
      {"a.emf", "EMF pictures cannot be read yet"},
  };
  for (const Case& c : cases) {
    TMemoryStream empty;
    auto graphic = CreateGraphicForFile(c.file);
    try {
      graphic->LoadFromStream(empty);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(PictureFormats, FirstRegistrationWinsWithoutRegardToLetterCase) {
  TPictureFormatList list;
  list.Register("jpg", "first", [] { return std::unique_ptr<TGraphic>(std::make_unique<TBitmap>()); });
  list.Register("JPG", "second", [] { return std::unique_ptr<TGraphic>(); });
  ASSERT_NE(list.Find("Jpg"), nullptr);
  EXPECT_STREQ((*list.Find("jPG"))()->ClassName(), "TBitmap");
  EXPECT_EQ(list.Extensions().size(), 1u);
  EXPECT_EQ(list.Find("png"), nullptr);
  EXPECT_STREQ(CreateGraphicForFile("x.png", list)->ClassName(), "TJPEGImage");
}
