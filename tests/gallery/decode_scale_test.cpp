// A JPEG source is decoded at the reduction libjpeg offers that still
// measures twice its thumbnail and its encoded display image on each side:
// the outputs keep the size the whole picture gives them and stay close to
// the outputs made from it (byte for byte where no reduction qualifies),
// turned pictures alike, and a large picture is made in a fraction of its
// memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gallery/GalleryPictureMaker.h"
#include "gallery/PictureWork.h"
#include "picture_making_fixture.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/libjpeg_writer.h"
#include "tests/support/memory_cap.h"

namespace decode_scale_test {

namespace {

// The outputs of a build are those made from the whole picture: of their
// size, and equal or close to them.
void ExpectLike(const TEncodedOutput& reduced, const TEncodedOutput& whole, bool equal) {
  ASSERT_TRUE(reduced.Prepared && whole.Prepared);
  ASSERT_FALSE(reduced.Error || whole.Error);
  EXPECT_EQ(reduced.Width, whole.Width);
  EXPECT_EQ(reduced.Height, whole.Height);
  if (equal) {
    EXPECT_TRUE(reduced.Jpeg == whole.Jpeg);
    return;
  }
  const auto a = DecodeJpegBytes(whole.Jpeg), b = DecodeJpegBytes(reduced.Jpeg);
  ASSERT_EQ(a->Width(), b->Width());
  ASSERT_EQ(a->Height(), b->Height());
  EXPECT_GE(Psnr(*a, *b), 40.0);
}

}  // namespace

class DecodeScale : public PictureMaking {
 protected:
  // A w x h JPEG `name` with EXIF orientation `orientation` in its file.
  void Write(const std::string& name, int w, int h, int orientation) {
    WriteRampJpeg(dir / name, w, h);
    if (orientation == 1) return;
    const std::string plain = ReadWholeFile(dir / name);
    const std::vector<uint8_t> turned = JpegWithOrientation(std::vector<uint8_t>(plain.begin(), plain.end()), orientation);
    WriteWholeFile(dir / name, std::string(turned.begin(), turned.end()));
  }
  // The picture `name`, turned by `rotate`, prepared with both outputs stale.
  std::unique_ptr<TSourcePicture> Prepare(const std::string& name, int32_t rotate, int orientation,
                                          TPictureWork& work) {
    TImageNode* p = Add(name);
    p->Rotate = rotate;
    work.Picture = p;
    work.ExifOrientation = orientation;
    work.ImageName = p->DestImgFilename;
    work.ThumbName = p->DestThumbFilename;
    work.ThumbStale = work.ImageStale = true;
    return maker.PreparePicture(work);
  }
  TGalleryPictureMaker maker;
};

TEST_F(DecodeScale, OutputsAreThoseOfTheWholePicture) {
  g->ThumbWidth = g->ThumbHeight = 150;
  g->JpegQuality = 85;
  g->ThumbsJpegQuality = 85;
  struct Case {
    const char* name;
    int w, h;
    int32_t rotate;
    int orientation;
    int32_t imageBox;  // the display image's box, square
    int32_t scale;
  } const cases[] = {
      // Display image 300 x 200: 600 x 400 or more is a quarter.
      {"wide.jpeg", 2400, 1600, 0, 1, 300, 4},
      // Display image 900 x 600: half the picture is less than twice that.
      {"large.jpeg", 2400, 1600, 0, 1, 900, 1},
      // A ".jpg" that fits its box is copied: only the thumbnail counts.
      {"copied.jpg", 2400, 1600, 0, 1, 2400, 8},
      {"turned.jpeg", 2400, 1600, 90, 1, 300, 4},
      {"half-turned.jpeg", 2400, 1600, 180, 1, 300, 4},
      {"camera.jpeg", 2400, 1600, -1, 6, 300, 4},
      {"camera-upside-down.jpeg", 2400, 1600, -1, 3, 300, 4},
      // An angle that is no quarter turn gives a size of its own.
      {"slanted.jpeg", 2400, 1600, 30, 1, 300, 1},
      // A thumbnail that is the picture itself needs every pixel.
      {"small.jpeg", 120, 80, 0, 1, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->ImgMaxWidth = g->ImgMaxHeight = c.imageBox;
    Write(c.name, c.w, c.h, c.orientation);
    TPictureWork work;
    const std::unique_ptr<TSourcePicture> prepared = Prepare(c.name, c.rotate, c.orientation, work);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->Plan.DecodeScale, c.scale);
    // The same picture decoded whole.
    const std::unique_ptr<TBitmap> whole = LoadWhole(work);
    EXPECT_EQ(prepared->Width(), whole->Width());
    EXPECT_EQ(prepared->Height(), whole->Height());
    ExpectLike(prepared->Thumbnail, EncodeOutput(*whole, 150, 150, g->SharpenThumbnails, 85), c.scale == 1);
    if (prepared->Plan.Image == TImageRoad::Encode)
      ExpectLike(prepared->Image, EncodeOutput(*whole, c.imageBox, c.imageBox, g->SharpenImages, 85), c.scale == 1);
  }
}

// A picture of 144 MB made into small outputs is decoded at an eighth of
// each side: its outputs are made under a cap far below its size.
TEST_F(DecodeScale, ALargePictureIsMadeInAFractionOfItsMemory) {
  g->ThumbWidth = g->ThumbHeight = 150;
  g->ImgMaxWidth = g->ImgMaxHeight = 300;
  TPictureWork work;
  std::unique_ptr<TSourcePicture> prepared;
  Write("huge.jpeg", 8000, 6000, 1);
  {
    test_support::ScopedMemoryCap cap(uint64_t{64} << 20);
    prepared = Prepare("huge.jpeg", 0, 1, work);
  }
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->Plan.DecodeScale, 8);
  EXPECT_EQ(prepared->Width(), 8000);
  EXPECT_EQ(prepared->Height(), 6000);
  EXPECT_FALSE(prepared->Thumbnail.Error);
  EXPECT_EQ(prepared->Image.Width, 300);
  EXPECT_EQ(prepared->Image.Height, 225);
}

}  // namespace decode_scale_test
