// Photo-CD reading of packs made here: known YCC values give known colours,
// rows and chroma land where the layout puts them, turned packs come out
// upright, and packs cut short are refused.
#include <gtest/gtest.h>

#include <array>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/pcd/pcdcodec.h"
#include "imaging/io/pcd/pcdformat.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/io/pcd/pcd_pack.h"

namespace pcd_test {

using namespace codec_test;
using namespace pcd_test;

namespace {

using TRead = TCodecRead;

void Read(const std::vector<uint8_t>& data, TRead& r, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  ReadPcd(s, r.Bitmap, r.Params, r.Progress.Record, paramsOnly);
}

using TRgb = std::array<uint8_t, 3>;

}  // namespace

TEST(PcdRead, KnownYccValuesGiveKnownColours) {
  struct Case {
    uint8_t Y, C1, C2;
    TRgb Rgb;
  };
  // Worked out by hand from the PhotoYCC formulas (clamped, rounded).
  const std::vector<Case> cases = {
      {0, 156, 137, {0, 0, 0}},       {188, 156, 137, {255, 255, 255}}, {100, 156, 137, {136, 136, 136}},
      {100, 200, 137, {136, 117, 233}}, {100, 156, 100, {68, 170, 136}},  {50, 50, 250, {255, 9, 0}},
      {120, 90, 180, {241, 152, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Y) << " " << int(c.C1) << " " << int(c.C2));
    const TIMRGB got = pcdformat::PhotoYccToRgb(c.Y, c.C1, c.C2);
    EXPECT_EQ((TRgb{got.Red, got.Green, got.Blue}), c.Rgb);
  }
  // The same through a whole pack.
  TRead r;
  Read(MakePack(0, Constant(100), Constant(200), Constant(137)), r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  ASSERT_EQ(r.Bitmap.Width(), 768);
  ASSERT_EQ(r.Bitmap.Height(), 512);
  EXPECT_EQ(r.Bitmap.GetPixelFormat(), im24RGB);
  for (auto [x, y] : {std::pair{0, 0}, {767, 511}, {300, 201}}) EXPECT_EQ(RgbAt(r.Bitmap, x, y), (TRgb{136, 117, 233}));
  EXPECT_EQ(r.Params.Width, 768);
  EXPECT_EQ(r.Params.BitsPerSample, 8);
  EXPECT_EQ(r.Params.SamplesPerPixel, 3);
}

TEST(PcdRead, LumaRowsAndCoSitedChromaLandInPlace) {
  // Luma differs for every row and column; chroma 1 for every half-grid
  // sample. At even positions the chroma is the stored sample itself.
  const auto luma = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 7 + y * 13) % 180); };
  const auto c1 = [](int32_t x, int32_t y) { return static_cast<uint8_t>(120 + (x + 3 * y) % 70); };
  TRead r;
  Read(MakePack(0, luma, c1, Constant(137)), r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  for (int32_t y = 0; y < kH; y += 37)
    for (int32_t x = 0; x < kW; x += 29) {
      const int32_t ex = x & ~1, ey = y & ~1;
      const TIMRGB want = pcdformat::PhotoYccToRgb(luma(ex, ey), c1(ex / 2, ey / 2), 137);
      ASSERT_EQ(RgbAt(r.Bitmap, ex, ey), (TRgb{want.Red, want.Green, want.Blue})) << ex << "," << ey;
      // Red depends on luma alone here (chroma 2 is neutral).
      const TIMRGB gray = pcdformat::PhotoYccToRgb(luma(x, y), 156, 137);
      ASSERT_EQ(RgbAt(r.Bitmap, x, y)[0], gray.Red) << x << "," << y;
    }
}

TEST(PcdRead, ChromaIsDoubledBetweenItsSamples) {
  const uint8_t half[] = {10, 20, 30, 50};  // 2 x 2
  uint8_t full[16];
  pcdformat::UpsampleChroma(half, 2, 2, full);
  const uint8_t want[16] = {10, 15, 20, 20,   // sample, mean, sample, repeated
                            20, 28, 35, 35,   // means of the rows around (27.5 rounds up)
                            30, 40, 50, 50,   //
                            30, 40, 50, 50};  // the last row repeats
  EXPECT_EQ(std::vector<uint8_t>(full, full + 16), std::vector<uint8_t>(want, want + 16));
}

TEST(PcdRead, TurnedPacksComeOutUpright) {
  // A bright mark at the stored top-left corner, dark elsewhere.
  const auto luma = [](int32_t x, int32_t y) { return static_cast<uint8_t>(x < 4 && y < 2 ? 188 : 0); };
  struct Case {
    uint8_t Rotation;
    int32_t W, H;
    int32_t MarkX, MarkY;  // where the stored corner is shown
  };
  // 1: stored turned clockwise, shown turned back counter-clockwise: the
  // stored top-left lands bottom-left. 3: the other way round.
  for (const Case& c : {Case{0, 768, 512, 0, 0}, Case{1, 512, 768, 0, 767}, Case{2, 768, 512, 767, 511},
                        Case{3, 512, 768, 511, 0}, Case{4 + 1, 512, 768, 0, 767}}) {
    SCOPED_TRACE(int(c.Rotation));
    TRead r;
    Read(MakePack(c.Rotation, luma, Constant(156), Constant(137)), r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    ASSERT_EQ(r.Bitmap.Width(), c.W);
    ASSERT_EQ(r.Bitmap.Height(), c.H);
    EXPECT_EQ(r.Params.Width, c.W);
    EXPECT_EQ(r.Params.Height, c.H);
    EXPECT_EQ(RgbAt(r.Bitmap, c.MarkX, c.MarkY)[1], 255);
    EXPECT_EQ(RgbAt(r.Bitmap, c.W / 2, c.H / 2)[1], 0);
    EXPECT_EQ(RgbAt(r.Bitmap, c.W - 1 - c.MarkX, c.H - 1 - c.MarkY)[1], 0);
  }
}

TEST(PcdRead, ParamsOnlyNeedsNoImageData) {
  std::vector<uint8_t> pack = MakePack(1, Constant(0), Constant(156), Constant(137));
  pack.resize(3 * 2048);
  TRead r;
  Read(pack, r, true);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_TRUE(r.Bitmap.IsEmpty());
  EXPECT_EQ(r.Params.Width, 512);
  EXPECT_EQ(r.Params.Height, 768);
}

TEST(PcdRead, ShortOrForeignPacksAbort) {
  const std::vector<uint8_t> pack = MakePack(0, Constant(90), Constant(156), Constant(137));
  struct Case {
    size_t Length;
    const char* Tag;
  };
  for (const Case& c : {Case{0, "truncated"}, Case{2050, "truncated"}, Case{0x0E00, "truncated"},
                        Case{0x30000, "truncated"}, Case{0x30000 + 5000, "truncated"},
                        Case{0x30000 + kBaseBytes - 1, "truncated"}}) {
    SCOPED_TRACE(c.Length);
    TRead r;
    Read(std::vector<uint8_t>(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(c.Length)), r);
    EXPECT_TRUE(r.Progress.Failed());
    EXPECT_EQ(LastIOErrorTag(), c.Tag);
  }
  // Exactly the base image's end is enough.
  TRead whole;
  Read(std::vector<uint8_t>(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(0x30000 + kBaseBytes)), whole);
  EXPECT_FALSE(whole.Progress.Failed()) << LastIOErrorTag();
  std::vector<uint8_t> foreign = pack;
  foreign[2048] = 'X';
  TRead r;
  Read(foreign, r);
  EXPECT_TRUE(r.Progress.Failed());
  EXPECT_EQ(LastIOErrorTag(), "bad-magic");
}

TEST(PcdRead, ContentTestLooksAtTheSecondSectorAndKeepsThePosition) {
  TMemoryStream s;
  std::vector<uint8_t> pack = MakePack(0, Constant(0), Constant(156), Constant(137));
  pack.resize(4096);
  LoadBytes(s, pack);
  EXPECT_TRUE(IsPcdStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
  pack[2054] = '-';
  LoadBytes(s, pack);
  EXPECT_FALSE(IsPcdStream(s));
  LoadBytes(s, std::vector<uint8_t>(2050, 0));
  EXPECT_FALSE(IsPcdStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
}

}  // namespace pcd_test
