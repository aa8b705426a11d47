// The formats the gallery reads through the imaging library's readers: every
// pixel format a reader gives becomes the 24-bit picture with the colours
// the file holds, transparency laid on white; damaged files of every format
// give one "Fehler beim Lesen von" line naming the file, and the build goes
// on; metafiles are drawn at their own size on white.
#include "gallery/PictureReaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gallery/PictureFormats.h"
#include "gallery/GalleryPictureMaker.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "library_files.h"
#include "picture_making_fixture.h"
#include "platform/gdi/canvas/jpeg.h"
#include "tests/support/cmyk_formula.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"
#include "tests/support/outside_tools.h"
#include "tests/support/psp_writer.h"

namespace picture_readers_test {

namespace {

// A small picture in one pixel format, the colour each pixel must come out
// as, and the writer that stores it.
struct TFormatCase {
  const char* Name;
  TIMPixelFormatKind Format;
  // Sets pixel (x, y) and returns its expected colour.
  std::function<TIMRGB(TIMBitmap&, int32_t x, int32_t y)> Pixel;
  bool Alpha = false;
};

constexpr int32_t kW = 5, kH = 3;

TIMRGB Rgb(int r, int g, int b) { return TIMRGB{uint8_t(b), uint8_t(g), uint8_t(r)}; }

// Transparency on white, as browsers show the picture: the stored value at
// opacity A/255 over white, rounded (never a tie: 255 is odd).
uint8_t OnWhite(int v, int a) { return static_cast<uint8_t>((v * a + 255 * (255 - a) + 127) / 255); }

const std::vector<TFormatCase>& FormatCases() {
  static const std::vector<TFormatCase> cases = {
      {"gray", im8g,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const auto v = static_cast<uint8_t>(x * 50 + y * 7);
         b.RowPointer(y)[x] = v;
         return Rgb(v, v, v);
       }},
      {"gray16", im16gray,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const auto w = static_cast<uint16_t>(x * 13000 + y * 300 + 255);
         b.SetPixel16(x, y, w);
         const auto v = static_cast<uint8_t>(w >> 8);
         return Rgb(v, v, v);
       }},
      {"rgb48", imRGB48,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const auto r = static_cast<uint16_t>(x * 16000), g = static_cast<uint16_t>(y * 30000 + 99),
                    bl = static_cast<uint16_t>(65535 - x * 9000);
         b.SetPixel48(x, y, r, g, bl);
         return Rgb(r >> 8, g >> 8, bl >> 8);
       }},
      {"palette", im8p,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const int index = (x + y * kW) % 7;
         const TIMRGB c = Rgb(index * 30, 255 - index * 20, (index * 77) & 255);
         b.SetPaletteEntry(index, c);
         b.RowPointer(y)[x] = static_cast<uint8_t>(index);
         return c;
       }},
      {"bilevel", im1g,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const bool white = (x + y) % 2 == 0;
         uint8_t& byte = b.RowPointer(y)[x / 8];
         const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
         byte = white ? (byte | bit) : (byte & ~bit);
         return white ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
       }},
      // Stored CMYK holds 255 minus the ink; without a profile the inks
      // that are full or absent give the plain colours.
      {"cmyk", imCMYK,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         static const struct {
           uint8_t c, m, yy, k;
           TIMRGB rgb;
         } inks[] = {{0, 0, 0, 0, Rgb(255, 255, 255)},   {0, 0, 0, 255, Rgb(0, 0, 0)},
                     {255, 0, 0, 0, Rgb(0, 255, 255)},   {0, 255, 0, 0, Rgb(255, 0, 255)},
                     {0, 0, 255, 0, Rgb(255, 255, 0)},   {255, 255, 255, 0, Rgb(0, 0, 0)}};
         const auto& ink = inks[(x + y * kW) % 6];
         uint8_t* p = b.RowPointer(y) + 4 * x;
         p[0] = 255 - ink.c, p[1] = 255 - ink.m, p[2] = 255 - ink.yy, p[3] = 255 - ink.k;
         return ink.rgb;
       }},
      {"rgb+alpha", im24RGB,
       [](TIMBitmap& b, int32_t x, int32_t y) {
         const int r = 200, g = x * 40, bl = y * 100;
         const int a = x == 0 ? 0 : x == kW - 1 ? 255 : x * 60;
         b.SetPixel24(x, y, Rgb(r, g, bl));
         b.GetAlphaBitmap()->RowPointer(y)[x] = static_cast<uint8_t>(a);
         return Rgb(OnWhite(r, a), OnWhite(g, a), OnWhite(bl, a));
       },
       true},
  };
  return cases;
}

// The case's picture and the colours it must come out as (top row first).
std::vector<TIMRGB> MakeImage(const TFormatCase& c, TIMBitmap& image) {
  EXPECT_TRUE(image.AllocateImage(kW, kH, c.Format)) << c.Name;
  if (c.Format == im1g || c.Format == im8p) image.FillWithValue(0);
  std::vector<TIMRGB> expected;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) expected.push_back(c.Pixel(image, x, y));
  if (c.Alpha) image.GetAlphaBitmap()->AllSet = false;
  return expected;
}

// The file read as the gallery reads a file of that name.
std::unique_ptr<TBitmap> ReadAsGallery(const std::string& name, const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  auto graphic = CreateGraphicForFile(name);
  graphic->LoadFromStream(s);
  auto b = std::make_unique<TBitmap>();
  auto* library = dynamic_cast<TLibraryPicture*>(graphic.get());
  EXPECT_NE(library, nullptr) << name;
  if (library) library->MoveTo(*b, nullptr);
  return b;
}

void ExpectPixels(const TBitmap& b, const std::vector<TIMRGB>& expected, const std::string& what) {
  ASSERT_EQ(b.PixelFormat(), pf24bit) << what;
  ASSERT_EQ(b.Width(), kW) << what;
  ASSERT_EQ(b.Height(), kH) << what;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint8_t* p = b.ScanLine(y) + 3 * x;
      const TIMRGB& e = expected[static_cast<size_t>(y * kW + x)];
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{e.Blue, e.Green, e.Red}))
          << what << " at " << x << "," << y;
    }
}

}  // namespace

TEST(PictureReaders, EveryPixelFormatOfATiffBecomesItsColours) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  for (const TFormatCase& c : FormatCases()) {
    TIMBitmap image;
    const std::vector<TIMRGB> expected = MakeImage(c, image);
    const std::vector<uint8_t> tiff = TiffFileBytes(image);
    ExpectPixels(*ReadAsGallery("a.tif", tiff), expected, std::string("TIFF ") + c.Name);
    ExpectPixels(*ReadAsGallery("a.eps", BinaryEpsBytes(tiff)), expected, std::string("EPS ") + c.Name);
  }
}

TEST(PictureReaders, EveryPixelFormatOfAPsdBecomesItsColours) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  for (const TFormatCase& c : FormatCases()) {
    // The library's writer keeps transparency in the layer, not in the
    // merged image that the gallery reads.
    if (c.Alpha) continue;
    TIMBitmap image;
    const std::vector<TIMRGB> expected = MakeImage(c, image);
    ExpectPixels(*ReadAsGallery("a.psd", PsdFileBytes(image)), expected, std::string("PSD ") + c.Name);
  }
}

TEST(PictureReaders, PaintShopProTransparencyIsLaidOnWhite) {
  const TFormatCase& c = FormatCases().back();
  ASSERT_TRUE(c.Alpha);
  TIMBitmap image;
  const std::vector<TIMRGB> expected = MakeImage(c, image);
  std::vector<uint8_t> rgb;
  TPspWriterOptions options;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const TIMRGB p = image.GetPixel24(x, y);
      rgb.insert(rgb.end(), {p.Red, p.Green, p.Blue});
      options.Alpha.push_back(image.GetAlphaBitmap()->RowPointer(y)[x]);
    }
  for (int32_t compression : {0, 1, 2}) {
    options.Compression = compression;
    ExpectPixels(*ReadAsGallery("a.psp", WritePspFile(options, kW, kH, rgb)), expected,
                 "PSP compression " + std::to_string(compression));
  }
}

TEST(PictureReaders, CompressedTiffStripsNeedTheLibraryStarted) {
  // LZW is decoded through the coder the library's start-up installs.
  for (uint8_t compression : {ioTiffLZW, ioTiffPackBits, ioTiffDeflate}) {
    TIMBitmap image;
    const std::vector<TIMRGB> expected = MakeImage(FormatCases()[0], image);
    ExpectPixels(*ReadAsGallery("a.tiff", TiffFileBytes(image, compression)), expected,
                 "compression " + std::to_string(compression));
  }
}

TEST(PictureReaders, BinaryEpsSectionsAreCheckedAgainstTheFile) {
  TIMBitmap image;
  MakeImage(FormatCases()[0], image);
  const std::vector<uint8_t> good = BinaryEpsBytes(TiffFileBytes(image));
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> v = good;
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"TIFF past the end", with(24, static_cast<uint32_t>(good.size())), "lies outside the file"},
      {"TIFF inside the header", with(20, 12), "lies outside the file"},
      {"TIFF offset near 2^32", with(20, 0xFFFFFFF0u), "lies outside the file"},
      {"PostScript past the end", with(8, 0xFFFFFFFFu), "lies outside the file"},
      {"no TIFF preview", with(24, 0), "no TIFF preview"},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 17), "truncated"},
      {"text only", std::vector<uint8_t>(good.begin() + 30, good.end()), "not a binary EPS file"},
  };
  for (const Case& c : cases) {
    try {
      ReadAsGallery("x.eps", c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind("EPS image cannot be read: ", 0), 0u) << c.what << ": " << e.Message();
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.what << ": " << e.Message();
    }
  }
}

TEST(PictureReaders, MetafilesAreDrawnAtTheirOwnSizeOnWhite) {
  // A red rectangle inside a 48 x 48 frame that nothing else paints.
  WmfBuilder w(48, 48);
  w.Rec(0x02FC, {0, 0xFF, 0, 0});  // red brush
  w.Rec(0x02FA, {5, 0, 0, 0, 0});  // null pen
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {1});
  w.Rec(0x041B, {20, 30, 4, 10});  // (10,4)-(30,20)
  EmfBuilder e(48, 48);
  e.Rec(39, {1, 0, 0x0000FF, 0});  // brush 1: solid red
  e.Rec(37, {1});                  // selected
  e.Rec(37, {0x80000008});         // the stock null pen
  e.Rec(43, {10, 4, 30, 20});      // rectangle
  for (const auto& [name, bytes] : {std::pair{"a.wmf", w.Build()}, std::pair{"a.emf", e.Build()}}) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    auto graphic = CreateGraphicForFile(name);
    graphic->LoadFromStream(s);
    TBitmap b;
    DrawOnWhite(*graphic, b, [&](TCanvas& canvas) { canvas.Draw(0, 0, *graphic); });
    ASSERT_EQ(b.Width(), 48) << name;
    ASSERT_EQ(b.Height(), 48) << name;
    int red = 0, white = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const TColor c = b.GetPixelColor(x, y);
        red += c == clRed;
        white += c == clWhite;
      }
    // The rectangle leaves out its right column and bottom row.
    EXPECT_EQ(red, 20 * 16) << name;
    EXPECT_EQ(white, 48 * 48 - 20 * 16) << name;
  }
}

TEST(PictureReaders, SizesPastThePixelBudgetAreRefusedBeforeDrawing) {
  WmfBuilder huge(32000, 32000, 1);  // 32000 inches at 96 pixels each
  const std::vector<uint8_t> bytes = huge.Build();
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  auto graphic = CreateGraphicForFile("big.wmf");
  graphic->LoadFromStream(s);
  TBitmap b;
  EXPECT_THROW(DrawOnWhite(*graphic, b, [](TCanvas&) { FAIL(); }), EInvalidGraphic);
  EXPECT_TRUE(b.Empty());
}

// ---- In a gallery build ------------------------------------------------------------------

namespace {

// A picture with a gradient, so that its thumbnail is scaled.
std::vector<uint8_t> GradientTiff(int32_t w, int32_t h, uint8_t compression) {
  TIMBitmap image;
  image.AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.SetPixel24(x, y, Rgb(x * 255 / w, y * 255 / h, 128));
  return TiffFileBytes(image, compression);
}

}  // namespace

TEST_F(PictureMaking, EveryLibraryFormatMakesItsPictures) {
  TIMBitmap psdImage;
  MakeImage(FormatCases()[3], psdImage);
  WmfBuilder wmf(300, 200);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"scan.tif", GradientTiff(400, 300, ioTiffLZW)},
      {"scan.TIFF", GradientTiff(300, 400, ioTiffDeflate)},
      {"page.fax", GradientTiff(200, 100, ioTiffUncompressed)},
      {"logo.eps", BinaryEpsBytes(GradientTiff(160, 120, ioTiffPackBits))},
      {"edit.psd", PsdFileBytes(psdImage)},
      {"edit.pdd", PsdFileBytes(psdImage)},
      {"chart.wmf", wmf.Build()},
      {"chart.emf", EmfBuilder(96, 48).Build()},
  };
  for (const auto& [name, bytes] : files) {
    WriteFileBytes(dir / name, bytes);
    Add(name);
  }
  EXPECT_TRUE(Build(bmFull));
  EXPECT_EQ(lines, MadeLines(files.size()));
  const struct {
    int32_t w, h, tw, th;
  } sizes[] = {{400, 300, 150, 112}, {300, 400, 112, 150}, {200, 100, 150, 75}, {160, 120, 150, 112},
               {5, 3, 5, 3},         {5, 3, 5, 3},         {300, 200, 150, 100}, {96, 48, 96, 48}};
  for (size_t i = 0; i < files.size(); ++i) {
    const TImageNode& p = *g->PictureAt(static_cast<int32_t>(i));
    EXPECT_EQ(p.OriginalWidth, sizes[i].w) << files[i].first;
    EXPECT_EQ(p.OriginalHeight, sizes[i].h) << files[i].first;
    ExpectLastSizes(p, sizes[i].tw, sizes[i].th, sizes[i].w, sizes[i].h);
  }
}

// A byte count as the German messages write it ("12.345").
std::string GermanGrouped(size_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

TEST_F(PictureMaking, DamagedFilesOfEveryFormatGiveOneLineAndTheBuildGoesOn) {
  const std::vector<uint8_t> tiff = GradientTiff(64, 48, ioTiffLZW);
  // Two entries into the first image directory (little-endian, as written).
  const size_t cutInDirectory = (size_t{tiff[4]} | (size_t{tiff[5]} << 8) | (size_t{tiff[6]} << 16) |
                                 (size_t{tiff[7]} << 24)) + 2 + 2 * 12;
  ASSERT_LT(cutInDirectory, tiff.size());
  TIMBitmap psdImage;
  MakeImage(FormatCases()[0], psdImage);
  const std::vector<uint8_t> psd = PsdFileBytes(psdImage);
  const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n";
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      // Each reader's reason in German, with the numbers it names; none in
      // the decoder's own words.
      // A TIFF cut before its image directory ends early, whatever the
      // reader makes of the rest.
      {"cut.tif", std::vector<uint8_t>(tiff.begin(), tiff.begin() + 40), "Die Datei endet vorzeitig: ab Byte 40 fehlen Daten"},
      {"cut-directory.tif", std::vector<uint8_t>(tiff.begin(), tiff.begin() + static_cast<std::ptrdiff_t>(cutInDirectory)),
       "Die Datei endet vorzeitig: ab Byte " + GermanGrouped(cutInDirectory) + " fehlen Daten"},
      {"noise.fax", std::vector<uint8_t>(300, 0x5A), "Der Kopf der Fax-Datei ist ungültig"},
      {"text.eps", std::vector<uint8_t>(text.begin(), text.end()),
       "Die Datei ist keine binäre EPS-Datei: ihr fehlt der Vorschau-Kopf"},
      {"cut.psd", std::vector<uint8_t>(psd.begin(), psd.begin() + 30), "Die Datei endet vorzeitig: ab Byte 30 fehlen Daten"},
      {"noise.pcd", std::vector<uint8_t>(5000, 0x33), "Die Datei ist keine Photo-CD-Datei: ihre Kennung fehlt"},
      {"noise.psp", std::vector<uint8_t>(500, 0x7E), "Die Datei ist keine Paint Shop Pro-Datei: ihre Kennung fehlt"},
      {"noise.wmf", std::vector<uint8_t>(100, 0x11), "Die WMF/EMF-Datei ist ungültig"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / c.name, c.bytes);
    Add(c.name);
  }
  WriteFileBytes(dir / "good.tif", tiff);
  Add("good.tif");
  Build(bmFull);
  ASSERT_EQ(lines.size(), std::size(cases) + 2) << ::testing::PrintToString(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(lines[i], "Fehler beim Lesen von|" + (dir / cases[i].name) + ": " + cases[i].reason + "|" +
                            std::to_string(i));
  }
  const std::string n = std::to_string(std::size(cases) + 1), at = "|" + std::to_string(std::size(cases));
  EXPECT_EQ(lines[std::size(cases)], "Erzeuge|thumbnail-" + n + ".jpg" + at);
  EXPECT_EQ(lines[std::size(cases) + 1], "Erzeuge|picture-" + n + ".jpg" + at);
}

}  // namespace picture_readers_test
