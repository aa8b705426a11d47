#include "gallery/GalleryPictureMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/profile.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/MakeGalleryBib.h"
#include "imaging/model/proc/imagingproc.h"
#include "gallery_test_support.h"
#include "picture_making_fixture.h"
#include "imaging/model/proc/imagingproc.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/icon.h"
#include "platform/gdi/canvas/jpeg.h"

namespace gallery_picture_maker_test {

namespace {

// A picture with a colour gradient and a dark square in its top-left corner,
// so that turns and scaling can be told apart.
void MakeBitmap(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const bool corner = x < w / 5 && y < h / 5;
      row[3 * x + 0] = corner ? 0 : 200;
      row[3 * x + 1] = corner ? 0 : static_cast<uint8_t>(y * 255 / h);
      row[3 * x + 2] = corner ? 0 : static_cast<uint8_t>(x * 255 / w);
    }
  }
}

void WriteJpeg(const std::string& path, int w, int h, int quality = 90) {
  TBitmap b;
  MakeBitmap(b, w, h);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, quality, bytes);
  WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

struct JpegInfo {
  int32_t width = -1;
  int32_t height = -1;
  int firstQuantEntry = -1;
};

JpegInfo ReadJpeg(const std::string& path) {
  JpegInfo info;
  TJPEGImage j;
  j.LoadFromFile(path);
  info.width = j.Width();
  info.height = j.Height();
  const std::string bytes = ReadWholeFile(path);
  size_t p = 2;
  while (p + 5 < bytes.size() && static_cast<uint8_t>(bytes[p]) == 0xFF) {
    const auto marker = static_cast<uint8_t>(bytes[p + 1]);
    if (marker == 0xDB) {
      info.firstQuantEntry = static_cast<uint8_t>(bytes[p + 5]);
      break;
    }
    p += 2 + ((static_cast<uint8_t>(bytes[p + 2]) << 8) | static_cast<uint8_t>(bytes[p + 3]));
  }
  return info;
}

}  // namespace

TEST_F(PictureMaking, LargeJpegFitsBothBoxes) {
  WriteJpeg(dir / "big.jpg", 3000, 2000);
  TImageNode* p = Add("big.jpg");
  EXPECT_TRUE(Build(bmFull));
  EXPECT_EQ(lines, (std::vector<std::string>{"Erzeuge|thumbnail-1.jpg|0", "Erzeuge|picture-1.jpg|0"}));
  const JpegInfo thumb = ReadJpeg(Out("thumbnail-1.jpg"));
  EXPECT_EQ(thumb.width, 150);
  EXPECT_EQ(thumb.height, 100);
  const JpegInfo image = ReadJpeg(Out("picture-1.jpg"));
  EXPECT_EQ(image.width, 700);
  EXPECT_EQ(image.height, 466);
  EXPECT_EQ(p->OriginalWidth, 3000);
  EXPECT_EQ(p->OriginalHeight, 2000);
  EXPECT_EQ(p->LastThumbFilename, "thumbnail-1.jpg");
  EXPECT_EQ(p->LastThumbWidth, 150);
  EXPECT_EQ(p->LastImageFilename, "picture-1.jpg");
  ExpectLastSizes(*p, 150, 100, 700, 466);
  EXPECT_EQ(p->LastImageFilesize, static_cast<int64_t>(ReadWholeFile(Out("picture-1.jpg")).size()));
  // Thumbnails take the gallery's quality when their own is -1: 80 scales the
  // first standard luminance entry 16 to 6.
  EXPECT_EQ(thumb.firstQuantEntry, 6);
  EXPECT_EQ(image.firstQuantEntry, 6);
}

TEST_F(PictureMaking, CopyRuleForDisplayImages) {
  struct Case {
    const char* name;
    int w, h;
    bool onlyCopy;
    ImgSizeMode size;
    ImgJpegMode jpeg;
    int32_t quality;  // the picture's own, for ijmSpecify
    int32_t rotate;
    bool copied;
    int32_t imageWidth, imageHeight;
  };
  const Case cases[] = {
      // Fits the gallery box: a ".jpg" is copied whatever the letter case.
      {"fits.jpg", 600, 400, false, ismLikeHeader, ijmLikeHeader, 0, 0, true, 600, 400},
      {"fits.JPG", 600, 400, false, ismLikeHeader, ijmLikeHeader, 0, 0, true, 600, 400},
      // ".jpeg" is encoded anew, at full size since it fits.
      {"fits.jpeg", 600, 400, false, ismLikeHeader, ijmLikeHeader, 0, 0, false, 600, 400},
      // Copies only: even a picture larger than the box.
      {"large.jpg", 800, 600, true, ismLikeHeader, ijmLikeHeader, 0, 0, true, 800, 600},
      {"large2.jpg", 800, 600, false, ismLikeHeader, ijmOnlyCopy, 0, 0, true, 800, 600},
      // Unchanged size: copied at quality 100, encoded at 80.
      {"keep100.jpg", 800, 600, false, ismUnchanged, ijmSpecify, 100, 0, true, 800, 600},
      {"keep80.jpg", 800, 600, false, ismUnchanged, ijmSpecify, 80, 0, false, 800, 600},
      // A turned picture is always encoded from the turned bitmap.
      {"turned.jpg", 300, 200, false, ismLikeHeader, ijmLikeHeader, 0, 90, false, 200, 300},
      {"turned2.jpg", 300, 200, true, ismLikeHeader, ijmLikeHeader, 0, 90, false, 200, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteJpeg(dir / c.name, c.w, c.h, 70);
    TImageNode* p = Add(c.name);
    g->JpegOnlyCopy = c.onlyCopy;
    p->ImgSizeType = c.size;
    p->ImgJpegType = c.jpeg;
    p->ImgJpegQuality = c.quality;
    p->Rotate = c.rotate;
    Build(bmFull);
    const std::string source = ReadWholeFile(dir / c.name);
    const std::string image = ReadWholeFile(Out("picture-1.jpg"));
    EXPECT_EQ(image == source, c.copied);
    const JpegInfo info = ReadJpeg(Out("picture-1.jpg"));
    EXPECT_EQ(info.width, c.imageWidth);
    EXPECT_EQ(info.height, c.imageHeight);
    EXPECT_EQ(p->LastImageWidth, c.imageWidth);
    EXPECT_EQ(p->LastImageHeight, c.imageHeight);
    EXPECT_EQ(p->LastImageFilesize, static_cast<int64_t>(image.size()));
    std::filesystem::remove_all(g->DestDir);
  }
}

TEST_F(PictureMaking, ChangedOnlyBuildsMakeWhatIsMissing) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    WriteJpeg(dir / name, 320, 240);
    Add(name);
  }
  EXPECT_TRUE(Build(bmFull));
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_FALSE(Build(bmChangedOnly));
  EXPECT_TRUE(lines.empty());
  std::filesystem::remove(Out("thumbnail-2.jpg"));
  Build(bmChangedOnly);
  EXPECT_EQ(lines, (std::vector<std::string>{"Erzeuge|thumbnail-2.jpg|1"}));
  // A display image replaced by a file of another size is made again.
  WriteWholeFile(Out("picture-3.jpg"), "x");
  Build(bmChangedOnly);
  EXPECT_EQ(lines, (std::vector<std::string>{"Erzeuge|picture-3.jpg|2"}));
  EXPECT_EQ(ReadJpeg(Out("picture-3.jpg")).width, 320);
}

TEST_F(PictureMaking, RotationTurnsBeforeScaling) {
  WriteJpeg(dir / "r.jpeg", 400, 300);
  TImageNode* p = Add("r.jpeg");
  p->Rotate = 90;
  Build(bmFull);
  EXPECT_EQ(p->OriginalWidth, 300);
  EXPECT_EQ(p->OriginalHeight, 400);
  ExpectLastSizes(*p, 112, 150, 300, 400);

  // The dark corner moves off the top-left: a quarter turn either way puts
  // it at the top-right or the bottom-left corner.
  auto b = LoadAsBuilt(*p);
  ASSERT_EQ(b->Width(), 300);
  auto dark = [&](int x, int y) { return b->ScanLine(y)[3 * x] < 40 && b->ScanLine(y)[3 * x + 2] < 40; };
  EXPECT_FALSE(dark(5, 5));
  EXPECT_TRUE(dark(294, 5) || dark(5, 394));
}

TEST_F(PictureMaking, IconTransparencyBecomesWhite) {
  // A 16 x 16 icon, 32 bits without alpha: the left half is masked out
  // (transparent), the right half opaque red.
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  const uint32_t imageBytes = 40 + 16 * 16 * 4 + 16 * 4;
  for (int k = 0; k < 4; ++k) ico.push_back(static_cast<uint8_t>(imageBytes >> (8 * k)));
  for (uint8_t v : {22, 0, 0, 0}) ico.push_back(v);
  const uint8_t header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
  ico.insert(ico.end(), header, header + 40);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool opaque = x >= 8;
      for (uint8_t v : {uint8_t{0}, uint8_t{0}, uint8_t(opaque ? 255 : 0), uint8_t{0}}) ico.push_back(v);
    }
  for (int y = 0; y < 16; ++y)
    for (uint8_t v : {0xFF, 0x00, 0x00, 0x00}) ico.push_back(v);
  WriteWholeFile(dir / "icon.ico", std::string(ico.begin(), ico.end()));
  TImageNode* p = Add("icon.ico");
  Build(bmFull);
  EXPECT_EQ(lines, (std::vector<std::string>{"Erzeuge|thumbnail-1.jpg|0", "Erzeuge|picture-1.jpg|0"}));
  TJPEGImage thumb;
  thumb.LoadFromFile(Out("thumbnail-1.jpg"));
  TBitmap b;
  thumb.DecodeTo(b);
  ASSERT_EQ(b.Width(), 16);
  for (int x : {1, 4}) {
    const uint8_t* px = b.ScanLine(8) + 3 * x;
    EXPECT_GT(px[0], 235);
    EXPECT_GT(px[1], 235);
    EXPECT_GT(px[2], 235);
  }
  const uint8_t* red = b.ScanLine(8) + 3 * 13;
  EXPECT_GT(red[2], 200);
  EXPECT_LT(red[1], 60);
  EXPECT_EQ(p->LastThumbWidth, 16);
}

TEST_F(PictureMaking, UnreadablePicturesAreReportedAndStayStale) {
  WriteWholeFile(dir / "anim.gif", "GIF89a not really");
  WriteWholeFile(dir / "scan.tif", "II*\0");
  WriteWholeFile(dir / "empty.bmp", "");
  WriteWholeFile(dir / "empty.jpg", "");
  WriteWholeFile(dir / "text.jpg", "Just text");
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  WriteWholeFile(dir / "png.jpg", std::string(png.begin(), png.end()));
  WriteJpeg(dir / "good.jpg", 200, 100);
  for (const char* name : {"missing.jpg", "anim.gif", "scan.tif", "empty.bmp", "empty.jpg", "text.jpg", "png.jpg",
                           "good.jpg"})
    Add(name);
  Build(bmFull);
  // Each line gives the reason after the file's name.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Fehler beim Lesen von|" + (dir / "missing.jpg") + ": Die Datei existiert nicht|0",
                       "Fehler beim Lesen von|" + (dir / "anim.gif") + ": Die Datei ist kein JPEG-Bild, sondern eine GIF-Datei (qrcl wählt den Leser nach der Endung)|1",
                       "Fehler beim Lesen von|" + (dir / "scan.tif") + ": Der Kopf der TIFF-Datei ist ungültig|2",
                       "Fehler beim Lesen von|" + (dir / "empty.bmp") + ": Das Bild hat keine Pixel|3",
                       "Fehler beim Lesen von|" + (dir / "empty.jpg") + ": Die JPEG-Datei ist leer|4",
                       "Fehler beim Lesen von|" + (dir / "text.jpg") + ": Die Datei ist kein JPEG-Bild; sie beginnt mit den Bytes 0x4a 0x75|5",
                       "Fehler beim Lesen von|" + (dir / "png.jpg") + ": Die Datei ist kein JPEG-Bild, sondern eine PNG-Datei (qrcl wählt den Leser nach der Endung)|6",
                       "Erzeuge|thumbnail-8.jpg|7",
                       "Erzeuge|picture-8.jpg|7",
                   }));
  Build(bmChangedOnly);
  EXPECT_EQ(lines.size(), 7u);
  // The reasons, for whoever loads them directly.
  try {
    LoadAsBuilt(*g->PictureAt(2));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TIFF image cannot be read: damaged data (header)");
    EXPECT_EQ(GermanReason(e), "Der Kopf der TIFF-Datei ist ungültig");
    const auto& typed = dynamic_cast<const EGraphicReadError&>(e).Failure();
    EXPECT_EQ(typed.Format, "TIFF");
    EXPECT_EQ(typed.Tag, "header");
  }
}

TEST_F(PictureMaking, WriteFailuresAreReportedAndResetTheSizes) {
  WriteJpeg(dir / "a.jpg", 300, 200);
  WriteJpeg(dir / "b.jpeg", 300, 200);
  TImageNode* a = Add("a.jpg");  // its display image is a copy
  TImageNode* b = Add("b.jpeg");  // its display image is encoded
  // Folders where the files should go make every write fail.
  std::filesystem::create_directories(Out("thumbnail-1.jpg"));
  std::filesystem::create_directories(Out("picture-1.jpg"));
  std::filesystem::create_directories(Out("picture-2.jpg"));
  a->LastThumbWidth = a->LastImageWidth = b->LastImageWidth = 7;
  a->LastThumbHeight = a->LastImageHeight = b->LastImageHeight = 7;
  Build(bmFull);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Erzeuge|thumbnail-1.jpg|0");
  EXPECT_EQ(lines[1], "Fehler|Datei \"" + Out("thumbnail-1.jpg") + "\" lässt sich nicht schreiben: Ist ein Verzeichnis|0");
  EXPECT_EQ(lines[2], "Erzeuge|picture-1.jpg|0");
  // The copy is written from the bytes that were decoded.
  EXPECT_EQ(lines[3], "Fehler|Datei \"" + Out("picture-1.jpg") + "\" lässt sich nicht schreiben: Ist ein Verzeichnis|0");
  EXPECT_EQ(lines[4], "Erzeuge|thumbnail-2.jpg|1");
  EXPECT_EQ(lines[5], "Erzeuge|picture-2.jpg|1");
  EXPECT_EQ(lines[6].rfind("Fehler|Datei \"" + Out("picture-2.jpg") + "\" lässt sich nicht schreiben", 0), 0u) << lines[6];
  ExpectLastSizes(*a, 0, 0, 0, 0);
  EXPECT_EQ(b->LastImageWidth, 0);
  EXPECT_EQ(b->LastImageHeight, 0);
  EXPECT_EQ(b->LastThumbWidth, 150);
}

TEST_F(PictureMaking, SourceFilesAreNeverOverwritten) {
  // Sources in the output folder, named like the outputs of other pictures.
  WriteJpeg(Out("thumbnail-1.jpg"), 300, 200);
  WriteJpeg(Out("src2.jpeg"), 300, 200);
  TImageNode* a = g->AddPicture();
  a->Filename = Out("thumbnail-1.jpg");
  a->DestThumbFilename = "thumbnail-1.jpg";  // its own source
  a->DestImgFilename = "src2.jpeg";          // the next picture's source
  a->DestPageFilename = "page-1.htm";
  TImageNode* b = g->AddPicture();
  b->Filename = dir / "out/../out/src2.jpeg";
  b->DestThumbFilename = "thumbnail-2.jpg";
  b->DestImgFilename = "picture-2.jpg";
  b->DestPageFilename = "page-2.htm";
  const std::string before1 = ReadWholeFile(a->Filename);
  const std::string before2 = ReadWholeFile(b->Filename);
  Build(bmFull);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "Fehler|Das Thumbnail \"" + Out("thumbnail-1.jpg") +
                          "\" würde ein Quellbild überschreiben und wird nicht geschrieben|0");
  EXPECT_EQ(lines[3], "Fehler|Das Anzeigebild \"" + Out("src2.jpeg") +
                          "\" würde ein Quellbild überschreiben und wird nicht geschrieben|0");
  EXPECT_EQ(ReadWholeFile(a->Filename), before1);
  EXPECT_EQ(ReadWholeFile(b->Filename), before2);
  EXPECT_EQ(a->LastThumbWidth, 0);
  EXPECT_EQ(a->LastImageWidth, 0);
  EXPECT_EQ(b->LastImageWidth, 300);

  // A source that does not exist yet is guarded by its name.
  TSourceFiles sources(*g);
  EXPECT_TRUE(sources.Contains(dir / "out/./src2.jpeg"));
  g->AddPicture()->Filename = dir / "later.jpg";
  TSourceFiles more(*g);
  EXPECT_TRUE(more.Contains(dir / "sub/../later.jpg"));
  EXPECT_FALSE(more.Contains(dir / "other.jpg"));
}

TEST_F(PictureMaking, DisplayImageThatIsItsOwnSourceIsNotWritten) {
  g->ImgDestDir = dir.Path();
  WriteJpeg(dir / "Self.jpg", 900, 600);
  TImageNode* p = Add("Self.jpg");
  p->DestImgFilename = "Self.jpg";
  const std::string before = ReadWholeFile(dir / "Self.jpg");
  EXPECT_TRUE(Build(bmFull));
  EXPECT_EQ(lines, (std::vector<std::string>{"Erzeuge|thumbnail-1.jpg|0", "Erzeuge|Self.jpg|0"}));
  EXPECT_EQ(ReadWholeFile(dir / "Self.jpg"), before);
  EXPECT_EQ(p->LastImageFilename, "Self.jpg");
  EXPECT_EQ(p->LastImageWidth, 900);
  EXPECT_EQ(p->LastImageHeight, 600);
  EXPECT_EQ(p->LastImageFilesize, static_cast<int64_t>(before.size()));
  // Turned, it would have to be written over its source: refused.
  p->Rotate = 90;
  Build(bmFull);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("Fehler|Das Anzeigebild \"" + (dir / "Self.jpg") + "\" ist das Quellbild selbst", 0), 0u)
      << lines[2];
  EXPECT_EQ(ReadWholeFile(dir / "Self.jpg"), before);
  EXPECT_EQ(p->LastImageWidth, 0);
}

// A prepared picture carries one plan for its display image, and what was
// prepared follows it: an encoded image only on the encoding road, the
// source's bytes only for a copy that is stale.
TEST_F(PictureMaking, ThePreparedPlanNamesTheDisplayImagesRoad) {
  g->ImgDestDir = dir.Path();
  struct Case {
    const char* name;
    int w, h;
    int32_t rotate, orientation;
    const char* imageName;  // empty: the picture's own
    bool imageStale;
    TImageRoad road;
    int32_t planned;  // the plan's orientation
  } const cases[] = {
      {"fits.jpg", 600, 400, 0, 1, "", true, TImageRoad::Copy, 1},
      {"fits2.jpg", 600, 400, 0, 1, "", false, TImageRoad::Copy, 1},
      {"large.jpg", 800, 600, 0, 1, "", true, TImageRoad::Encode, 1},
      {"fits.jpeg", 600, 400, 0, 1, "", true, TImageRoad::Encode, 1},
      {"turned.jpg", 300, 200, 90, 6, "", true, TImageRoad::Encode, 1},
      {"camera.jpg", 300, 200, -1, 6, "", true, TImageRoad::Encode, 6},
      {"upright.jpg", 300, 200, -1, 1, "", true, TImageRoad::Copy, 1},
      {"self.jpg", 900, 600, 0, 8, "self.jpg", true, TImageRoad::SourceItself, 8},
  };
  TGalleryPictureMaker maker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteJpeg(dir / c.name, c.w, c.h);
    TImageNode* p = Add(c.name);
    p->Rotate = c.rotate;
    TPictureWork work;
    work.Picture = p;
    work.ExifOrientation = c.orientation;  // as the build reads it with the metadata
    work.ImageName = *c.imageName ? c.imageName : p->DestImgFilename;
    work.ThumbName = p->DestThumbFilename;
    work.ThumbStale = true;
    work.ImageStale = c.imageStale;
    const std::unique_ptr<TSourcePicture> prepared = maker.PreparePicture(work);
    ASSERT_NE(prepared, nullptr);
    EXPECT_TRUE(prepared->Plan.Made);
    EXPECT_EQ(prepared->Plan.Image, c.road);
    EXPECT_EQ(prepared->Plan.Orientation, c.planned);
    EXPECT_TRUE(prepared->Thumbnail.Prepared);
    EXPECT_EQ(prepared->Image.Prepared, c.imageStale && c.road == TImageRoad::Encode);
    const bool keepsBytes = c.imageStale && c.road == TImageRoad::Copy;
    EXPECT_EQ(prepared->JpegFile.empty(), !keepsBytes);
    if (keepsBytes) {
      const std::string kept(prepared->JpegFile.begin(), prepared->JpegFile.end());
      EXPECT_TRUE(kept == ReadWholeFile(dir / c.name));
    }
  }
}

TEST_F(PictureMaking, QualitySettingsAreClamped) {
  WriteJpeg(dir / "q.jpeg", 64, 48);
  TImageNode* p = Add("q.jpeg");
  g->JpegQuality = 256;        // clamped to 100, not cut to its low byte (1)
  g->ThumbsJpegQuality = 0;    // clamped to 1
  Build(bmFull);
  EXPECT_EQ(ReadJpeg(Out("picture-1.jpg")).firstQuantEntry, 1);
  EXPECT_EQ(ReadJpeg(Out("thumbnail-1.jpg")).firstQuantEntry, 255);
  // Copy-only on a source that is not ".jpg" encodes at the best quality.
  p->ImgJpegType = ijmOnlyCopy;
  g->JpegQuality = 50;
  Build(bmFull);
  EXPECT_EQ(ReadJpeg(Out("picture-1.jpg")).firstQuantEntry, 1);
}

TEST_F(PictureMaking, SharpeningOnlyForScaledPictures) {
  WriteJpeg(dir / "big.jpeg", 300, 200);
  WriteJpeg(dir / "small.jpeg", 120, 80);
  Add("big.jpeg");
  Add("small.jpeg");
  Build(bmFull);
  const std::string plainBig = ReadWholeFile(Out("thumbnail-1.jpg"));
  const std::string plainSmall = ReadWholeFile(Out("thumbnail-2.jpg"));
  g->SharpenThumbnails = true;
  Build(bmFull);
  EXPECT_NE(ReadWholeFile(Out("thumbnail-1.jpg")), plainBig);
  EXPECT_EQ(ReadWholeFile(Out("thumbnail-2.jpg")), plainSmall);
}

TEST_F(PictureMaking, SlimPicturesKeepAtLeastOnePixel) {
  WriteJpeg(dir / "slim.jpeg", 2000, 10);
  TImageNode* p = Add("slim.jpeg");
  Build(bmFull);
  EXPECT_EQ(p->LastThumbWidth, 150);
  EXPECT_EQ(p->LastThumbHeight, 1);
  EXPECT_EQ(ReadJpeg(Out("thumbnail-1.jpg")).height, 1);
}

// Resampling the source where it is gives the bytes of the plain road: a
// 24-bit copy of the source resampled in place and then sharpened.
TEST(PictureMakingRules, ResizeWithoutCopyMatchesResamplingACopy) {
  TBitmap source;
  MakeBitmap(source, 613, 409);
  uint32_t s = 5;
  for (int y = 0; y < source.Height(); y += 3) {
    uint8_t* row = source.ScanLine(y);
    for (int i = 0; i < 3 * source.Width(); i += 7) row[i] = static_cast<uint8_t>((s = s * 1103515245u + 12345u) >> 16);
  }
  struct Case {
    int32_t w, h;
    bool sharpen;
  } cases[] = {{150, 150, false}, {150, 150, true}, {400, 300, true},  {300, 0, false},
               {0, 100, true},    {2, 2, false},    {700, 550, true}};  // the last fits: a plain copy
  for (const Case& c : cases) {
    TBitmap expected;
    expected.Assign(source);
    int32_t nw = 0, nh = 0;
    FitIntoBox(source.Width(), source.Height(), c.w, c.h, nw, nh);
    if ((c.w > 0 && source.Width() > c.w) || (c.h > 0 && source.Height() > c.h)) {
      TImagingProc proc(nullptr);
      proc.AttachVclBitmap(&expected);
      proc.Resample(std::max(nw, 1), std::max(nh, 1), rfLanczos3);
      if (c.sharpen) proc.Sharpen(5, 4);
    }
    TBitmap scratch;
    const TBitmap& got = ScaledPicture(source, scratch, c.w, c.h, c.sharpen);
    ASSERT_EQ(got.Width(), expected.Width()) << c.w << "x" << c.h;
    ASSERT_EQ(got.Height(), expected.Height()) << c.w << "x" << c.h;
    EXPECT_EQ(got.PixelFormat(), pf24bit);
    for (int y = 0; y < got.Height(); ++y) {
      ASSERT_EQ(0, std::memcmp(got.ScanLine(y), expected.ScanLine(y), 3 * static_cast<size_t>(got.Width())))
          << c.w << "x" << c.h << " row " << y;
    }
  }
}

TEST(PictureMakingRules, DisplayImageBoxAndQuality) {
  ResetTestSettings();
  TGallery g;
  g.ImgMaxWidth = 700;
  g.ImgMaxHeight = 550;
  g.JpegQuality = 80;
  TImageNode* p = g.AddPicture();
  p->ImgMaxWidth = 300;
  p->ImgMaxHeight = 200;
  p->ImgJpegQuality = 60;
  struct Case {
    bool keep;
    ImgSizeMode size;
    ImgJpegMode jpeg;
    int32_t w, h, q;
  } cases[] = {
      {false, ismLikeHeader, ijmLikeHeader, 700, 550, 80}, {true, ismLikeHeader, ijmLikeHeader, 0, 0, 80},
      {false, ismUnchanged, ijmOnlyCopy, 0, 0, -1},         {true, ismSpecify, ijmSpecify, 300, 200, 60},
      {false, static_cast<ImgSizeMode>(7), static_cast<ImgJpegMode>(9), 0, 0, 80},
  };
  for (const Case& c : cases) {
    g.KeepImageSize = c.keep;
    p->ImgSizeType = c.size;
    p->ImgJpegType = c.jpeg;
    const TImageTarget t = ImageTargetOf(*p);
    EXPECT_EQ(t.MaxWidth, c.w);
    EXPECT_EQ(t.MaxHeight, c.h);
    EXPECT_EQ(t.Quality, c.q);
  }
}

TEST(PictureMakingRules, ScalingFromTheLoadedPictureMatchesScalingACopy) {
  TBitmap source;
  MakeBitmap(source, 333, 217);
  for (const bool sharpen : {false, true}) {
    // The plain way: a 24-bit copy resampled (and sharpened) in place.
    TBitmap expected;
    expected.Assign(source);
    expected.SetPixelFormat(pf24bit);
    {
      TImagingProc proc(nullptr);
      proc.AttachVclBitmap(&expected);
      proc.Resample(150, 97, rfLanczos3);
      if (sharpen) proc.Sharpen(5, 4);
    }
    TBitmap scratch;
    const TBitmap& scaled = ScaledPicture(source, scratch, 150, 150, sharpen);
    ASSERT_EQ(&scaled, &scratch);
    ASSERT_EQ(scaled.Width(), 150);
    ASSERT_EQ(scaled.Height(), 97);
    for (int y = 0; y < 97; ++y)
      ASSERT_EQ(std::memcmp(scaled.ScanLine(y), expected.ScanLine(y), 150 * 3), 0) << "row " << y << " " << sharpen;
    // A picture that fits is handed back as it is.
    EXPECT_EQ(&ScaledPicture(source, scratch, 400, 0, sharpen), &source);
  }
}

}  // namespace gallery_picture_maker_test
