#include "gallery/MiniThumbnail.h"

#include "platform/gdi/canvas/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mini_thumbnail_test {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 24-bit bottom-up BMP file image of width x height.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height) {
  const uint32_t stride = ((width * 24 + 31) / 32) * 4;
  const uint32_t pixels = stride * static_cast<uint32_t>(height < 0 ? -height : height);
  std::vector<uint8_t> b(54 + pixels, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  Put32(b, 34, pixels);
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST(Base64, MimeLinesAndLength) {
  for (size_t n : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 114u, 115u, 1000u}) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const std::string text = EncodeBase64Mime(data);
    EXPECT_EQ(text.size(), Base64MimeLength(n)) << n;
    // Every line but the last is 76 characters; no break after the last.
    size_t start = 0;
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", start)) {
      EXPECT_EQ(pos - start, 76u);
      start = pos + 2;
    }
    EXPECT_LE(text.size() - start, 76u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeBase64(text, back));
    EXPECT_EQ(back, data);
  }
  EXPECT_EQ(EncodeBase64Mime(reinterpret_cast<const uint8_t*>("Man"), 3), "TWFu");
  EXPECT_EQ(EncodeBase64Mime(reinterpret_cast<const uint8_t*>("Ma"), 2), "TWE=");
  EXPECT_EQ(EncodeBase64Mime(reinterpret_cast<const uint8_t*>("M"), 1), "TQ==");
}

TEST(Base64, DecodeSkipsForeignCharactersAndRejectsLoneSymbols) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeBase64("  TW\r\nFu\tTW E=  ", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ManMa");
  EXPECT_FALSE(DecodeBase64("TWFuT", out));
  EXPECT_TRUE(DecodeBase64("", out));
  EXPECT_TRUE(out.empty());
}

TEST(MiniThumbnailBitmap, SoundBitmapsRoundTrip) {
  std::string error;
  auto bmp = DecodeMiniThumbnail(EncodeBase64Mime(MakeBmp(5, 3)), error);
  ASSERT_TRUE(bmp) << error;
  EXPECT_EQ(bmp->Width(), 5);
  EXPECT_EQ(bmp->Height(), 3);
  const std::string text = EncodeMiniThumbnail(*bmp);
  auto back = DecodeMiniThumbnail(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(EncodeMiniThumbnail(*back), text);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back->GetPixelColor(x, y), bmp->GetPixelColor(x, y));
  auto topDown = DecodeMiniThumbnail(EncodeBase64Mime(MakeBmp(4, -2)), error);
  ASSERT_TRUE(topDown) << error;
  EXPECT_EQ(topDown->Height(), 2);
}

TEST(MiniThumbnailBitmap, RejectsTextsThatAreNoSoundBitmap) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  auto b = MakeBmp(5, 3);
  b.resize(b.size() - 1);
  cases.push_back({"pixel data cut", b});
  // One field of a sound 5 x 3 bitmap changed: its offset, width and value.
  struct Change {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  const uint32_t size = static_cast<uint32_t>(MakeBmp(5, 3).size());
  const Change changes[] = {
      {"signature", 0, 1, 'X'},
      {"height larger than the data", 22, 4, 300},
      {"zero width", 18, 4, 0},
      {"pixel offset inside the header", 10, 4, 20},
      {"pixel offset past the end", 10, 4, size + 1},
      {"palette missing", 28, 2, 8},
      {"info header size", 14, 4, 99},
      {"huge width", 18, 4, 0x7FFFFFFF},
  };
  for (const Change& ch : changes) {
    b = MakeBmp(5, 3);
    if (ch.bytes == 1) {
      b[ch.at] = static_cast<uint8_t>(ch.value);
    } else if (ch.bytes == 2) {
      Put16(b, ch.at, ch.value);
    } else {
      Put32(b, ch.at, ch.value);
    }
    cases.push_back({ch.what, b});
  }
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeMiniThumbnail(EncodeBase64Mime(c.bytes), error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  EXPECT_FALSE(DecodeMiniThumbnail("QUJDR", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

}  // namespace mini_thumbnail_test
