#include "platform/gdi/canvas/pngimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "platform/classes.h"

namespace pngimage_test {

namespace {

// A PNG written by libpng's simplified interface from top-down samples.
std::vector<uint8_t> WritePng(int w, int h, uint32_t format, const std::vector<uint8_t>& pixels) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

std::unique_ptr<TBitmap> Decode(const std::vector<uint8_t>& bytes, int64_t budget = TPngImage::kDefaultPixelBudget) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TPngImage png;
  png.PixelBudget = budget;
  png.LoadFromStream(s);
  auto b = std::make_unique<TBitmap>();
  b->Assign(static_cast<const TGraphic&>(png));
  return b;
}

}  // namespace

TEST(PngImage, ColourRowsComeTopDownAsBlueGreenRed) {
  // 3 x 2 RGB: top row red, green, blue; bottom row black, white, gray.
  std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 128, 128, 128};
  auto b = Decode(WritePng(3, 2, PNG_FORMAT_RGB, rgb));
  ASSERT_EQ(b->Width(), 3);
  ASSERT_EQ(b->Height(), 2);
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  const uint8_t* top = b->ScanLine(0);
  EXPECT_EQ(std::vector<uint8_t>(top, top + 9), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
  const uint8_t* bottom = b->ScanLine(1);
  EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 9), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 128, 128, 128}));
}

TEST(PngImage, TransparencyIsLaidOnWhiteAndGrayIsExpanded) {
  // Opaque red, fully transparent black, half-transparent black.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128};
  auto b = Decode(WritePng(3, 1, PNG_FORMAT_RGBA, rgba));
  const uint8_t* p = b->ScanLine(0);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[4], 255);
  EXPECT_EQ(p[5], 255);
  EXPECT_GT(p[6], 100);  // half way to white (sRGB blending)
  EXPECT_LT(p[6], 200);

  auto g = Decode(WritePng(2, 1, PNG_FORMAT_GRAY, {10, 200}));
  EXPECT_EQ(std::vector<uint8_t>(g->ScanLine(0), g->ScanLine(0) + 6), (std::vector<uint8_t>{10, 10, 10, 200, 200, 200}));
}

TEST(PngImage, SemiTransparentColoursAreTheirStoredValuesBlendedOnWhite) {
  // a x c + (1 - a) x 255 on the stored values, rounded: what browsers and
  // ImageMagick's flatten show, not a blend in linear light (which made the
  // 60 % red (254, 168, 167)).
  struct TCase {
    uint8_t r, g, b, a;
    uint8_t outR, outG, outB;
  } const cases[] = {
      {255, 0, 0, 153, 255, 102, 102},  // 60 % red
      {0, 128, 0, 230, 25, 140, 25},    // 90 % green
      {0, 0, 0, 128, 127, 127, 127},    // half black
      {10, 200, 30, 1, 254, 255, 254},  // almost clear
      {40, 80, 120, 254, 41, 81, 121},  // almost opaque
  };
  std::vector<uint8_t> rgba;
  for (const TCase& c : cases) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  const int n = static_cast<int>(std::size(cases));
  auto b = Decode(WritePng(n, 1, PNG_FORMAT_RGBA, rgba));
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = b->ScanLine(0) + 3 * i;
    EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), (std::vector<int>{cases[i].outR, cases[i].outG, cases[i].outB}))
        << "case " << i;
  }
  // Gray with alpha takes the same rule.
  auto g = Decode(WritePng(1, 1, PNG_FORMAT_GA, {0, 153}));
  EXPECT_EQ(std::vector<uint8_t>(g->ScanLine(0), g->ScanLine(0) + 3), (std::vector<uint8_t>{102, 102, 102}));
}

TEST(PngImage, DamagedDataAndBudgetRaise) {
  std::vector<uint8_t> good = WritePng(16, 16, PNG_FORMAT_GRAY, std::vector<uint8_t>(256, 7));
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {'n', 'o', 't', ' ', 'p', 'n', 'g'},
      std::vector<uint8_t>(good.begin(), good.begin() + 20),
      std::vector<uint8_t>(good.begin(), good.end() - 20),
  };
  for (const auto& bytes : bad) EXPECT_THROW(Decode(bytes), EInvalidGraphic) << bytes.size();
  EXPECT_THROW(Decode(good, 255), EInvalidGraphic);
  EXPECT_NO_THROW(Decode(good, 256));

  // A failed load leaves the graphic as it was.
  TPngImage png;
  TMemoryStream s;
  s.WriteBuffer(good.data(), static_cast<int64_t>(good.size()));
  s.SetPosition(0);
  png.LoadFromStream(s);
  TMemoryStream junk;
  junk.WriteBuffer("junk", 4);
  junk.SetPosition(0);
  EXPECT_THROW(png.LoadFromStream(junk), EInvalidGraphic);
  EXPECT_EQ(png.Width(), 16);
  TMemoryStream out;
  png.SaveToStream(out);
  EXPECT_EQ(out.GetSize(), static_cast<int64_t>(good.size()));
}

namespace {

// Appends a chunk with its CRC.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  const uint8_t len[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(n)};
  out.insert(out.end(), len, len + 4);
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  const uint8_t c[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                        static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  out.insert(out.end(), c, c + 4);
}

// `png` with its IHDR chunk rewritten by `edit` and `extra` chunks after it.
std::vector<uint8_t> Rebuilt(const std::vector<uint8_t>& png, void (*edit)(std::vector<uint8_t>&),
                             const std::vector<std::pair<const char*, std::vector<uint8_t>>>& extra = {}) {
  std::vector<uint8_t> ihdr(png.begin() + 16, png.begin() + 29);
  if (edit) edit(ihdr);
  std::vector<uint8_t> out(png.begin(), png.begin() + 8);
  AppendChunk(out, "IHDR", ihdr);
  for (const auto& [type, data] : extra) AppendChunk(out, type, data);
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

}  // namespace

// Deflate expands at most 1,032-fold: a file whose image data is smaller than
// that part of the size it declares is refused when loaded, with the reason,
// before any pixel memory is taken.
TEST(PngImage, ImageDataTooSmallForTheDeclaredSizeIsRefused) {
  const std::vector<uint8_t> tiny = WritePng(16, 16, PNG_FORMAT_GRAY, std::vector<uint8_t>(256, 7));
  const std::vector<uint8_t> forged = Rebuilt(tiny, [](std::vector<uint8_t>& h) {
    h[0] = 0, h[1] = 0, h[2] = 0x40, h[3] = 0;  // 16384 wide
    h[4] = 0, h[5] = 0, h[6] = 0x40, h[7] = 0;  // 16384 high
  });
  TPngImage png;
  TMemoryStream s;
  s.WriteBuffer(forged.data(), static_cast<int64_t>(forged.size()));
  s.SetPosition(0);
  try {
    png.LoadFromStream(s);
    FAIL() << "forged size accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find("too few for an image of 16384 x 16384 pixels"), std::string::npos) << e.Message();
  }
  // A uniform picture compresses close to the limit and still loads.
  auto b = Decode(WritePng(2048, 2048, PNG_FORMAT_GRAY, std::vector<uint8_t>(2048 * 2048, 99)));
  EXPECT_EQ(b->Width(), 2048);
}

// The profile of an iCCP chunk comes back inflated; a damaged one is ignored.
TEST(PngImage, IccProfileOfTheIccpChunk) {
  std::vector<uint8_t> profile(5000);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<uint8_t>(i % 251);
  uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
  std::vector<uint8_t> packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, profile.data(), static_cast<uLong>(profile.size())), Z_OK);
  packed.resize(packedSize);
  // Name "test", its 0 and compression method 0, then the zlib data.
  std::vector<uint8_t> chunk(6 + packed.size(), 0);
  std::memcpy(chunk.data(), "test", 4);
  std::memcpy(chunk.data() + 6, packed.data(), packed.size());

  const std::vector<uint8_t> plain = WritePng(4, 4, PNG_FORMAT_RGB, std::vector<uint8_t>(48, 50));
  const struct {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> expected;
  } cases[] = {
      {plain, {}},
      {Rebuilt(plain, nullptr, {{"iCCP", chunk}}), profile},
      {Rebuilt(plain, nullptr, {{"iCCP", std::vector<uint8_t>(chunk.begin(), chunk.end() - 40)}}), {}},
  };
  for (const auto& c : cases) {
    TPngImage png;
    TMemoryStream s;
    s.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(0);
    png.LoadFromStream(s);
    EXPECT_EQ(png.IccProfile(), c.expected);
    EXPECT_EQ(Decode(c.bytes)->Width(), 4);
  }
}

}  // namespace pngimage_test
