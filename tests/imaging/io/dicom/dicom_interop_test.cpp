// DICOM files through dcmtk: our native files re-coded by dcmcjpeg (lossless
// JPEG, first-order and other predictors), dcmcrle (RLE) and img2dcm
// (baseline JPEG) read here with the pixels of the original; dcmdump reads
// the native files made for these tests.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/io/dicom/dicom_builder.h"

using namespace codec_test;

namespace {

struct Decoded {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  explicit Decoded(const std::vector<uint8_t>& data) {
    TMemoryStream s;
    LoadBytes(s, data);
    ReadDicomStream(s, Params, Bitmap, Progress.Record, false);
  }
};

::testing::AssertionResult SamePixels(TIMBitmap& a, TIMBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.CurrentPixelFormat() != b.CurrentPixelFormat())
    return ::testing::AssertionFailure() << "size or format";
  const size_t bytes = size_t(a.Width()) * size_t(PixelFormatBits[a.CurrentPixelFormat()]) / 8;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.RowPointer(y), b.RowPointer(y), bytes) != 0) return ::testing::AssertionFailure() << "row " << y;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(InteropDicom, DcmtkRecodedFilesReadAsTheOriginal) {
  ASSERT_TRUE(HasTool("dcmcjpeg") && HasTool("dcmcrle") && HasTool("dcmdump")) << "dcmtk: scripts/install-deps.sh";
  TScratch dir;
  struct Case {
    const char* name;
    int samples, bits;
  };
  for (const Case& c : {Case{"gray12", 1, 12}, Case{"gray16", 1, 16}, Case{"gray8", 1, 8}, Case{"rgb", 3, 8}}) {
    SCOPED_TRACE(c.name);
    dicom_test::Spec s;
    s.Rows = 23;
    s.Columns = 31;
    s.Samples = c.samples;
    s.BitsStored = c.bits;
    s.BitsAllocated = c.bits > 8 ? 16 : 8;
    if (c.samples == 3) s.Photometric = "RGB";
    dicom_test::Buf px;
    for (int i = 0; i < s.Rows * s.Columns * c.samples; ++i) {
      const uint32_t v = uint32_t((i * 2654435761u) >> 7) & ((1u << c.bits) - 1);
      px.push_back(uint8_t(v));
      if (c.bits > 8) px.push_back(uint8_t(v >> 8));
    }
    WriteFile(dir.File("n.dcm"), dicom_test::DicomFile(s, px));
    ASSERT_TRUE(RunTool("dcmdump " + dir.File("n.dcm") + " > /dev/null"));
    Decoded native(ReadFile(dir.File("n.dcm")));
    ASSERT_FALSE(native.Progress.Failed()) << LastIOErrorTag();
    for (const char* recode : {"dcmcjpeg +e1", "dcmcjpeg +el +sv 7", "dcmcjpeg +el +sv 4", "dcmcrle"}) {
      SCOPED_TRACE(recode);
      ASSERT_TRUE(RunTool(std::string(recode) + " " + dir.File("n.dcm") + " " + dir.File("c.dcm")));
      Decoded coded(ReadFile(dir.File("c.dcm")));
      ASSERT_FALSE(coded.Progress.Failed()) << LastIOErrorTag();
      EXPECT_TRUE(SamePixels(coded.Bitmap, native.Bitmap));
    }
  }
}

TEST(InteropDicom, Img2dcmBaselineJpeg) {
  ASSERT_TRUE(HasTool("img2dcm") && HasTool("cjpeg") && HasTool("djpeg"));
  TScratch dir;
  auto image = MakeRgb(40, 16, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  ASSERT_TRUE(RunTool("cjpeg -quality 90 " + dir.File("a.ppm") + " > " + dir.File("a.jpg")));
  ASSERT_TRUE(RunTool("djpeg -dct fast -pnm " + dir.File("a.jpg") + " > " + dir.File("b.ppm")));
  ASSERT_TRUE(RunTool("img2dcm " + dir.File("a.jpg") + " " + dir.File("a.dcm")));
  Decoded d(ReadFile(dir.File("a.dcm")));
  ASSERT_FALSE(d.Progress.Failed()) << LastIOErrorTag();
  TNetpbm expected;
  ASSERT_TRUE(ReadNetpbm(dir.File("b.ppm"), expected));
  ASSERT_EQ(d.Bitmap.CurrentPixelFormat(), im24RGB);
  // The same fast integer transform as djpeg -dct fast: within one level.
  ASSERT_EQ(d.Bitmap.Width(), expected.Width);
  int worst = 0;
  for (int32_t y = 0; y < expected.Height; ++y)
    for (int32_t x = 0; x < expected.Width; ++x) {
      const TIMRGB c = PixelOf(d.Bitmap, x, y);
      const uint8_t* e = expected.Samples.data() + size_t(y * expected.Width + x) * 3;
      worst = std::max({worst, std::abs(c.Red - e[0]), std::abs(c.Green - e[1]), std::abs(c.Blue - e[2])});
    }
  EXPECT_LE(worst, 1);
}
