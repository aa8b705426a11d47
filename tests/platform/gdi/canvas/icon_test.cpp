#include "platform/gdi/canvas/icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/bytes_test_support.h"

namespace icon_test {

namespace {
using platformtest::Bytes;

// One icon image: info header (height doubled), colour table, colour rows and
// mask rows, both bottom-up. `pixel(x, y)` gives the stored value (index or
// 0xAARRGGBB), `masked(x, y)` the AND bit.
template <class Pixel, class Masked>
std::vector<uint8_t> IconImage(int w, int h, int bits, const std::vector<uint32_t>& table, Pixel pixel, Masked masked,
                               bool withMask = true) {
  Bytes b;
  b.u32(40).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(2 * h)).u16(1).u16(static_cast<uint16_t>(bits));
  b.u32(0).u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(table.size())).u32(0);
  for (uint32_t c : table) b.u32(c);
  int colorRow = ((w * bits + 31) / 32) * 4;
  int maskRow = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(colorRow), 0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      if (bits == 4) row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>((x & 1) ? p : p << 4);
      if (bits == 32)
        for (int k = 0; k < 4; ++k) row[static_cast<size_t>(4 * x + k)] = static_cast<uint8_t>(p >> (8 * k));
    }
    b.v.insert(b.v.end(), row.begin(), row.end());
  }
  if (withMask)
    for (int y = h - 1; y >= 0; --y) {
      std::vector<uint8_t> row(static_cast<size_t>(maskRow), 0);
      for (int x = 0; x < w; ++x)
        if (masked(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      b.v.insert(b.v.end(), row.begin(), row.end());
    }
  return b.v;
}

std::vector<uint8_t> IconFile(const std::vector<std::vector<uint8_t>>& images) {
  Bytes b;
  b.u16(0).u16(1).u16(static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const auto& img : images) {
    b.u8(0).u8(0).u8(0).u8(0).u16(1).u16(0).u32(static_cast<uint32_t>(img.size())).u32(offset);
    offset += static_cast<uint32_t>(img.size());
  }
  for (const auto& img : images) b.v.insert(b.v.end(), img.begin(), img.end());
  return b.v;
}

void Load(TIcon& icon, const std::vector<uint8_t>& bytes) {
  TMemoryStream m;
  m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  icon.LoadFromStream(m);
}

// 16-colour 8 x 8 icon: red square in the middle, transparent border.
std::vector<uint8_t> SmallIcon() {
  return IconImage(
      8, 8, 4, {0x000000, 0xFF0000}, [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? 1u : 0u; },
      [](int x, int y) { return !(x >= 2 && x < 6 && y >= 2 && y < 6); });
}
}  // namespace

TEST(Icon, DrawsThroughItsMaskOntoWhite) {
  TIcon icon;
  Load(icon, IconFile({SmallIcon()}));
  ASSERT_EQ(icon.Width(), 8);
  ASSERT_EQ(icon.Height(), 8);
  EXPECT_TRUE(icon.MaskAt(0, 0));
  EXPECT_FALSE(icon.HasAlpha());
  // As the gallery does it: a white bitmap of the icon's size, icon at (0, 0).
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(icon.Width(), icon.Height());
  b.Canvas().Brush.Color = clWhite;
  b.Canvas().Pen.Style = psClear;
  b.Canvas().Rectangle(0, 0, 8, 8);
  DrawIcon(b.Canvas(), 0, 0, icon);
  EXPECT_EQ(b.GetPixelColor(0, 0), clWhite);
  EXPECT_EQ(b.GetPixelColor(7, 7), clWhite);
  EXPECT_EQ(b.GetPixelColor(3, 3), clRed);
}

TEST(Icon, PicksTheImageNearestTheStandardSizeAndBlendsAlpha) {
  auto big = IconImage(
      32, 32, 32, {}, [](int x, int) { return x < 16 ? 0x800000FFu : 0xFF00FF00u; }, [](int, int) { return false; });
  TIcon icon;
  Load(icon, IconFile({SmallIcon(), big}));
  ASSERT_EQ(icon.Width(), 32);
  EXPECT_TRUE(icon.HasAlpha());
  EXPECT_EQ(icon.BitCount(), 32);
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(32, 32);
  b.Canvas().Brush.Color = clWhite;
  b.Canvas().FillRect(Rect(0, 0, 32, 32));
  b.Canvas().Draw(0, 0, icon);
  // Blue at alpha 128 over white; green opaque.
  EXPECT_EQ(b.GetPixelColor(0, 0), RGB(127, 127, 255));
  EXPECT_EQ(b.GetPixelColor(20, 5), RGB(0, 255, 0));
  // Scaled drawing maps pixels by nearest.
  TBitmap s;
  s.SetPixelFormat(pf24bit);
  s.SetSize(4, 4);
  s.Canvas().StretchDraw(Rect(0, 0, 4, 4), icon);
  EXPECT_EQ(s.GetPixelColor(3, 0), RGB(0, 255, 0));
}

TEST(Icon, SavedIconsLoadBack) {
  TIcon icon;
  Load(icon, IconFile({SmallIcon()}));
  TMemoryStream m;
  icon.SaveToStream(m);
  m.SetPosition(0);
  TIcon back;
  back.LoadFromStream(m);
  ASSERT_EQ(back.Width(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(back.MaskAt(x, y), icon.MaskAt(x, y));
      if (!icon.MaskAt(x, y)) {
        EXPECT_EQ(back.ColorAt(x, y), icon.ColorAt(x, y));
      }
    }
}

TEST(Icon, DamagedFilesAreRefused) {
  std::vector<std::vector<uint8_t>> cases;
  cases.push_back({0, 0, 2, 0, 1, 0});  // a cursor file, not an icon
  cases.push_back({0, 0, 1, 0, 0, 0});  // no images
  cases.push_back({0, 0, 1, 0, 5, 0});  // five entries announced, none there
  auto file = IconFile({SmallIcon()});
  auto cut = file;
  cut.resize(file.size() - 10);  // the entry reaches past the end
  cases.push_back(cut);
  auto badBits = file;
  badBits[6 + 16 + 14] = 3;  // bit count of the image header
  cases.push_back(badBits);
  auto noMask = IconFile({IconImage(
      8, 8, 4, {0, 0xFF0000}, [](int, int) { return 1u; }, [](int, int) { return false; }, false)});
  cases.push_back(noMask);  // only 32-bit images may leave the mask out
  std::vector<uint8_t> pngOnly = IconFile({{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}});
  cases.push_back(pngOnly);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    TIcon icon;
    EXPECT_THROW(Load(icon, cases[i]), EInvalidGraphic);
    EXPECT_TRUE(icon.Empty());
  }
}

}  // namespace icon_test
