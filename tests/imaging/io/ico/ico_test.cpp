#include <gtest/gtest.h>

#include "../codec_test_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/model/mask/immask.h"

namespace ico_test {

namespace {

class IcoTest : public ::testing::Test {};

// One image of an icon or cursor file: directory fields and the data
// (info header, palette, XOR rows, AND rows) as given.
struct IconImage {
  uint8_t Width = 2;
  uint8_t Height = 2;
  uint8_t Colours = 0;
  uint16_t Word4 = 1;   // planes / hot spot X
  uint16_t Word6 = 0;   // bit count / hot spot Y
  int32_t HeaderWidth = 2;
  int32_t HeaderHeight = 4;
  uint16_t HeaderBits = 1;
  std::vector<TIMRGB> Palette;
  Bytes Xor;
  Bytes And;
};

Bytes MakeIconFile(uint16_t type, const std::vector<IconImage>& images, size_t lead = 0) {
  Bytes b(lead, 0xEE);
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint32_t>(images.size()));
  std::vector<Bytes> datas;
  for (const IconImage& im : images) {
    Bytes d;
    Put32(d, 40);
    Put32(d, static_cast<uint32_t>(im.HeaderWidth));
    Put32(d, static_cast<uint32_t>(im.HeaderHeight));
    Put16(d, 1);
    Put16(d, im.HeaderBits);
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    for (const TIMRGB& c : im.Palette) PutLe(d, static_cast<uint32_t>(PackRGB(c)), 4);
    d.insert(d.end(), im.Xor.begin(), im.Xor.end());
    d.insert(d.end(), im.And.begin(), im.And.end());
    datas.push_back(d);
  }
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImage& im = images[i];
    b.push_back(im.Width);
    b.push_back(im.Height);
    b.push_back(im.Colours);
    b.push_back(0);
    Put16(b, im.Word4);
    Put16(b, im.Word6);
    Put32(b, static_cast<uint32_t>(datas[i].size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(datas[i].size());
  }
  for (const Bytes& d : datas) b.insert(b.end(), d.begin(), d.end());
  return b;
}

struct IconRead {
  TIMBitmap Bitmap;
  std::unique_ptr<TIMMask> Mask;
  TIOParamsVals Params;
  TestProgress Progress;
};

std::unique_ptr<IconRead> ReadIcon(const Bytes& file, bool cursor = false, int32_t index = 0, size_t lead = 0) {
  auto r = std::make_unique<IconRead>();
  r->Params.IcoImageIndex = r->Params.CurImageIndex = index;
  auto s = StreamOf(file);
  s->SetPosition(static_cast<int64_t>(lead));
  if (cursor)
    ReadCurStream(*s, r->Bitmap, r->Params, false, r->Mask, r->Progress.Record, false);
  else
    ReadIcoStream(*s, r->Bitmap, r->Params, false, r->Mask, r->Progress.Record, false);
  return r;
}

// 2 x 2 one-bit icon: bottom row XOR 1 0, AND 1 0; top row XOR 0 1, AND 1 1.
IconImage MonoIcon() {
  IconImage im;
  im.Palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
  im.Xor = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  im.And = {0x80, 0, 0, 0, 0xC0, 0, 0, 0};
  return im;
}

TEST_F(IcoTest, MonoIconOverWhiteBackground) {
  auto r = ReadIcon(MakeIconFile(1, {MonoIcon()}));
  ASSERT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Bitmap.GetPixelFormat(), im1g);
  // Top row: transparent (XOR 0) white, inverting (XOR 1) black.
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 0, 0));
  // Bottom row: inverting at x 0, opaque black at x 1.
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 1), Rgb(0, 0, 0));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 1), Rgb(0, 0, 0));
  ASSERT_TRUE(r->Mask);
  EXPECT_EQ(r->Mask->GetPixel(0, 0), 0);
  EXPECT_EQ(r->Mask->GetPixel(1, 0), 0);
  EXPECT_EQ(r->Mask->GetPixel(0, 1), 0);
  EXPECT_EQ(r->Mask->GetPixel(1, 1), 255);
  EXPECT_EQ(r->Params.BitsPerSample, 1);
}

IconImage TrueColourIcon(uint8_t alpha0, uint8_t alpha1, Bytes andRows) {
  IconImage im;
  im.Width = 2;
  im.Height = 1;
  im.HeaderHeight = 2;
  im.HeaderBits = 32;
  im.Xor = {1, 2, 3, alpha0, 4, 5, 6, alpha1};
  im.And = std::move(andRows);
  return im;
}

TEST_F(IcoTest, ZeroAlphaTakesTransparencyFromTheAndMask) {
  auto r = ReadIcon(MakeIconFile(1, {TrueColourIcon(0, 0, {0x40, 0, 0, 0})}));
  ASSERT_TRUE(r->Mask);
  EXPECT_EQ(r->Mask->GetPixel(0, 0), 255);
  EXPECT_EQ(r->Mask->GetPixel(1, 0), 0);
  EXPECT_EQ(r->Bitmap.GetPixel24(1, 0), (TIMRGB{4, 5, 6}));
}

TEST_F(IcoTest, OpaqueAlphaGivesNoMask) {
  auto r = ReadIcon(MakeIconFile(1, {TrueColourIcon(255, 255, {0xC0, 0, 0, 0})}));
  EXPECT_EQ(r->Progress.Flag(), 0);
  EXPECT_FALSE(r->Mask);
  EXPECT_EQ(r->Params.SamplesPerPixel, 4);
}

TEST_F(IcoTest, EntriesWithoutSizeAreSkipped) {
  IconImage unsized = MonoIcon();
  unsized.Width = 0;
  IconImage sized = TrueColourIcon(255, 255, {0, 0, 0, 0});
  auto r = ReadIcon(MakeIconFile(1, {unsized, sized}));
  EXPECT_EQ(r->Bitmap.GetWidth(), 2);
  EXPECT_EQ(r->Bitmap.GetHeight(), 1);
  EXPECT_EQ(r->Params.IcoSizes[0].Width, 2);
  EXPECT_EQ(r->Params.IcoSizes[0].Height, 1);
  EXPECT_EQ(r->Params.IcoBitCounts[0], 24);  // no bit count, no colour count
  // The entry without a size (256 pixels) counts after the sized ones.
  EXPECT_EQ(r->Params.IcoSizes[1].Width, 256);
  auto after = ReadIcon(MakeIconFile(1, {unsized, sized}), false, 1);
  EXPECT_EQ(after->Progress.Flag(), 0);
  EXPECT_EQ(after->Params.BitsPerSample, 1);
  EXPECT_FALSE(after->Bitmap.IsEmpty());
  // An index past every entry is a failure, not an empty picture.
  auto beyond = ReadIcon(MakeIconFile(1, {unsized, sized}), false, 2);
  EXPECT_NE(beyond->Progress.Flag(), 0);
  EXPECT_TRUE(beyond->Bitmap.IsEmpty());
}

TEST_F(IcoTest, IndexedIconUsesBackgroundForTransparentPixels) {
  IconImage im;
  im.Width = 3;
  im.Height = 1;
  im.HeaderWidth = 3;
  im.HeaderHeight = 2;
  im.HeaderBits = 4;
  im.Palette.assign(16, Rgb(0, 0, 0));
  im.Palette[2] = Rgb(200, 0, 0);
  im.Xor = {0x22, 0x20, 0, 0};
  im.And = {0x40, 0, 0, 0};
  auto r = ReadIcon(MakeIconFile(1, {im}));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(200, 0, 0));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), Rgb(255, 255, 255));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(2, 0), Rgb(200, 0, 0));
  ASSERT_TRUE(r->Mask);
  EXPECT_EQ(r->Mask->GetPixel(1, 0), 0);
}

TEST_F(IcoTest, CursorHotSpotAndPaddedPalette) {
  IconImage im;
  im.Width = 2;
  im.Height = 1;
  im.Colours = 3;
  im.Word4 = 5;
  im.Word6 = 7;
  im.HeaderHeight = 2;
  im.HeaderBits = 8;
  im.Palette = {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)};
  im.Xor = {2, 250, 0, 0};  // index 250 lies beyond the three colours
  im.And = {0, 0, 0, 0};
  auto r = ReadIcon(MakeIconFile(2, {im}), true);
  ASSERT_EQ(r->Progress.Flag(), 0);
  EXPECT_EQ(r->Params.CurHotSpotX, 5);
  EXPECT_EQ(r->Params.CurHotSpotY, 7);
  EXPECT_EQ(r->Params.ColorMapCount, 3);
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(0, 0), Rgb(3, 3, 3));
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(1, 0), Rgb(0, 0, 0));
  ASSERT_TRUE(r->Mask);  // cursors keep their mask
  EXPECT_FALSE(r->Mask->AllSet);
}

struct IconFault {
  const char* Name;
  bool Cursor;
  std::function<IconImage()> Image;
  const char* Tag;  // "" when the file is read without failure
};

class IcoFaults : public IcoTest, public ::testing::WithParamInterface<IconFault> {};

TEST_P(IcoFaults, RefusedOrReadSafely) {
  const IconFault& c = GetParam();
  auto r = ReadIcon(MakeIconFile(c.Cursor ? 2 : 1, {c.Image()}), c.Cursor);
  EXPECT_EQ(r->Progress.Flag(), *c.Tag != 0 ? 1 : 0);
  EXPECT_EQ(LastIOErrorTag(), c.Tag);
  if (*c.Tag != 0) {
    EXPECT_TRUE(r->Bitmap.IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IcoFaults,
    ::testing::Values(
        IconFault{"icoNegativeHeaderWidth", false,
                  [] {
                    IconImage im = MonoIcon();
                    im.HeaderWidth = -3;  // differs from the entry: the header's size is taken
                    return im;
                  },
                  "bad-size"},
        IconFault{"curWidthFromHugeHeader", true,
                  [] {
                    IconImage im = MonoIcon();
                    im.Width = 0;
                    im.HeaderWidth = 100000;
                    return im;
                  },
                  "format-limit"},
        IconFault{"curNegativeHeaderHeight", true,
                  [] {
                    IconImage im = MonoIcon();
                    im.Height = 0;
                    im.HeaderHeight = -8;
                    return im;
                  },
                  "bad-size"},
        IconFault{"noBitCountAnywhere", false,
                  [] {
                    IconImage im = MonoIcon();
                    im.HeaderBits = 0;
                    return im;
                  },
                  "no-bit-count"},
        IconFault{"truncatedData", false,
                  [] {
                    IconImage im = MonoIcon();
                    im.And.clear();
                    im.Xor.resize(2);
                    return im;
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// An entry whose data would start past the end of the file holds no picture:
// the reader's cursor refuses the seek instead of reading zeros there.
TEST_F(IcoTest, EntryOffsetPastTheEndIsTruncated) {
  for (const bool cursor : {false, true}) {
    std::vector<uint8_t> file = MakeIconFile(cursor ? 2 : 1, {MonoIcon()});
    file[6 + 12] = 0xF0;  // the first entry's data offset
    file[6 + 13] = 0xFF;
    auto r = ReadIcon(file, cursor);
    EXPECT_EQ(r->Progress.Flag(), 1) << cursor;
    EXPECT_EQ(LastIOErrorTag(), std::string("truncated")) << cursor;
  }
}

TEST_F(IcoTest, ColourRowsTheFileCannotHoldAreRefused) {
  // An entry without a size takes the info header's: 2048 x 2048 at 32 bits
  // is 16 MB of colour rows, of which the file holds 100 bytes.
  IconImage big;
  big.Width = big.Height = 0;
  big.HeaderWidth = 2048;
  big.HeaderHeight = 4096;
  big.HeaderBits = 32;
  big.Word6 = 32;
  big.Xor.assign(100, 0x80);
  auto r = ReadIcon(MakeIconFile(1, {big}));
  EXPECT_EQ(r->Progress.Flag(), 1);
  EXPECT_EQ(LastIOErrorTag(), "truncated");
  EXPECT_NE(LastIOErrorMessage().find("holds 100 of the 16777216 bytes"), std::string::npos) << LastIOErrorMessage();
  EXPECT_TRUE(r->Bitmap.IsEmpty());
  // A 2 x 2 icon missing its last colour row loads, the row blank.
  IconImage small;
  small.HeaderBits = 32;
  small.Word6 = 32;
  small.Xor.assign(8, 0x80);
  auto s = ReadIcon(MakeIconFile(1, {small}));
  EXPECT_EQ(s->Progress.Flag(), 0) << LastIOErrorMessage();
  EXPECT_NE(LastIODamage().find("8 of the 16 bytes"), std::string::npos) << LastIODamage();
}

TEST_F(IcoTest, ContentTests) {
  const Bytes icon = MakeIconFile(1, {MonoIcon()});
  const Bytes cursor = MakeIconFile(2, {MonoIcon()});
  auto s = StreamOf(icon);
  EXPECT_TRUE(IsIcoStream(*s));
  EXPECT_FALSE(IsCurStream(*s));
  EXPECT_EQ(s->GetPosition(), 0);
  auto c = StreamOf(cursor);
  EXPECT_TRUE(IsCurStream(*c));
  Bytes badOffset = icon;
  badOffset[6 + 12] = 3;  // data offset inside the directory
  EXPECT_FALSE(IsIcoStream(*StreamOf(badOffset)));
  Bytes manyEntries = icon;
  manyEntries[4] = 0xFF;  // entries past the end of the stream
  EXPECT_FALSE(IsIcoStream(*StreamOf(manyEntries)));
  EXPECT_FALSE(IsIcoStream(*StreamOf(Bytes(icon.begin(), icon.begin() + 22))));
}

// ---- Writer ----------------------------------------------------------------------------

std::unique_ptr<TIMBitmap> IconPicture(int32_t size) {
  auto image = MakeRgb(size, size, [](int32_t x, int32_t y) { return PaletteColour((x / 4 + y / 4) % 6 + 2); });
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) image->SetAlphaAt(x, y, x < size / 4 ? 0 : 255);
  return image;
}

Bytes WriteIcon(TIMBitmap& image, TIOParamsVals& params, std::vector<int32_t> bits, std::vector<TIOIcoSize> sizes,
                TestProgress& p, size_t lead = 0) {
  TMemoryStream s;
  const Bytes pad(lead, 0xEE);
  if (lead > 0) s.WriteBuffer(pad.data(), static_cast<int64_t>(lead));
  WriteIcoStream(s, image, params, bits, sizes, p.Record);
  return BytesOf(s);
}

TEST_F(IcoTest, WrittenSizesAndDepthsReadBack) {
  auto image = IconPicture(48);
  TIOParamsVals params;
  TestProgress p;
  const Bytes file = WriteIcon(*image, params, {4, 32}, {{16, 16}, {32, 32}}, p, 5);
  ASSERT_EQ(p.Flag(), 0);
  auto s = StreamOf(file);
  s->SetPosition(5);
  EXPECT_TRUE(IsIcoStream(*s));
  for (int32_t index : {0, 1}) {
    auto r = ReadIcon(file, false, index, 5);
    ASSERT_EQ(r->Progress.Flag(), 0);
    EXPECT_EQ(r->Params.IcoSizes[0].Width, 16);
    EXPECT_EQ(r->Params.IcoBitCounts[0], 4);
    EXPECT_EQ(r->Params.IcoSizes[1].Width, 32);
    EXPECT_EQ(r->Params.IcoBitCounts[1], 32);
    const int32_t side = index == 0 ? 16 : 32;
    ASSERT_EQ(r->Bitmap.GetWidth(), side);
    ASSERT_TRUE(r->Mask);
    EXPECT_EQ(r->Mask->GetPixel(0, side / 2), 0);
    EXPECT_EQ(r->Mask->GetPixel(side - 1, side / 2), 255);
  }
}

TEST_F(IcoTest, DefaultParametersGiveOneEightBitIcon) {
  auto image = IconPicture(64);
  TIOParamsVals params;
  TestProgress p;
  const std::vector<int32_t> bits(params.IcoBitCounts.begin(), params.IcoBitCounts.begin() + 1);
  const Bytes file = WriteIcon(*image, params, bits, {params.IcoSizes[0]}, p);
  ASSERT_EQ(p.Flag(), 0);
  ASSERT_GT(file.size(), 22u + 40 + 1024);
  EXPECT_EQ(file[4], 1);  // one icon
  EXPECT_EQ(file[6], 64);
  EXPECT_EQ(file[8], 255);  // colour count
  const size_t pixels = 22 + 40 + 1024;
  // Bottom row, first pixel: transparent, index 0; last pixel opaque.
  EXPECT_EQ(file[pixels], 0);
  EXPECT_NE(file[pixels + 63], 0);
  auto r = ReadIcon(file);
  EXPECT_EQ(r->Params.BitsPerSample, 8);
  EXPECT_EQ(r->Bitmap.GetPixelAsRGB(40, 10), image->GetPixelAsRGB(40, 10));
}

TEST_F(IcoTest, AbortBetweenIconsKeepsTheFinishedOnes) {
  auto image = IconPicture(32);
  TIOParamsVals params;
  TestProgress p;
  p.Record.OnProgress = [&](TObject*, int32_t per) {
    if (per > 0) p.Abort = 1;
  };
  const Bytes file = WriteIcon(*image, params, {32, 32, 32}, {{16, 16}, {24, 24}, {32, 32}}, p);
  EXPECT_EQ(p.Flag(), 1);
  EXPECT_EQ(file[4], 1);  // the directory names the one icon written
  auto r = ReadIcon(file);
  EXPECT_EQ(r->Bitmap.GetWidth(), 16);
}

TEST_F(IcoTest, WriterRefusesIconsWithoutSize) {
  auto image = IconPicture(8);
  TIOParamsVals params;
  TestProgress p;
  const Bytes file = WriteIcon(*image, params, {8}, {{0, 16}}, p);
  EXPECT_EQ(p.Flag(), 1);
  EXPECT_TRUE(file.empty());
}

}  // namespace

}  // namespace ico_test
