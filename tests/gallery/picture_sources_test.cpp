// Source pictures as cameras and editors write them: damaged data, embedded
// colour profiles and EXIF orientations, from loading to the written files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <lcms2.h>
#include <zlib.h>

#include "base/profile.h"
#include "gallery/GalleryBib.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/GalleryPictureMaker.h"
#include "gallery_test_support.h"
#include "picture_making_fixture.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/jpeg.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/lcms_profiles.h"
#include "tests/support/libjpeg_writer.h"

namespace picture_sources_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Colour noise with a dark block in the top-left corner, so that turns can be
// told apart and the coded data is large.
void MakeSource(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const bool corner = x < w / 4 && y < h / 4;
      row[3 * x + 0] = corner ? 0 : static_cast<uint8_t>(60 + (seed >> 26));
      row[3 * x + 1] = corner ? 0 : static_cast<uint8_t>(40 + y * 150 / h);
      row[3 * x + 2] = corner ? 0 : static_cast<uint8_t>(80 + x * 170 / w);
    }
  }
}

Bytes SourceJpeg(int w, int h) {
  TBitmap b;
  MakeSource(b, w, h);
  Bytes out;
  EncodeJpeg(b, 92, out);
  return out;
}

Bytes WithProfile(const Bytes& jpeg, const Bytes& icc) {
  Bytes payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  payload.insert(payload.end(), icc.begin(), icc.end());
  return JpegWithSegment(jpeg, 0xE2, payload);
}

using test_profiles::CmykProfile;
using test_profiles::RgbProfile;
using test_profiles::SaveProfile;

constexpr cmsCIExyYTRIPLE kSrgbPrimaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
using test_profiles::kAdobePrimaries;

// The sRGB tone curve as a 1024-entry table, as many cameras' and
// editors' own sRGB profiles carry it.
cmsToneCurve* TabulatedSrgbCurve() {
  const double params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* parametric = cmsBuildParametricToneCurve(nullptr, 4, params);
  std::vector<cmsUInt16Number> table(1024);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = cmsEvalToneCurve16(parametric, static_cast<cmsUInt16Number>(i * 65535 / 1023));
  cmsFreeToneCurve(parametric);
  return cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
}

// Runs `rows` of pixels through LittleCMS from `icc` to sRGB, as the gallery
// is meant to.
void ConvertToSrgb(const Bytes& icc, cmsUInt32Number inType, const uint8_t* in, uint8_t* out, int count) {
  cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, inType, to, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
  ASSERT_NE(t, nullptr);
  cmsDoTransform(t, in, out, static_cast<cmsUInt32Number>(count));
  cmsDeleteTransform(t);
  cmsCloseProfile(to);
  cmsCloseProfile(from);
}

// Checksums (CRC-32) of the thumbnail and display image made from
// SourceJpeg(320, 240) in NoProfileAndSrgbKeepTheirOutputBytes, as the
// program made them before it read colour profiles.
constexpr uLong kThumbnailCrc = 2167727672;
constexpr uLong kImageCrc = 4249764657;

// Picture making from files written here byte by byte.
class PictureSources : public PictureMaking {
 protected:
  TImageNode* Add(const std::string& name, const Bytes& bytes) {
    WriteWholeFile(dir / name, std::string(bytes.begin(), bytes.end()));
    return PictureMaking::Add(name);
  }
  void Build() { PictureMaking::Build(bmFull); }
  std::string ImageOut(const std::string& name) const { return g->ImageDir() + name; }
};

// A JPEG cut short or with damaged data is still made from what the decoder
// recovers, and the build says so in a "Fehler" line with the decoder's
// words; an intact one gives no such line.
TEST_F(PictureSources, DamagedJpegIsMadeAndReported) {
  const Bytes full = SourceJpeg(240, 160);
  Bytes flipped = full;
  flipped[full.size() / 2] = 0xFF;
  flipped[full.size() / 2 + 1] = 0xD3;
  Add("cut.jpeg", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)));
  Add("flipped.jpeg", flipped);
  Add("good.jpeg", full);
  Build();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Fehler|" + (dir / "cut.jpeg") + ": Die JPEG-Datei endet vorzeitig|0");
  EXPECT_EQ(lines[1], "Erzeuge|thumbnail-1.jpg|0");
  EXPECT_EQ(lines[2], "Erzeuge|picture-1.jpg|0");
  EXPECT_EQ(lines[3], "Fehler|" + (dir / "flipped.jpeg") +
                          ": Die JPEG-Daten sind beschädigt: ein Datenabschnitt endet vorzeitig|1");
  EXPECT_EQ(lines[6], "Erzeuge|thumbnail-3.jpg|2");
  EXPECT_EQ(g->PictureAt(0)->LastImageWidth, 240);
  EXPECT_TRUE(std::filesystem::exists(ImageOut("picture-1.jpg")));
}

// Pixels described by a profile other than sRGB are converted to sRGB before
// scaling; no profile, or one that is sRGB in effect (LittleCMS's own, or
// one with a tabulated tone curve), keeps the decoded pixels exactly.
TEST(PictureColours, ProfilesOtherThanSrgbAreConvertedToSrgb) {
  const Bytes plain = SourceJpeg(64, 48);
  const Bytes adobe = RgbProfile(kAdobePrimaries, cmsBuildGamma(nullptr, 2.2));
  const Bytes linear = RgbProfile(kSrgbPrimaries, cmsBuildGamma(nullptr, 1.0));
  const struct {
    const char* name;
    Bytes icc;
    bool converted;
  } cases[] = {
      {"none", {}, false},
      {"lcms sRGB", SaveProfile(cmsCreate_sRGBProfile()), false},
      {"tabulated sRGB", RgbProfile(kSrgbPrimaries, TabulatedSrgbCurve()), false},
      {"Adobe RGB", adobe, true},
      {"linear sRGB primaries", linear, true},
      {"damaged", Bytes(adobe.begin(), adobe.begin() + 100), false},
  };
  const auto stored = DecodeJpegBytes(plain);
  TempDir dir;
  TGallery gallery;
  for (const auto& c : cases) {
    TImageNode* p = gallery.AddPicture();
    p->Filename = dir / "p.jpeg";
    const Bytes file = c.icc.empty() ? plain : WithProfile(plain, c.icc);
    WriteWholeFile(p->Filename, std::string(file.begin(), file.end()));
    auto loaded = LoadAsBuilt(*p);
    if (!c.converted) {
      EXPECT_TRUE(SamePixels(*loaded, *stored)) << c.name;
      continue;
    }
    TBitmap expected;
    expected.Assign(*stored);
    for (int y = 0; y < expected.Height(); ++y)
      ConvertToSrgb(c.icc, TYPE_BGR_8, stored->ScanLine(y), expected.ScanLine(y), expected.Width());
    EXPECT_LE(MaxDifference(*loaded, expected), 1) << c.name;
    EXPECT_GE(MaxDifference(*loaded, *stored), 10) << c.name;
  }
}

// A gray picture with a linear gray profile comes out in sRGB's tone curve.
TEST(PictureColours, GrayProfileIsConverted) {
  const Bytes gray = LibjpegEncodeRows(16, 16, 1, JCS_GRAYSCALE, Bytes(16, 64));

  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const Bytes icc = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  TempDir dir;
  TGallery gallery;
  TImageNode* p = gallery.AddPicture();
  p->Filename = dir / "g.jpg";
  const Bytes file = WithProfile(gray, icc);
  WriteWholeFile(p->Filename, std::string(file.begin(), file.end()));
  auto loaded = LoadAsBuilt(*p);
  // Linear 64/255 is sRGB 137.
  const uint8_t* px = loaded->ScanLine(8) + 3 * 8;
  EXPECT_NEAR(px[0], 137, 2);
  EXPECT_EQ(px[0], px[1]);
  EXPECT_EQ(px[1], px[2]);
}

// A CMYK JPEG with a printing profile is converted through that profile, not
// by the formula used for CMYK without one.
TEST(PictureColours, CmykThroughItsProfile) {
  const Bytes icc = CmykProfile();
  ASSERT_GT(icc.size(), 1000u);
  std::vector<uint8_t> cmyk;
  for (int x = 0; x < 32; ++x) cmyk.insert(cmyk.end(), {uint8_t(x * 8), uint8_t(255 - x * 8), 60, uint8_t(x * 4)});
  TLibjpegOptions options;
  options.AdobeMarker = true;  // samples stored as 255 minus ink
  options.Icc = icc;
  const Bytes file = LibjpegEncodeRows(32, 8, 4, JCS_CMYK, cmyk, options);

  // The samples as decoded, before any conversion.
  TJPEGImage j;
  TMemoryStream s;
  s.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  s.SetPosition(0);
  j.LoadFromStream(s);
  std::vector<uint8_t> decoded;
  j.CmykToBgr = [&](const uint8_t* row, uint8_t*, uint32_t width, bool inverted) {
    EXPECT_TRUE(inverted);
    if (decoded.empty()) decoded.assign(row, row + 4 * width);
    return false;
  };
  TBitmap formula;
  j.DecodeTo(formula);
  std::vector<uint8_t> expected(3 * 32);
  ConvertToSrgb(icc, TYPE_CMYK_8_REV, decoded.data(), expected.data(), 32);

  TempDir dir;
  TGallery gallery;
  TImageNode* p = gallery.AddPicture();
  p->Filename = dir / "press.jpg";
  WriteWholeFile(p->Filename, std::string(file.begin(), file.end()));
  auto loaded = LoadAsBuilt(*p);
  int worst = 0, fromFormula = 0;
  for (int i = 0; i < 3 * 32; ++i) {
    worst = std::max(worst, std::abs(loaded->ScanLine(0)[i] - expected[static_cast<size_t>(i)]));
    fromFormula = std::max(fromFormula, std::abs(loaded->ScanLine(0)[i] - formula.ScanLine(0)[i]));
  }
  EXPECT_LE(worst, 1);
  EXPECT_GE(fromFormula, 20);
}

// "auto" turns a picture upright by its EXIF orientation before scaling; no
// rotate value keeps the stored pixels, and a positive one turns counter-
// clockwise by its angle whatever the file says.
TEST_F(PictureSources, AutoRotationFollowsTheExifOrientation) {
  const Bytes plain = SourceJpeg(240, 160);
  const auto stored = DecodeJpegBytes(plain);
  // Where the dark top-left block of the stored picture ends up.
  enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
  const struct {
    int orientation;
    int rotate;
    int width, height;
    Corner corner;
  } cases[] = {
      {1, -1, 240, 160, kTopLeft},   {2, -1, 240, 160, kTopRight}, {3, -1, 240, 160, kBottomRight},
      {4, -1, 240, 160, kBottomLeft}, {5, -1, 160, 240, kTopLeft},  {6, -1, 160, 240, kTopRight},
      {7, -1, 160, 240, kBottomRight}, {8, -1, 160, 240, kBottomLeft}, {6, 0, 240, 160, kTopLeft},
      {6, 90, 160, 240, kBottomLeft},
  };
  for (const auto& c : cases) {
    TImageNode* p = Add("o" + std::to_string(c.orientation) + "r" + std::to_string(c.rotate) + ".jpeg",
                        JpegWithOrientation(plain, c.orientation));
    p->Rotate = c.rotate;
    EXPECT_EQ(ExifOrientation(p->Filename), c.orientation);
    auto b = LoadAsBuilt(*p);
    ASSERT_EQ(b->Width(), c.width) << c.orientation << " " << c.rotate;
    ASSERT_EQ(b->Height(), c.height);
    auto dark = [&](int x, int y) { return b->ScanLine(y)[3 * x] < 30 && b->ScanLine(y)[3 * x + 2] < 30; };
    const int r = c.width - 3, d = c.height - 3;
    const bool at[4] = {dark(2, 2), dark(r, 2), dark(2, d), dark(r, d)};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at[k], k == c.corner) << c.orientation << " " << c.rotate << " " << k;
    if (c.rotate == 0) {
      EXPECT_TRUE(SamePixels(*b, *stored));
    }
  }
}

// A ".jpg" whose EXIF orientation is not 1 is never copied as its display
// image: browsers would turn the copy while the page gives the stored size.
TEST_F(PictureSources, TurnedCameraPicturesAreNotCopied) {
  g->ImgMaxWidth = 1000;
  g->ImgMaxHeight = 1000;
  g->KeepImageSize = false;
  const Bytes plain = SourceJpeg(240, 160);
  TImageNode* upright = Add("upright.jpg", JpegWithOrientation(plain, 1));
  TImageNode* sideways = Add("sideways.jpg", JpegWithOrientation(plain, 6));
  TImageNode* autoTurned = Add("auto.jpg", JpegWithOrientation(plain, 8));
  autoTurned->Rotate = -1;
  Build();
  EXPECT_EQ(ReadWholeFile(ImageOut("picture-1.jpg")), ReadWholeFile(upright->Filename));
  EXPECT_NE(ReadWholeFile(ImageOut("picture-2.jpg")), ReadWholeFile(sideways->Filename));
  EXPECT_NE(ReadWholeFile(ImageOut("picture-3.jpg")), ReadWholeFile(autoTurned->Filename));
  EXPECT_EQ(sideways->LastImageWidth, 240);
  EXPECT_EQ(autoTurned->LastImageWidth, 160);
  EXPECT_EQ(autoTurned->LastImageHeight, 240);
  TJPEGImage written;
  written.LoadFromFile(ImageOut("picture-3.jpg"));
  EXPECT_EQ(written.Width(), 160);

  // A display image that is its own source cannot be encoded; it is recorded
  // with the size browsers show it in.
  std::filesystem::create_directories(g->ImageDir());
  const Bytes sideFile = JpegWithOrientation(plain, 6);
  WriteWholeFile(ImageOut("own.jpg"), std::string(sideFile.begin(), sideFile.end()));
  TImageNode* own = g->AddPicture();
  own->Filename = ImageOut("own.jpg");
  own->DestThumbFilename = "thumbnail-own.jpg";
  own->DestImgFilename = "own.jpg";
  own->DestPageFilename = "page-own.htm";
  Build();
  EXPECT_EQ(ReadWholeFile(ImageOut("own.jpg")), std::string(sideFile.begin(), sideFile.end()));
  EXPECT_EQ(own->LastImageWidth, 160);
  EXPECT_EQ(own->LastImageHeight, 240);
}

// The build reads a picture's EXIF orientation once, with its metadata, into
// the picture's working state, and picture making takes it from there: a
// picture whose working state says "turned" is turned even though its file
// (read no more) says nothing, and copying is judged by it as well.
TEST_F(PictureSources, TheOrientationIsKeptInThePicturesWorkingState) {
  const Bytes plain = SourceJpeg(240, 160);
  TImageNode* sideways = Add("sideways.jpg", JpegWithOrientation(plain, 6));
  sideways->Rotate = -1;
  TImageNode* upright = Add("upright.jpg", plain);
  const std::unique_ptr<TPictureMaker> pictures = CreatePictureMaker();
  TMaker build(*g, bmFull, nullptr, *pictures);
  build.CheckStaleParts();
  ASSERT_NE(build.WorkOf(*sideways), nullptr);
  ASSERT_NE(build.WorkOf(*upright), nullptr);
  EXPECT_EQ(build.WorkOf(*sideways)->ExifOrientation, 0);
  build.ReadAllMetadata();
  EXPECT_EQ(build.WorkOf(*sideways)->ExifOrientation, 6);
  EXPECT_EQ(build.WorkOf(*upright)->ExifOrientation, 1);
  Build();
  EXPECT_EQ(sideways->LastImageWidth, 160);

  // Prepared as the build prepares it, for a display image that is copied
  // where it can be.
  upright->Rotate = -1;
  upright->ImgJpegType = ijmOnlyCopy;
  TPictureWork& work = build.Work[static_cast<size_t>(upright->Position())];
  work.ExifOrientation = 8;
  EXPECT_EQ(PlanPicture(work).Orientation, 8);
  const std::unique_ptr<TSourcePicture> turned = pictures->PreparePicture(work);
  EXPECT_EQ(turned->Width(), 160);
  EXPECT_EQ(turned->Height(), 240);
  EXPECT_EQ(turned->Plan.Image, TImageRoad::Encode);
  work.ExifOrientation = 1;
  EXPECT_EQ(pictures->PreparePicture(work)->Plan.Image, TImageRoad::Copy);
  // A new source file: the next build reads its orientation afresh, nothing
  // of the old file's stays with the picture.
  upright->SetFilename(sideways->Filename);
  TMaker next(*g, bmFull, nullptr, *pictures);
  next.CheckStaleParts();
  ASSERT_NE(next.WorkOf(*upright), nullptr);
  EXPECT_EQ(next.WorkOf(*upright)->ExifOrientation, 0);
  next.ReadAllMetadata();
  EXPECT_EQ(next.WorkOf(*upright)->ExifOrientation, 6);
}

// Thumbnails and display images of a source without a profile, and of the
// same source with an sRGB profile, are byte for byte what they were before
// colour profiles were looked at (checksums of those files).
TEST_F(PictureSources, NoProfileAndSrgbKeepTheirOutputBytes) {
  g->ImgMaxWidth = 200;
  g->ImgMaxHeight = 200;
  g->KeepImageSize = false;
  g->JpegQuality = 85;
  g->SharpenThumbnails = true;
  const Bytes plain = SourceJpeg(320, 240);
  Add("plain.jpeg", plain);
  Add("srgb.jpeg", WithProfile(plain, SaveProfile(cmsCreate_sRGBProfile())));
  Build();
  auto crc = [&](const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  };
  for (const char* n : {"1", "2"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(crc(g->ThumbDir() + "thumbnail-" + n + ".jpg"), kThumbnailCrc);
    EXPECT_EQ(crc(ImageOut(std::string("picture-") + n + ".jpg")), kImageCrc);
  }
}

// A display image copied from its ".jpg" source stays a byte copy, profile
// and all, while its thumbnail is converted to sRGB.
TEST_F(PictureSources, CopiedDisplayImagesKeepTheirProfile) {
  g->ImgMaxWidth = 1000;
  g->ImgMaxHeight = 1000;
  g->KeepImageSize = false;
  const Bytes adobe = WithProfile(SourceJpeg(240, 160), RgbProfile(kAdobePrimaries, cmsBuildGamma(nullptr, 2.2)));
  TImageNode* p = Add("adobe.jpg", adobe);
  Build();
  EXPECT_EQ(ReadWholeFile(ImageOut("picture-1.jpg")), std::string(adobe.begin(), adobe.end()));
  TJPEGImage thumb;
  thumb.LoadFromFile(g->ThumbDir() + "thumbnail-1.jpg");
  EXPECT_TRUE(thumb.IccProfile().empty());
  EXPECT_EQ(p->LastThumbWidth, 150);
}

}  // namespace

}  // namespace picture_sources_test
