// Shared pieces of the load/save wrapper tests: a component whose LZW
// coders are installed, pixel comparison, and the comparison with an
// outside tool's decode.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "imaging/io/gif/giflzw.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tifflzw.h"
#include "tests/imaging/io/codec_test_support.h"

namespace wraptest {

inline void InstallCoders() {
  InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, &GifLzwDecode, &GifLzwEncode);
}

// The channel differences of two images of the same size, pixel by pixel;
// false when the sizes differ.
inline bool ForEachDifference(TIMBitmap& a, TIMBitmap& b, const std::function<void(int, int, int)>& fn) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const TIMRGB p = a.GetPixelAsRGB(x, y), q = b.GetPixelAsRGB(x, y);
      fn(std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue));
    }
  return true;
}

// Largest channel difference, or 999 when the sizes differ.
inline int MaxDifference(TIMBitmap& a, TIMBitmap& b) {
  int worst = 0;
  const bool same = ForEachDifference(a, b, [&](int r, int g, int bl) { worst = std::max({worst, r, g, bl}); });
  return same ? worst : 999;
}

// Mean channel difference (chroma subsampling moves single edge pixels a
// long way; the mean says whether the picture came back).
inline double MeanDifference(TIMBitmap& a, TIMBitmap& b) {
  double sum = 0;
  if (!ForEachDifference(a, b, [&](int r, int g, int bl) { sum += r + g + bl; })) return 999;
  return sum / (3.0 * a.Width() * a.Height());
}

// Exact for lossless formats; a small mean difference for lossy ones.
inline void ExpectSamePicture(TIMBitmap& expected, TIMBitmap& actual, bool lossy) {
  if (lossy)
    EXPECT_LE(MeanDifference(expected, actual), 8.0);
  else
    EXPECT_EQ(MaxDifference(expected, actual), 0);
}

// The source picture of the tool tables, 32 pixels a side: colours across
// it and, in its alpha, every value from opaque to transparent plus whole
// opaque and transparent rows (a soft edge).
inline constexpr int32_t kToolSide = 32;
inline TIMRGB ToolSourceColour(int32_t x, int32_t y) {
  return Rgb(uint8_t(x * 255 / (kToolSide - 1)), uint8_t((x / 4 + y / 4) % 2 ? 200 : 40),
             uint8_t((x * y + 7 * y) % 251));
}
inline uint8_t ToolSourceAlpha(int32_t x, int32_t y) {
  if (y < 2) return 255;
  if (y >= kToolSide - 2) return 0;
  return uint8_t((x * 8 + y * 3) % 256);
}

// Writes the source picture into `folder` as the tools take it: rgb.ppm
// (colour), rgba.pam and rgba.png (with alpha, the PNG by ImageMagick).
inline void WriteToolSources(const std::string& folder) {
  auto colour = MakeRgb(kToolSide, kToolSide, ToolSourceColour);
  std::vector<uint8_t> alpha;
  for (int32_t y = 0; y < kToolSide; ++y)
    for (int32_t x = 0; x < kToolSide; ++x) alpha.push_back(ToolSourceAlpha(x, y));
  WriteFileBytes(folder + "/rgb.ppm", PpmOf(*colour));
  WriteFileBytes(folder + "/rgba.pam", PamOf(*colour, alpha));
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + folder + "/rgba.pam' png32:'" + folder + "/rgba.png'"));
}

// Replaces every `key` in `text` by `value`.
inline std::string Fill(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// An outside tool's decode of `file`: `command` ({OUT} the file, {REF}
// where the tool writes a PNM or PAM picture), or ImageMagick's when empty.
inline ToolPicture ToolReference(const std::string& command, const std::string& file, const std::string& ref) {
  std::string c = command.empty() ? std::string(kMagickConvert) + " '{OUT}[0]' -depth 8 pam:'{REF}'" : command;
  c = Fill(Fill(c, "{OUT}", file), "{REF}", ref);
  EXPECT_TRUE(RunCommand(c)) << c;
  return ParseToolPicture(ReadFileBytes(ref));
}

// Colours within `tolerance` wherever the reference is not transparent;
// alpha within it too where the reference has alpha, none where it has none.
inline void ExpectToolPicture(TIMBitmap& ours, const ToolPicture& ref, int tolerance) {
  ASSERT_TRUE(ref.Ok);
  ASSERT_EQ(ours.Width(), ref.Width);
  ASSERT_EQ(ours.Height(), ref.Height);
  TIMBitmap* alpha = ours.HasAlphaBitmap() ? ours.GetAlphaBitmap() : nullptr;
  int worstColour = 0, worstAlpha = 0;
  for (int32_t y = 0; y < ref.Height; ++y)
    for (int32_t x = 0; x < ref.Width; ++x) {
      const size_t i = size_t(y) * size_t(ref.Width) + size_t(x);
      const int expectedAlpha = ref.Alpha.empty() ? 255 : ref.Alpha[i];
      const int actualAlpha = alpha != nullptr ? alpha->GetPixelAsRGB(x, y).Red : 255;
      worstAlpha = std::max(worstAlpha, std::abs(expectedAlpha - actualAlpha));
      if (expectedAlpha == 0) continue;
      const TIMRGB p = ours.GetPixelAsRGB(x, y), q = ref.Pixels[i];
      worstColour =
          std::max({worstColour, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
    }
  EXPECT_LE(worstColour, tolerance);
  EXPECT_LE(worstAlpha, tolerance);
}

}  // namespace wraptest
