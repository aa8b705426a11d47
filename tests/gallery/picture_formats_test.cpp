#include "gallery/PictureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/sysutils.h"

namespace picture_formats_test {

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
      {"a.jpg", "TJPEGImage"},     {"a.JPEG", "TJPEGImage"},    {"a.Jpe", "TJPEGImage"},
      {"a.jfif", "TJPEGImage"},    {"a.gif", "TJPEGImage"},     {"a", "TJPEGImage"},
      {"a.png.jpg", "TJPEGImage"}, {"a.jpg.png", "TPngImage"},  {"a.PNG", "TPngImage"},
      {"a.bmp", "TBitmap"},        {"a.RLE", "TBitmap"},        {"a.dib", "TBitmap"},
      {"a.ico", "TIcon"},          {"a.tif", "TTiffPicture"},   {"a.TIFF", "TTiffPicture"},
      {"a.fax", "TTiffPicture"},   {"a.eps", "TEpsPicture"},    {"a.psd", "TPsdPicture"},
      {"a.Pdd", "TPsdPicture"},    {"a.pcd", "TPcdPicture"},    {"a.psp", "TPspPicture"},
      {"a.wmf", "TMetafile"},      {"a.EMF", "TMetafile"},      {"/d.ico/a", "TJPEGImage"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CreateGraphicForFile(c.file)->ClassName(), c.graphic) << c.file;
  // Every extension the list holds is whole and reachable: listed once, in
  // lower case, and a file of that extension (in either case) gets a
  // graphic from the entry.
  const std::vector<std::string> extensions = TPictureFormatList::Default().Extensions();
  ASSERT_FALSE(extensions.empty());
  for (size_t i = 0; i < extensions.size(); ++i) {
    const std::string& ext = extensions[i];
    SCOPED_TRACE(ext);
    ASSERT_FALSE(ext.empty());
    std::string upper = ext;
    for (char& ch : upper) {
      EXPECT_FALSE(ch >= 'A' && ch <= 'Z');
      EXPECT_NE(ch, '.');
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(std::count(extensions.begin(), extensions.end(), ext), 1);
    const TGraphicFactory* entry = TPictureFormatList::Default().Find(upper);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(*entry);
    const auto graphic = (*entry)();
    ASSERT_NE(graphic, nullptr);
    EXPECT_STREQ(CreateGraphicForFile("a." + upper)->ClassName(), graphic->ClassName());
  }
}

TEST(PictureFormats, MetadataIsReadFromJpegTiffAndNikonRawFiles) {
  for (const char* ext : {"jpg", "JPEG", "jpe", "tif", "Tiff", "nef"}) {
    EXPECT_TRUE(ReadsPictureMetadata(ext)) << ext;
  }
  for (const char* ext : {"png", "jif", "jfif", "cr2", "fax", "psd", "", ".jpg"}) {
    EXPECT_FALSE(ReadsPictureMetadata(ext)) << ext;
  }
  // A raw file is no picture format of the list: it is read as JPEG.
  EXPECT_STREQ(CreateGraphicForFile("a.nef")->ClassName(), "TJPEGImage");
}

TEST(PictureFormats, DamagedFilesSayWhichFormatRefusedThemAndWhy) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a.tif", "", "TIFF image cannot be read: "},
      {"a.fax", std::string("II*\0\x08\0\0\0", 8), "Fax image cannot be read: "},
      {"a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", "EPS image cannot be read: not a binary EPS file"},
      {"a.pdd", "8BPS", "PSD image cannot be read: "},
      {"a.pcd", "", "Photo-CD image cannot be read: "},
      {"a.psp", "", "Paint Shop Pro image cannot be read: "},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    if (!c.bytes.empty()) stream.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    stream.SetPosition(0);
    auto graphic = CreateGraphicForFile(c.file);
    try {
      graphic->LoadFromStream(stream);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << c.file << ": " << e.Message();
      // The reader's reason follows.
      EXPECT_GT(e.Message().size(), std::string(c.message).size() + 2) << c.file << ": " << e.Message();
    }
    EXPECT_TRUE(graphic->Empty()) << c.file;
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

}  // namespace picture_formats_test
