// The three decoders of packed DIBs side by side: the class library's BMP
// loader (platform), its icon loader (platform) and the imaging library's
// DIB decoder, all three on the decoding core of platform/gdi/dibcore.h. The
// same pixel goes through each; the table pins where they agree and the
// differences they keep on purpose (each an option of the core), so that a
// change of the core changes this table on purpose, never by accident.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/icon.h"
#include "tests/imaging/io/bmp/dib_test_support.h"

namespace decoders_compared_test {

namespace {

using namespace dib_test;

// Loads `bytes` into a class-library graphic; false when it refuses them.
bool LoadFromBytes(TGraphic& graphic, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  try {
    graphic.LoadFromStream(stream);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

using Rgb = std::optional<std::vector<int>>;  // red, green, blue of pixel (0, 0); none when refused

Rgb ThroughDibDecoder(const std::vector<uint8_t>& dib) {
  TIMBitmap b;
  DecodeDIBToBitmap(dib.data(), dib.size(), b);
  if (b.IsEmpty()) return std::nullopt;
  const uint8_t* p = b.RowPointer(0);
  return std::vector<int>{p[2], p[1], p[0]};
}

Rgb ThroughBmpLoader(const std::vector<uint8_t>& dib, size_t extraBytes) {
  std::vector<uint8_t> file = {'B', 'M'};
  Put32(file, static_cast<uint32_t>(14 + dib.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + 40 + extraBytes));
  file.insert(file.end(), dib.begin(), dib.end());
  TBitmap bmp;
  if (!LoadFromBytes(bmp, file) || bmp.Width() == 0) return std::nullopt;
  bmp.SetPixelFormat(pf24bit);
  const uint8_t* p = bmp.ScanLine(0);
  return std::vector<int>{p[2], p[1], p[0]};
}

// Icons carry an uncompressed DIB of twice the height (colour rows, then the
// AND mask rows); only 1 x 1 images of BI_RGB data here.
Rgb ThroughIconLoader(uint16_t bpp, const std::vector<uint8_t>& row) {
  std::vector<uint8_t> image = MakeDib(1, 2, bpp, 0, {}, {row});
  Put32(image, 0);  // the AND mask row: opaque
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 1);
  file.insert(file.end(), {1, 1, 0, 0});
  Put16(file, 1);
  Put16(file, bpp);
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, 6 + 16);
  file.insert(file.end(), image.begin(), image.end());
  TIcon icon;
  if (!LoadFromBytes(icon, file)) return std::nullopt;
  const uint32_t c = icon.ColorAt(0, 0);
  return std::vector<int>{static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                          static_cast<int>(c & 255)};
}

std::vector<uint8_t> Row16(uint16_t v) {
  std::vector<uint8_t> r;
  Put16(r, v);
  Put16(r, 0);
  return r;
}
std::vector<uint8_t> Row32(uint32_t v) {
  std::vector<uint8_t> r;
  Put32(r, v);
  return r;
}

std::string Text(const Rgb& c) {
  if (!c) return "refused";
  return std::to_string((*c)[0]) + "," + std::to_string((*c)[1]) + "," + std::to_string((*c)[2]);
}

TEST(DibDecodersCompared, OnePixelThroughEachDecoder) {
  struct Case {
    const char* what;
    uint16_t bpp;
    uint32_t compression;
    std::vector<uint8_t> extra, row;
    bool icon;  // an icon can carry it (uncompressed only)
    const char* bmp;
    const char* dib;
    const char* ico;
  };
  const Case cases[] = {
      {"24 bits", 24, 0, {}, {0x33, 0x22, 0x11, 0}, true, "17,34,51", "17,34,51", "17,34,51"},
      {"32 bits", 32, 0, {}, Row32(0x00112233), true, "17,34,51", "17,34,51", "17,34,51"},
      {"32 bits, 10-bit fields", 32, 3, Masks(0x3FF00000, 0xFFC00, 0x3FF), Row32(0x3FF00000 | (0x200 << 10) | 0xFF),
       false, "255,128,63", "255,128,63", ""},
      // The standard 16-bit layouts: each 5- or 6-bit value shifted up
      // (31 gives 248) by all three.
      {"16 bits 5-5-5, white", 16, 0, {}, Row16(0x7FFF), true, "248,248,248", "248,248,248", "248,248,248"},
      {"16 bits 5-5-5, middle", 16, 0, {}, Row16(0x4210), true, "128,128,128", "128,128,128", "128,128,128"},
      {"16 bits 5-6-5 fields, white", 16, 3, Masks(0xF800, 0x07E0, 0x001F), Row16(0xFFFF), false, "248,252,248",
       "248,252,248", ""},
      // Other fields narrower than 8 bits: the BMP loader scales them to
      // 0..255, the DIB decoder shifts them up (TNarrowField::Scale and
      // Shift of the core).
      {"16 bits 4-4-4 fields, white", 16, 3, Masks(0xF00, 0xF0, 0xF), Row16(0xFFF), false, "255,255,255",
       "240,240,240", ""},
      {"16 bits 4-4-4 fields, middle", 16, 3, Masks(0xF00, 0xF0, 0xF), Row16(0x888), false, "136,136,136",
       "128,128,128", ""},
      // A mask with a gap: the field spans from its lowest to its highest
      // bit in all three (red 1011b of 4 bits is 11 of 15), so no value
      // wraps past 255 (the DIB decoder once made 192 of it).
      {"16 bits, red mask with a gap", 16, 3, Masks(0xB00, 0xF0, 0xF), Row16(0xBFF), false, "187,255,255",
       "176,240,240", ""},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> dib = MakeDib(1, 1, c.bpp, c.compression, c.extra, {c.row});
    EXPECT_EQ(Text(ThroughBmpLoader(dib, c.extra.size())), c.bmp) << c.what << " (BMP loader)";
    EXPECT_EQ(Text(ThroughDibDecoder(dib)), c.dib) << c.what << " (DIB decoder)";
    if (c.icon) {
      EXPECT_EQ(Text(ThroughIconLoader(c.bpp, c.row)), c.ico) << c.what << " (icon loader)";
    }
  }
}

// Run-length blocks whose few bytes claim many pixels: both refuse a block
// past 4096 pixels per data byte, from the floors the core names for each
// (kBmpRleFloorPixels 2^22 for the BMP loader, kDibRleFloorPixels 2^16 for
// the DIB decoder).
TEST(DibDecodersCompared, RunLengthBlocksClaimingManyPixels) {
  struct Case {
    int32_t width, height;
    bool bmp, dib;  // decoded
  };
  const Case cases[] = {
      {256, 256, true, true},      // 2^16 pixels
      {256, 257, true, false},     // past the DIB floor
      {2048, 2048, true, false},   // 2^22 pixels
      {2048, 2049, false, false},  // past both floors
  };
  const std::vector<uint8_t> table = Table({MakeRGB(0, 0, 0)});
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = MakeDib(c.width, c.height, 8, kDibRle8, table, {}, 1);
    dib.insert(dib.end(), {0, 1});  // the end of the bitmap and nothing else
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(ThroughBmpLoader(dib, table.size()).has_value(), c.bmp) << what << " (BMP loader)";
    EXPECT_EQ(ThroughDibDecoder(dib).has_value(), c.dib) << what << " (DIB decoder)";
  }
}

}  // namespace

}  // namespace decoders_compared_test
