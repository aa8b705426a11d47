#include <gtest/gtest.h>

#include <climits>

#include "../codec_test_support.h"
#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/model/mask/immask.h"

namespace bmp_test {

namespace {

class BmpTest : public ::testing::Test {};

// A bitmap file: file header, info header of `headerSize` bytes (fields
// after the first 40 zero unless `extra` fills them), palette of 4-byte
// entries, then `pixels`.
struct BmpSpec {
  int32_t Width = 2;
  int32_t Height = 2;
  int BitCount = 24;
  uint32_t Compression = 0;
  uint32_t HeaderSize = 40;
  uint32_t ColorsUsed = 0;
  std::vector<TIMRGB> Palette;
  Bytes Extra;  // header bytes from offset 40 on
  Bytes AfterPalette;
  Bytes Pixels;
  uint32_t FileSize = 0;  // 0: the real size
};

Bytes MakeBmp(const BmpSpec& s) {
  Bytes b;
  PutText(b, "BM");
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, s.HeaderSize);
  Put32(b, static_cast<uint32_t>(s.Width));
  Put32(b, static_cast<uint32_t>(s.Height));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(s.BitCount));
  Put32(b, s.Compression);
  Put32(b, static_cast<uint32_t>(s.Pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, s.ColorsUsed);
  Put32(b, 0);
  Bytes extra = s.Extra;
  extra.resize(s.HeaderSize > 40 && s.HeaderSize < 4096 ? s.HeaderSize - 40 : 0);
  b.insert(b.end(), extra.begin(), extra.end());
  for (const TIMRGB& c : s.Palette) {
    b.push_back(c.Blue);
    b.push_back(c.Green);
    b.push_back(c.Red);
    b.push_back(0);
  }
  b.insert(b.end(), s.AfterPalette.begin(), s.AfterPalette.end());
  const uint32_t offset = static_cast<uint32_t>(b.size());
  b.insert(b.end(), s.Pixels.begin(), s.Pixels.end());
  const uint32_t size = s.FileSize != 0 ? s.FileSize : static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) {
    b[2 + i] = static_cast<uint8_t>(size >> (8 * i));
    b[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return b;
}

struct ReadResult {
  TIMBitmap Bitmap;
  std::unique_ptr<TIMMask> Mask;
  TIOParamsVals Params;
  TestProgress Progress;
};

std::unique_ptr<ReadResult> ReadBmp(const Bytes& file, bool ignoreAlpha = false, bool native = false) {
  auto r = std::make_unique<ReadResult>();
  r->Params.IsNativePixelFormat = native ? 1 : 0;
  auto s = StreamOf(file);
  ReadBmpStream(*s, r->Bitmap, 0, ignoreAlpha, r->Mask, false, false, r->Progress.Record, r->Params);
  return r;
}

Bytes WriteBmp(TIMBitmap& image, TIOParamsVals& params, bool saveAlpha = false) {
  TMemoryStream s;
  TestProgress p;
  WriteBmpStream(s, image, params, saveAlpha, p.Record);
  EXPECT_EQ(p.Flag(), 0);
  return BytesOf(s);
}

// ---- Writing and reading back ----------------------------------------------------------

struct RoundTripCase {
  const char* Name;
  int32_t BitsPerSample;
  int32_t SamplesPerPixel;
  uint8_t Version;
  uint8_t Compression;
  int Colours;  // colours in the test picture
  int ExpectedBitCount;
};

class BmpRoundTrip : public BmpTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(BmpRoundTrip, ReadsBackTheSamePixels) {
  const RoundTripCase& c = GetParam();
  // Runs of equal colours and single pixels, so RLE takes both paths.
  auto image = MakeRgb(37, 5, [&](int32_t x, int32_t y) { return PaletteColour((x / (1 + y) + y) % c.Colours); });
  TIOParamsVals params;
  params.BitsPerSample = c.BitsPerSample;
  params.SamplesPerPixel = c.SamplesPerPixel;
  params.BmpVersion = c.Version;
  params.BmpCompression = c.Compression;
  const Bytes file = WriteBmp(*image, params);
  const uint32_t headerSize = file[14] | (file[15] << 8);
  EXPECT_EQ(headerSize, c.Version == 2 ? 12u : c.Version == 3 ? 64u : 40u);
  auto r = ReadBmp(file);
  ASSERT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Params.BitsPerSample, c.ExpectedBitCount == 24 ? 8 : c.ExpectedBitCount);
  EXPECT_EQ(r->Params.BmpCompression, c.Version == 2 ? 0 : c.Compression);
  EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BmpRoundTrip,
    ::testing::Values(RoundTripCase{"mono", 1, 1, 1, 0, 2, 1}, RoundTripCase{"four", 4, 1, 1, 0, 16, 4},
                      RoundTripCase{"fourRle", 4, 1, 1, 1, 16, 4}, RoundTripCase{"eight", 8, 1, 1, 0, 16, 8},
                      RoundTripCase{"eightRle", 8, 1, 1, 1, 16, 8}, RoundTripCase{"rgb", 8, 3, 1, 0, 16, 24},
                      RoundTripCase{"coreFour", 4, 1, 2, 1, 16, 4}, RoundTripCase{"coreRgb", 8, 3, 2, 0, 16, 24},
                      RoundTripCase{"os2Eight", 8, 1, 3, 1, 16, 8}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BmpTest, CoreHeaderWithRleWritesPlainRowsWithoutEndOfBitmap) {
  auto image = MakeRgb(4, 2, [](int32_t x, int32_t) { return PaletteColour(x); });
  TIOParamsVals params;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  params.BmpVersion = 2;
  params.BmpCompression = 1;
  const Bytes file = WriteBmp(*image, params);
  // 14 + 12 + 256 x 3 palette + 2 rows of 4 bytes.
  EXPECT_EQ(file.size(), 14u + 12 + 768 + 8);
  EXPECT_EQ(file[14 + 10], 8);
}

TEST_F(BmpTest, ThirtyTwoBitsCarryTheAlphaChannel) {
  auto image = MakeRgb(3, 2, [](int32_t x, int32_t y) { return PaletteColour(x + y); });
  image->SetAlphaAt(1, 0, 10);
  image->SetAlphaAt(2, 1, 200);
  TIOParamsVals params;
  const Bytes file = WriteBmp(*image, params, true);
  EXPECT_EQ(file[14 + 14], 32);
  auto r = ReadBmp(file);
  ASSERT_TRUE(r->Mask);
  EXPECT_EQ(r->Mask->GetPixel(1, 0), 10);
  EXPECT_EQ(r->Mask->GetPixel(2, 1), 200);
  EXPECT_EQ(r->Mask->GetPixel(0, 0), 255);
  EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image));
}

TEST_F(BmpTest, AbortedWriteLeavesZeroPlaceholders) {
  auto image = MakeRgb(4, 4, [](int32_t, int32_t) { return Rgb(1, 2, 3); });
  TIOParamsVals params;
  TMemoryStream s;
  TestProgress p;
  p.Record.OnProgress = [&](TObject*, int32_t per) {
    if (per >= 50) p.Abort = 1;
  };
  WriteBmpStream(s, *image, params, false, p.Record);
  const Bytes file = BytesOf(s);
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(file[0], 'B');
  for (int i = 2; i < 14; ++i) EXPECT_EQ(file[i], 0) << i;
}

TEST_F(BmpTest, EmptyImageIsRefused) {
  TIMBitmap empty;
  TIOParamsVals params;
  TMemoryStream s;
  TestProgress p;
  WriteBmpStream(s, empty, params, false, p.Record);
  EXPECT_EQ(p.Flag(), 1);
  EXPECT_EQ(s.GetSize(), 0);
}

// ---- Reading: the file's layouts ---------------------------------------------------------

TEST_F(BmpTest, TopDownThirtyTwoBitsKeepAlphaBesideItsColour) {
  BmpSpec s;
  s.Width = 2;
  s.Height = -2;
  s.BitCount = 32;
  s.Pixels = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 10, 11, 12, 40};
  auto r = ReadBmp(MakeBmp(s));
  ASSERT_EQ(r->Progress.Flag(), 0);
  ASSERT_TRUE(r->Mask);
  EXPECT_EQ(r->Mask->GetPixel(0, 0), 10);
  EXPECT_EQ(r->Mask->GetPixel(1, 1), 40);
  EXPECT_EQ(r->Bitmap.GetPixel24(1, 0), (TIMRGB{4, 5, 6}));
  EXPECT_EQ(r->Bitmap.GetPixel24(0, 1), (TIMRGB{7, 8, 9}));
}

TEST_F(BmpTest, UniformAlphaGivesNoMask) {
  for (uint8_t a : {uint8_t{0}, uint8_t{255}}) {
    BmpSpec s;
    s.Width = 1;
    s.Height = 2;
    s.BitCount = 32;
    s.Pixels = {1, 2, 3, a, 4, 5, 6, a};
    auto r = ReadBmp(MakeBmp(s));
    EXPECT_FALSE(r->Mask) << int(a);
  }
}

TEST_F(BmpTest, MonoPaletteOrderDoesNotChangeThePicture) {
  BmpSpec blackFirst;
  blackFirst.Width = 3;
  blackFirst.Height = 1;
  blackFirst.BitCount = 1;
  blackFirst.Palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
  blackFirst.Pixels = {0xA0, 0, 0, 0};
  BmpSpec whiteFirst = blackFirst;
  whiteFirst.Palette = {Rgb(255, 255, 255), Rgb(0, 0, 0)};
  whiteFirst.Pixels = {0x5F, 0, 0, 0};
  auto a = ReadBmp(MakeBmp(blackFirst));
  auto b = ReadBmp(MakeBmp(whiteFirst));
  EXPECT_EQ(a->Bitmap.GetPixelFormat(), im1g);
  EXPECT_EQ(PixelsOf(a->Bitmap), PixelsOf(b->Bitmap));
  EXPECT_EQ(a->Bitmap.GetPixelAsRGB(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(a->Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 0, 0));
}

// A 1-bit picture is black and white only when its palette is: two other
// colours, or a palette of one entry, give the palette's colours (a bit
// past a one-entry palette looks up black, as indices past the palette of
// deeper pictures do).
TEST_F(BmpTest, OneBitPicturesTakeThePalettesColours) {
  struct Case {
    const char* Name;
    uint32_t ColorsUsed;
    std::vector<TIMRGB> Palette;
    TIMPixelFormatKind Format;
    TIMRGB Zero, One;  // the colours of bits 0 and 1
  } cases[] = {
      {"black and white", 2, {Rgb(0, 0, 0), Rgb(255, 255, 255)}, im1g, Rgb(0, 0, 0), Rgb(255, 255, 255)},
      {"white and black", 2, {Rgb(255, 255, 255), Rgb(0, 0, 0)}, im1g, Rgb(255, 255, 255), Rgb(0, 0, 0)},
      {"two colours", 2, {Rgb(200, 10, 20), Rgb(30, 40, 250)}, im24RGB, Rgb(200, 10, 20), Rgb(30, 40, 250)},
      {"one entry", 1, {Rgb(64, 64, 255)}, im24RGB, Rgb(64, 64, 255), Rgb(0, 0, 0)},
      {"one white entry", 1, {Rgb(255, 255, 255)}, im24RGB, Rgb(255, 255, 255), Rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BmpSpec s;
    s.Width = 10;
    s.Height = 2;
    s.BitCount = 1;
    s.ColorsUsed = c.ColorsUsed;
    s.Palette = c.Palette;
    // Bottom row stored first: the top row's bits are 1000 0000 01.
    s.Pixels = {0x00, 0x00, 0, 0, 0x80, 0x40, 0, 0};
    auto r = ReadBmp(MakeBmp(s));
    ASSERT_EQ(r->Progress.Flag(), 0) << LastIOErrorTag();
    EXPECT_EQ(r->Bitmap.GetPixelFormat(), c.Format);
    EXPECT_EQ(r->Params.BitsPerSample, 1);
    EXPECT_EQ(r->Params.ColorMapCount, static_cast<int32_t>(c.ColorsUsed));
    for (int32_t x = 0; x < 10; ++x) {
      EXPECT_EQ(r->Bitmap.GetPixelAsRGB(x, 1), c.Zero) << x;
      EXPECT_EQ(r->Bitmap.GetPixelAsRGB(x, 0), x == 0 || x == 9 ? c.One : c.Zero) << x;
    }
  }
}

TEST_F(BmpTest, LongHeaderFindsPixelsThroughTheOffset) {
  BmpSpec s;
  s.Width = 2;
  s.Height = 1;
  s.BitCount = 8;
  s.HeaderSize = 124;
  s.ColorsUsed = 2;
  s.Palette = {Rgb(10, 20, 30), Rgb(40, 50, 60)};
  s.Pixels = {1, 0, 0, 0};
  auto r = ReadBmp(MakeBmp(s));
  EXPECT_EQ(r->Params.BmpVersion, 0);
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(40, 50, 60));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), Rgb(10, 20, 30));
}

TEST_F(BmpTest, BitFieldsOfLongHeadersComeFromTheHeader) {
  // 5-6-5 masks inside a 124-byte header; nothing follows the header.
  BmpSpec s;
  s.Width = 2;
  s.Height = 1;
  s.BitCount = 16;
  s.Compression = 3;
  s.HeaderSize = 124;
  Put32(s.Extra, 0xF800);
  Put32(s.Extra, 0x07E0);
  Put32(s.Extra, 0x001F);
  Put16(s.Pixels, 0xF800);
  Put16(s.Pixels, 0x07FF);
  auto r = ReadBmp(MakeBmp(s));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(248, 0, 0));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 252, 248));
}

TEST_F(BmpTest, ZeroSizeFillsTheParametersOnly) {
  BmpSpec s;
  s.Width = 0;
  s.Height = 7;
  auto r = ReadBmp(MakeBmp(s));
  EXPECT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Params.Height, 7);
  EXPECT_TRUE(r->Bitmap.IsEmpty());
}

TEST_F(BmpTest, ResolutionFromPixelsPerMetre) {
  BmpSpec s;
  s.Pixels.assign(16, 0);
  auto r = ReadBmp(MakeBmp(s));
  EXPECT_EQ(r->Params.DpiX, 72);  // 2835 / 100 x 2.54 = 72.009
}

TEST_F(BmpTest, ProgressReportsEachNewPercentage) {
  BmpSpec s;
  s.Width = 1;
  s.Height = 4;
  s.Pixels.assign(16, 0);
  auto r = std::make_unique<ReadResult>();
  r->Progress.Listen();
  auto st = StreamOf(MakeBmp(s));
  ReadBmpStream(*st, r->Bitmap, 0, true, r->Mask, false, false, r->Progress.Record, r->Params);
  EXPECT_EQ(r->Progress.Reported, (std::vector<int32_t>{0, 25, 50, 75}));
}

// ---- Run-length coding -----------------------------------------------------------------

TEST_F(BmpTest, RleMoveContinuesFurtherUp) {
  BmpSpec s;
  s.Width = 4;
  s.Height = 3;
  s.BitCount = 8;
  s.Compression = 1;
  s.ColorsUsed = 3;
  s.Palette = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255)};
  // Bottom row: one red pixel; move 2 right and 1 up; two blue pixels.
  s.Pixels = {1, 1, 0, 2, 2, 1, 2, 2, 0, 1};
  auto r = ReadBmp(MakeBmp(s));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 2), Rgb(255, 0, 0));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(3, 1), Rgb(0, 0, 255));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(2, 1), Rgb(0, 0, 0));
}

TEST_F(BmpTest, OddFourBitLiteralEndsInAHighNibble) {
  const uint8_t indices[5] = {1, 2, 3, 4, 5};
  uint8_t out[BmpRleRowBound(5)];
  const int32_t n = EncodeBmpRle4Row(indices, 5, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0, 5, 0x12, 0x34, 0x50, 0, 0, 0}));
}

TEST_F(BmpTest, RleEncodersTakeRunsAndShortLiterals) {
  const uint8_t indices[6] = {7, 7, 7, 1, 2, 9};
  uint8_t out[BmpRleRowBound(6)];
  int32_t n = EncodeBmpRle8Row(indices, 6, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{3, 7, 0, 3, 1, 2, 9, 0, 0, 0}));
  n = EncodeBmpRle4Row(indices, 5, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{3, 0x77, 2, 0x12, 0, 0}));
}

// ---- Bad files: refused or read without touching memory outside ------------------------

struct FaultCase {
  const char* Name;
  std::function<Bytes()> File;
  const char* Tag;  // "" when the file is read without failure
  std::function<void(ReadResult&)> Check;
};

class BmpFaults : public BmpTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BmpFaults, ReadSafely) {
  const FaultCase& c = GetParam();
  auto r = ReadBmp(c.File());
  EXPECT_EQ(r->Progress.Flag(), *c.Tag != 0 ? 1 : 0);
  EXPECT_EQ(LastIOErrorTag(), c.Tag);
  if (c.Check) c.Check(*r);
}

BmpSpec Rle8Spec(Bytes data) {
  BmpSpec s;
  s.Width = 3;
  s.Height = 2;
  s.BitCount = 8;
  s.Compression = 1;
  s.ColorsUsed = 2;
  s.Palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
  s.Pixels = std::move(data);
  return s;
}

BmpSpec Mask16Spec(uint32_t red, uint32_t green, uint32_t blue) {
  BmpSpec s;
  s.Width = 1;
  s.Height = 1;
  s.BitCount = 16;
  s.Compression = 3;
  Put32(s.AfterPalette, red);
  Put32(s.AfterPalette, green);
  Put32(s.AfterPalette, blue);
  s.Pixels = {0xFF, 0xFF, 0, 0};
  return s;
}

BmpSpec OnePixel(int bitCount, uint32_t compression, const Bytes& masks, const Bytes& pixel) {
  BmpSpec s;
  s.Width = 1;
  s.Height = 1;
  s.BitCount = bitCount;
  s.Compression = compression;
  s.AfterPalette = masks;
  s.Pixels = pixel;
  return s;
}

Bytes Masks(std::initializer_list<uint32_t> masks) {
  Bytes b;
  for (uint32_t m : masks) Put32(b, m);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BmpFaults,
    ::testing::Values(
        FaultCase{"badSignature", [] { return Bytes{'B', 'A', 0, 0}; }, "bad-signature", nullptr},
        FaultCase{"emptyFile", [] { return Bytes{}; }, "bad-signature", nullptr},
        FaultCase{"negativeWidth",
                  [] {
                    BmpSpec s;
                    s.Width = -5;
                    return MakeBmp(s);
                  },
                  "bad-size", nullptr},
        FaultCase{"heightIntMin",
                  [] {
                    BmpSpec s;
                    s.Height = INT_MIN;
                    return MakeBmp(s);
                  },
                  "bad-size", nullptr},
        FaultCase{"pastPixelBudget",
                  [] {
                    BmpSpec s;
                    s.Width = 1 << 20;
                    s.Height = 1 << 20;
                    return MakeBmp(s);
                  },
                  "budget", [](ReadResult& r) { EXPECT_TRUE(r.Bitmap.IsEmpty()); }},
        FaultCase{"truncatedRowsAreBlack",
                  [] {
                    BmpSpec s;
                    s.Width = 2;
                    s.Height = 2;
                    s.Pixels = {1, 2, 3, 4, 5, 6};  // half of the bottom row
                    return MakeBmp(s);
                  },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixel24(1, 1), (TIMRGB{4, 5, 6}));
                    EXPECT_EQ(r.Bitmap.GetPixel24(0, 0), (TIMRGB{0, 0, 0}));
                  }},
        FaultCase{"rleSizeClaimsMoreThanThere",
                  [] {
                    BmpSpec s = Rle8Spec({2, 1, 0, 0, 3, 1});
                    s.FileSize = 0x7FFFFFF0;
                    return MakeBmp(s);
                  },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(1, 1), Rgb(255, 255, 255));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(2, 1), Rgb(0, 0, 0));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(2, 0), Rgb(255, 255, 255));
                  }},
        FaultCase{"rleLiteralPastTheData", [] { return MakeBmp(Rle8Spec({0, 200, 1, 1})); }, "",
                  [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(1, 1), Rgb(255, 255, 255)); }},
        FaultCase{"rle8PixelsPastTheRowAreDropped",
                  [] { return MakeBmp(Rle8Spec({3, 1, 1, 0, 250, 0, 0, 0, 0, 1})); }, "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(2, 1), Rgb(255, 255, 255));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(2, 0), Rgb(0, 0, 0));
                  }},
        FaultCase{"rleMoveOutOfTheImage", [] { return MakeBmp(Rle8Spec({0, 2, 255, 255, 1, 1})); }, "", nullptr},
        FaultCase{"rle4RunPastTheRowIsDropped",
                  [] {
                    BmpSpec s = Rle8Spec({9, 0x11, 0, 0, 1, 0x10});
                    s.BitCount = 4;
                    s.Compression = 2;
                    return MakeBmp(s);
                  },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(2, 1), Rgb(255, 255, 255));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(255, 255, 255));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 0, 0));
                  }},
        FaultCase{"indexPastThePaletteIsBlack",
                  [] {
                    BmpSpec s;
                    s.Width = 2;
                    s.Height = 1;
                    s.BitCount = 8;
                    s.ColorsUsed = 1;
                    s.Palette = {Rgb(9, 9, 9)};
                    s.Pixels = {0, 200, 0, 0};
                    return MakeBmp(s);
                  },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(9, 9, 9));
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 0, 0));
                  }},
        FaultCase{"zeroMasks", [] { return MakeBmp(Mask16Spec(0, 0, 0)); }, "",
                  [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(0, 0, 0)); }},
        FaultCase{"wideAndNarrowMasks", [] { return MakeBmp(Mask16Spec(0xFFFF, 0x1, 0x80000000)); }, "",
                  [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(255, 128, 0)); }},
        FaultCase{"maskWithGaps", [] { return MakeBmp(Mask16Spec(0xF0F0, 0x0F00, 0x000F)); }, "",
                  // A field spans from its mask's lowest to its highest bit; the gap reads 0.
                  [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0).Red % 16, 0); }},
        FaultCase{"pixelOffsetPastTheEnd",
                  [] {
                    Bytes b = MakeBmp(BmpSpec{});
                    b[10] = 0xF0;
                    b[11] = 0xFF;
                    return b;
                  },
                  "truncated", nullptr},
        FaultCase{"tinyRleClaimsAHugePicture",
                  [] {
                    BmpSpec s = Rle8Spec({0, 0, 0, 1});
                    s.Width = 16384;
                    s.Height = 16384;
                    return MakeBmp(s);
                  },
                  "ratio", nullptr},
        // Bit counts and compressions without a decoder are refused rather
        // than given as a black picture.
        FaultCase{"bitCount64", [] { return MakeBmp(OnePixel(64, 0, {}, Bytes(8, 0))); }, "bad-depth",
                  [](ReadResult& r) { EXPECT_TRUE(r.Bitmap.IsEmpty()); }},
        FaultCase{"bitCount2", [] { return MakeBmp(OnePixel(2, 0, {}, Bytes(4, 0))); }, "bad-depth", nullptr},
        FaultCase{"oneBitHuffman", [] { return MakeBmp(OnePixel(1, 3, {}, Bytes(4, 0))); }, "bad-compression",
                  nullptr},
        FaultCase{"eightBitBitFields", [] { return MakeBmp(OnePixel(8, 3, {}, Bytes(4, 0))); }, "bad-compression",
                  nullptr},
        FaultCase{"sixteenBitRle", [] { return MakeBmp(OnePixel(16, 1, {}, Bytes(4, 0))); }, "bad-compression",
                  nullptr},
        // Bit fields go where their masks say, each scaled by its width.
        FaultCase{"masksComeBeforeThePalette",
                  [] {
                    BmpSpec s = OnePixel(16, 3, {}, {0x00, 0xF8, 0, 0});
                    s.ColorsUsed = 2;
                    s.Palette = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
                    Bytes b = MakeBmp(s);
                    // The masks sit between the header and the palette.
                    const Bytes m = Masks({0xF800, 0x07E0, 0x001F});
                    b.insert(b.begin() + 54, m.begin(), m.end());
                    for (int i = 0; i < 4; ++i) b[10 + i] = uint8_t((66 + 8) >> (8 * i));
                    return b;
                  },
                  "", [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(248, 0, 0)); }},
        FaultCase{"redInTheLowByte",
                  [] { return MakeBmp(OnePixel(32, 3, Masks({0xFF, 0xFF00, 0xFF0000}), {10, 20, 30, 0})); }, "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(10, 20, 30));
                    EXPECT_EQ(r.Mask, nullptr);
                  }},
        FaultCase{"elevenElevenTen",
                  [] {
                    const uint32_t v = (2047u << 21) | (1024u << 10) | 512u;
                    return MakeBmp(OnePixel(32, 3, Masks({0xFFE00000, 0x001FFC00, 0x3FF}),
                                            {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}));
                  },
                  "", [](ReadResult& r) { EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(255, 128, 128)); }},
        FaultCase{"alphaBitFieldsAfterTheInfoHeader",
                  [] {
                    return MakeBmp(
                        OnePixel(32, 6, Masks({0xFF00, 0xFF0000, 0xFF000000, 0xFF}), {77, 10, 20, 30}));
                  },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(10, 20, 30));
                    ASSERT_NE(r.Mask, nullptr);
                    EXPECT_EQ(r.Mask->GetPixel(0, 0), 77);
                  }},
        FaultCase{"argb4444",
                  [] { return MakeBmp(OnePixel(16, 6, Masks({0x0F00, 0x00F0, 0x000F, 0xF000}), {0x00, 0x8F, 0, 0})); },
                  "",
                  [](ReadResult& r) {
                    EXPECT_EQ(r.Bitmap.GetPixelAsRGB(0, 0), Rgb(240, 0, 0));
                    ASSERT_NE(r.Mask, nullptr);
                    EXPECT_EQ(r.Mask->GetPixel(0, 0), 136);
                  }},
        FaultCase{"hugeHeaderSize",
                  [] {
                    BmpSpec s;
                    s.HeaderSize = 0xFFFFFFF0;
                    return MakeBmp(s);
                  },
                  "", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BmpTest, RefusalsNameTheBitCountOrTheCompression) {
  const struct {
    Bytes File;
    const char* Message;
  } cases[] = {
      {MakeBmp(OnePixel(64, 0, {}, Bytes(8, 0))), "bit count 64"},
      {MakeBmp(OnePixel(1, 3, {}, Bytes(4, 0))), "compression 3 of a 1-bit picture"},
  };
  for (const auto& c : cases) {
    auto r = ReadBmp(c.File);
    EXPECT_EQ(r->Progress.Flag(), 1);
    EXPECT_EQ(LastIOErrorMessage(), c.Message);
  }
}

}  // namespace

}  // namespace bmp_test
