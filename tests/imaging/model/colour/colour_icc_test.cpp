#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "imaging/model/colour/imicc.h"
#include "imaging/model/colour/iminflate.h"
#include "platform/classes.h"

namespace colour_icc_test {

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream f(std::string(QRCL_TEST_DATA) + "/icc/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void LoadFixture(TIMICC& icc, const std::string& name) {
  const auto bytes = ReadFixture(name);
  ASSERT_FALSE(bytes.empty()) << name;
  icc.LoadFromBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TEST(ColourIcc, SystemSrgbIsValidAndKeepsItsBytes) {
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  ASSERT_TRUE(srgb.IsValid());
  EXPECT_GT(srgb.RawLength(), 128);
  EXPECT_FALSE(srgb.Description.empty());  // read from the version-4 'mluc' tag

  TMemoryStream framed;
  srgb.SaveToStream(framed, false);
  EXPECT_EQ(framed.GetSize(), 4 + srgb.RawLength());
  const uint8_t* m = framed.Memory();
  EXPECT_EQ(m[0] | (m[1] << 8) | (m[2] << 16) | (m[3] << 24), srgb.RawLength());
  TMemoryStream bare;
  srgb.SaveToStream(bare, true);
  EXPECT_EQ(bare.GetSize(), srgb.RawLength());

  TIMICC copy;
  copy.Assign(srgb);
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(copy.RawLength(), srgb.RawLength());
  EXPECT_EQ(copy.Description, srgb.Description);
}

TEST(ColourIcc, VersionTwoTextTagsAndClear) {
  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  ASSERT_TRUE(cmyk.IsValid());
  EXPECT_EQ(cmyk.Description, "qrcl test CMYK");
  EXPECT_EQ(cmyk.RightsNotice, "No copyright, test data");
  cmyk.Clear();
  EXPECT_FALSE(cmyk.IsValid());
  EXPECT_EQ(cmyk.RawLength(), 0);
  EXPECT_TRUE(cmyk.Description.empty());
}

TEST(ColourIcc, BadProfilesAreInvalidAndTagScanStaysInside) {
  TIMICC icc;
  std::vector<uint8_t> junk(300, 0x41);
  icc.LoadFromBuffer(junk.data(), static_cast<int64_t>(junk.size()));
  EXPECT_FALSE(icc.IsValid());
  EXPECT_TRUE(icc.Description.empty());

  // Tag table with a 'desc' entry whose offset points near the end and whose
  // text has no terminator: read up to the profile's end, never past it.
  std::vector<uint8_t> raw(160, 0);
  raw[131] = 1;  // one tag
  std::memcpy(&raw[132], "desc", 4);
  raw[139] = 144;  // offset: text from 156
  raw[143] = 12;   // size
  for (size_t i = 160 - 4; i < 160; ++i) raw[i] = 'x';
  icc.LoadFromBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  EXPECT_EQ(icc.Description, "xxxx");

  // Counts above 1000 and offsets beyond the data stop the scan.
  raw[130] = 0x10;  // count 4097
  icc.LoadFromBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  EXPECT_TRUE(icc.Description.empty());
  raw[130] = 0;
  raw[138] = 0x10;  // offset 4096 + 148
  icc.LoadFromBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  EXPECT_TRUE(icc.Description.empty());

  icc.LoadFromBuffer(raw.data(), -5);
  EXPECT_EQ(icc.RawLength(), 0);
}

TEST(ColourIcc, CmykToSrgbTransformIsCachedByItsKeys) {
  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  // Stored bytes: 255 is no ink.
  const uint8_t in[8] = {255, 255, 255, 255, 255, 255, 255, 0};
  uint8_t out[6] = {};
  ASSERT_TRUE(cmyk.Transform(srgb, crfCMYKStored, crfBGR, 0, 0, in, out, 2));
  for (int i = 0; i < 3; ++i) EXPECT_GE(out[i], 245) << i;   // paper white
  for (int i = 3; i < 6; ++i) EXPECT_LE(out[i], 12) << i;    // full black ink
  EXPECT_EQ(cmyk.TransformsCreated(), 1);
  EXPECT_TRUE(cmyk.HasTransform());

  ASSERT_TRUE(cmyk.Transform(srgb, crfCMYKStored, crfBGR, 0, 0, in, out, 2));
  EXPECT_EQ(cmyk.TransformsCreated(), 1);
  EXPECT_FALSE(cmyk.Applied);
  ASSERT_TRUE(cmyk.Transform(srgb, crfCMYKStored, crfBGR, 1, 0, in, out, 2));
  EXPECT_EQ(cmyk.TransformsCreated(), 2);
  EXPECT_TRUE(cmyk.Applied);  // the first transform was freed

  // Another destination profile is another transform, even with equal keys.
  TIMICC srgb2;
  srgb2.LoadSystemSRGB();
  ASSERT_TRUE(cmyk.Transform(srgb2, crfCMYKStored, crfBGR, 1, 0, in, out, 2));
  EXPECT_EQ(cmyk.TransformsCreated(), 3);
}

TEST(ColourIcc, OnlyWrittenOutputsAndMatchingSpacesTransform) {
  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  const uint8_t in[4] = {0, 0, 0, 0};
  uint8_t out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  for (int32_t f : std::initializer_list<int32_t>{crfRGB, crfCMYKInk, crfCIELab, crfGray, crfRGB16LE, crfRGB16BE, crfYCbCr, 99}) {
    EXPECT_FALSE(cmyk.Transform(srgb, crfCMYKStored, f, 0, 0, in, out, 1)) << f;
  }
  // RGB rows into a CMYK profile: the spaces do not match.
  EXPECT_FALSE(cmyk.Transform(srgb, crfBGR, crfBGR, 0, 0, in, out, 1));
  for (uint8_t b : out) EXPECT_EQ(b, 7);
  TIMICC empty;
  EXPECT_FALSE(cmyk.Transform(empty, crfCMYKStored, crfBGR, 0, 0, in, out, 1));
  EXPECT_FALSE(empty.Transform(srgb, crfCMYKStored, crfBGR, 0, 0, in, out, 1));
}

TEST(ColourIcc, TransformLeavesTheInputRowAlone) {
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  std::array<uint8_t, 6> bgr = {10, 20, 30, 0, 100, 200};
  const auto before = bgr;
  uint8_t cm[8] = {};
  ASSERT_TRUE(srgb.Transform(cmyk, crfBGR, crfCMYKStored, 0, 0, bgr.data(), cm, 2));
  EXPECT_EQ(bgr, before);
  // Red (B=0, G=100, R=200) needs no cyan: stored cyan near 255.
  EXPECT_GE(cm[4], 240);
  // BGR to BGR through sRGB on both sides is close to identity.
  uint8_t back[6] = {};
  ASSERT_TRUE(srgb.Transform(srgb, crfBGR, crfBGR, 0, 0, bgr.data(), back, 2));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], before[i], 1) << i;
}

TEST(ColourIcc, InputLayouts) {
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  uint8_t out[3] = {};
  const uint8_t rgb[3] = {200, 100, 10};
  ASSERT_TRUE(srgb.Transform(srgb, crfRGB, crfBGR, 0, 0, rgb, out, 1));
  EXPECT_NEAR(out[0], 10, 1);
  EXPECT_NEAR(out[2], 200, 1);
  const uint8_t le[6] = {0x00, 200, 0x00, 100, 0x00, 10};
  ASSERT_TRUE(srgb.Transform(srgb, crfRGB16LE, crfBGR, 0, 0, le, out, 1));
  EXPECT_NEAR(out[2], 200, 1);
  EXPECT_NEAR(out[0], 10, 1);
  const uint8_t be[6] = {200, 0x00, 100, 0x00, 10, 0x00};
  ASSERT_TRUE(srgb.Transform(srgb, crfRGB16BE, crfBGR, 0, 0, be, out, 1));
  EXPECT_NEAR(out[1], 100, 1);

  TIMICC gray;
  LoadFixture(gray, "test_gray.icc");
  ASSERT_TRUE(gray.IsValid());
  const uint8_t g[2] = {0, 255};
  uint8_t gout[6] = {};
  ASSERT_TRUE(gray.Transform(srgb, crfGray, crfBGR, 0, 0, g, gout, 2));
  EXPECT_LE(gout[0], 3);
  EXPECT_GE(gout[3], 250);
  EXPECT_EQ(gout[3], gout[5]);
}

TEST(ColourIcc, OneProfileFromManyThreads) {
  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  std::vector<uint8_t> row(4 * 64);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> expected(3 * 64);
  ASSERT_TRUE(cmyk.Transform(srgb, crfCMYKStored, crfBGR, 0, 0, row.data(), expected.data(), 64));

  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> out(3 * 64);
      for (int i = 0; i < 10; ++i) {
        // Alternating keys force transforms to be replaced under the others.
        cmyk.Transform(srgb, crfCMYKStored, crfBGR, i % 5 == 0 ? t % 2 : 0, 0, row.data(), out.data(), 64);
        if (out != expected) ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, 0);
}

TEST(ColourIcc, CmykTransformPairAndGlobals) {
  // The built-in press profile: a version 2 output profile of CMYK to Lab
  // with the six tables and a gamut tag; the globals hold it and sRGB.
  ASSERT_TRUE(InitCmykTransforms());
  EXPECT_NE(CmykTransforms(), nullptr);
  ASSERT_NE(CmykProfile(), nullptr);
  ASSERT_TRUE(CmykProfile()->IsValid());
  const uint8_t* head = CmykProfile()->RawData();
  ASSERT_GT(CmykProfile()->RawLength(), 132);
  EXPECT_EQ(head[8], 2);  // major version
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head) + 12, 12), "prtrCMYKLab ");
  const std::string raw(reinterpret_cast<const char*>(head), size_t(CmykProfile()->RawLength()));
  for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2", "gamt"})
    EXPECT_NE(raw.find(tag, 128), std::string::npos) << tag;
  ASSERT_NE(SrgbProfile(), nullptr);
  EXPECT_TRUE(SrgbProfile()->IsValid());

  TIMICC cmyk;
  LoadFixture(cmyk, "test_cmyk.icc");
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  TIMCmykTransforms pair(cmyk, srgb);
  ASSERT_TRUE(pair.IsValid());
  const uint8_t bgr[9] = {0, 0, 255, 255, 255, 255, 40, 120, 200};
  uint8_t cm[12] = {};
  uint8_t back[9] = {};
  pair.BgrToCmyk(bgr, cm, 3);
  pair.CmykToBgr(cm, back, 3);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], bgr[i], 32) << i;

  TIMCmykTransforms none(TIMICC{}, srgb);
  EXPECT_FALSE(none.IsValid());
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(ColourInflate, GrowsToTheExactOutput) {
  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>((i * i) % 7);
  const auto packed = Deflate(plain);
  ASSERT_LT(packed.size(), 256u);
  EXPECT_EQ(InflateBuffer(packed.data(), static_cast<int64_t>(packed.size()), 0), plain);
  EXPECT_EQ(InflateBuffer(packed.data(), static_cast<int64_t>(packed.size()), 5000), plain);
  EXPECT_EQ(InflateBuffer(packed.data(), static_cast<int64_t>(packed.size()), 1), plain);
}

TEST(ColourInflate, BadDataRaisesWithZlibText) {
  std::vector<uint8_t> plain(5000, 'a');
  const auto packed = Deflate(plain);
  try {
    InflateBuffer(packed.data(), static_cast<int64_t>(packed.size()) - 6, 0);
    FAIL() << "truncated stream accepted";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "buffer error");
    EXPECT_STREQ(e.ClassName(), "EZDecompressionError");
  }
  std::vector<uint8_t> junk = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
  EXPECT_THROW(InflateBuffer(junk.data(), 6, 0), EZDecompressionError);
  // A stream whose header asks for a preset dictionary.
  std::vector<uint8_t> needsDictionary = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  try {
    InflateBuffer(needsDictionary.data(), static_cast<int64_t>(needsDictionary.size()), 0);
    FAIL() << "stream asking for a dictionary accepted";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "need dictionary");
  }
  EXPECT_THROW(InflateBuffer(packed.data(), static_cast<int64_t>(packed.size()), 0, 4000),
               EZDecompressionError);
  EXPECT_EQ(CheckCompressResult(1), 1);
  EXPECT_THROW(CheckCompressResult(-3), EZCompressionError);
}

}  // namespace

}  // namespace colour_icc_test
