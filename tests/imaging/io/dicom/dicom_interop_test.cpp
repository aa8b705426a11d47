// DICOM files through dcmtk: our native files re-coded by dcmcjpeg (lossless
// JPEG, first-order and other predictors), dcmcrle (RLE), dcmconv (other
// byte orders and implicit VR) and img2dcm (baseline JPEG) read here with the pixels of the original; dcmdump reads
// the native files made for these tests.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/io/dicom/dicom_builder.h"
#include "tests/support/memory_cap.h"
#include "tests/support/tiny_jpegs.h"

namespace dicom_interop_test {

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
    for (const char* recode : {"dcmcjpeg +e1", "dcmcjpeg +el +sv 7", "dcmcjpeg +el +sv 4", "dcmcrle", "dcmconv +tb",
                               "dcmconv +ti", "dcmconv +te"}) {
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

namespace {

// The transfer syntax UID dcmdump prints for a file.
std::string SyntaxOf(const std::string& path) {
  std::string out;
  RunTool("dcmdump -Un +P 0002,0010 " + path, &out);
  const size_t open = out.find('['), close = out.find(']');
  return open == std::string::npos || close == std::string::npos ? "" : out.substr(open + 1, close - open - 1);
}

}  // namespace

TEST(InteropDicom, DcmtkLossyJpegOfEveryDctProcess) {
  ASSERT_TRUE(HasTool("dcmcjpeg") && HasTool("dcmdjpeg") && HasTool("dcmdump")) << "dcmtk: scripts/install-deps.sh";
  TScratch dir;
  struct Image {
    const char* name;
    int samples;
  };
  for (const Image im : {Image{"gray", 1}, Image{"rgb", 3}}) {
    // Flat 8 x 8 blocks of black and white in a gray picture keep its
    // extremes at 0 and 255 through the coding, so the stretch of gray
    // images changes nothing.
    dicom_test::Spec s;
    s.Rows = 24;
    s.Columns = 40;
    s.Samples = im.samples;
    s.BitsStored = s.BitsAllocated = 8;
    if (im.samples == 3) s.Photometric = "RGB";
    dicom_test::Buf px;
    for (int y = 0; y < s.Rows; ++y)
      for (int x = 0; x < s.Columns; ++x)
        for (int c = 0; c < im.samples; ++c)
          px.push_back(x < 8 ? 0 : x >= 32 ? 255 : uint8_t((x * 9 + y * 5 + c * 70) % 256));
    WriteFile(dir.File("n.dcm"), dicom_test::DicomFile(s, px));
    struct Coding {
      const char* option;
      const char* syntax;
    };
    for (const Coding c : {Coding{"+eb", "1.2.840.10008.1.2.4.50"}, Coding{"+ee +be", "1.2.840.10008.1.2.4.51"},
                           Coding{"+es", "1.2.840.10008.1.2.4.53"}, Coding{"+ep", "1.2.840.10008.1.2.4.55"}}) {
      SCOPED_TRACE(std::string(im.name) + " " + c.option);
      ASSERT_TRUE(RunTool("dcmcjpeg " + std::string(c.option) + " " + dir.File("n.dcm") + " " + dir.File("c.dcm")));
      ASSERT_EQ(SyntaxOf(dir.File("c.dcm")), c.syntax);
      // dcmtk's own decoding is the reference.
      ASSERT_TRUE(RunTool("dcmdjpeg " + dir.File("c.dcm") + " " + dir.File("d.dcm")));
      Decoded coded(ReadFile(dir.File("c.dcm")));
      ASSERT_FALSE(coded.Progress.Failed()) << LastIOErrorTag() << " " << LastIOErrorMessage();
      Decoded reference(ReadFile(dir.File("d.dcm")));
      ASSERT_FALSE(reference.Progress.Failed()) << LastIOErrorTag();
      ASSERT_EQ(coded.Bitmap.CurrentPixelFormat(), im.samples == 3 ? im24RGB : im8g);
      ASSERT_EQ(coded.Bitmap.Width(), s.Columns);
      ASSERT_EQ(coded.Bitmap.Height(), s.Rows);
      // Our reader takes the fast integer transform, dcmtk the slow one:
      // a few levels apart at most, one on average.
      int worst = 0;
      int64_t sum = 0;
      for (int32_t y = 0; y < s.Rows; ++y) {
        const uint8_t* a = coded.Bitmap.RowPointer(y);
        const uint8_t* b = reference.Bitmap.RowPointer(y);
        for (int32_t i = 0; i < s.Columns * im.samples; ++i) {
          worst = std::max(worst, std::abs(a[i] - b[i]));
          sum += std::abs(a[i] - b[i]);
        }
      }
      EXPECT_LE(worst, 8);
      EXPECT_LE(double(sum) / (s.Rows * s.Columns * im.samples), 1.0);
    }
  }
}

TEST(InteropDicom, TwelveBitLossyJpegRefusedWithItsReason) {
  ASSERT_TRUE(HasTool("dcmcjpeg") && HasTool("dcmdump")) << "dcmtk: scripts/install-deps.sh";
  TScratch dir;
  dicom_test::Spec s;
  s.Rows = 16;
  s.Columns = 16;
  dicom_test::Buf px;
  for (int i = 0; i < s.Rows * s.Columns; ++i) {
    px.push_back(uint8_t(i * 13));
    px.push_back(uint8_t((i / 7) & 0x0F));
  }
  WriteFile(dir.File("n.dcm"), dicom_test::DicomFile(s, px));
  for (const char* option : {"+ee", "+ep"}) {
    SCOPED_TRACE(option);
    ASSERT_TRUE(RunTool("dcmcjpeg " + std::string(option) + " +bt " + dir.File("n.dcm") + " " + dir.File("c.dcm")));
    Decoded coded(ReadFile(dir.File("c.dcm")));
    EXPECT_TRUE(coded.Progress.Failed());
    EXPECT_EQ(LastIOErrorTag(), "jpeg-12-bit");
    EXPECT_NE(LastIOErrorMessage().find(SyntaxOf(dir.File("c.dcm"))), std::string::npos) << LastIOErrorMessage();
    EXPECT_EQ(coded.Params.Width, 16);
  }
}

TEST(InteropDicom, OtherEncapsulatedCodingsRefused) {
  ASSERT_TRUE(HasTool("dcmcjpls")) << "dcmtk: scripts/install-deps.sh";
  TScratch dir;
  dicom_test::Spec s;
  s.BitsStored = s.BitsAllocated = 8;
  dicom_test::Buf px(size_t(s.Rows * s.Columns), 77);
  WriteFile(dir.File("n.dcm"), dicom_test::DicomFile(s, px));
  // JPEG-LS.
  ASSERT_TRUE(RunTool("dcmcjpls " + dir.File("n.dcm") + " " + dir.File("c.dcm")));
  Decoded coded(ReadFile(dir.File("c.dcm")));
  EXPECT_TRUE(coded.Progress.Failed());
  EXPECT_EQ(LastIOErrorTag(), "unsupported-transfer-syntax");
  EXPECT_TRUE(coded.Bitmap.IsEmpty());
}

TEST(InteropDicom, ArithmeticCodedAndProgressiveFramesOfCjpeg) {
  ASSERT_TRUE(HasTool("cjpeg") && HasTool("djpeg")) << "libjpeg-turbo-progs: scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(24, 16, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  struct Coding {
    const char* option;
    const char* syntax;
  };
  for (const Coding c : {Coding{"-arithmetic", "1.2.840.10008.1.2.4.52"},
                         Coding{"-arithmetic -progressive", "1.2.840.10008.1.2.4.54"},
                         Coding{"-progressive", "1.2.840.10008.1.2.4.55"}}) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(RunTool("cjpeg " + std::string(c.option) + " " + dir.File("a.ppm") + " > " + dir.File("a.jpg")));
    ASSERT_TRUE(RunTool("djpeg -dct fast -pnm " + dir.File("a.jpg") + " > " + dir.File("b.ppm")));
    dicom_test::Spec s;
    s.Syntax = c.syntax;
    s.Rows = 16;
    s.Columns = 24;
    s.Samples = 3;
    s.BitsStored = s.BitsAllocated = 8;
    s.Photometric = "YBR_FULL_422";
    Decoded d(dicom_test::DicomFile(s, {}, {ReadFile(dir.File("a.jpg"))}));
    ASSERT_FALSE(d.Progress.Failed()) << LastIOErrorTag();
    TNetpbm expected;
    ASSERT_TRUE(ReadNetpbm(dir.File("b.ppm"), expected));
    EXPECT_TRUE(SameAsNetpbm(d.Bitmap, expected));
  }
}

// A JPEG fragment of a few hundred bytes (cjpeg's, in each coding) whose
// frame, like the file's header, declares 16000 x 16000 is refused for its
// size before the picture or the JPEG library's buffers take memory, with
// the JPEG reader's reason.
TEST(InteropDicom, TinyJpegFramesDeclaringHugePicturesAreRefused) {
  ASSERT_TRUE(HasTool("cjpeg")) << "libjpeg-turbo-progs: scripts/install-deps.sh";
  TScratch dir;
  const std::vector<TTinyJpeg> files = TinyJpegsDeclaring(16000, dir.Path());
  ASSERT_EQ(files.size(), TinyJpegCodings().size());
  // The transfer syntax of each coding: baseline, progressive, extended
  // with arithmetic coding, progressive with arithmetic coding.
  const std::map<std::string, std::string> syntax = {{"", "1.2.840.10008.1.2.4.50"},
                                                     {"-progressive", "1.2.840.10008.1.2.4.55"},
                                                     {"-arithmetic", "1.2.840.10008.1.2.4.52"},
                                                     {"-progressive -arithmetic", "1.2.840.10008.1.2.4.54"}};
  for (const TTinyJpeg& f : files) {
    SCOPED_TRACE("cjpeg [" + f.Coding + "]");
    dicom_test::Spec s;
    s.Syntax = syntax.at(f.Coding);
    s.Rows = s.Columns = 16000;
    s.Samples = 3;
    s.BitsStored = s.BitsAllocated = 8;
    s.Photometric = "YBR_FULL_422";
    const std::vector<uint8_t> file = dicom_test::DicomFile(s, {}, {f.Bytes});
    test_support::ScopedMemoryCap cap(uint64_t{64} << 20);
    Decoded d(file);
    EXPECT_TRUE(d.Progress.Failed());
    EXPECT_EQ(LastIOErrorTag(), "ratio");
    // The bytes the fragment holds (its item may be padded) for what they
    // would decode to.
    const std::vector<int64_t> numbers = LastIOErrorNumbers();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_GE(numbers[0], int64_t(f.Bytes.size()));
    EXPECT_LT(numbers[0], int64_t(f.Bytes.size()) + 16);
    EXPECT_EQ(numbers[1], int64_t{16000} * 16000 * 3);
    EXPECT_TRUE(d.Bitmap.IsEmpty());
  }
}

}  // namespace dicom_interop_test
