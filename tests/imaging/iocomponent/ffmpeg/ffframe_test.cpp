// Frames to BGR: what the converter refuses (before reading a byte of it)
// and what it makes of pictures whose colours are known.
#include "imaging/iocomponent/ffmpeg/ffframe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ffframe_test {

namespace {

// A frame of `format`, w x h, its planes filled with the given byte values
// (one per plane), each line `pad` bytes longer than needed.
struct TTestFrame {
  std::vector<uint8_t> Planes[4];
  TVideoFramePlanes Frame;
};

TTestFrame MakeFrame(const char* format, int32_t w, int32_t h, std::vector<uint8_t> fill, int32_t pad = 3) {
  TTestFrame t;
  t.Frame.Width = w;
  t.Frame.Height = h;
  t.Frame.PixelFormat = FramePixelFormatByName(format);
  for (int32_t p = 0; p < 4; ++p) {
    const int32_t line = FrameMinLineSize(t.Frame.PixelFormat, w, p);
    const bool palette = p == 1 && std::strcmp(format, "pal8") == 0;
    if (line <= 0 && !palette) continue;
    const int32_t stride = palette ? 1 : line + pad;
    t.Planes[p].assign(FramePlaneBytesNeeded(t.Frame.PixelFormat, h, stride, p),
                       p < static_cast<int32_t>(fill.size()) ? fill[p] : 0);
    t.Frame.Data[p] = t.Planes[p].data();
    t.Frame.LineSize[p] = palette ? 0 : stride;
    t.Frame.PlaneBytes[p] = t.Planes[p].size();
  }
  return t;
}

// Every pixel of Out within `tolerance` of (b, g, r).
void ExpectAll(const TBgrFrame& out, int b, int g, int r, int tolerance, const char* what) {
  ASSERT_FALSE(out.IsEmpty()) << what;
  EXPECT_EQ(out.Stride % 4, 0) << what;
  EXPECT_GE(out.Stride, out.Width * 3) << what;
  for (int32_t y = 0; y < out.Height; ++y)
    for (int32_t x = 0; x < out.Width; ++x) {
      const uint8_t* px = out.Row(y) + x * 3;
      ASSERT_LE(std::abs(px[0] - b), tolerance) << what << " at " << x << "," << y;
      ASSERT_LE(std::abs(px[1] - g), tolerance) << what << " at " << x << "," << y;
      ASSERT_LE(std::abs(px[2] - r), tolerance) << what << " at " << x << "," << y;
    }
}

TEST(FrameConvert, KnownColoursComeOutAsBgrRows) {
  struct TCase {
    const char* Format;
    std::vector<uint8_t> Fill;
    int B, G, R, Tolerance;
  };
  // Odd sizes, so that subsampled chroma planes have rounded-up rows.
  const TCase cases[] = {
      {"gray", {77}, 77, 77, 77, 0},
      {"yuv420p", {81, 90, 240}, 0, 0, 255, 2},      // red in studio range
      {"yuv422p", {145, 54, 34}, 0, 255, 0, 2},      // green
      {"nv12", {126, 128}, 128, 128, 128, 2},       // interleaved chroma plane, mid gray
      {"yuvj420p", {255, 128, 128}, 255, 255, 255, 1},
  };
  for (const TCase& c : cases) {
    TTestFrame t = MakeFrame(c.Format, 7, 5, c.Fill);
    TFrameConverter converter;
    TBgrFrame out;
    ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk) << c.Format;
    EXPECT_EQ(out.Width, 7);
    EXPECT_EQ(out.Height, 5);
    ExpectAll(out, c.B, c.G, c.R, c.Tolerance, c.Format);
  }
}

TEST(FrameConvert, PackedRgbAndPaletteKeepEveryValue) {
  // A 5 x 3 rgb24 picture of distinct values; bgr24 is the same bytes swapped.
  TTestFrame rgb = MakeFrame("rgb24", 5, 3, {0}, 1);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint8_t* px = rgb.Planes[0].data() + y * rgb.Frame.LineSize[0] + x * 3;
      px[0] = static_cast<uint8_t>(10 * x + y);  // red
      px[1] = static_cast<uint8_t>(100 + x);
      px[2] = static_cast<uint8_t>(200 + y);
    }
  TFrameConverter converter;
  TBgrFrame out;
  ASSERT_EQ(converter.Convert(rgb.Frame, out), TFrameConvertResult::fcOk);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const uint8_t* px = out.Row(y) + x * 3;
      EXPECT_EQ(px[0], 200 + y);
      EXPECT_EQ(px[1], 100 + x);
      EXPECT_EQ(px[2], 10 * x + y);
    }

  // A palette picture: index 3 everywhere, entry 3 = (r 9, g 8, b 7).
  TTestFrame pal = MakeFrame("pal8", 6, 2, {3, 0});
  const uint32_t entry = 0xFF000000u | (9u << 16) | (8u << 8) | 7u;
  std::memcpy(pal.Planes[1].data() + 3 * 4, &entry, 4);
  ASSERT_EQ(converter.Convert(pal.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 7, 8, 9, 0, "pal8");
}

TEST(FrameConvert, FullRangeFlagIsHonouredAndNotCarriedToTheNextFrame) {
  // Luma 235 is white in studio range and 235 gray in full range.
  TTestFrame t = MakeFrame("yuv420p", 4, 4, {235, 128, 128});
  TFrameConverter converter;
  TBgrFrame out;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 255, 255, 255, 1, "studio");
  t.Frame.FullRange = true;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 235, 235, 235, 1, "full");
  t.Frame.FullRange = false;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 255, 255, 255, 1, "studio again");
}

TEST(FrameConvert, InconsistentFramesAreRefusedAndLeaveTheOutputAlone) {
  struct TCase {
    const char* Name;
    const char* Format;
    void (*Spoil)(TTestFrame&);
    TFrameConvertResult Expected;
  };
  using R = TFrameConvertResult;
  const TCase cases[] = {
      {"unknown format", "yuv420p", [](TTestFrame& t) { t.Frame.PixelFormat = 100000; }, R::fcBadFormat},
      {"negative format", "yuv420p", [](TTestFrame& t) { t.Frame.PixelFormat = -1; }, R::fcBadFormat},
      {"no width", "yuv420p", [](TTestFrame& t) { t.Frame.Width = 0; }, R::fcBadSize},
      {"negative height", "yuv420p", [](TTestFrame& t) { t.Frame.Height = -5; }, R::fcBadSize},
      {"past the budget", "gray",
       [](TTestFrame& t) {
         t.Frame.Width = 1 << 15;
         t.Frame.Height = 1 << 14;
       },
       R::fcBadSize},
      {"line shorter than the width", "rgb24", [](TTestFrame& t) { t.Frame.LineSize[0] = 3 * 8 - 1; }, R::fcBadPlanes},
      {"negative line", "rgb24", [](TTestFrame& t) { t.Frame.LineSize[0] = -40; }, R::fcBadPlanes},
      {"luma a byte short", "yuv420p", [](TTestFrame& t) { --t.Frame.PlaneBytes[0]; }, R::fcBadPlanes},
      {"chroma row missing", "yuv420p",
       [](TTestFrame& t) { t.Frame.PlaneBytes[2] -= static_cast<size_t>(t.Frame.LineSize[2]); }, R::fcBadPlanes},
      {"chroma plane missing", "yuv420p", [](TTestFrame& t) { t.Frame.Data[1] = nullptr; }, R::fcBadPlanes},
      {"palette missing", "pal8", [](TTestFrame& t) { t.Frame.Data[1] = nullptr; }, R::fcBadPlanes},
      {"palette short", "pal8", [](TTestFrame& t) { t.Frame.PlaneBytes[1] = 1023; }, R::fcBadPlanes},
      {"taller than its bytes", "gray", [](TTestFrame& t) { t.Frame.Height += 1; }, R::fcBadPlanes},
  };
  for (const TCase& c : cases) {
    TTestFrame t = MakeFrame(c.Format, 8, 6, {16, 128, 128});
    c.Spoil(t);
    TFrameConverter converter;
    TBgrFrame out;
    out.Width = 1;
    out.Height = 1;
    out.Stride = 4;
    out.Pixels = {1, 2, 3, 0};
    EXPECT_EQ(converter.Convert(t.Frame, out), c.Expected) << c.Name;
    EXPECT_EQ(out.Width, 1) << c.Name;
    EXPECT_EQ(out.Pixels, (std::vector<uint8_t>{1, 2, 3, 0})) << c.Name;
  }
  // A hardware surface names no bytes at all.
  TTestFrame hw = MakeFrame("yuv420p", 8, 6, {16, 128, 128});
  hw.Frame.PixelFormat = FramePixelFormatByName("vaapi");
  TBgrFrame out;
  TFrameConverter converter;
  EXPECT_EQ(converter.Convert(hw.Frame, out), TFrameConvertResult::fcBadFormat);
}

}  // namespace

}  // namespace ffframe_test
