// The preset frame pictures: four PNG file images in constant data with the
// rectangle inside each frame. Each must decode to its stated size and
// colour type and carry exactly the chunks the pictures are made with.
#include "imaging/dialogs/impresetimages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "tests/imaging/view/display/viewlayers_fixture.h"
#include "tests/support/temp_folder.h"

namespace presetimages_test {

namespace {

struct PresetExpectation {
  int32_t size;
  int32_t width, height;
  uint8_t colourType;
  TRect inner;
  std::vector<std::string> chunks;
};

const PresetExpectation kExpected[] = {
    {9376, 162, 159, 6, {18, 29, 140, 119}, {"IHDR", "bKGD", "pHYs", "IDAT", "IEND"}},
    {1055, 112, 100, 2, {13, 1, 95, 98}, {"IHDR", "bKGD", "pHYs", "IDAT", "IEND"}},
    {1252, 163, 108, 3, {30, 14, 147, 92}, {"IHDR", "PLTE", "tRNS", "bKGD", "pHYs", "IDAT", "IEND"}},
    {3329, 150, 150, 3, {17, 17, 131, 131}, {"IHDR", "PLTE", "bKGD", "pHYs", "IDAT", "IEND"}},
};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct Chunk {
  std::string type;
  const uint8_t* data;
  uint32_t length;
};

// Walks the chunks of a file image, every length checked against the bytes
// left; several IDAT chunks in a row count as one.
std::vector<Chunk> WalkChunks(const uint8_t* data, int32_t size) {
  std::vector<Chunk> out;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return out;
  int64_t at = 8;
  while (at + 12 <= size) {
    const uint32_t length = Be32(data + at);
    if (at + 12 + int64_t{length} > size) break;
    Chunk c{std::string(reinterpret_cast<const char*>(data + at + 4), 4), data + at + 8, length};
    if (!(c.type == "IDAT" && !out.empty() && out.back().type == "IDAT")) out.push_back(c);
    at += 12 + int64_t{length};
  }
  EXPECT_EQ(at, size) << "bytes after the last whole chunk";
  return out;
}

class PresetImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLayersIO();
    StartupPresetImages();
  }
  void TearDown() override { ShutdownPresetImages(); }
};

TEST_F(PresetImagesTest, FourEntriesLieOneAfterAnotherInTheirOrder) {
  ASSERT_NE(PresetImages, nullptr);
  ASSERT_EQ(PresetImages->size(), 4u);
  const uint8_t* at = kPresetImageBytes;
  for (size_t i = 0; i < 4; ++i) {
    const TIMPresetImage& p = *(*PresetImages)[i];
    EXPECT_EQ(p.DataSize, kExpected[i].size) << i;
    EXPECT_EQ(p.Data, at) << i;
    EXPECT_EQ(p.FileKind, ioPNG) << i;
    EXPECT_EQ(p.InnerRect.Left, kExpected[i].inner.Left) << i;
    EXPECT_EQ(p.InnerRect.Top, kExpected[i].inner.Top) << i;
    EXPECT_EQ(p.InnerRect.Right, kExpected[i].inner.Right) << i;
    EXPECT_EQ(p.InnerRect.Bottom, kExpected[i].inner.Bottom) << i;
    at += p.DataSize;
  }
  EXPECT_EQ(at, kPresetImageBytes + sizeof(kPresetImageBytes));
  ShutdownPresetImages();
  EXPECT_EQ(PresetImages, nullptr);
}

TEST_F(PresetImagesTest, EachDecodesThroughThePngReaderToItsSize) {
  for (size_t i = 0; i < 4; ++i) {
    const TIMPresetImage& p = *(*PresetImages)[i];
    TImagingIO io;
    io.LoadFromBuffer(p.Data, p.DataSize, p.FileKind);
    EXPECT_EQ(io.AbortFlag.load(), 0) << i;
    ASSERT_NE(io.WorkBitmap(), nullptr);
    EXPECT_EQ(io.WorkBitmap()->Width(), kExpected[i].width) << i;
    EXPECT_EQ(io.WorkBitmap()->Height(), kExpected[i].height) << i;
    // The inner area lies inside the picture.
    EXPECT_LE(p.InnerRect.Right, kExpected[i].width) << i;
    EXPECT_LE(p.InnerRect.Bottom, kExpected[i].height) << i;
  }
}

TEST_F(PresetImagesTest, ChunksHeaderAndResolutionAreThoseOfThePictures) {
  for (size_t i = 0; i < 4; ++i) {
    const TIMPresetImage& p = *(*PresetImages)[i];
    const std::vector<Chunk> chunks = WalkChunks(p.Data, p.DataSize);
    std::vector<std::string> types;
    for (const Chunk& c : chunks) types.push_back(c.type);
    EXPECT_EQ(types, kExpected[i].chunks) << i;
    ASSERT_GE(chunks.size(), 3u);
    const Chunk& ihdr = chunks[0];
    ASSERT_EQ(ihdr.length, 13u);
    EXPECT_EQ(Be32(ihdr.data), static_cast<uint32_t>(kExpected[i].width));
    EXPECT_EQ(Be32(ihdr.data + 4), static_cast<uint32_t>(kExpected[i].height));
    EXPECT_EQ(ihdr.data[8], 8) << "bit depth of " << i;
    EXPECT_EQ(ihdr.data[9], kExpected[i].colourType) << i;
    for (const Chunk& c : chunks) {
      if (c.type == "pHYs") {
        ASSERT_EQ(c.length, 9u);
        EXPECT_EQ(Be32(c.data), 11811u);
        EXPECT_EQ(Be32(c.data + 4), 11811u);
        EXPECT_EQ(c.data[8], 1) << "unit: metre";
      }
      if (c.type == "PLTE") {
        EXPECT_EQ(c.length, 768u) << "256 entries";
      }
      if (c.type == "tRNS") {
        ASSERT_GE(c.length, 1u);
        EXPECT_EQ(c.data[0], 0) << "entry 0 fully transparent";
      }
    }
  }
}

// pngcheck, which nobody here wrote, reads every chunk and its CRC and
// inflates the image data.
TEST(InteropPresetImages, PngcheckAcceptsAllFour) {
  StartupPresetImages();
  TempFolder folder;
  for (size_t i = 0; i < PresetImages->size(); ++i) {
    const TIMPresetImage& p = *(*PresetImages)[i];
    const std::string file = folder / ("preset" + std::to_string(i) + ".png");
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(p.Data), p.DataSize);
    }
    const std::string command = "pngcheck -q '" + file + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck rejects preset " << i;
  }
  ShutdownPresetImages();
}

}  // namespace

}  // namespace presetimages_test
