#include "platform/pngimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "platform/classes.h"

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
