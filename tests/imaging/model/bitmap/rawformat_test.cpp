#include "imaging/model/bitmap/imrawformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imutils.h"
#include "platform/classes.h"
#include "tests/imaging/model/render_test_support.h"

namespace rawformat_test {

using namespace rendertest;

namespace {

const TIMPixelFormatKind kFormats[] = {im1g, im8p, im8g, im16gray, im24RGB, im32f, imCMYK, imRGB48, imCIELab, im32RGBX};

// An image with pattern pixels and every drawing setting away from its default.
std::unique_ptr<TIMBitmap> Sample(TIMPixelFormatKind f, bool withAlpha, bool inFile = false, int32_t w = 5,
                                  int32_t h = 3) {
  auto b = New(w, h, f, inFile);
  uint32_t seed = 99u + f;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t i = 0; i < b->RowLength(); ++i) row[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  }
  b->ReleaseMappedRows();
  for (int32_t i = 0; i < b->GetPaletteCount(); ++i)
    b->SetPaletteEntry(i, TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x55), static_cast<uint8_t>(255 - i)});
  b->AllSet = true;
  b->QuantizeColors = 17;
  b->DisplayRangeLow = 12.5;
  b->DisplayRangeHigh = -3e7;
  b->ChannelOffsetRed = -4;
  b->ChannelOffsetGreen = 70000;
  b->ChannelOffsetBlue = std::numeric_limits<int32_t>::min();
  b->ChannelOffsetSpare = 9;
  b->AdjustColors = true;
  b->Contrast = -33;
  if (withAlpha) {
    TIMBitmap* a = b->GetAlphaBitmap();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) a->SetPixel8(x, y, static_cast<uint8_t>(17 * x + 40 * y));
    a->ReleaseMappedRows();
  }
  return b;
}

void ExpectSame(TIMBitmap& a, TIMBitmap& b) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  ASSERT_EQ(a.GetPixelFormat(), b.GetPixelFormat());
  EXPECT_EQ(PixelBytes(a), PixelBytes(b));
  ASSERT_EQ(a.GetPaletteCount(), b.GetPaletteCount());
  for (int32_t i = 0; i < a.GetPaletteCount(); ++i) EXPECT_EQ(a.Palette()[i], b.Palette()[i]);
  EXPECT_EQ(a.AllSet, b.AllSet);
  EXPECT_EQ(a.QuantizeColors, b.QuantizeColors);
  EXPECT_EQ(a.DisplayRangeLow, b.DisplayRangeLow);
  EXPECT_EQ(a.DisplayRangeHigh, b.DisplayRangeHigh);
  EXPECT_EQ(a.ChannelOffsetRed, b.ChannelOffsetRed);
  EXPECT_EQ(a.ChannelOffsetGreen, b.ChannelOffsetGreen);
  EXPECT_EQ(a.ChannelOffsetBlue, b.ChannelOffsetBlue);
  EXPECT_EQ(a.ChannelOffsetSpare, b.ChannelOffsetSpare);
  EXPECT_EQ(a.AdjustColors, b.AdjustColors);
  EXPECT_EQ(a.Contrast, b.Contrast);
  EXPECT_EQ(a.RowAlignment(), b.RowAlignment());
  ASSERT_EQ(a.HasAlphaBitmap(), b.HasAlphaBitmap());
  if (a.HasAlphaBitmap()) {
    EXPECT_EQ(PixelBytes(*a.GetAlphaBitmap()), PixelBytes(*b.GetAlphaBitmap()));
    EXPECT_EQ(a.GetAlphaBitmap()->AllSet, b.GetAlphaBitmap()->AllSet);
  }
}

std::vector<uint8_t> Save(TIMBitmap& b) {
  TMemoryStream s;
  b.SaveRawImage(nullptr, &s);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

void PutInt32(std::vector<uint8_t>& data, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets of the header fields of an image without palette.
constexpr size_t kVersionAt = 12, kPaletteCountAt = 16, kWidthAt = 20, kHeightAt = 24, kFormatAt = 28,
                 kQuantizeAt = 30, kLowAt = 34, kAlignmentAt = 71;

}  // namespace

TEST(RawImageFormat, RoundTripsEveryFormatThroughStreamsAndMemory) {
  for (TIMPixelFormatKind f : kFormats)
    for (bool withAlpha : {false, true})
      for (bool inFile : {false, true}) {
        SCOPED_TRACE(std::string(PixelFormatName(f)) + (withAlpha ? " alpha" : "") + (inFile ? " file" : ""));
        auto original = Sample(f, withAlpha, inFile);
        const std::vector<uint8_t> data = Save(*original);
        ASSERT_EQ(static_cast<int64_t>(data.size()), original->RawImageSize());

        TIMBitmap fromStream;
        TMemoryStream s;
        s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        s.SetPosition(0);
        ASSERT_TRUE(fromStream.LoadRawImage(nullptr, 0, &s));
        EXPECT_EQ(s.GetPosition(), s.GetSize());
        ExpectSame(*original, fromStream);

        std::vector<uint8_t> block(static_cast<size_t>(original->RawImageSize()));
        original->SaveRawImage(block.data(), nullptr);
        EXPECT_EQ(block, data);
        auto fromMemory = New(1, 1, im8g, inFile);
        ASSERT_TRUE(fromMemory->LoadRawImage(block.data(), block.size(), nullptr));
        ExpectSame(*original, *fromMemory);
      }
}

TEST(RawImageFormat, LayoutOfAPaletteImageWithAlpha) {
  auto b = Sample(im8p, true, false, 5, 3);
  const std::vector<uint8_t> data = Save(*b);
  const size_t rows = 3 * 8;       // 5 bytes padded to 32 bits
  const size_t alphaRows = 3 * 8;  // likewise
  EXPECT_EQ(data.size(), 12u + 4 + 4 + 768 + 4 + 4 + 1 + 1 + 4 + 8 + 8 + 16 + 1 + 4 + 4 + rows + 1 + alphaRows + 1);
  EXPECT_EQ(std::memcmp(data.data(), "TIMBITMAPRAW", 12), 0);
  EXPECT_EQ(data[16], 0);  // palette count 256, little-endian
  EXPECT_EQ(data[17], 1);
  EXPECT_EQ(data[20], 0);  // first palette entry: blue, green, red
  EXPECT_EQ(data[21], 0x55);
  EXPECT_EQ(data[22], 255);
  EXPECT_EQ(data[20 + 768], 5);  // width
  EXPECT_EQ(data[28 + 768], im8p);
  EXPECT_EQ(data[data.size() - 1], 0);  // alpha AllSet
}

TEST(RawImageFormat, RowAlignmentIsKeptAndRowsAreStoredAtIt) {
  auto b = Sample(im24RGB, false, false, 5, 2);
  b->SetRowAlignment(8);
  const std::vector<uint8_t> data = Save(*b);
  EXPECT_EQ(data.size(), static_cast<size_t>(kRawImageFixedHeaderSize + 2 * 15 + 1));
  TIMBitmap loaded;
  ASSERT_TRUE(loaded.LoadRawImage(data.data(), data.size(), nullptr));
  EXPECT_EQ(loaded.RowAlignment(), 8);
  EXPECT_EQ(loaded.RowLength(), 15);
  ExpectSame(*b, loaded);
}

TEST(RawImageFormat, LoadingWithoutAlphaDropsAnOldAlphaChannel) {
  auto plain = Sample(im8g, false);
  const std::vector<uint8_t> data = Save(*plain);
  auto target = Sample(im8g, true);  // same size and format: no reallocation
  ASSERT_TRUE(target->HasAlphaBitmap());
  ASSERT_TRUE(target->LoadRawImage(data.data(), data.size(), nullptr));
  EXPECT_FALSE(target->HasAlphaBitmap());
}

TEST(RawImageFormat, EmptyImageRoundTrips) {
  TIMBitmap empty;
  empty.Contrast = 5;
  const std::vector<uint8_t> data = Save(empty);
  auto target = Sample(im24RGB, true);
  ASSERT_TRUE(target->LoadRawImage(data.data(), data.size(), nullptr));
  EXPECT_TRUE(target->IsEmpty());
  EXPECT_EQ(target->Contrast, 5);
}

TEST(RawImageFormat, RefusedHeadersLeaveTheImageAsItWas) {
  auto good = Sample(im24RGB, true);
  const std::vector<uint8_t> valid = Save(*good);
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool byte;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"magic", 0, 'X', true},
      {"negative version", kVersionAt, -1, false},
      {"palette count above 256", kPaletteCountAt, 257, false},
      {"negative palette count", kPaletteCountAt, -1, false},
      {"zero width", kWidthAt, 0, false},
      {"negative height", kHeightAt, -3, false},
      {"pixel budget", kWidthAt, 1 << 20, false},
      {"no format", kFormatAt, 0, true},
      {"unknown format", kFormatAt, 11, true},
      {"no colours", kQuantizeAt, 0, false},
      {"too many colours", kQuantizeAt, 257, false},
      {"alignment not in bytes", kAlignmentAt, 12, false},
      {"alignment zero", kAlignmentAt, 0, false},
      {"alignment huge", kAlignmentAt, 1 << 30, false},
      {"rows missing", kHeightAt, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data = valid;
    if (c.byte) data[c.at] = static_cast<uint8_t>(c.value);
    else PutInt32(data, c.at, c.value);
    auto target = Sample(im8p, false, false, 2, 2);
    const auto before = PixelBytes(*target);
    EXPECT_FALSE(target->LoadRawImage(data.data(), data.size(), nullptr));
    EXPECT_EQ(target->GetPixelFormat(), im8p);
    EXPECT_EQ(PixelBytes(*target), before);
    TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    s.SetPosition(0);
    EXPECT_FALSE(target->LoadRawImage(nullptr, 0, &s));
    EXPECT_EQ(PixelBytes(*target), before);
  }
  std::vector<uint8_t> data = valid;
  std::memcpy(&data[kLowAt], &nan, 8);
  TIMBitmap target;
  EXPECT_FALSE(target.LoadRawImage(data.data(), data.size(), nullptr));
}

TEST(RawImageFormat, EveryShortenedFileIsRefused) {
  auto good = Sample(im16gray, true, false, 3, 2);
  const std::vector<uint8_t> valid = Save(*good);
  for (size_t n = 0; n < valid.size(); ++n) {
    TIMBitmap fromMemory;
    EXPECT_FALSE(fromMemory.LoadRawImage(valid.data(), n, nullptr)) << n;
    TMemoryStream s;
    s.WriteBuffer(valid.data(), static_cast<int64_t>(n));
    s.SetPosition(0);
    TIMBitmap fromStream;
    EXPECT_FALSE(fromStream.LoadRawImage(nullptr, 0, &s)) << n;
  }
  TIMBitmap whole;
  EXPECT_TRUE(whole.LoadRawImage(valid.data(), valid.size(), nullptr));
  EXPECT_FALSE(whole.LoadRawImage(nullptr, 0, nullptr));
}

TEST(RawImageFormat, SettingsOutsideWhatTheLoaderTakesAreSavedInTheirUsableForm) {
  // Colour counts are used held to 1..256 and a display range that is not a
  // number is off like an empty one: saved that way, the image loads back.
  struct Case {
    int32_t colours;
    double low, high;
    int32_t savedColours;
    double savedLow, savedHigh;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, nan, 200, 1, 0, 0},
      {-5, 10, inf, 1, 0, 0},
      {1000, 1, 2, 256, 1, 2},
      {256, -inf, -inf, 256, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    auto b = Sample(im8g, true);
    b->QuantizeColors = c.colours;
    b->DisplayRangeLow = c.low;
    b->DisplayRangeHigh = c.high;
    const std::vector<uint8_t> data = Save(*b);
    TIMBitmap loaded;
    ASSERT_TRUE(loaded.LoadRawImage(data.data(), data.size(), nullptr));
    EXPECT_EQ(loaded.QuantizeColors, c.savedColours);
    EXPECT_EQ(loaded.DisplayRangeLow, c.savedLow);
    EXPECT_EQ(loaded.DisplayRangeHigh, c.savedHigh);
    EXPECT_EQ(PixelBytes(loaded), PixelBytes(*b));
  }
}

}  // namespace rawformat_test
