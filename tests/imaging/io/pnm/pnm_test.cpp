#include <gtest/gtest.h>

#include "../codec_test_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/pnm/pnmfilt.h"

namespace pnm_test {

namespace {

class PnmTest : public ::testing::Test {};

struct PnmRead {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  TestProgress Progress;
};

std::unique_ptr<PnmRead> ReadPnm(const Bytes& file, bool native = false) {
  auto r = std::make_unique<PnmRead>();
  r->Params.IsNativePixelFormat = native ? 1 : 0;
  auto s = StreamOf(file);
  ReadPnmStream(*s, r->Bitmap, r->Params, false, r->Progress.Record);
  return r;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(PnmTest, TokensAndComments) {
  auto s = StreamOf(Text("P6 # a note \t\n 12,34x"));
  std::string t;
  std::vector<std::string> tokens;
  for (ReadPnmToken(*s, t); !t.empty(); ReadPnmToken(*s, t)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"P6", "#a note", "12", "34x"}));
  EXPECT_EQ(PnmTokenValue("12"), 12);
  EXPECT_EQ(PnmTokenValue("34x"), -1);
  EXPECT_EQ(PnmTokenValue("2147483648"), -1);
  EXPECT_EQ(PnmTokenValue("000000000000000000007"), -1);  // 21 digits
  EXPECT_EQ(PnmTokenValue("00000000000000000007"), 7);
}

TEST_F(PnmTest, ContentTest) {
  EXPECT_TRUE(IsPnmStream(*StreamOf(Text("P4\n# c\n3 2\n\x00\x00"))));
  EXPECT_TRUE(IsPnmStream(*StreamOf(Text("P5 3 2 255 abc"))));
  EXPECT_FALSE(IsPnmStream(*StreamOf(Text("P7 3 2 255 "))));
  EXPECT_FALSE(IsPnmStream(*StreamOf(Text("P5 0 2 255 "))));
  EXPECT_FALSE(IsPnmStream(*StreamOf(Text("P5 99999999999 2 255 "))));
  // Comments do not count as tokens, however many there are.
  std::string many = "P5\n";
  for (int i = 0; i < 600; ++i) many += "#\n";
  EXPECT_TRUE(IsPnmStream(*StreamOf(Text(many + "3 2 255\n"))));
  // A header behind a flood of comments is not looked for past the limit.
  std::string flood = "P5\n";
  for (int i = 0; i < 40000; ++i) flood += "#\n";
  EXPECT_FALSE(IsPnmStream(*StreamOf(Text(flood + "3 2 255\n"))));
  auto s = StreamOf(Text("P2 1 1 9 "));
  s->SetPosition(1);
  IsPnmStream(*s);
  EXPECT_EQ(s->GetPosition(), 1);
}

struct DecodeCase {
  const char* Name;
  std::string File;
  bool Native;
  TIMPixelFormatKind Format;
  int32_t BitsPerSample;
  std::vector<TIMRGB> Pixels;  // rows from the top
};

class PnmDecode : public PnmTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(PnmDecode, Pixels) {
  const DecodeCase& c = GetParam();
  auto r = ReadPnm(Text(c.File), c.Native);
  ASSERT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Bitmap.GetPixelFormat(), c.Format);
  EXPECT_EQ(r->Params.BitsPerSample, c.BitsPerSample);
  EXPECT_EQ(PixelsOf(r->Bitmap), c.Pixels);
}

const TIMRGB W = Rgb(255, 255, 255), K = Rgb(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Magics, PnmDecode,
    ::testing::Values(
        DecodeCase{"p1", "P1 3 2\n0 1 0\n110", false, im1g, 1, {W, K, W, K, K, W}},
        DecodeCase{"p2", "P2 3 1 10\n5 # note\n10", false, im24RGB, 8, {Rgb(127, 127, 127), K, W}},
        DecodeCase{"p2AboveMaximumHeld", "P2 1 1 10 99", false, im24RGB, 8, {W}},
        DecodeCase{"p3", "P3 1 1 255 1 2 3", false, im24RGB, 8, {Rgb(1, 2, 3)}},
        DecodeCase{"p4", std::string("P4 3 1\n\xA0", 8), false, im1g, 1, {K, W, K}},
        DecodeCase{"p5Stretched", std::string("P5 2 1 15\n\x0F\x05", 12), false, im24RGB, 8, {W, Rgb(85, 85, 85)}},
        DecodeCase{"p5SixteenBits", std::string("P5 1 1 65535\n\x80\x00", 15), false, im24RGB, 8,
                   {Rgb(127, 127, 127)}},
        DecodeCase{"p6RedFirst", std::string("P6 1 1 255\n\x01\x02\x03", 14), false, im24RGB, 8, {Rgb(1, 2, 3)}},
        DecodeCase{"p6RawValuesKept", std::string("P6 1 1 15\n\x0F\x05\x01", 13), false, im24RGB, 8,
                   {Rgb(15, 5, 1)}},
        DecodeCase{"p6SixteenBitsHighBytes", std::string("P6 1 1 65535\n\x12\x34\x56\x78\x9A\xBC", 19), false,
                   im24RGB, 16, {Rgb(0x12, 0x56, 0x9A)}},
        DecodeCase{"p6SixteenBitsNative", std::string("P6 1 1 65535\n\x12\x34\x56\x78\x9A\xBC", 19), true, imRGB48,
                   16, {Rgb(0x12, 0x56, 0x9A)}},
        DecodeCase{"p6Short", std::string("P6 2 1 255\n\x01\x02\x03\x04", 15), false, im24RGB, 8,
                   {Rgb(1, 2, 3), Rgb(4, 0, 0)}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PnmTest, CommentsAreKeptAndWrittenBack) {
  auto r = ReadPnm(Text("P5\n# first\n2 # second\n1 255\n\x10\x20"));
  ASSERT_EQ(r->Params.PxmComments.Count(), 2);
  EXPECT_EQ(r->Params.PxmComments[0], "first");
  EXPECT_EQ(r->Params.PxmComments[1], "second");
  TMemoryStream out;
  TestProgress p;
  r->Params.BitsPerSample = 8;
  r->Params.SamplesPerPixel = 1;
  WritePnmStream(out, r->Bitmap, r->Params, p.Record);
  const Bytes file = BytesOf(out);
  EXPECT_EQ(std::string(file.begin(), file.end() - 2), "P5 \n# first\n\n# second\n2 1 255\n");
  EXPECT_EQ(file[file.size() - 2], 0x10);
}

struct FaultCase {
  const char* Name;
  std::string File;
  const char* Tag;
};

class PnmFaults : public PnmTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PnmFaults, SetTheAbortFlag) {
  auto r = ReadPnm(Text(GetParam().File));
  EXPECT_EQ(r->Progress.Flag(), 1);
  EXPECT_EQ(LastIOErrorTag(), GetParam().Tag);
  EXPECT_TRUE(r->Bitmap.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, PnmFaults,
                         ::testing::Values(FaultCase{"noWidth", "P5", "bad-size"}, FaultCase{"zeroHeight", "P5 3 0 255 ", "bad-size"},
                                           FaultCase{"overflowWidth", "P5 4294967297 1 255 ", "bad-size"},
                                           FaultCase{"longToken", "P5 000000000000000000000001 1 255 ", "bad-size"},
                                           FaultCase{"maximumZero", "P5 1 1 0 \x01", "bad-maximum"},
                                           FaultCase{"maximumMissing", "P2 1 1", "bad-maximum"},
                                           FaultCase{"maximumTooLarge", "P6 1 1 65536 ", "bad-maximum"},
                                           FaultCase{"unknownMagic", "P8 1 1 255 ", "bad-magic"},
                                           FaultCase{"pastPixelBudget", "P5 65535 65535 255 ", "budget"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PnmTest, TextSamplesStopAtTheEnd) {
  // A tiny text file claiming a picture of up to a megabyte ends quickly,
  // black after it, and says it is damaged; one claiming more than its
  // characters can hold is refused before the picture is made.
  auto r = ReadPnm(Text("P3 300 300 255 9 9 9"));
  EXPECT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(9, 9, 9));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), K);
  EXPECT_NE(LastIODamage().find("bytes of pixel data are missing"), std::string::npos);
  auto big = ReadPnm(Text("P3 4000 4000 255 9 9 9"));
  EXPECT_EQ(big->Progress.Flag(), 1);
  EXPECT_EQ(LastIOErrorTag(), "truncated");
  EXPECT_TRUE(big->Bitmap.IsEmpty());
}

// ---- Writer ----------------------------------------------------------------------------

struct WriteCase {
  const char* Name;
  int32_t BitsPerSample;
  int32_t SamplesPerPixel;
  TIMPixelFormatKind Format;
  std::string Header;
};

class PnmWrite : public PnmTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PnmWrite, HeaderAndReadBack) {
  const WriteCase& c = GetParam();
  auto image = MakeRgb(9, 3, [](int32_t x, int32_t y) {
    return x < 4 ? Rgb(0, 0, 0) : Rgb(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(70 * y), 200);
  });
  if (c.Format != im24RGB) image->SetPixelFormat(c.Format);
  TIOParamsVals params;
  params.BitsPerSample = c.BitsPerSample;
  params.SamplesPerPixel = c.SamplesPerPixel;
  TMemoryStream out;
  TestProgress p;
  WritePnmStream(out, *image, params, p.Record);
  ASSERT_EQ(p.Flag(), 0);
  const Bytes file = BytesOf(out);
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<ptrdiff_t>(c.Header.size())), c.Header);
  auto r = ReadPnm(file, true);
  ASSERT_EQ(r->Progress.Flag(), 0);
  if (c.Header.rfind("P5", 0) == 0) {
    EXPECT_EQ(r->Bitmap.GetPixelAsRGB(8, 2), Rgb(165, 165, 165));  // (21 x 240 + 71 x 140 + 8 x 200) div 100
  } else if (c.Header.rfind("P4", 0) == 0) {
    // A colour image goes through the image's own reduction to one bit.
    image->SetPixelFormat(im1g);
    EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image));
  } else {
    EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image));
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, PnmWrite,
                         ::testing::Values(WriteCase{"mono", 1, 1, im1g, "P4 9 3\n"},
                                           WriteCase{"gray", 8, 1, im24RGB, "P5 9 3 255\n"},
                                           WriteCase{"rgb", 8, 3, im24RGB, "P6 9 3 255\n"},
                                           WriteCase{"rgbWide", 16, 3, im24RGB, "P6 9 3 65535\n"},
                                           WriteCase{"rgb48", 8, 3, imRGB48, "P6 9 3 65535\n"},
                                           WriteCase{"monoFromColour", 1, 1, im24RGB, "P4 9 3\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PnmTest, NothingToWriteIsAFailure) {
  auto image = MakeRgb(2, 2, [](int32_t, int32_t) { return Rgb(1, 2, 3); });
  image->SetPixelFormat(im8g);
  TIOParamsVals params;
  params.BitsPerSample = 4;
  params.SamplesPerPixel = 2;
  TMemoryStream out;
  TestProgress p;
  WritePnmStream(out, *image, params, p.Record);
  EXPECT_EQ(p.Flag(), 1);
  EXPECT_EQ(out.GetSize(), 0);
}

// ---- WBMP ------------------------------------------------------------------------------

TEST_F(PnmTest, WbmpWidthIsAMultiByteInteger) {
  auto image = MakeRgb(200, 2, [](int32_t x, int32_t) { return x % 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); });
  TMemoryStream out;
  TestProgress p;
  WriteWbmpStream(out, *image, p.Record);
  const Bytes file = BytesOf(out);
  ASSERT_GE(file.size(), 5u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0, 0, 0x81, 0x48, 2}));
  TIMBitmap back;
  TIOParamsVals params;
  TestProgress rp;
  auto s = StreamOf(file);
  ReadWbmpStream(*s, back, params, false, rp.Record);
  EXPECT_EQ(params.Width, 200);
  EXPECT_EQ(PixelsOf(back), PixelsOf(*image));
  EXPECT_EQ(image->GetPixelFormat(), im24RGB);  // the caller's image is left alone
}

TEST_F(PnmTest, WbmpLargerThan255IsCutToTheTopLeft) {
  auto image = MakeRgb(300, 100, [](int32_t x, int32_t y) { return (x + y) % 3 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); });
  image->SetPixelFormat(im1g);
  TMemoryStream out;
  TestProgress p;
  WriteWbmpStream(out, *image, p.Record);
  TIMBitmap back;
  TIOParamsVals params;
  TestProgress rp;
  auto s = StreamOf(BytesOf(out));
  ReadWbmpStream(*s, back, params, false, rp.Record);
  ASSERT_EQ(back.GetWidth(), 255);
  ASSERT_EQ(back.GetHeight(), 85);
  EXPECT_EQ(back.GetPixelAsRGB(254, 84), image->GetPixelAsRGB(254, 84));
  EXPECT_EQ(back.GetPixelAsRGB(3, 5), image->GetPixelAsRGB(3, 5));
  EXPECT_EQ(image->GetWidth(), 300);
}

TEST_F(PnmTest, WbmpFaults) {
  for (const Bytes& file : {Bytes{1, 0, 2, 2}, Bytes{0, 1, 2, 2}, Bytes{0, 0, 0, 2}, Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}, Bytes{}}) {
    TIMBitmap b;
    TIOParamsVals params;
    TestProgress p;
    auto s = StreamOf(file);
    ReadWbmpStream(*s, b, params, false, p.Record);
    EXPECT_EQ(p.Flag(), 1);
    EXPECT_TRUE(b.IsEmpty());
  }
}

}  // namespace

}  // namespace pnm_test
