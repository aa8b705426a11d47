// JPEG 2000 through OpenJPEG: lossless round trips of RGB, gray, 1-bit and
// alpha images, the options text, parameters only, and bad data; files of
// opj_compress read here and ours read by opj_decompress and opj_dump.
#include <gtest/gtest.h>

#include <clocale>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/jp2/jp2codec.h"
#include "imaging/model/colour/impixelconv.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace jp2_test {

using namespace codec_test;

namespace {

std::vector<uint8_t> Write(TIMBitmap& b, TIOParamsVals& p, int format) {
  TMemoryStream s;
  TProgress progress;
  WriteJ2k(s, b, p, progress.Record, format);
  EXPECT_FALSE(progress.Failed()) << LastIOErrorTag();
  return BytesOf(s);
}

bool ReadBack(const std::vector<uint8_t>& data, TIMBitmap& b, TIOParamsVals& p, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  TProgress progress;
  ReadJ2k(s, b, p, progress.Record, paramsOnly);
  return !progress.Failed();
}

}  // namespace

TEST(Jp2, LosslessRoundTripsBothContainers) {
  auto image = MakeRgb(33, 17, Pattern);
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    TIOParamsVals p;
    const auto data = Write(*image, p, format);
    TMemoryStream s;
    LoadBytes(s, data);
    EXPECT_EQ(IsJp2File(s), format == 0);
    EXPECT_EQ(IsJ2kCodeStream(s), format == 1);
    EXPECT_EQ(s.GetPosition(), 0);
    TIMBitmap b;
    TIOParamsVals q;
    ASSERT_TRUE(ReadBack(data, b, q)) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(b, *image));
    EXPECT_EQ(q.SamplesPerPixel, 3);
    EXPECT_EQ(q.BitsPerSample, 8);
  }
}

TEST(Jp2, GrayOneBitAndAlpha) {
  auto image = MakeRgb(20, 9, Pattern);
  TIOParamsVals p;
  p.J2kColorSpace = 0;
  TIMBitmap g;
  TIOParamsVals q;
  ASSERT_TRUE(ReadBack(Write(*image, p, 1), g, q));
  EXPECT_EQ(q.SamplesPerPixel, 1);
  const TIMRGB c = PixelOf(g, 4, 2), o = PixelOf(*image, 4, 2);
  EXPECT_EQ(c.Red, c.Blue);
  EXPECT_EQ(c.Red, GrayOfRGB(o));

  TIMBitmap mono;
  mono.AllocateImage(19, 5, im1g);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) mono.RowPointer(y)[x] = uint8_t(0xA5 ^ y);
  TIOParamsVals mp;
  const auto data = Write(mono, mp, 0);
  EXPECT_EQ(mp.J2kColorSpace, 0);
  EXPECT_EQ(mp.BitsPerSample, 1);
  TIMBitmap m;
  TIOParamsVals mq;
  ASSERT_TRUE(ReadBack(data, m, mq));
  ASSERT_EQ(m.CurrentPixelFormat(), im1g);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(m.RowPointer(y)[1], uint8_t(0xA5 ^ y));

  // An alpha channel that is all opaque is not written; one that is not is.
  auto withAlpha = MakeRgb(8, 8, Pattern);
  withAlpha->GetAlphaBitmap();
  TIOParamsVals ap;
  const auto opaque = Write(*withAlpha, ap, 0);
  withAlpha->SetAlphaAt(3, 3, 10);
  const auto translucent = Write(*withAlpha, ap, 0);
  EXPECT_GT(translucent.size(), opaque.size());
}

TEST(Jp2, OptionsTextOnEveryLocale) {
  TIOParamsVals p;
  p.J2kRate = 0.5;
  p.J2kProgressionOrder = 1;
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(J2kOptionsText(p), "rate=0.5 prg=rlcp");
  std::setlocale(LC_NUMERIC, saved.c_str());
  p.J2kProgressionOrder = 0;
  p.J2kRate = 1;
  EXPECT_EQ(J2kOptionsText(p), "rate=1 prg=lrcp");
  // A rate below 1 makes a smaller, lossy file.
  auto image = MakeRgb(64, 64, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 4), uint8_t(y * 4), uint8_t(x ^ y)}; });
  TIOParamsVals lossless, lossy;
  lossy.J2kRate = 0.05;
  EXPECT_LT(Write(*image, lossy, 1).size(), Write(*image, lossless, 1).size());
}

TEST(Jp2, ParamsOnlyAndBadData) {
  auto image = MakeRgb(12, 7, Pattern);
  TIOParamsVals p;
  const auto data = Write(*image, p, 0);
  TIMBitmap untouched;
  TIOParamsVals q;
  ASSERT_TRUE(ReadBack(data, untouched, q, true));
  EXPECT_TRUE(untouched.IsEmpty());
  EXPECT_EQ(q.Width, 12);
  EXPECT_EQ(q.Height, 7);
  EXPECT_EQ(q.DpiX, 300);
  auto cut = data;
  cut.resize(cut.size() / 2);
  auto garbage = data;
  garbage[0] = 1;
  TIMBitmap b;
  TIOParamsVals r;
  EXPECT_FALSE(ReadBack(cut, b, r));
  EXPECT_FALSE(ReadBack(garbage, b, r));
  EXPECT_EQ(LastIOErrorTag(), "bad-magic");
}

TEST(Jp2, TilesTheBytesCannotHoldAreRefused) {
  // A 64 x 64 picture claiming tiles of one pixel: 4,096 tiles, each
  // needing at least 14 bytes of headers the file does not have.
  auto image = MakeRgb(64, 64, Pattern);
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    TIOParamsVals p;
    auto data = Write(*image, p, format);
    size_t siz = 0;
    while (siz + 1 < data.size() && !(data[siz] == 0xFF && data[siz + 1] == 0x51)) ++siz;
    ASSERT_LT(siz + 30, data.size());
    for (size_t at : {siz + 22, siz + 26}) data[at] = 0, data[at + 1] = 0, data[at + 2] = 0, data[at + 3] = 1;
    for (bool paramsOnly : {false, true}) {
      TIMBitmap b;
      TIOParamsVals r;
      EXPECT_FALSE(ReadBack(data, b, r, paramsOnly));
      EXPECT_EQ(LastIOErrorTag(), "truncated");
    }
  }
}

TEST(InteropJp2, OpenJpegToolsBothWays) {
  ASSERT_TRUE(HasTool("opj_compress") && HasTool("opj_decompress") && HasTool("opj_dump"))
      << "libopenjp2-tools: scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(45, 33, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  for (const char* ext : {"jp2", "j2k"}) {
    SCOPED_TRACE(ext);
    const std::string file = dir.File(std::string("o.") + ext);
    // Whole, and in 30 tiles of 8 x 8.
    for (const char* tiles : {"", " -t 8,8 -n 2"}) {
      ASSERT_TRUE(RunTool("opj_compress -i " + dir.File("a.ppm") + " -o " + file + tiles + " > /dev/null"));
      TIMBitmap b;
      TIOParamsVals p;
      ASSERT_TRUE(ReadBack(ReadFile(file), b, p)) << tiles << LastIOErrorTag();
      EXPECT_TRUE(SameRgb(b, *image)) << tiles;
    }
    // Ours, decoded by opj_decompress.
    TIOParamsVals w;
    w.J2kProgressionOrder = 1;
    WriteFile(dir.File(std::string("q.") + ext), Write(*image, w, std::string(ext) == "jp2" ? 0 : 1));
    ASSERT_TRUE(RunTool("opj_decompress -i " + dir.File(std::string("q.") + ext) + " -o " + dir.File("q.ppm") +
                        " > /dev/null"));
    TNetpbm back;
    ASSERT_TRUE(ReadNetpbm(dir.File("q.ppm"), back));
    EXPECT_TRUE(SameAsNetpbm(*image, back));
    std::string dump;
    ASSERT_TRUE(RunTool("opj_dump -i " + dir.File(std::string("q.") + ext), &dump));
    EXPECT_NE(dump.find("prg=0x1"), std::string::npos) << dump.substr(0, 400);  // RLCP
    EXPECT_NE(dump.find("numresolutions=6"), std::string::npos);
  }
}

TEST(InteropJp2, YCbCrFilesOfOpenJpegTools) {
  ASSERT_TRUE(HasTool("opj_compress") && HasTool("opj_decompress")) << "libopenjp2-tools: scripts/install-deps.sh";
  TScratch dir;
  const int32_t w = 36, h = 20;
  struct Case {
    const char* name;
    int32_t dx, dy;     // chroma sampling
    const char* file;   // jp2 signals sYCC; a bare code stream with subsampled chroma does not
    const char* extra;  // opj_compress options
  };
  for (const Case c : {Case{"444", 1, 1, "y.jp2", "-mct 0"}, Case{"422", 2, 1, "y.jp2", ""},
                       Case{"420", 2, 2, "y.jp2", ""}, Case{"420 code stream", 2, 2, "y.j2k", ""}}) {
    SCOPED_TRACE(c.name);
    // Planes Y, Cb, Cr of our own making; the tools code and decode them.
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) raw.push_back(uint8_t(16 + (x * 5 + y * 9) % 220));
    for (int32_t plane = 0; plane < 2; ++plane)
      for (int32_t y = 0; y < h / c.dy; ++y)
        for (int32_t x = 0; x < w / c.dx; ++x)
          raw.push_back(uint8_t(plane == 0 ? 128 + (x * 11) % 90 - 45 : 128 + (y * 13) % 80 - 40));
    WriteFile(dir.File("y.raw"), raw);
    const std::string format = "-F " + std::to_string(w) + "," + std::to_string(h) + ",3,8,u@1x1:" +
                               std::to_string(c.dx) + "x" + std::to_string(c.dy) + ":" + std::to_string(c.dx) + "x" +
                               std::to_string(c.dy);
    const std::string file = dir.File(c.file);
    ASSERT_TRUE(RunTool("opj_compress -i " + dir.File("y.raw") + " -o " + file + " " + format + " -n 3 " + c.extra +
                        " > /dev/null"));
    ASSERT_TRUE(RunTool("opj_decompress -i " + file + " -o " + dir.File("y.ppm") + " > /dev/null"));
    TNetpbm expected;
    ASSERT_TRUE(ReadNetpbm(dir.File("y.ppm"), expected));
    TIMBitmap b;
    TIOParamsVals p;
    ASSERT_TRUE(ReadBack(ReadFile(file), b, p)) << LastIOErrorTag();
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    int worst = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const TIMRGB got = PixelOf(b, x, y);
        const uint8_t* e = expected.Samples.data() + size_t(y * w + x) * 3;
        worst = std::max({worst, std::abs(got.Red - e[0]), std::abs(got.Green - e[1]), std::abs(got.Blue - e[2])});
      }
    EXPECT_LE(worst, 1);
  }
}

}  // namespace jp2_test
