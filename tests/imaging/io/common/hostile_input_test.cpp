// Files whose few bytes claim a picture they cannot hold are refused before
// the picture is allocated, with the reason; data only slightly short still
// load, the missing part blank, and say they are damaged. Every file is
// made here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/iocomponent/jp2/jp2codec.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/raw/rawpixels.h"
#include "imaging/io/tga/tgacodec.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/io/dicom/dicom_builder.h"

namespace hostile_input_test {

namespace {

inline void PutBe(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// A bitmap file header and info header for width x height at 24 bits,
// followed by `pixelBytes` bytes of pixel data.
Bytes Bmp24(int32_t width, int32_t height, size_t pixelBytes) {
  Bytes b{'B', 'M'};
  Put32(b, uint32_t(54 + pixelBytes));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  b.resize(b.size() + pixelBytes, 0x7F);
  return b;
}

Bytes Ppm(int32_t width, int32_t height, size_t pixelBytes) {
  Bytes b;
  PutText(b, "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  b.resize(b.size() + pixelBytes, 0x7F);
  return b;
}

// A JPEG 2000 code stream of one tile of width x height, three 8-bit
// components, five decomposition levels, one layer, whose single
// tile-part holds `tileBytes` bytes after its start of data.
Bytes J2k(uint32_t width, uint32_t height, size_t tileBytes) {
  Bytes b{0xFF, 0x4F, 0xFF, 0x51};
  PutBe(b, 47, 2);
  PutBe(b, 0, 2);
  for (uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) PutBe(b, v, 4);
  PutBe(b, 3, 2);
  for (int c = 0; c < 3; ++c) b.insert(b.end(), {7, 1, 1});
  b.insert(b.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
  b.insert(b.end(), {0xFF, 0x5C, 0, 19, 0x40});
  for (int i = 0; i < 16; ++i) b.push_back(uint8_t((i == 0 ? 8 : 9) << 3));
  b.insert(b.end(), {0xFF, 0x90, 0, 10, 0, 0});
  PutBe(b, uint32_t(14 + tileBytes), 4);
  b.insert(b.end(), {0, 1, 0xFF, 0x93});
  b.resize(b.size() + tileBytes, 0);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// A top-down uncompressed Targa of width x height at 24 bits.
Bytes Tga24(int32_t width, int32_t height, size_t pixelBytes) {
  Bytes b{0, 0, 2};
  for (int i = 0; i < 9; ++i) b.push_back(0);
  Put16(b, uint32_t(width));
  Put16(b, uint32_t(height));
  b.insert(b.end(), {24, 0x20});
  b.resize(b.size() + pixelBytes, 0x7F);
  return b;
}

// A PSD file of width x height RGB at 8 bits without resources or layers,
// its merged image raw.
Bytes PsdRaw(uint32_t width, uint32_t height, size_t pixelBytes) {
  Bytes b;
  PutText(b, "8BPS");
  PutBe(b, 1, 2);
  b.resize(b.size() + 6, 0);
  PutBe(b, 3, 2);
  PutBe(b, height, 4);
  PutBe(b, width, 4);
  PutBe(b, 8, 2);
  PutBe(b, 3, 2);
  for (int i = 0; i < 3; ++i) PutBe(b, 0, 4);
  PutBe(b, 0, 2);
  b.resize(b.size() + pixelBytes, 0x7F);
  return b;
}

// A DICOM file with native 8-bit RGB pixel data of `pixelBytes` bytes.
Bytes DicomRgb(int rows, int columns, size_t pixelBytes) {
  dicom_test::Spec spec;
  spec.Samples = 3;
  spec.BitsAllocated = spec.BitsStored = 8;
  spec.Photometric = "RGB";
  spec.Rows = rows;
  spec.Columns = columns;
  return dicom_test::DicomFile(spec, Bytes(pixelBytes, 0x40));
}

// A wireless bitmap of width x height.
Bytes Wbmp(uint32_t width, uint32_t height, size_t pixelBytes) {
  Bytes b{0, 0};
  for (uint32_t v : {width, height}) {
    Bytes groups;
    do {
      groups.insert(groups.begin(), uint8_t((v & 0x7F) | (groups.empty() ? 0 : 0x80)));
      v >>= 7;
    } while (v != 0);
    b.insert(b.end(), groups.begin(), groups.end());
  }
  b.resize(b.size() + pixelBytes, 0x55);
  return b;
}

struct TRead {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TestProgress Progress;
};

// Reads `file` into `r`, whose bitmap may hold a picture already.
void ReadInto(const Bytes& file, const char* format, TRead& r) {
  auto s = StreamOf(file);
  const std::string f = format;
  if (f == "bmp") {
    std::unique_ptr<TIMMask> mask;
    ReadBmpStream(*s, r.Bitmap, 0, false, mask, false, false, r.Progress.Record, r.Params);
  } else if (f == "pnm") {
    ReadPnmStream(*s, r.Bitmap, r.Params, false, r.Progress.Record);
  } else if (f == "j2k") {
    ReadJ2k(*s, r.Bitmap, r.Params, r.Progress.Record, false);
  } else if (f == "tga") {
    std::unique_ptr<TIMMask> mask;
    ReadTga(*s, r.Bitmap, r.Params, r.Progress.Record, false, mask, false);
  } else if (f == "psd") {
    ReadPsdStream(*s, r.Bitmap, r.Params, r.Progress.Record, false, nullptr);
  } else if (f == "wbmp") {
    ReadWbmpStream(*s, r.Bitmap, r.Params, false, r.Progress.Record);
  } else {
    ReadDicomStream(*s, r.Params, r.Bitmap, r.Progress.Record, false);
  }
}

std::unique_ptr<TRead> Read(const Bytes& file, const char* format) {
  auto r = std::make_unique<TRead>();
  ReadInto(file, format, *r);
  return r;
}

struct THostileCase {
  const char* Name;
  Bytes (*File)();  // made when the case runs, not when the suite is listed
  const char* Format;
  const char* Tag;      // "" when the file loads
  const char* Message;  // part of the refusal's message, or of the damage note
};

// RLE pixel data whose segment offsets run backwards, so that every
// segment reaches to the end of the data and the runs of the last plane
// stand for the first two as well.
Bytes SharedRleSegments() {
  dicom_test::Spec spec;
  spec.Syntax = "1.2.840.10008.1.2.5";
  spec.Samples = 3;
  spec.BitsAllocated = spec.BitsStored = 8;
  spec.Photometric = "RGB";
  spec.Rows = spec.Columns = 2048;
  // Runs of 128 zeros: two bytes each, enough for one plane.
  const uint32_t plane = 2048 * 2048 / 64;
  Bytes rle(64, 0);
  rle[0] = 3;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 4; ++i) rle[size_t(4 + 4 * s + i)] = uint8_t((64 + (2 - s) * plane) >> (8 * i));
  for (uint32_t i = 0; i < 3 * plane / 2; ++i) rle.insert(rle.end(), {uint8_t(0x81), 0});
  return dicom_test::DicomFile(spec, {}, {rle});
}

// RLE pixel data for side x side RGB whose three segments each hold runs
// of 128 for a third of their plane: a few bytes standing for a picture
// they cannot make.
Bytes RleThirds(int side) {
  dicom_test::Spec spec;
  spec.Syntax = "1.2.840.10008.1.2.5";
  spec.Samples = 3;
  spec.BitsAllocated = spec.BitsStored = 8;
  spec.Photometric = "RGB";
  spec.Rows = spec.Columns = side;
  const uint32_t segment = uint32_t(side) * uint32_t(side) / 128 / 3 * 2;
  Bytes rle(64, 0);
  rle[0] = 3;
  for (uint32_t s = 0; s < 3; ++s)
    for (int i = 0; i < 4; ++i) rle[size_t(4 + 4 * s + i)] = uint8_t((64 + s * segment) >> (8 * i));
  for (uint32_t i = 0; i < 3 * segment / 2; ++i) rle.insert(rle.end(), {uint8_t(0x81), 0});
  return dicom_test::DicomFile(spec, {}, {rle});
}

const THostileCase kCases[] = {
    {"BmpOf70BytesClaiming16384Squared", [] { return Bmp24(16384, 16384, 16); }, "bmp", "truncated", "holds 16 of the 805306368 bytes"},
    {"BmpMissingItsLastRows", [] { return Bmp24(1000, 1000, 3000 * 950); }, "bmp", "", "150000 of the 3000000 bytes"},
    {"BmpMissingHalfItsRows", [] { return Bmp24(1000, 1000, 3000 * 500); }, "bmp", "truncated", "holds 1500000 of the 3000000"},
    {"PpmOf35BytesClaiming16384Squared", [] { return Ppm(16384, 16384, 16); }, "pnm", "truncated", "holds 16 of the 805306368"},
    {"PpmMissingItsLastRows", [] { return Ppm(1000, 1000, 3000 * 990); }, "pnm", "", "30000 of the 3000000 bytes"},
    {"SmallPpmCutShortStillLoads", [] { return Ppm(100, 100, 10); }, "pnm", "", "29990 of the 30000 bytes"},
    {"J2kTileWithoutPackets", [] { return J2k(16384, 16384, 0); }, "j2k", "truncated", "holds 2 bytes for its 18 packets"},
    {"DicomRleSegmentsSharingTheirBytes", [] { return SharedRleSegments(); }, "dicom", "bad-rle", "RLE segment 2 starts at byte"},
    {"DicomRleSegmentsForAThirdOfThePicture", [] { return RleThirds(2048); }, "dicom", "truncated",
     "RLE segment 1 holds 21844 bytes, which make at most 1398016 of the 4194304 samples"},
    // Enough bytes for the run-length ratio, far too few for raw rows.
    {"TgaOf200KBClaiming2000Squared", [] { return Tga24(2000, 2000, 200000); }, "tga", "truncated", "holds 200000 of the 12000000"},
    {"TgaMissingItsLastRows", [] { return Tga24(1000, 1000, 2900000); }, "tga", "", "100000 of the 3000000 bytes"},
    {"PsdOf50BytesClaiming16384Squared", [] { return PsdRaw(16384, 16384, 16); }, "psd", "truncated", "holds 16 of the 805306368"},
    {"PsdMissingItsLastRows", [] { return PsdRaw(1000, 1000, 2800000); }, "psd", "", "200000 of the 3000000 bytes"},
    {"DicomClaiming16384Squared", [] { return DicomRgb(16384, 16384, 16); }, "dicom", "truncated", "holds 16 of the 805306368"},
    {"DicomMissingItsLastRows", [] { return DicomRgb(1000, 1000, 2700000); }, "dicom", "", "300000 of the 3000000 bytes"},
    {"WbmpOf22BytesClaiming16384Squared", [] { return Wbmp(16384, 16384, 16); }, "wbmp", "truncated", "holds 16 of the 33554432"},
    {"SmallWbmpCutShortStillLoads", [] { return Wbmp(64, 64, 100); }, "wbmp", "", "412 of the 512 bytes"},
};

class HostileInput : public testing::TestWithParam<THostileCase> {};

TEST_P(HostileInput, RefusedBeforeAllocationOrLoadedWithANote) {
  const THostileCase& c = GetParam();
  auto r = Read(c.File(), c.Format);
  if (*c.Tag != 0) {
    EXPECT_EQ(r->Progress.Flag(), 1);
    EXPECT_EQ(LastIOErrorTag(), c.Tag);
    EXPECT_NE(LastIOErrorMessage().find(c.Message), std::string::npos) << LastIOErrorMessage();
    EXPECT_TRUE(r->Bitmap.IsEmpty()) << "the picture was allocated";
  } else {
    EXPECT_EQ(r->Progress.Flag(), 0) << LastIOErrorMessage();
    EXPECT_FALSE(r->Bitmap.IsEmpty());
    EXPECT_NE(LastIODamage().find(c.Message), std::string::npos) << LastIODamage();
    // The missing rows are blank whatever the memory held: read again into
    // the same picture (its storage is kept) filled with other bytes.
    FillStale(r->Bitmap);
    ReadInto(c.File(), c.Format, *r);
    EXPECT_EQ(r->Progress.Flag(), 0) << LastIOErrorMessage();
    EXPECT_EQ(StaleBytes(r->Bitmap), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<THostileCase>& info) { return std::string(info.param.Name); });

// Headerless pixels fill a picture the caller has sized: a file that holds
// a few of its rows is refused before any is read, one nearly whole loads.
TEST(HostileRawPixels, FileHoldingFewOfTheRowsIsRefused) {
  struct TCase {
    size_t FileBytes;
    bool Refused;
    const char* Message;
  };
  for (const TCase& c : {TCase{100, true, "holds 100 of the 12000000 bytes"},
                         TCase{11000000, false, "1000000 of the 12000000 bytes"}}) {
    SCOPED_TRACE(c.FileBytes);
    TIMBitmap bitmap;
    ASSERT_TRUE(bitmap.AllocateImage(2000, 2000, im24RGB));
    for (int32_t y = 0; y < 2000; ++y) std::memset(bitmap.RowPointer(y), 0xEE, 6000);
    TIOParamsVals params;
    TestProgress progress;
    auto s = StreamOf(Bytes(c.FileBytes, 0x11));
    ReadRawPixelStream(*s, bitmap, params, progress.Record);
    EXPECT_EQ(progress.Flag(), c.Refused ? 1 : 0);
    const std::string& text = c.Refused ? LastIOErrorMessage() : LastIODamage();
    EXPECT_NE(text.find(c.Message), std::string::npos) << text;
    // Refused: nothing was read into the picture; loaded: the rows the
    // file holds, the rest blank.
    EXPECT_EQ(bitmap.RowPointer(0)[0], c.Refused ? 0xEE : 0x11);
    if (!c.Refused) {
      EXPECT_EQ(bitmap.RowPointer(1999)[0], 0);
    }
  }
}

}  // namespace

}  // namespace hostile_input_test
