// The DICOM reader on files built here: transfer syntaxes, byte orders,
// rescale and window, inversion, frames of encapsulated data, damage.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/io/dicom/dicomdict.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/io/dicom/dicom_builder.h"

namespace dicom_read_test {

using namespace codec_test;
using namespace dicom_test;

namespace {

struct Read {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TProgress Progress;
  bool Failed;
  explicit Read(const Buf& file, int frame = 0, bool paramsOnly = false) {
    TMemoryStream s;
    LoadBytes(s, file);
    Params.TiffImageIndex = frame;
    ReadDicomStream(s, Params, Bitmap, Progress.Record, paramsOnly);
    Failed = Progress.Failed();
  }
  uint16_t Word(int x, int y) {
    uint16_t v;
    std::memcpy(&v, Bitmap.RowPointer(y) + 2 * x, 2);
    return v;
  }
};

Buf Words(const std::vector<uint16_t>& v, bool big) {
  Buf b;
  for (uint16_t w : v) {
    b.push_back(uint8_t(big ? w >> 8 : w));
    b.push_back(uint8_t(big ? w : w >> 8));
  }
  return b;
}

// 5 x 4 ramp of 12-bit values 0, 100, 200, ...
std::vector<uint16_t> Ramp() {
  std::vector<uint16_t> v;
  for (int i = 0; i < 20; ++i) v.push_back(uint16_t(i * 100));
  return v;
}

// An RLE fragment whose segments each hold one run of 20 copies of the
// plane's first byte.
Buf RleFragment(const std::vector<Buf>& planes) {
  Buf b(64, 0);
  b[0] = uint8_t(planes.size());
  for (size_t i = 0; i < planes.size(); ++i) {
    const uint32_t at = uint32_t(b.size());
    for (int k = 0; k < 4; ++k) b[4 + 4 * i + size_t(k)] = uint8_t(at >> (8 * k));
    b.push_back(uint8_t(-19));  // 20 times the byte
    b.push_back(planes[i][0]);
  }
  return b;
}

}  // namespace

TEST(DicomRead, ByteOrdersAndVrFormsGiveTheSamePixels) {
  for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"}) {
    SCOPED_TRACE(syntax);
    Spec s;
    s.Syntax = syntax;
    const bool big = std::string(syntax) == "1.2.840.10008.1.2.2";
    Read r(DicomFile(s, Words(Ramp(), big)));
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.CurrentPixelFormat(), im16gray);
    EXPECT_EQ(r.Params.Width, 5);
    EXPECT_EQ(r.Params.Height, 4);
    EXPECT_EQ(r.Params.BitsPerSample, 12);
    // Stretched 0..1900 to 0..65535.
    EXPECT_EQ(r.Word(0, 0), 0);
    EXPECT_EQ(r.Word(4, 3), 65535);
    EXPECT_EQ(r.Word(1, 0), uint16_t(100.0 / 1900 * 65535));
    const int32_t rowsAt = r.Params.DicomTags.IndexOf(0x0028, 0x0010);
    ASSERT_GE(rowsAt, 0);
    EXPECT_EQ(std::string(r.Params.DicomTags.Tag(rowsAt)->VR.data(), 2), "US");
  }
}

TEST(DicomRead, CtWindowInvertAndNoPreamble) {
  Spec s;
  s.Intercept = "-1024";
  s.Slope = "1";
  s.Center = "40\\50";
  s.Width = "400";
  // Rescaled: -1024 .. 876; window low -160, high 239.
  std::vector<uint16_t> v(20, 0);
  v[1] = 1024 - 160;  // -160: 0
  v[2] = 1024 + 239;  // 239: top
  v[3] = 1024 + 40;   // centre: about half
  v[4] = 2000;        // far above
  Read r(DicomFile(s, Words(v, false)));
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(r.Word(1, 0), 0);
  EXPECT_EQ(r.Word(2, 0), 65535);
  EXPECT_EQ(r.Word(4, 0), 65535);
  EXPECT_NEAR(r.Word(3, 0), 32768, 200);
  s.Photometric = "MONOCHROME1";
  s.Preamble = false;
  Read inv(DicomFile(s, Words(v, false)));
  ASSERT_FALSE(inv.Failed);
  EXPECT_EQ(inv.Word(1, 0), 65535);
  EXPECT_EQ(inv.Word(2, 0), 0);
  // A window centre of 0 is no window; equal values do not divide by zero;
  // a window width of 1 is a threshold.
  s.Photometric = "MONOCHROME2";
  s.Center = "0";
  Read flat(DicomFile(s, Words(std::vector<uint16_t>(20, 1024 + 5), false)));
  ASSERT_FALSE(flat.Failed);
  EXPECT_EQ(flat.Word(0, 0), 5);
  s.Center = "100";
  s.Width = "1";
  Read step(DicomFile(s, Words(v, false)));
  ASSERT_FALSE(step.Failed);
  EXPECT_EQ(step.Word(3, 0), 0);
  EXPECT_EQ(step.Word(2, 0), 65535);
}

TEST(DicomRead, RgbInterleavedAndPlanar) {
  for (int planar : {0, 1}) {
    SCOPED_TRACE(planar);
    Spec s;
    s.Samples = 3;
    s.BitsAllocated = s.BitsStored = 8;
    s.Photometric = "RGB";
    s.Planar = planar;
    Buf px(60);
    for (int i = 0; i < 20; ++i)
      for (int c = 0; c < 3; ++c) px[size_t(planar ? c * 20 + i : i * 3 + c)] = uint8_t(c == 0 ? 200 : c == 1 ? i : 9);
    Read r(DicomFile(s, px));
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    const TIMRGB c = PixelOf(r.Bitmap, 2, 1);
    EXPECT_EQ(c.Red, 200);
    EXPECT_EQ(c.Green, 7);
    EXPECT_EQ(c.Blue, 9);
  }
}

TEST(DicomRead, LosslessFramesWithOffsetTable) {
  Spec s;
  s.Syntax = "1.2.840.10008.1.2.4.70";
  s.Frames = "3";
  std::vector<Buf> frames;
  for (int f = 0; f < 3; ++f) {
    std::vector<uint16_t> v(20, uint16_t(f * 1000));
    v[0] = 0;
    v[19] = 4000;
    frames.push_back(EncodeLossless(v, 5, 4, 1, 12, 1));
  }
  const Buf file = DicomFile(s, {}, frames);
  for (int wanted : {2, 9, -3}) {
    SCOPED_TRACE(wanted);
    Read r(file, wanted);
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    const int expected = std::clamp(wanted, 0, 2);
    EXPECT_EQ(r.Params.TiffImageIndex, expected);
    EXPECT_EQ(r.Params.TiffImageCount, 3);
    EXPECT_EQ(r.Word(2, 2), uint16_t(expected * 1000 / 4000.0 * 65535));
  }
  // Without an offset table the first frame; a bad frame count reads as 1.
  s.Frames = "three";
  Read first(DicomFile(s, {}, frames, false), 2);
  ASSERT_FALSE(first.Failed) << LastIOErrorTag();
  EXPECT_EQ(first.Word(2, 2), 0);
  EXPECT_EQ(first.Params.TiffImageCount, 1);
}

TEST(DicomRead, RleGrayAndRgb) {
  Spec s;
  s.Syntax = "1.2.840.10008.1.2.5";
  s.Samples = 3;
  s.BitsAllocated = s.BitsStored = 8;
  s.Photometric = "RGB";
  // The rescale and window are meant for gray values: applied to colour
  // bytes they would stretch each channel on its own, so they are skipped.
  for (bool windowed : {false, true}) {
    if (windowed) {
      s.Center = "20";
      s.Width = "10";
      s.Slope = "2";
      s.Intercept = "5";
    }
    Read r(DicomFile(s, {}, {RleFragment({Buf{10}, Buf{20}, Buf{30}})}));
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    const TIMRGB c = PixelOf(r.Bitmap, 4, 3);
    EXPECT_EQ(c.Red, 10) << windowed;
    EXPECT_EQ(c.Green, 20) << windowed;
    EXPECT_EQ(c.Blue, 30) << windowed;
  }
}

TEST(DicomRead, DamagedFiles) {
  Spec s;
  Buf pixels = Words(Ramp(), false);
  Buf good = DicomFile(s, pixels);
  // A small picture missing a sample still loads (with a damage note); a
  // picture of 2 MB with half its samples is refused.
  Buf shortPixels = good;
  shortPixels.resize(shortPixels.size() - 2);
  Spec large;
  large.Rows = large.Columns = 1024;
  const Buf halfPixels = DicomFile(large, Buf(1024 * 1024, 0));
  // An element (the patient name) whose length passes the end.
  Buf longElement = DicomFile(s, pixels);
  const size_t name = 128 + 4 + 8 + 20;  // after the transfer syntax element
  longElement[name + 6] = 0xFF;
  longElement[name + 7] = 0xFF;
  longElement.resize(name + 40);
  Spec ls;
  ls.Syntax = "1.2.840.10008.1.2.4.70";
  std::vector<uint16_t> v(20, 7);
  // A fragment larger than the header says.
  const Buf bigFragment = DicomFile(ls, {}, {EncodeLossless(std::vector<uint16_t>(42, 7), 7, 6, 1, 12, 1)});
  const Buf eightBitFragment = DicomFile(ls, {}, {EncodeLossless(v, 5, 4, 1, 8, 1)});
  Buf badItem = DicomFile(ls, {}, {EncodeLossless(v, 5, 4, 1, 12, 1)}, false);
  // The second item tag: after the empty offset table item.
  for (size_t i = 0; i + 8 < badItem.size(); ++i)
    if (badItem[i] == 0xFE && badItem[i + 1] == 0xFF && badItem[i + 2] == 0x00 && badItem[i + 3] == 0xE0 &&
        badItem[i + 4] == 0 && badItem[i + 5] == 0 && badItem[i + 6] == 0 && badItem[i + 7] == 0) {
      badItem[i + 8] = 0x11;
      break;
    }
  Buf huge = good;
  Spec hs;
  hs.Rows = 65535;
  hs.Columns = 65535;
  // A one-run segment for a picture of 200 x 300: far more samples than
  // its two bytes can make.
  Spec rs;
  rs.Syntax = "1.2.840.10008.1.2.5";
  rs.BitsAllocated = rs.BitsStored = 8;
  rs.Rows = 200;
  rs.Columns = 300;
  ExpectOutcomes(
      {
          {"good", good, false, ""},
          {"RLE segment too short for its plane", DicomFile(rs, {}, {RleFragment({Buf{5}})}), true, "truncated"},
          {"pixels cut short by a sample", shortPixels, false, ""},
          {"pixels cut short by half", halfPixels, true, "truncated"},
          {"element past the end", longElement, true, "truncated"},
          {"fragment larger than the image", bigFragment, true, "fragment-mismatch"},
          {"fragment of another precision", eightBitFragment, true, "fragment-mismatch"},
          {"second item tag", badItem, true, "bad-item"},
          {"past the budget", DicomFile(hs, pixels), true, "budget"},
      },
      [](const Buf& d) { return Read(d).Failed; });
}

TEST(DicomRead, ContentTestAndDictionary) {
  Spec s;
  TMemoryStream m;
  LoadBytes(m, DicomFile(s, Words(Ramp(), false)));
  EXPECT_TRUE(IsDicomStream(m));
  EXPECT_EQ(m.GetPosition(), 0);
  s.Preamble = false;
  LoadBytes(m, DicomFile(s, Words(Ramp(), false)));
  EXPECT_FALSE(IsDicomStream(m));
  struct Row {
    uint16_t g, e;
    const char* vr;
  };
  for (const Row& r : {Row{0x0002, 0x0010, "UI"}, Row{0x0028, 0x0002, "US"}, Row{0x0028, 0x0004, "CS"},
                       Row{0x0028, 0x0008, "IS"}, Row{0x0028, 0x0106, "xs"}, Row{0x0028, 0x1050, "DS"},
                       Row{0x0028, 0x1201, "OW"}, Row{0x7FE0, 0x0010, "xs"}, Row{0xFFFC, 0xFFFC, "OB"},
                       Row{0xFFFE, 0xE000, "!!"}, Row{0xFFFE, 0xE0DD, "!!"}, Row{0x1234, 0x5678, "xs"}})
    EXPECT_EQ(DicomDictionaryVR(r.g, r.e), r.vr) << std::hex << r.g << "," << r.e;
}

TEST(DicomRead, NativeSamplesThatLookLikeAnItemTagArePixels) {
  // 8-bit samples FE FF 00 E0 ... read as an item tag only in encapsulated
  // data; in native data they are the first four pixels.
  Spec s;
  s.BitsStored = s.BitsAllocated = 8;
  Buf px(size_t(s.Rows * s.Columns), 9);
  px[0] = 0xFE, px[1] = 0xFF, px[2] = 0x00, px[3] = 0xE0;
  for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"}) {
    SCOPED_TRACE(syntax);
    s.Syntax = syntax;
    Read r(DicomFile(s, px));
    ASSERT_FALSE(r.Failed) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.CurrentPixelFormat(), im8g);
    EXPECT_EQ(r.Bitmap.RowPointer(0)[0], 0xFE);
    EXPECT_EQ(r.Bitmap.RowPointer(0)[3], 0xE0);
    EXPECT_EQ(r.Bitmap.RowPointer(3)[4], 9);
  }
}

TEST(DicomRead, LossyJpegFramesTheLibraryCannotDecode) {
  // A frame header is looked at before the JPEG library sees the data.
  struct Row {
    uint8_t sof, precision;
    const char* tag;
  };
  for (const Row row : {Row{0xC1, 12, "jpeg-12-bit"}, Row{0xC2, 12, "jpeg-12-bit"}, Row{0xC5, 8, "jpeg-process"},
                        Row{0xC3, 8, "jpeg-process"}}) {
    SCOPED_TRACE(int(row.sof));
    Spec s;
    s.Syntax = "1.2.840.10008.1.2.4.51";
    s.BitsStored = row.precision;
    Buf frame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, row.sof, 0x00, 0x0B, row.precision,
                 0x00, uint8_t(s.Rows), 0x00, uint8_t(s.Columns), 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    Read r(DicomFile(s, {}, {frame}));
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(LastIOErrorTag(), row.tag);
  }
}

TEST(DicomRead, LossyJpegFrameMustMatchTheHeader) {
  // Frames of another size or component count than the header states, and
  // data without a frame header, are refused before the JPEG library runs.
  struct Row {
    uint8_t h, w, components;
    bool frame;
    const char* tag;
  };
  for (const Row row : {Row{4, 6, 1, true, "fragment-mismatch"}, Row{5, 4, 1, true, "fragment-mismatch"},
                        Row{4, 5, 3, true, "fragment-mismatch"}, Row{4, 5, 1, false, "jpeg-no-frame"}}) {
    SCOPED_TRACE(row.tag);
    Spec s;  // 4 rows, 5 columns, 1 sample
    s.Syntax = "1.2.840.10008.1.2.4.50";
    s.BitsStored = s.BitsAllocated = 8;
    Buf frame = {0xFF, 0xD8, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, row.h, 0x00, row.w, row.components,
                 0x01, 0x11, 0x00, 0xFF, 0xD9};
    if (row.frame) frame.erase(frame.begin() + 2, frame.begin() + 4);  // no stray bytes
    Read r(DicomFile(s, {}, {frame}));
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(LastIOErrorTag(), row.tag);
  }
}

TEST(DicomRead, LossyJpegFrameIsDecodedWithoutReportingProgress) {
  Spec s;  // 4 rows, 5 columns
  s.Syntax = "1.2.840.10008.1.2.4.50";
  s.BitsStored = s.BitsAllocated = 8;
  s.Samples = 3;
  s.Photometric = "YBR_FULL_422";
  auto rgb = MakeRgb(5, 4, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(40 * x), uint8_t(50 * y), 90}; });
  TMemoryStream jpeg;
  TIOParamsVals fresh;
  TProgress written;
  WriteJpegStream(jpeg, *rgb, fresh, written.Record);
  ASSERT_FALSE(written.Failed());
  const Buf frame(jpeg.Memory(), jpeg.Memory() + jpeg.GetSize());
  TMemoryStream file;
  LoadBytes(file, DicomFile(s, {}, {frame}));
  TIMBitmap bitmap;
  TIOParamsVals params;
  TProgress progress;
  int reports = 0;
  progress.Record.OnProgress = [&](TObject*, int32_t) { ++reports; };
  ReadDicomStream(file, params, bitmap, progress.Record, false);
  ASSERT_FALSE(progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(reports, 0);
}

}  // namespace dicom_read_test
