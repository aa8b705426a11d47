#include "platform/gdi/canvas/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/classes.h"
#include "tests/support/bitmap_compare.h"
#include "tests/support/libjpeg_writer.h"
#include "tests/support/temp_folder.h"

namespace jpeg_test {

namespace {

// A smooth colour gradient: red grows to the right, green downwards, blue fixed.
std::unique_ptr<TBitmap> Gradient(int w, int h, TPixelFormat format = pf24bit) {
  auto bp = std::make_unique<TBitmap>();
  TBitmap& b = *bp;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x + 0] = 96;
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      row[3 * x + 2] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
    }
  }
  if (format != pf24bit) b.SetPixelFormat(format);
  return bp;
}

std::vector<uint8_t> Encode(const TBitmap& b, int quality) {
  std::vector<uint8_t> out;
  EncodeJpeg(b, quality, out);
  return out;
}

TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  return s;
}

std::vector<uint8_t> Bytes(TMemoryStream& s) {
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

std::unique_ptr<TBitmap> DecodeBytes(const std::vector<uint8_t>& bytes) {
  TJPEGImage j;
  TMemoryStream s = StreamOf(bytes);
  j.LoadFromStream(s);
  auto b = std::make_unique<TBitmap>();
  b->Assign(static_cast<const TGraphic&>(j));
  return b;
}

// Position of the first marker 0xFF `code` after SOI, or npos.
size_t FindMarker(const std::vector<uint8_t>& j, uint8_t code) {
  size_t p = 2;
  while (p + 4 <= j.size() && j[p] == 0xFF) {
    if (j[p + 1] == code) return p;
    if (j[p + 1] == 0xDA) break;
    p += 2 + ((j[p + 2] << 8) | j[p + 3]);
  }
  return std::string::npos;
}

// A uniform JPEG written by libjpeg directly, for colour spaces our encoder
// does not make: `components` samples per pixel in `in`, stored as `stored`.
// A 128 x 96 picture of colour noise from `seed` at quality 90: its coded
// data is large, so a cut or a damaged byte falls inside it.
std::vector<uint8_t> NoiseJpeg(uint32_t seed) {
  TBitmap noise;
  noise.SetPixelFormat(pf24bit);
  noise.SetSize(128, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 3 * 128; ++x) {
      seed = seed * 1103515245u + 12345u;
      noise.ScanLine(y)[x] = static_cast<uint8_t>(seed >> 24);
    }
  return Encode(noise, 90);
}

std::vector<uint8_t> UniformJpeg(int w, int h, J_COLOR_SPACE in, int components, J_COLOR_SPACE stored,
                                 const std::vector<uint8_t>& pixel, bool adobeMarker) {
  std::vector<uint8_t> row(static_cast<size_t>(w * components));
  for (int x = 0; x < w; ++x)
    for (int k = 0; k < components; ++k) row[static_cast<size_t>(x * components + k)] = pixel[static_cast<size_t>(k)];
  TLibjpegOptions options;
  options.Stored = stored;
  options.AdobeMarker = adobeMarker;
  return LibjpegEncodeRows(w, h, components, in, row, options);
}

void ExpectUniform(const TBitmap& b, int blue, int green, int red) {
  ASSERT_EQ(b.PixelFormat(), pf24bit);
  for (int y = 0; y < b.Height(); y += 3)
    for (int x = 0; x < b.Width(); x += 3) {
      const uint8_t* p = b.ScanLine(y) + 3 * x;
      ASSERT_NEAR(p[0], blue, 3) << x << "," << y;
      ASSERT_NEAR(p[1], green, 3) << x << "," << y;
      ASSERT_NEAR(p[2], red, 3) << x << "," << y;
    }
}

}  // namespace

TEST(JpegImage, RoundTripKeepsSizeAndBlueGreenRedOrder) {
  auto sp = Gradient(67, 41);
  const TBitmap& source = *sp;
  auto bp = DecodeBytes(Encode(source, 95));
  const TBitmap& back = *bp;
  ASSERT_EQ(back.Width(), 67);
  ASSERT_EQ(back.Height(), 41);
  EXPECT_EQ(back.PixelFormat(), pf24bit);
  EXPECT_LE(MaxDifference(source, back), 12);
  // The right-hand end is red, the left-hand end is not.
  EXPECT_GT(back.ScanLine(20)[3 * 66 + 2], 230);
  EXPECT_LT(back.ScanLine(20)[2], 25);
}

TEST(JpegImage, EncodesBaselineJfifWithSubsampledChroma) {
  std::vector<uint8_t> j = Encode(*Gradient(32, 32), 75);
  ASSERT_GE(j.size(), 20u);
  EXPECT_EQ(j[0], 0xFF);
  EXPECT_EQ(j[1], 0xD8);
  size_t app0 = FindMarker(j, 0xE0);
  ASSERT_NE(app0, std::string::npos);
  EXPECT_EQ(std::memcmp(&j[app0 + 4], "JFIF\0", 5), 0);
  EXPECT_EQ(FindMarker(j, 0xC2), std::string::npos);  // not progressive
  size_t sof = FindMarker(j, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(j[sof + 9], 3);       // components
  EXPECT_EQ(j[sof + 11], 0x22);   // Y sampled 2x2
  EXPECT_EQ(j[sof + 14], 0x11);   // Cb
  EXPECT_EQ(j[sof + 17], 0x11);   // Cr
}

TEST(JpegImage, QualityReachesTheQuantisationTables) {
  // The first luminance entry of the standard table is 16: 50 keeps it,
  // 100 makes every entry 1, 1 makes it the largest baseline value.
  struct Case {
    int64_t quality;
    int firstEntry;
  } cases[] = {{50, 16}, {100, 1}, {-1, 1}, {256, 1}, {1, 255}, {0, 255}, {-7, 255}};
  for (const Case& c : cases) {
    std::vector<uint8_t> j = Encode(*Gradient(16, 16), c.quality);
    size_t dqt = FindMarker(j, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    EXPECT_EQ(j[dqt + 5], c.firstEntry) << "quality " << c.quality;
  }
}

TEST(JpegImage, EncoderQualityClampsAndKeepsMinusOneAsBest) {
  struct Case {
    int64_t setting;
    int quality;
  } cases[] = {{-1, 100}, {-2, 1}, {0, 1}, {1, 1}, {80, 80}, {100, 100}, {101, 100}, {256, 100}, {257, 100}};
  for (const Case& c : cases) EXPECT_EQ(TJPEGImage::EncoderQuality(c.setting), c.quality) << c.setting;
}

TEST(JpegImage, SaveAfterLoadWritesTheLoadedBytesAndAfterAssignANewEncoding) {
  std::vector<uint8_t> original = Encode(*Gradient(40, 30), 60);
  TJPEGImage j;
  TMemoryStream in = StreamOf(original);
  j.LoadFromStream(in);
  EXPECT_EQ(j.Width(), 40);
  EXPECT_EQ(j.Height(), 30);
  EXPECT_TRUE(j.HasFileImage());
  TMemoryStream out;
  j.SaveToStream(out);
  EXPECT_EQ(Bytes(out), original);

  // An 8-bit bitmap is taken as 24 bits.
  j.Assign(*Gradient(20, 10, pf8bit));
  j.CompressionQuality = 90;
  EXPECT_FALSE(j.HasFileImage());
  EXPECT_EQ(j.Width(), 20);
  TMemoryStream again;
  j.SaveToStream(again);
  auto back = DecodeBytes(Bytes(again));
  EXPECT_EQ(back->Width(), 20);
  EXPECT_EQ(back->Height(), 10);
}

TEST(JpegImage, FilesOnDisk) {
  TempFolder dir;
  TJPEGImage j;
  j.Assign(*Gradient(30, 20));
  j.CompressionQuality = 80;
  j.SaveToFile(dir / "a.jpg");
  TJPEGImage k;
  k.LoadFromFile(dir / "a.jpg");
  EXPECT_EQ(k.Width(), 30);
  EXPECT_EQ(k.Height(), 20);
  EXPECT_THROW(k.LoadFromFile(dir / "missing.jpg"), EFOpenError);
}

TEST(JpegImage, GrayscaleDecodesToEqualChannels) {
  ExpectUniform(*DecodeBytes(UniformJpeg(24, 24, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, {77}, false)), 77, 77, 77);
}

TEST(JpegImage, CmykAndYcckAreConvertedWithAdobeInversion) {
  // Stored samples C=255 M=0 Y=255 K=255. Adobe files store inks inverted,
  // so this is full magenta ink: red and blue stay, green goes.
  std::vector<uint8_t> inverted = {255, 0, 255, 255};
  ExpectUniform(*DecodeBytes(UniformJpeg(24, 16, JCS_CMYK, 4, JCS_CMYK, inverted, true)), 255, 0, 255);
  ExpectUniform(*DecodeBytes(UniformJpeg(24, 16, JCS_CMYK, 4, JCS_YCCK, inverted, true)), 255, 0, 255);
  // Without the Adobe marker the inks are taken as stored: C=0 M=255 Y=0 K=0
  // is the same magenta.
  ExpectUniform(*DecodeBytes(UniformJpeg(24, 16, JCS_CMYK, 4, JCS_CMYK, {0, 255, 0, 0}, false)), 255, 0, 255);
  // And full black ink gives black either way.
  ExpectUniform(*DecodeBytes(UniformJpeg(16, 16, JCS_CMYK, 4, JCS_CMYK, {255, 255, 255, 0}, true)), 0, 0, 0);
}

TEST(JpegImage, RejectsWhatIsNoJpegAndKeepsThePreviousImage) {
  TJPEGImage j;
  TMemoryStream good = StreamOf(Encode(*Gradient(12, 8), 80));
  j.LoadFromStream(good);
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
      {0xFF, 0xD8},
      {0xFF, 0xD8, 0xFF, 0xD9},
  };
  for (const auto& bytes : bad) {
    TMemoryStream s = StreamOf(bytes);
    EXPECT_THROW(j.LoadFromStream(s), EJPEG) << bytes.size();
    EXPECT_EQ(j.Width(), 12);
    EXPECT_EQ(j.Height(), 8);
  }
  try {
    TMemoryStream s = StreamOf(bad[1]);
    j.LoadFromStream(s);
  } catch (const EJPEG& e) {
    EXPECT_NE(e.Message().find("Not a JPEG file"), std::string::npos) << e.Message();
    EXPECT_STREQ(e.ClassName(), "EJPEG");
  }
}

TEST(JpegImage, TruncatedDataDecodesWhatIsThere) {
  // Noise keeps the entropy-coded data large, so the cut falls inside it.
  std::vector<uint8_t> full = NoiseJpeg(12345);
  for (size_t keep : {full.size() - 2, full.size() / 2, full.size() / 5}) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep));
    auto b = DecodeBytes(cut);
    EXPECT_EQ(b->Width(), 128) << keep;
    EXPECT_EQ(b->Height(), 96) << keep;
  }
  // Cut inside the headers: no image at all.
  std::vector<uint8_t> header(full.begin(), full.begin() + 30);
  TMemoryStream s = StreamOf(header);
  TJPEGImage j;
  EXPECT_THROW(j.LoadFromStream(s), EJPEG);
}

TEST(JpegImage, PixelBudgetIsCheckedBeforeDecoding) {
  std::vector<uint8_t> bytes = Encode(*Gradient(64, 48), 80);
  TJPEGImage j;
  j.PixelBudget = 64 * 48 - 1;
  TMemoryStream s = StreamOf(bytes);
  EXPECT_THROW(j.LoadFromStream(s), EJPEG);

  // A budget lowered after loading still holds for the decode; the target
  // bitmap is then left empty.
  j.PixelBudget = 64 * 48;
  s.SetPosition(0);
  j.LoadFromStream(s);
  j.PixelBudget = 100;
  auto b = Gradient(5, 5);
  EXPECT_THROW(j.DecodeTo(*b), EJPEG);
  EXPECT_TRUE(b->Empty());

  // A header claiming 60000 x 60000 pixels is refused by the default budget.
  std::vector<uint8_t> forged = bytes;
  size_t sof = FindMarker(forged, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  forged[sof + 5] = 0xEA;
  forged[sof + 6] = 0x60;
  forged[sof + 7] = 0xEA;
  forged[sof + 8] = 0x60;
  TJPEGImage k;
  TMemoryStream f = StreamOf(forged);
  try {
    k.LoadFromStream(f);
    FAIL() << "forged size accepted";
  } catch (const EJPEG& e) {
    EXPECT_NE(e.Message().find("pixel budget"), std::string::npos) << e.Message();
  }
}

TEST(JpegImage, EncodingFailuresRaise) {
  TBitmap empty;
  std::vector<uint8_t> out;
  EXPECT_THROW(EncodeJpeg(empty, 80, out), EJPEG);
  TJPEGImage j;
  TMemoryStream s;
  EXPECT_THROW(j.SaveToStream(s), EJPEG);
  // Wider than a JPEG frame can be.
  TBitmap wide;
  wide.SetPixelFormat(pf24bit);
  wide.SetSize(65501, 1);
  EXPECT_THROW(EncodeJpeg(wide, 80, out), EJPEG);
  EXPECT_TRUE(out.empty());
}

// Scale reduces the decode by libjpeg's DCT scaling: each side divided and
// rounded up, the picture's own size kept, and the colours of the whole
// picture's blocks; another value decodes at full size.
TEST(JpegImage, ScaleDecodesAtLibjpegsReduction) {
  auto source = Gradient(67, 41);
  const std::vector<uint8_t> bytes = Encode(*source, 95);
  TJPEGImage j;
  TMemoryStream s = StreamOf(bytes);
  j.LoadFromStream(s);
  for (int32_t scale : {1, 2, 4, 8, 3}) {
    SCOPED_TRACE(scale);
    j.Scale = scale;
    TBitmap b;
    j.DecodeTo(b);
    const int32_t d = scale == 3 ? 1 : scale;
    EXPECT_EQ(b.Width(), (67 + d - 1) / d);
    EXPECT_EQ(b.Height(), (41 + d - 1) / d);
    EXPECT_EQ(j.Width(), 67);
    EXPECT_EQ(j.Height(), 41);
    // A pixel of the reduced picture is the middle of its d x d block of
    // the whole one.
    const int32_t x = b.Width() / 2, y = b.Height() / 2;
    const uint8_t* reduced = b.ScanLine(y) + 3 * x;
    const uint8_t* whole = source->ScanLine(std::min(y * d + d / 2, 40)) + 3 * std::min(x * d + d / 2, 66);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(reduced[c], whole[c], 16) << c;
  }
}

TEST(JpegImage, DrawsOntoACanvas) {
  TJPEGImage j;
  TMemoryStream s = StreamOf(UniformJpeg(8, 8, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, {200}, false));
  j.LoadFromStream(s);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(16, 16);
  target.Canvas().Draw(4, 4, j);
  EXPECT_NEAR(GetRValue(target.Canvas().Pixels(6, 6)), 200, 2);
  EXPECT_EQ(target.Canvas().Pixels(1, 1), 0);
}

namespace {

// A JPEG of a gradient, written by libjpeg directly with the coding of
// `options` (quality 75).
std::vector<uint8_t> GradientJpeg(int w, int h, TLibjpegOptions options) {
  auto g = Gradient(w, h);
  options.Quality = 75;
  return LibjpegEncode(w, h, 3, JCS_EXT_BGR, [&g](int y) { return g->ScanLine(y); }, options);
}

std::string LoadError(const std::vector<uint8_t>& bytes) {
  TJPEGImage j;
  TMemoryStream s = StreamOf(bytes);
  try {
    j.LoadFromStream(s);
  } catch (const EJPEG& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

// A file needs the bytes its coding spends at the least on its 8 x 8
// blocks: two bits a block sequential, one bit a block progressive (each
// block's DC coefficient), a thirty-second of a bit arithmetic-coded. One
// that declares far more blocks than its bytes can code is refused when
// loaded, with the reason, before any pixel memory is taken; a picture at
// the least its coding spends (uniform gray, or for arithmetic coding a
// picture with content) still loads.
TEST(JpegImage, FileTooShortForItsSizeIsRefused) {
  TLibjpegOptions sequential, progressive, arithmetic, both;
  progressive.Progressive = both.Progressive = true;
  arithmetic.Arithmetic = both.Arithmetic = true;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int side;  // the side it declares
    bool refused;
  } cases[] = {
      {"sequential of 8 x 8", JpegDeclaringSize(GradientJpeg(8, 8, sequential), 16384, 16384), 16384, true},
      {"sequential of 8 x 8", JpegDeclaringSize(GradientJpeg(8, 8, sequential), 2048, 2048), 2048, true},
      {"progressive of 8 x 8", JpegDeclaringSize(GradientJpeg(8, 8, progressive), 1024, 1024), 1024, true},
      {"arithmetic of 8 x 8", JpegDeclaringSize(GradientJpeg(8, 8, arithmetic), 2048, 2048), 2048, true},
      {"progressive arithmetic of 8 x 8", JpegDeclaringSize(GradientJpeg(8, 8, both), 2048, 2048), 2048, true},
      {"sequential uniform gray",
       LibjpegEncodeRows(2048, 2048, 1, JCS_GRAYSCALE, std::vector<uint8_t>(2048, 128), sequential), 2048, false},
      {"progressive uniform gray",
       LibjpegEncodeRows(2048, 2048, 1, JCS_GRAYSCALE, std::vector<uint8_t>(2048, 128), progressive), 2048, false},
      {"arithmetic gradient", GradientJpeg(1024, 1024, arithmetic), 1024, false},
      {"progressive arithmetic gradient", GradientJpeg(1024, 1024, both), 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (" declaring " + std::to_string(c.side)));
    const std::string error = LoadError(c.file);
    if (!c.refused) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(DecodeBytes(c.file)->Width(), c.side);
      continue;
    }
    EXPECT_NE(error.find("too short for an image of " + std::to_string(c.side) + " x " + std::to_string(c.side)),
              std::string::npos)
        << error;
  }
}

// Damaged image data still decodes to what can be recovered, and the decode
// tells what the decoder found; an intact file tells nothing.
TEST(JpegImage, DamagedDataIsToldByTheDecode) {
  const std::vector<uint8_t> full = NoiseJpeg(777);
  std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2));
  std::vector<uint8_t> flipped = full;
  // A restart marker where none belongs, in the middle of the coded data.
  flipped[full.size() / 2] = 0xFF;
  flipped[full.size() / 2 + 1] = 0xD5;
  const struct {
    const std::vector<uint8_t>* bytes;
    const char* warning;
  } cases[] = {{&full, ""}, {&cut, "Premature end of JPEG file"}, {&flipped, "Corrupt JPEG data"}};
  for (const auto& c : cases) {
    TJPEGImage j;
    TMemoryStream s = StreamOf(*c.bytes);
    j.LoadFromStream(s);
    TBitmap b;
    std::string warning = "not set";
    j.DecodeTo(b, warning);
    EXPECT_EQ(b.Width(), 128);
    if (*c.warning == 0) EXPECT_EQ(warning, "");
    else EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
  }
}

// The ICC profile of APP2 markers is kept with the loaded image; CMYK rows go
// through a converter when one is set, with the inversion of Adobe files.
TEST(JpegImage, IccProfileAndCmykConverter) {
  std::vector<uint8_t> profile(3000);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<uint8_t>(i * 7);
  TLibjpegOptions options;
  options.Quality = 75;
  options.AdobeMarker = true;
  options.Icc = profile;
  const std::vector<uint8_t> bytes = LibjpegEncodeRows(8, 8, 4, JCS_CMYK, std::vector<uint8_t>(32, 100), options);

  TJPEGImage j;
  TMemoryStream s = StreamOf(bytes);
  j.LoadFromStream(s);
  EXPECT_EQ(j.IccProfile(), profile);
  int rows = 0;
  j.CmykToBgr = [&](const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
    EXPECT_TRUE(inverted);
    EXPECT_NEAR(cmyk[0], 100, 2);
    for (uint32_t x = 0; x < width; ++x) bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = 42;
    ++rows;
    return true;
  };
  TBitmap b;
  j.DecodeTo(b);
  EXPECT_EQ(rows, 8);
  ExpectUniform(b, 42, 42, 42);

  TJPEGImage plain;
  TMemoryStream p = StreamOf(Encode(*Gradient(8, 8), 80));
  plain.LoadFromStream(p);
  EXPECT_TRUE(plain.IccProfile().empty());
}

}  // namespace jpeg_test
