// JPEG 2000 through OpenJPEG: lossless round trips of RGB, gray, 1-bit and
// alpha images, the options text, parameters only, and bad data; files of
// opj_compress read here and ours read by opj_decompress and opj_dump.
#include <gtest/gtest.h>

#include <clocale>

#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/jp2/jp2codec.h"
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

// The offset of the SIZ marker segment in a code stream or JP2 file.
size_t SizAt(const std::vector<uint8_t>& data) {
  size_t siz = 0;
  while (siz + 1 < data.size() && !(data[siz] == 0xFF && data[siz + 1] == 0x51)) ++siz;
  return siz;
}

void Put32Be(std::vector<uint8_t>& data, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Components that do not agree (a damaged SIZ) make no one picture: refused,
// naming the difference; sampling that agrees (colour differences coarser
// than the first component) is read.
TEST(Jp2, ComponentsThatDisagreeAreRefused) {
  auto image = MakeRgb(32, 32, Pattern);
  TIOParamsVals p;
  const std::vector<uint8_t> good = Write(*image, p, 1);
  const size_t siz = SizAt(good);
  ASSERT_LT(siz + 49, good.size());
  // Per component after Csiz (at SIZ + 38): Ssiz (precision - 1, bit 7
  // signed), XRsiz, YRsiz.
  auto patched = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    std::vector<uint8_t> d = good;
    for (const auto& [at, v] : bytes) d[siz + 40 + at] = v;
    return d;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;  // "" when the read succeeds
  } cases[] = {
      {"sound", good, ""},
      {"precision", patched({{6, 3}}), "the components disagree: component 2 has 4 bits where component 0 has 8"},
      {"signedness", patched({{3, 0x87}}),
       "the components disagree: component 1 has 8 signed bits where component 0 has 8"},
      {"one plane subsampled", patched({{4, 2}}),
       "the components disagree: component 1 is sampled 2 x 1 where component 0 is 1 x 1"},
      {"first plane coarser", patched({{1, 3}}),
       "the components disagree: component 1 is sampled 1 x 1 where component 0 is 3 x 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIMBitmap b;
    TIOParamsVals r;
    const bool read = ReadBack(c.file, b, r);
    EXPECT_EQ(read, *c.message == 0);
    if (!read) {
      EXPECT_EQ(LastIOErrorTag(), "j2k-components");
      EXPECT_EQ(LastIOErrorMessage(), c.message);
      EXPECT_TRUE(b.IsEmpty());
    }
  }
}

// A code stream that declares far more samples than its bytes can code
// (past 4096 x 4096 samples, more than 65,536 a byte) is refused before it is
// decoded; smaller pictures are decoded whatever their bytes, flat ones too.
TEST(Jp2, TinyCodeStreamsClaimingHugePicturesAreRefused) {
  // A flat gray picture codes every packet as empty: its code stream is
  // little more than its headers, whatever size it claims.
  auto flat = MakeRgb(64, 64, [](int32_t, int32_t) { return TIMRGB{128, 128, 128}; });
  TIOParamsVals p;
  p.J2kColorSpace = 0;
  const std::vector<uint8_t> small = Write(*flat, p, 1);
  const size_t siz = SizAt(small);
  auto claiming = [&](uint32_t side) {
    std::vector<uint8_t> d = small;
    for (size_t at : {siz + 6, siz + 10, siz + 22, siz + 26}) Put32Be(d, at, side);
    return d;
  };
  struct Case {
    uint32_t side;
    bool read;
  } cases[] = {{64, true}, {2048, true}, {16384, false}, {65536, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    TIMBitmap b;
    TIOParamsVals r;
    EXPECT_EQ(ReadBack(claiming(c.side), b, r), c.read) << LastIOErrorMessage();
    if (c.read) {
      EXPECT_EQ(b.Width(), int32_t(c.side));
      EXPECT_EQ(PixelOf(b, int32_t(c.side) - 1, int32_t(c.side) - 1), (TIMRGB{128, 128, 128}));
    } else {
      EXPECT_TRUE(LastIOErrorTag() == "ratio" || LastIOErrorTag() == "budget") << LastIOErrorTag();
    }
  }
  TIMBitmap b;
  TIOParamsVals r;
  EXPECT_FALSE(ReadBack(claiming(16384), b, r));
  EXPECT_EQ(LastIOErrorMessage(),
            "the code stream holds " + std::to_string(small.size()) + " bytes for 268435456 samples");
  // The parameters of such a file are still read.
  EXPECT_TRUE(ReadBack(claiming(16384), b, r, true));
  EXPECT_EQ(r.Width, 16384);
}

// The picture is made at the full size of the grid however coarsely its
// components are sampled: a tiny code stream whose one component has a
// sample for every 155 rows of a 16384 x 16384 grid (1.7 million samples,
// under the floor) claims 268 million pixels, and is refused before it is
// decoded; the same sampling on a grid under the floor is read.
TEST(Jp2, TinyCodeStreamsClaimingHugePicturesThroughSamplingAreRefused) {
  auto flat = MakeRgb(64, 64, [](int32_t, int32_t) { return TIMRGB{128, 128, 128}; });
  TIOParamsVals p;
  p.J2kColorSpace = 0;
  const std::vector<uint8_t> small = Write(*flat, p, 1);
  const size_t siz = SizAt(small);
  ASSERT_LT(siz + 42, small.size());
  ASSERT_EQ(small[siz + 38], 0);
  ASSERT_EQ(small[siz + 39], 1);  // one component
  auto sampled = [&](uint32_t side, uint8_t rowStep) {
    std::vector<uint8_t> d = small;
    for (size_t at : {siz + 6, siz + 10, siz + 22, siz + 26}) Put32Be(d, at, side);
    d[siz + 42] = rowStep;  // YRsiz of component 0
    return d;
  };
  const std::vector<uint8_t> huge = sampled(16384, 155);
  ASSERT_LT(huge.size(), 200u);
  TIMBitmap b;
  TIOParamsVals r;
  EXPECT_FALSE(ReadBack(huge, b, r));
  EXPECT_EQ(LastIOErrorTag(), "ratio");
  EXPECT_EQ(LastIOErrorMessage(),
            "the code stream holds " + std::to_string(huge.size()) + " bytes for 268435456 pixels");
  EXPECT_TRUE(b.IsEmpty());
  // Its parameters are still read.
  EXPECT_TRUE(ReadBack(huge, b, r, true));
  EXPECT_EQ(r.Width, 16384);
  // Under the floor the same sampling gives the picture, every row of it.
  TIMBitmap read;
  TIOParamsVals q;
  ASSERT_TRUE(ReadBack(sampled(2048, 155), read, q)) << LastIOErrorMessage();
  EXPECT_EQ(read.Width(), 2048);
  EXPECT_EQ(read.Height(), 2048);
  EXPECT_EQ(PixelOf(read, 2047, 2047), (TIMRGB{128, 128, 128}));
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

// Past the floor of samples the bytes decide: a picture that holds data,
// coded by opj_compress at a two-thousandth of its raw size, is read; the
// same size in one flat gray is refused.
TEST(InteropJp2, LargePicturesThatHoldDataAreRead) {
  ASSERT_TRUE(HasTool("opj_compress")) << "libopenjp2-tools: scripts/install-deps.sh";
  TScratch dir;
  const int32_t side = 4104;  // just past 4096 x 4096 samples
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "with data");
    std::string pgm = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    std::vector<uint8_t> bytes(pgm.begin(), pgm.end());
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        bytes.push_back(flat ? 128 : uint8_t((x / 7 * 13 + y / 5 * 29 + (x * y) % 17) & 0xFF));
    WriteFile(dir.File("big.pgm"), bytes);
    ASSERT_TRUE(RunTool("opj_compress -i " + dir.File("big.pgm") + " -o " + dir.File("big.j2k") +
                        (flat ? "" : " -r 2000") + " > /dev/null"));
    TIMBitmap b;
    TIOParamsVals p;
    const bool read = ReadBack(ReadFile(dir.File("big.j2k")), b, p);
    EXPECT_EQ(read, !flat) << LastIOErrorMessage();
    if (read) {
      EXPECT_EQ(b.Width(), side);
    } else {
      EXPECT_EQ(LastIOErrorTag(), "ratio");
    }
  }
}

}  // namespace jp2_test
