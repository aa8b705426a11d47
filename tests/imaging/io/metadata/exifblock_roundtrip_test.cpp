// EXIF blocks built from the fields and parsed back, with and without a
// thumbnail, and the marker that has to fit a JPEG segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/model/bitmap/imbitmap.h"

namespace exifblock_roundtrip_test {

namespace {

void CameraFields(TIOParamsVals& p) {
  p.ExifHasExifData = 1;
  p.ExifMake = "Cam";
  p.ExifModel = "X";
  p.SetExifOrientation(1);
  p.SetExifXResolution(72);
  p.SetExifYResolution(72);
  p.ExifResolutionUnit = 2;
  p.ExifExposureTime = 0.01;
  p.ExifGPSVersionID = "2.2.0.0";
  p.ExifGPSLatitudeRef = "N";
  p.ExifGPSLatitude = {48, 30, 0};
  p.ExifGPSDestLatitudeRef = "S";
  p.ExifGPSDestLongitudeRef = "W";
}

std::unique_ptr<TIMBitmap> Noise(int32_t w, int32_t h) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  uint32_t seed = 7;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w * 3; ++x) {
      seed = seed * 1664525u + 1013904223u;
      b->RowPointer(y)[x] = static_cast<uint8_t>(seed >> 24);
    }
  return b;
}

// An EXIF block of the camera fields with an uncompressed image of
// `thumb` in the second directory.
std::vector<uint8_t> BlockWithThumbnail(TIMBitmap& thumb) {
  TIOParamsVals p;
  CameraFields(p);
  TMemoryStream tiff;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  WriteTiff(tiff, false, nullptr, progress, p);
  TIOParamsVals thumbParams;
  thumbParams.SetAllImageIndexes(1);
  tiff.SetPosition(0);
  WriteTiff(tiff, true, &thumb, progress, thumbParams);
  EXPECT_EQ(abort.load(), 0);
  // Sized once and filled: growing a six-byte vector by the TIFF bytes
  // made GCC warn of an out-of-bounds copy it cannot see through.
  static const uint8_t kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  const uint8_t* data = tiff.Memory();
  std::vector<uint8_t> block(sizeof(kHeader) + static_cast<size_t>(tiff.GetSize()));
  std::copy(std::begin(kHeader), std::end(kHeader), block.begin());
  std::copy(data, data + tiff.GetSize(), block.begin() + sizeof(kHeader));
  return block;
}

}  // namespace

TEST(ExifBlockRoundTrip, FieldsSurviveAndGpsReferencesStayApart) {
  TIOParamsVals p;
  CameraFields(p);
  std::vector<uint8_t> block;
  BuildExifBlock(p, block);
  ASSERT_GT(block.size(), 14u);
  TIOParamsVals back;
  ASSERT_TRUE(ParseExifBlock(block.data(), static_cast<int64_t>(block.size()), back));
  EXPECT_EQ(back.ExifHasExifData, 1);
  EXPECT_EQ(back.ExifMake, "Cam");
  EXPECT_EQ(back.ExifModel, "X");
  EXPECT_DOUBLE_EQ(back.ExifExposureTime, 0.01);
  EXPECT_EQ(back.DpiX, 72);
  EXPECT_EQ(back.ExifGPSDestLatitudeRef, "S");
  EXPECT_EQ(back.ExifGPSDestLongitudeRef, "W");
  EXPECT_DOUBLE_EQ(back.ExifGPSLatitude[1], 30);
  // No second directory: an empty thumbnail, EXIF data all the same.
  ASSERT_NE(back.ExifThumbnail, nullptr);
  EXPECT_TRUE(back.ExifThumbnail->IsEmpty());
}

TEST(ExifBlockRoundTrip, SecondDirectoryIsTheThumbnail) {
  // A structure with an uncompressed 16 x 12 image in the second directory.
  auto thumb = Noise(16, 12);
  const std::vector<uint8_t> block = BlockWithThumbnail(*thumb);
  TIOParamsVals back;
  ASSERT_TRUE(ParseExifBlock(block.data(), static_cast<int64_t>(block.size()), back));
  ASSERT_NE(back.ExifThumbnail, nullptr);
  EXPECT_EQ(back.ExifThumbnail->Width(), 16);
  EXPECT_EQ(back.ExifThumbnail->Height(), 12);
  EXPECT_EQ(back.ExifMake, "Cam");
}

TEST(ExifBlockRoundTrip, MarkerAlwaysFitsASegment) {
  // A thumbnail whose block would pass 65,533 bytes is left out; the fields stay.
  TIOParamsVals p;
  CameraFields(p);
  p.GetExifThumbnailBitmap().AssignFrom(*Noise(160, 160));
  ASSERT_TRUE(StoreExifMarker(p));
  ASSERT_EQ(p.JpegMarkers.Count(), 1);
  EXPECT_LE(p.JpegMarkers.MarkerLength(0), kMaxMarkerPayload);
  TIOParamsVals back;
  ASSERT_TRUE(ParseExifBlock(p.JpegMarkers.MarkerData(0), p.JpegMarkers.MarkerLength(0), back));
  EXPECT_EQ(back.ExifMake, "Cam");
  // A second store replaces the block instead of adding another.
  p.ExifMake = "Other";
  ASSERT_TRUE(StoreExifMarker(p));
  EXPECT_EQ(p.JpegMarkers.Count(), 1);
  // Fields that alone pass the segment size cannot be stored.
  p.ExifUserComment.assign(70000, 'a');
  EXPECT_FALSE(StoreExifMarker(p));
  EXPECT_EQ(p.JpegMarkers.Count(), 1);
}

TEST(ExifBlockRoundTrip, JpegReaderHandsBackTheThumbnailWhenAsked) {
  auto thumb = Noise(16, 12);
  const std::vector<uint8_t> block = BlockWithThumbnail(*thumb);
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;

  // A JPEG carrying the block, and one without.
  auto picture = Noise(40, 30);
  TIOParamsVals wp;
  TMemoryStream plain;
  WriteJpegStream(plain, *picture, wp, progress);
  wp.JpegMarkers.AddMarker(kMarkerAPP1, block.data(), static_cast<int32_t>(block.size()));
  TMemoryStream withExif;
  WriteJpegStream(withExif, *picture, wp, progress);

  struct Row {
    TMemoryStream* file;
    int32_t rows, width;
  } rows[] = {{&withExif, 0, 16}, {&plain, 30, 40}};
  for (const Row& r : rows) {
    TIOParamsVals rp;
    rp.SetGetExifThumbnail(1);
    TIMBitmap bitmap;
    r.file->SetPosition(0);
    abort = 0;
    EXPECT_EQ(ReadJpegStream(*r.file, bitmap, rp, progress,
                             {.ReadMetadata = true, .DiscardIccMarkers = true, .ReadIcc = true}),
              r.rows);
    EXPECT_EQ(abort.load(), 0);
    EXPECT_EQ(bitmap.Width(), r.width);
    EXPECT_EQ(rp.JpegGetExifThumbnail, 1);
  }
}

}  // namespace exifblock_roundtrip_test
