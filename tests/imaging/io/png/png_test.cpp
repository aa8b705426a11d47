#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/png/pngcodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace png_test {

using namespace codec_test;

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG made here: IHDR, the extra chunks, one IDAT of the filtered rows
// (each row given with its filter byte), IEND.
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType,
                             const std::vector<std::pair<const char*, std::vector<uint8_t>>>& extra,
                             const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  for (const auto& [type, data] : extra) Chunk(out, type, data);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  z.resize(size);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

using TRead = TCodecRead;

void ReadPng(const std::vector<uint8_t>& data, TRead& r, bool paramsOnly = false) {
  TMemoryStream s;
  LoadBytes(s, data);
  ReadPngStream(s, r.Bitmap, r.Params, r.Progress.Record, paramsOnly);
}

std::vector<uint8_t> WritePng(TIMBitmap& b, TIOParamsVals& p, TIMMask* mask = nullptr) {
  TMemoryStream s;
  TProgress progress;
  WritePngStream(s, b, p, progress.Record, mask);
  EXPECT_FALSE(progress.Failed());
  return BytesOf(s);
}

}  // namespace

// Every layout of the writer reads back with the same pixels.
TEST(Png, LayoutsRoundTrip) {
  struct Case {
    const char* name;
    int32_t spp, bps;
    bool interlaced, gray, mask;
    int32_t samples;  // samples per pixel of the file read back
    int32_t bits;     // its bit depth
  };
  const Case cases[] = {
      {"rgb", 3, 8, false, false, false, 3, 8},
      {"rgb interlaced", 3, 8, true, false, false, 3, 8},
      {"rgba", 3, 8, false, false, true, 4, 8},
      {"palette", 1, 8, false, false, false, 1, 8},
      {"palette with transparent entry", 1, 8, true, false, true, 1, 8},
      {"gray 8", 1, 8, false, true, false, 1, 8},
      {"gray 16", 1, 16, true, true, false, 1, 16},
      {"bits 4 become palette 8", 1, 4, false, false, false, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = c.gray ? MakeRgb(17, 9, [](int32_t x, int32_t y) {
      const auto g = static_cast<uint8_t>((x * 15 + y * 7) & 0xFF);
      return TIMRGB{g, g, g};
    })
                        : MakeRgb(17, 9, Pattern);
    TIMMask mask;
    if (c.mask) {
      mask.AllocateMask(17, 9, 8);
      mask.FillWithValue(255);
      mask.SetPixel(3, 4, 0);
      mask.SetPixel(16, 8, 0);
      mask.AllSet = false;
    }
    TIOParamsVals wp;
    wp.SamplesPerPixel = c.spp;
    wp.BitsPerSample = c.bps;
    wp.PngInterlaced = c.interlaced;
    wp.SetDpiX(300);
    wp.SetDpiY(72);
    const std::vector<uint8_t> data = WritePng(*image, wp, c.mask ? &mask : nullptr);
    if (c.bps == 4) {
      EXPECT_EQ(wp.BitsPerSample, 8);
    }
    TRead r;
    ReadPng(data, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
    EXPECT_EQ(r.Params.BitsPerSample, c.bits);
    EXPECT_EQ(r.Params.DpiX, 300);
    EXPECT_EQ(r.Params.DpiY, 72);
    EXPECT_EQ(r.Params.PngInterlaced, c.interlaced);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 17; ++x) {
        const bool hidden = c.mask && mask.GetPixel(x, y) == 0;
        if (!hidden) {
          ASSERT_EQ(PixelOf(r.Bitmap, x, y), PixelOf(*image, x, y)) << x << "," << y;
        }
        if (c.mask) {
          ASSERT_TRUE(r.Bitmap.HasAlphaBitmap());
          EXPECT_EQ(r.Bitmap.GetAlphaAt(x, y), hidden ? 0 : 255);
        }
      }
  }
}

TEST(Png, TwoColoursAtOneBitAndNativeFormats) {
  auto image = MakeRgb(10, 2, [](int32_t x, int32_t) { return x & 1 ? TIMRGB{0, 200, 0} : TIMRGB{0, 10, 0}; });
  TIOParamsVals wp;
  wp.SamplesPerPixel = 1;
  wp.BitsPerSample = 1;
  TRead r;
  ReadPng(WritePng(*image, wp), r);
  ASSERT_EQ(r.Bitmap.GetPixelFormat(), im1g);
  EXPECT_EQ(r.Bitmap.RowPointer(0)[0], 0x55);  // the darker colour is black
  // With the native switch an 8-bit palette file stays im8p and 16-bit gray
  // stays im16gray with its full samples.
  auto colour = MakeRgb(5, 3, Pattern);
  wp.BitsPerSample = 8;
  TRead pal;
  pal.Params.IsNativePixelFormat = 1;
  ReadPng(WritePng(*colour, wp), pal);
  ASSERT_EQ(pal.Bitmap.GetPixelFormat(), im8p);
  auto gray16 = TIMBitmap::CreateSized(3, 1, im16gray);
  const uint16_t samples[3] = {0x1234, 0xFFFF, 7};
  std::memcpy(gray16->RowPointer(0), samples, 6);
  wp.BitsPerSample = 16;
  TRead g;
  g.Params.IsNativePixelFormat = 1;
  ReadPng(WritePng(*gray16, wp), g);
  ASSERT_EQ(g.Bitmap.GetPixelFormat(), im16gray);
  EXPECT_EQ(std::memcmp(g.Bitmap.RowPointer(0), samples, 6), 0);
}

TEST(Png, HeaderFieldsAndText) {
  auto image = MakeRgb(4, 4, Pattern);
  TIOParamsVals wp;
  wp.PngBackground = TIMRGB{30, 20, 10};
  wp.PngFilter = 2;
  const std::string longKey(80, 'k');
  for (const char* k : {"Title", "", "Comment", longKey.c_str()}) wp.PngTextKeys.Add(k);
  for (const char* v : {"one", "two", "three"}) wp.PngTextValues.Add(v);
  TRead r;
  ReadPng(WritePng(*image, wp), r, true);
  ASSERT_FALSE(r.Progress.Failed());
  EXPECT_TRUE(r.Bitmap.IsEmpty());
  EXPECT_EQ(r.Params.PngBackground, (TIMRGB{30, 20, 10}));
  // The empty keyword is left out instead of failing the whole file.
  ASSERT_EQ(r.Params.PngTextKeys.Count(), 2);
  EXPECT_EQ(r.Params.PngTextKeys[1], "Comment");
  EXPECT_EQ(r.Params.PngTextValues[1], "three");
  EXPECT_EQ(r.Params.DpiX, 300);  // no pHYs in a file written at 0 dpi reads as the default
}

TEST(Png, SixteenBitPaletteIsRefused) {
  auto image = MakeRgb(4, 4, Pattern);
  TIOParamsVals wp;
  wp.SamplesPerPixel = 1;
  wp.BitsPerSample = 16;
  TMemoryStream s;
  TProgress p;
  try {
    WritePngStream(s, *image, wp, p.Record, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Error on creating PNG");
  }
}

// Files made here byte by byte: the faults a reader must survive.
TEST(Png, CraftedFilesTable) {
  // 1-bit palette with a single PLTE entry: the pixels set to 1 find a zero
  // entry instead of reading past the palette.
  const std::vector<uint8_t> onePlte =
      MakePng(8, 1, 1, 3, {{"PLTE", {10, 20, 30}}}, {0, 0xA5});
  TRead r;
  ReadPng(onePlte, r);
  ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
  EXPECT_EQ(PixelOf(r.Bitmap, 0, 0), TIMRGB{});
  EXPECT_EQ(PixelOf(r.Bitmap, 1, 0), (TIMRGB{30, 20, 10}));
  // A tRNS chunk makes its colour transparent: an RGB colour here (more
  // colour types in TransparentColoursTable); a palette file with tRNS gets
  // the entries' alpha.
  TRead rgbTrns;
  ReadPng(MakePng(2, 1, 8, 2, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {0, 1, 2, 3, 4, 5, 6}), rgbTrns);
  ASSERT_TRUE(rgbTrns.Bitmap.HasAlphaBitmap());
  EXPECT_EQ(rgbTrns.Bitmap.GetAlphaAt(0, 0), 0);
  EXPECT_EQ(rgbTrns.Bitmap.GetAlphaAt(1, 0), 255);
  TRead palTrns;
  ReadPng(MakePng(2, 1, 8, 3, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {0}}}, {0, 0, 1}), palTrns);
  ASSERT_TRUE(palTrns.Bitmap.HasAlphaBitmap());
  EXPECT_EQ(palTrns.Bitmap.GetAlphaAt(0, 0), 0);
  EXPECT_EQ(palTrns.Bitmap.GetAlphaAt(1, 0), 255);
  // pHYs of 3,780 pixels per metre is 96 dpi.
  std::vector<uint8_t> phys;
  Put32(phys, 3780);
  Put32(phys, 2835);
  phys.push_back(1);
  TRead dpi;
  ReadPng(MakePng(1, 1, 8, 0, {{"pHYs", phys}}, {0, 9}), dpi);
  EXPECT_EQ(dpi.Params.DpiX, 96);
  EXPECT_EQ(dpi.Params.DpiY, 72);

  std::vector<uint8_t> badCrc = MakePng(2, 2, 8, 0, {}, {0, 1, 2, 0, 3, 4});
  badCrc[29] ^= 0xFF;  // IHDR's CRC
  // Rows of bytes that barely compress, so that the cut falls in the
  // lower rows.
  std::vector<uint8_t> noisy(64 * 193);
  uint32_t seed = 1;
  for (size_t i = 0; i < noisy.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    noisy[i] = i % 193 == 0 ? 0 : static_cast<uint8_t>(seed >> 24);
  }
  std::vector<uint8_t> truncated = MakePng(64, 64, 8, 2, {}, noisy);
  truncated.resize(truncated.size() - 3000);
  const std::vector<TBadInput> cases = {
      {"bad CRC", badCrc, true, "bad-png"},
      {"huge size from a tiny file", MakePng(15000, 15000, 8, 2, {}, {0, 1, 2, 3}), true, "ratio"},
      {"past the budget", MakePng(100000, 100000, 8, 2, {}, {0, 1, 2, 3}), true, "budget"},
      {"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8, 9}, true, "bad-png"},
      {"truncated inside the data", truncated, false, ""},
  };
  ExpectOutcomes(cases, [](const std::vector<uint8_t>& data) {
    TRead t;
    ReadPng(data, t);
    return t.Progress.Failed();
  });
  // The truncated file keeps its upper rows and says where its data end.
  TRead part;
  ReadPng(truncated, part);
  ASSERT_EQ(part.Bitmap.Width(), 64);
  EXPECT_EQ(LastIODamage().rfind("the data end after row ", 0), 0u) << LastIODamage();
  EXPECT_NE(LastIODamage().find(" of 64"), std::string::npos) << LastIODamage();
  EXPECT_EQ(PixelOf(part.Bitmap, 5, 0), (TIMRGB{noisy[1 + 17], noisy[1 + 16], noisy[1 + 15]}));
  // A text chunk whose length reaches far past the end ends the file there
  // quietly, without libpng allocating for that length.
  std::vector<uint8_t> longText = MakePng(2, 1, 8, 0, {}, {0, 1, 2});
  longText.resize(longText.size() - 12);  // IEND
  longText.insert(longText.end(), {0x70, 0, 0, 0, 't', 'E', 'X', 't', 'a', 0, 'b'});
  TRead lt;
  ReadPng(longText, lt);
  EXPECT_FALSE(lt.Progress.Failed());
  EXPECT_EQ(lt.Bitmap.Width(), 2);
}

// One transparent colour (tRNS) in every colour type that takes one, read
// into 24 bits and into the native formats: the alpha of each pixel.
TEST(Png, TransparentColoursTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool native;
    std::vector<uint8_t> alpha;  // of the first pixels; empty: no alpha channel
  };
  const Case cases[] = {
      {"gray 8", MakePng(2, 1, 8, 0, {{"tRNS", {0, 7}}}, {0, 7, 9}), false, {0, 255}},
      {"gray 8 native", MakePng(2, 1, 8, 0, {{"tRNS", {0, 7}}}, {0, 7, 9}), true, {0, 255}},
      {"gray 16", MakePng(2, 1, 16, 0, {{"tRNS", {0x12, 0x34}}}, {0, 0x12, 0x34, 0x12, 0x35}), false, {0, 255}},
      {"gray 16 native", MakePng(2, 1, 16, 0, {{"tRNS", {0x12, 0x34}}}, {0, 0x12, 0x34, 0x12, 0x35}), true,
       {0, 255}},
      {"gray 1", MakePng(4, 1, 1, 0, {{"tRNS", {0, 1}}}, {0, 0xA0}), false, {0, 255, 0, 255}},
      {"gray 4", MakePng(2, 1, 4, 0, {{"tRNS", {0, 3}}}, {0, 0x3F}), false, {0, 255}},
      {"rgb 16", MakePng(2, 1, 16, 2, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {0, 0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 4}), false,
       {0, 255}},
      {"palette 1", MakePng(3, 1, 1, 3, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {255, 40}}}, {0, 0x40}), false,
       {255, 40, 255}},
      {"palette 8 native", MakePng(2, 1, 8, 3, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {0}}}, {0, 0, 1}), true,
       {0, 255}},
      // libpng keeps no tRNS of the wrong length: no transparency.
      {"palette, tRNS of length 0", MakePng(2, 1, 8, 3, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {}}}, {0, 0, 1}),
       false, {}},
      {"rgb, tRNS of length 4", MakePng(2, 1, 8, 2, {{"tRNS", {0, 1, 0, 2}}}, {0, 1, 2, 3, 4, 5, 6}), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRead r;
    r.Params.IsNativePixelFormat = c.native ? 1 : 0;
    ReadPng(c.file, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorMessage();
    if (c.alpha.empty()) {
      EXPECT_TRUE(!r.Bitmap.HasAlphaBitmap() || r.Bitmap.GetAlphaBitmap()->AllSet);
      continue;
    }
    ASSERT_TRUE(r.Bitmap.HasAlphaBitmap());
    EXPECT_FALSE(r.Bitmap.GetAlphaBitmap()->AllSet);
    for (size_t x = 0; x < c.alpha.size(); ++x) EXPECT_EQ(r.Bitmap.GetAlphaAt(int32_t(x), 0), c.alpha[x]) << x;
  }
  // The native formats stay what they are.
  TRead gray;
  gray.Params.IsNativePixelFormat = 1;
  ReadPng(cases[1].file, gray);
  EXPECT_EQ(gray.Bitmap.GetPixelFormat(), im8g);
  EXPECT_EQ(gray.Bitmap.GetPixel8(1, 0), 9);
}

// Data that end early: before the image data or its first row nothing is
// read and the read fails; later the rows read stay and a note says where
// the data end (interlaced files name the pass).
TEST(Png, DataThatEndEarly) {
  // Rows of bytes that barely compress, so that a cut falls in the rows.
  std::vector<uint8_t> rows;
  uint32_t seed = 7;
  for (int y = 0; y < 16; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 48; ++x) {
      seed = seed * 1103515245u + 12345u;
      rows.push_back(uint8_t(seed >> 24));
    }
  }
  const std::vector<uint8_t> whole = MakePng(16, 16, 8, 2, {}, rows);
  const size_t idat = 8 + 25;  // after the signature and IHDR
  auto cut = [&](size_t size) { return std::vector<uint8_t>(whole.begin(), whole.begin() + int64_t(size)); };
  // An interlaced file of plain rows: libpng's own writer.
  auto image = MakeRgb(16, 16, Pattern);
  TIOParamsVals wp;
  wp.PngInterlaced = 1;
  wp.PngCompression = 0;  // stored: the cut falls where the rows are
  std::vector<uint8_t> interlaced = WritePng(*image, wp);
  interlaced.resize(interlaced.size() - 300);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool fails;
    const char* text;  // the failure's message, or the start of the note
  } cases[] = {
      {"inside the header chunks", cut(20), true, "the data end before the image data"},
      {"inside the first IDAT head", cut(idat + 4), true, "the data end before the image data"},
      {"before the first row", cut(idat + 8 + 2), true, "the data end before the first row"},
      {"inside the rows", cut(whole.size() - 12 - 4 - 300), false, "the data end after row "},
      {"inside the rows of pass 7", interlaced, false, "the data end after row "},
      {"after the image data", cut(whole.size() - 6), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRead r;
    ReadPng(c.file, r);
    EXPECT_EQ(r.Progress.Failed(), c.fails) << LastIOErrorMessage();
    if (c.fails) {
      EXPECT_EQ(LastIOErrorMessage(), c.text);
      continue;
    }
    EXPECT_EQ(r.Bitmap.Width(), 16);
    EXPECT_EQ(LastIODamage().rfind(c.text, 0), 0u) << LastIODamage();
  }
  TRead r;
  ReadPng(interlaced, r);
  EXPECT_NE(LastIODamage().find(" in pass 7 of 7"), std::string::npos) << LastIODamage();
}

namespace {

// Filtered rows (filter byte 0) of bytes that barely compress, so that a
// cut falls in the rows.
std::vector<uint8_t> NoisyRows(int32_t width, int32_t height, int32_t channels) {
  std::vector<uint8_t> rows;
  uint32_t seed = 11;
  for (int32_t y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int32_t x = 0; x < width * channels; ++x) {
      seed = seed * 1103515245u + 12345u;
      rows.push_back(static_cast<uint8_t>(seed >> 24));
    }
  }
  return rows;
}

// The Adam7 pass (1 to 7) that carries pixel (x, y).
int Adam7Pass(int32_t x, int32_t y) {
  static const int kPass[8][8] = {{1, 6, 4, 6, 2, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7}, {5, 6, 5, 6, 5, 6, 5, 6},
                                  {7, 7, 7, 7, 7, 7, 7, 7}, {3, 6, 4, 6, 3, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
                                  {5, 6, 5, 6, 5, 6, 5, 6}, {7, 7, 7, 7, 7, 7, 7, 7}};
  return kPass[y & 7][x & 7];
}

}  // namespace

// Data that end inside the image data leave every pixel they never reach
// blank (zero), whatever the memory held: a read into the picture a read
// of the same size and format made (its storage is kept, with another
// picture's pixels in it), or a read after such a picture was freed. An
// interlaced file fills each row a pass at a time: the pixels of the passes
// its data do not reach are blank too.
TEST(Png, PixelsTheDataNeverReachAreBlank) {
  auto cutBy = [](std::vector<uint8_t> file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
  };
  const std::vector<uint8_t> rgb = cutBy(MakePng(64, 64, 8, 2, {}, NoisyRows(64, 64, 3)), 6400);
  const std::vector<uint8_t> rgba = cutBy(MakePng(64, 64, 8, 6, {}, NoisyRows(64, 64, 4)), 8000);
  auto interlacedCut = [](double keep) {
    auto image = MakeRgb(64, 64, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 4 + 1), uint8_t(y * 4 + 1), 9}; });
    TIOParamsVals wp;
    wp.PngInterlaced = 1;
    wp.PngCompression = 0;  // stored: the cut falls where the passes are
    std::vector<uint8_t> file = WritePng(*image, wp);
    file.resize(static_cast<size_t>(static_cast<double>(file.size()) * keep));
    return file;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int lastPass;  // interlaced: the pass the data end in; 0 for rows
  } cases[] = {
      {"rows of colour", rgb, 0},
      {"rows with alpha", rgba, 0},
      {"interlaced, cut in pass 6", interlacedCut(0.40), 6},
      {"interlaced, cut in pass 7", interlacedCut(0.90), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRead r;
    ReadPng(c.file, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorMessage();
    FillStale(r.Bitmap);
    if (r.Bitmap.HasAlphaBitmap()) FillStale(*r.Bitmap.GetAlphaBitmap());
    r.Progress.Reset();
    ReadPng(c.file, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorMessage();
    ASSERT_EQ(LastIODamage().rfind("the data end after row ", 0), 0u) << LastIODamage();
    const std::vector<int64_t> numbers = LastIODamageNumbers();
    ASSERT_FALSE(numbers.empty());
    if (c.lastPass == 0) {
      const auto row = static_cast<int32_t>(numbers[0]);
      ASSERT_GT(row, 0);
      ASSERT_LT(row, 64);
      EXPECT_EQ(FirstRowNotBlank(r.Bitmap, row), -1);
      if (r.Bitmap.HasAlphaBitmap()) {
        EXPECT_NE(r.Bitmap.GetAlphaAt(0, 63), kStaleByte);
      }
    } else {
      // "the data end after row 41 of 64 in pass 6 of 7": the pass's rows
      // from 41 on and every later pass are not reached.
      EXPECT_EQ(numbers[0], c.lastPass);
      const int32_t row = std::stoi(LastIODamage().substr(std::strlen("the data end after row ")));
      int notBlank = 0;
      for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          const int pass = Adam7Pass(x, y);
          if ((pass > c.lastPass || (pass == c.lastPass && y >= row)) && !(PixelOf(r.Bitmap, x, y) == TIMRGB{0, 0, 0}))
            ++notBlank;
        }
      EXPECT_EQ(notBlank, 0);
    }
  }
  // The same file after a picture of its size was freed.
  FreeStalePicture(64, 64, im24RGB);
  TRead fresh;
  ReadPng(rgb, fresh);
  ASSERT_FALSE(fresh.Progress.Failed()) << LastIOErrorMessage();
  ASSERT_FALSE(LastIODamageNumbers().empty());
  EXPECT_EQ(FirstRowNotBlank(fresh.Bitmap, static_cast<int32_t>(LastIODamageNumbers()[0])), -1);
}

TEST(Png, ContentTest) {
  TMemoryStream s;
  LoadBytes(s, {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 1});
  s.SetPosition(1);
  EXPECT_FALSE(IsPngStream(s));
  s.SetPosition(0);
  EXPECT_TRUE(IsPngStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
}

// A gray bitmap with a partial mask is written as a palette with a
// transparent entry: its colours are the gray levels (to the quantizer's
// precision), one byte (or the high byte of two) per pixel, never bytes read
// as if the rows held RGB.
TEST(Png, GrayWithPartialMaskKeepsItsLevels) {
  for (const TIMPixelFormatKind format : {im8g, im16gray}) {
    SCOPED_TRACE(static_cast<int>(format));
    auto image = TIMBitmap::CreateSized(17, 9, format);
    auto level = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 15 + y * 7) & 0xFF); };
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 17; ++x) {
        uint8_t* row = image->RowPointer(y);
        if (format == im8g) {
          row[x] = level(x, y);
        } else {
          const uint16_t v = static_cast<uint16_t>(level(x, y) * 257);
          std::memcpy(row + 2 * x, &v, 2);
        }
      }
    TIMMask mask;
    mask.AllocateMask(17, 9, 8);
    mask.FillWithValue(255);
    mask.SetPixel(5, 2, 0);
    mask.AllSet = false;
    TIOParamsVals wp;
    wp.SamplesPerPixel = 1;
    wp.BitsPerSample = 8;
    const std::vector<uint8_t> data = WritePng(*image, wp, &mask);
    // The same input gives the same file.
    TIOParamsVals again;
    again.SamplesPerPixel = 1;
    again.BitsPerSample = 8;
    EXPECT_EQ(WritePng(*image, again, &mask), data);
    TRead r;
    ReadPng(data, r);
    ASSERT_FALSE(r.Progress.Failed()) << LastIOErrorTag();
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 17; ++x) {
        const bool hidden = x == 5 && y == 2;
        if (!hidden) {
          const int32_t g = level(x, y);
          const TIMRGB got = PixelOf(r.Bitmap, x, y);
          ASSERT_EQ(got.Red, got.Green) << x << "," << y;
          ASSERT_EQ(got.Red, got.Blue) << x << "," << y;
          ASSERT_NEAR(got.Red, g, 4) << x << "," << y;
        }
        EXPECT_EQ(r.Bitmap.GetAlphaAt(x, y), hidden ? 0 : 255);
      }
  }
}

}  // namespace png_test
