#include "imaging/io/ioparams.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/io/iodefaults.h"
#include "imaging/io/metadata/imannot.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "platform/datetime.h"
#include "platform/gdi/canvas/graphics.h"

namespace ioparams_test {

namespace {

class FakeOwner : public TIOParamsOwner {
 public:
  TBitmap bitmap;
  bool hasBitmap = true;
  int32_t viewDpiX = 0, viewDpiY = 0;
  TBitmap* GetVclBitmap() override { return hasBitmap ? &bitmap : nullptr; }
  void AttachedViewSetDpiX(int32_t v) override { viewDpiX = v; }
  void AttachedViewSetDpiY(int32_t v) override { viewDpiY = v; }
};

// The six image index fields hold one value.
void ExpectImageIndexes(const TIOParamsVals& p, int32_t value) {
  for (int32_t v : {p.ImageIndex, p.TiffImageIndex, p.DcxImageIndex, p.GifImageIndex, p.IcoImageIndex,
                    p.CurImageIndex})
    EXPECT_EQ(v, value);
}

// The defaults of a fresh object without owner, one row per field.
TEST(IOParams, DefaultsOfAFreshObject) {
  TIOParamsVals p;
  struct Row {
    const char* field;
    double value, expected;
  };
  const Row rows[] = {
      {"BitsPerSample", double(p.BitsPerSample), 8},
      {"SamplesPerPixel", double(p.SamplesPerPixel), 3},
      {"Width", double(p.Width), 0},
      {"Height", double(p.Height), 0},
      {"DpiX", double(p.DpiX), 0},
      {"DpiY", double(p.DpiY), 0},
      {"FileKind", double(p.FileKind), 0},
      {"TiffCompression", double(p.TiffCompression), 0},
      {"TiffSubIndex", double(p.TiffSubIndex), -1},
      {"TiffPhotometInterpret", double(p.TiffPhotometInterpret), 2},
      {"TiffPlanarConfig", double(p.TiffPlanarConfig), 1},
      {"TiffPageNumber", double(p.TiffPageNumber), -1},
      {"TiffPagesCount", double(p.TiffPagesCount), -1},
      {"TiffOrientation", double(p.TiffOrientation), 1},
      {"TiffJpegQuality", double(p.TiffJpegQuality), 80},
      {"TiffJpegColorSpace", double(p.TiffJpegColorSpace), 2},
      {"TiffZipCompression", double(p.TiffZipCompression), 1},
      {"TiffSpareInt", double(p.TiffSpareInt), 1},
      {"TiffFillOrder", double(p.TiffFillOrder), 1},
      {"TiffByteOrder", double(p.TiffByteOrder), 1},
      {"GifAction", double(p.GifAction), 2},
      {"JpegColorSpace", double(p.JpegColorSpace), 2},
      {"JpegQuality", double(p.JpegQuality), 80},
      {"JpegDCTMethod", double(p.JpegDCTMethod), 1},
      {"JpegScale", double(p.JpegScale), 1},
      {"JpegScaleUsed", double(p.JpegScaleUsed), 1},
      {"J2kColorSpace", double(p.J2kColorSpace), 1},
      {"J2kRate", p.J2kRate, 1.0},
      {"J2kProgressionOrder", double(p.J2kProgressionOrder), 0},
      {"PcxVersion", double(p.PcxVersion), 5},
      {"PcxCompression", double(p.PcxCompression), 1},
      {"BmpVersion", double(p.BmpVersion), 1},
      {"BmpCompression", double(p.BmpCompression), 0},
      {"PngCompression", double(p.PngCompression), 5},
      {"TgaCompressed", double(p.TgaCompressed), 1},
      {"TgaAspectRatio", p.TgaAspectRatio, 1.0},
      {"TgaGamma", p.TgaGamma, 2.2},
      {"ExifOrientation", double(p.ExifOrientation), 0},
      {"ExifXResolution", p.ExifXResolution, 0},
      {"ExifExposureMode", double(p.ExifExposureMode), -1},
      {"ExifWhiteBalance", double(p.ExifWhiteBalance), -1},
      {"ExifDigitalZoomRatio", p.ExifDigitalZoomRatio, -1.0},
      {"ExifFocalLengthIn35mmFilm", double(p.ExifFocalLengthIn35mmFilm), -1},
      {"ExifSubjectDistanceRange", double(p.ExifSubjectDistanceRange), -1},
      {"PsPaperWidth", double(p.PsPaperWidth), 595},
      {"PsPaperHeight", double(p.PsPaperHeight), 842},
      {"PsCompression", double(p.PsCompression), 1},
      {"PdfCompression", double(p.PdfCompression), 2},
      {"RawGamma", p.RawGamma, 0.6},
      {"RawRowAlign", double(p.RawRowAlign), 8},
      {"PsdReplaceLayers", double(p.PsdReplaceLayers), 1},
      {"IcoSizes[0].Width", double(p.IcoSizes[0].Width), 64},
      {"IcoSizes[1].Width", double(p.IcoSizes[1].Width), 0},
      {"IcoBitCounts[0]", double(p.IcoBitCounts[0]), 8},
      {"IcoBitCounts[15]", double(p.IcoBitCounts[15]), 0},
      {"RawDecoderSwitches[0]", double(p.RawDecoderSwitches[0]), 1},
      {"ColorMapCount", double(p.ColorMapCount), 0},
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(r.value, r.expected) << r.field;
  EXPECT_EQ(p.GifVersion, "GIF89a");
  EXPECT_EQ(p.PsTitle, "No Title");
  EXPECT_EQ(p.IcoBackground, (TIMRGB{255, 255, 255}));
  EXPECT_EQ(p.CurBackground, (TIMRGB{255, 255, 255}));
  EXPECT_EQ(p.GifBackground, (TIMRGB{0, 0, 0}));
  EXPECT_EQ(p.TgaDate, std::floor(Now()));
  EXPECT_EQ(p.TiffLzwDecompressor, DefaultTiffLzwDecompressor);
  EXPECT_EQ(p.GifLzwDecompress, DefaultGifDecodeProc);
  EXPECT_EQ(p.ExifThumbnail, nullptr);
  EXPECT_EQ(p.ImagingAnnot, nullptr);
  EXPECT_EQ(p.InputICCProfile, nullptr);
  EXPECT_FALSE(p.HasDefaultICCProfile());
}

TEST(IOParams, OwnerGivesSizeAndDefaultResolution) {
  FakeOwner owner;
  owner.bitmap.SetSize(120, 80);
  TIOParamsVals p(&owner);
  EXPECT_EQ(p.Width, 120);
  EXPECT_EQ(p.Height, 80);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 300);
  EXPECT_EQ(owner.viewDpiX, 300);
  // ResetExif ran after the resolution was set.
  EXPECT_EQ(p.ExifXResolution, 0.0);
  EXPECT_EQ(p.TiffOrientation, 1);
  EXPECT_EQ(p.ExifOrientation, 0);
  // Without an owner, size and resolution survive SetDefaults.
  TIOParamsVals q;
  q.Width = 7;
  q.SetDpiX(150);
  q.SetDefaults();
  EXPECT_EQ(q.Width, 7);
  EXPECT_EQ(q.DpiX, 150);
}

TEST(IOParams, Setters) {
  FakeOwner owner;
  TIOParamsVals p(&owner);
  p.SetExifXResolution(299.7);
  EXPECT_EQ(p.DpiX, 299);
  EXPECT_DOUBLE_EQ(p.ExifXResolution, 299.7);
  EXPECT_EQ(owner.viewDpiX, 299);
  p.SetExifYResolution(1e20);  // held to int32 instead of overflowing
  EXPECT_EQ(p.DpiY, INT32_MAX);
  p.SetAllImageIndexes(3);
  ExpectImageIndexes(p, 3);
  p.SetAllImageCounts(5);
  for (int32_t v : {p.ImageCount, p.TiffImageCount, p.GifImageCount, p.AviFrameCount, p.ExtraImageCount})
    EXPECT_EQ(v, 5);
  p.SetExifOrientation(6);
  EXPECT_EQ(p.TiffOrientation, 6);
  p.SetGetExifThumbnail(1);
  EXPECT_EQ(p.GetExifThumbnail, 1);
  EXPECT_EQ(p.JpegGetExifThumbnail, 1);
}

TEST(IOParams, IndexedExifAccessorsStayInsideTheArrays) {
  TIOParamsVals p;
  p.SetExifWhitePoint(1, 0.5);
  p.SetExifWhitePoint(2, 9.0);   // outside: ignored
  p.SetExifWhitePoint(-1, 9.0);
  EXPECT_EQ(p.GetExifWhitePoint(1), 0.5);
  EXPECT_EQ(p.GetExifWhitePoint(2), 0.0);
  p.SetExifISOSpeedRating(1, 400);
  EXPECT_EQ(p.GetExifISOSpeedRating(1), 400);
  EXPECT_EQ(p.GetExifISOSpeedRating(INT32_MAX), 0);
  p.SetExifReferenceBlackWhite(5, 255.0);
  EXPECT_EQ(p.GetExifReferenceBlackWhite(5), 255.0);
  EXPECT_EQ(p.GetExifReferenceBlackWhite(6), 0.0);
  p.SetExifPrimaryChromaticities(6, 1.0);
  EXPECT_EQ(p.ExifPrimaryChromaticities, (std::array<double, 6>{}));
  p.SetExifYCbCrCoefficients(2, 0.114);
  EXPECT_EQ(p.GetExifYCbCrCoefficients(2), 0.114);
}

std::vector<uint8_t> ExifBlock(uint8_t tag) { return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, tag}; }

TEST(IOParams, ResetExifRemovesOnlyTheFirstExifBlock) {
  TIOParamsVals p;
  const std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0};
  p.JpegMarkers.AddMarker(kMarkerAPP1, xmp.data(), static_cast<int32_t>(xmp.size()));
  p.JpegMarkers.AddMarker(kMarkerAPP1, ExifBlock(1).data(), 11);
  p.JpegMarkers.AddMarker(kMarkerAPP1, ExifBlock(2).data(), 11);
  p.ExifMake = "Maker";
  p.ExifHasExifData = 1;
  p.ExifContrast = 2;
  p.ExifGPSLatitude = {1, 2, 3};
  p.ExifMakerNote.Data.WriteBuffer("\x01\x00\x0f\x01\x02\x00\x01\x00\x00\x00\x41\x00\x00\x00", 14);
  p.ExifMakerNote.ParseTags();
  ASSERT_EQ(p.ExifMakerNote.TagCount(), 1);
  p.GetExifThumbnailBitmap();
  p.ResetExif();
  ASSERT_EQ(p.JpegMarkers.Count(), 2);
  EXPECT_EQ(p.JpegMarkers.MarkerLength(0), 10);  // the XMP block stays
  EXPECT_EQ(p.JpegMarkers.MarkerData(1)[10], 2);  // the second EXIF block stays
  EXPECT_EQ(p.ExifMake, "");
  EXPECT_EQ(p.ExifHasExifData, 0);
  EXPECT_EQ(p.ExifContrast, -1);
  EXPECT_EQ(p.ExifGPSLatitude, (std::array<double, 3>{}));
  EXPECT_EQ(p.ExifMakerNote.TagCount(), 0);
  EXPECT_EQ(p.ExifThumbnail, nullptr);
}

TEST(IOParams, ResetMetadataKeepsSizesAndWriteSettings) {
  TIOParamsVals p;
  p.Width = 10;
  p.JpegQuality = 55;
  const TIMRGB pal[2] = {{1, 2, 3}, {4, 5, 6}};
  p.SetPalette(pal, 2);
  p.IptcRecords.AddRecord(2, 5, "x", 1);
  p.TiffPageName = "page";
  p.XmpPacket = "<x/>";
  p.GetInputICCProfile();
  p.GetImagingAnnot();
  p.DicomTags.AddTag(8, 16, 2, "AB", "CS");
  p.ResetMetadata();
  EXPECT_EQ(p.Width, 10);
  EXPECT_EQ(p.JpegQuality, 55);
  EXPECT_EQ(p.ColorMapCount, 2);
  EXPECT_EQ(p.IptcRecords.Count(), 0);
  EXPECT_EQ(p.TiffPageName, "");
  EXPECT_EQ(p.XmpPacket, "");
  EXPECT_EQ(p.InputICCProfile, nullptr);
  EXPECT_EQ(p.ImagingAnnot, nullptr);
  EXPECT_EQ(p.DicomTags.Count(), 0);
}

TEST(IOParams, CopyFrom) {
  FakeOwner owner;
  TIOParamsVals src;
  src.SetAllImageIndexes(3);
  src.SetDpiX(72);
  src.ExifXResolution = 72.5;
  src.JpegQuality = 42;
  src.TiffZipCompression = 2;
  src.SetTiffOrientation(8);
  src.JpegGetExifThumbnail = 1;
  src.IsNativePixelFormat = 1;
  src.ExtraImageCount = 9;
  const TIMRGB pal[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  src.SetPalette(pal, 3);
  src.GifComments.Add("hello");
  src.IptcRecords.AddRecord(2, 120, "caption", 7);
  src.JpegMarkers.AddMarker(kMarkerCOM, "c", 1);
  src.DicomTags.AddTag(0x10, 0x10, 3, "Doe", "PN");
  src.GetImagingAnnot().Objects.push_back(std::make_unique<TIMImagingObject>());
  src.GetInputICCProfile();

  TIOParamsVals dst(&owner);
  dst.GetExifThumbnailBitmap().AllocateImage(4, 4, im24RGB);
  dst.GetFallbackInputICCProfile();
  dst.CopyFrom(src);
  EXPECT_EQ(dst.OwnerIO, &owner);
  ExpectImageIndexes(dst, 3);
  EXPECT_EQ(dst.DpiX, 72);
  EXPECT_EQ(owner.viewDpiX, 72);
  EXPECT_DOUBLE_EQ(dst.ExifXResolution, 72.5);
  EXPECT_EQ(dst.JpegQuality, 42);
  EXPECT_EQ(dst.TiffZipCompression, 2);
  EXPECT_EQ(dst.ExifOrientation, 8);
  EXPECT_EQ(dst.GetExifThumbnail, 1);
  EXPECT_EQ(dst.IsNativePixelFormat, 0);  // not copied
  EXPECT_EQ(dst.ExtraImageCount, 0);      // not copied
  EXPECT_EQ(dst.ColorMapCount, 3);
  EXPECT_EQ(dst.Palette[2], (TIMRGB{7, 8, 9}));
  EXPECT_EQ(dst.GifComments.Count(), 1);
  EXPECT_EQ(dst.IptcRecords.Count(), 1);
  EXPECT_EQ(dst.JpegMarkers.Count(), 1);
  EXPECT_EQ(dst.DicomTags.Count(), 1);
  ASSERT_NE(dst.ImagingAnnot, nullptr);
  EXPECT_EQ(dst.ImagingAnnot->Count(), 1);
  EXPECT_EQ(dst.ImagingAnnot->Parent, &dst);
  EXPECT_NE(dst.InputICCProfile, nullptr);
  EXPECT_EQ(dst.FallbackInputICCProfile, nullptr);  // source had none: freed
  ASSERT_NE(dst.ExifThumbnail, nullptr);            // source had none: kept
  EXPECT_EQ(dst.ExifThumbnail->Width(), 4);
  // The copy is deep.
  src.IptcRecords.Clear();
  EXPECT_EQ(dst.IptcRecords.Count(), 1);

  // A source thumbnail is copied; a source without annotations frees ours.
  TIOParamsVals withThumb;
  withThumb.GetExifThumbnailBitmap().AllocateImage(2, 3, im8g);
  dst.CopyFrom(withThumb);
  EXPECT_EQ(dst.ExifThumbnail->Width(), 2);
  EXPECT_EQ(dst.ImagingAnnot, nullptr);
}

}  // namespace

}  // namespace ioparams_test
