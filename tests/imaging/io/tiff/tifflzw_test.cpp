#include "imaging/io/tiff/tifflzw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/classes.h"

namespace tifflzw_test {

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, size_t rowLength) {
  TMemoryStream s;
  TiffLzwEncoder* state = nullptr;
  for (size_t pos = 0; pos < data.size(); pos += rowLength) {
    const size_t n = std::min(rowLength, data.size() - pos);
    TiffLzwCompress(data.data() + pos, static_cast<int32_t>(n), s, state);
  }
  TiffLzwCompress(nullptr, 0, s, state);
  EXPECT_EQ(state, nullptr);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// Decodes rows of rowLength until `total` bytes; empty on a decoder error.
std::vector<uint8_t> Decompress(const std::vector<uint8_t>& packed, size_t rowLength, size_t total) {
  TiffLzwDecoder* state = nullptr;
  std::vector<uint8_t> out;
  const uint8_t* data = packed.empty() ? reinterpret_cast<const uint8_t*>("") : packed.data();
  while (out.size() < total) {
    const uint8_t* row = TiffLzwDecompress(data, static_cast<int64_t>(packed.size()),
                                           static_cast<int32_t>(rowLength), state);
    if (row == nullptr) {
      TiffLzwDecompress(nullptr, 0, 0, state);
      return {};
    }
    out.insert(out.end(), row, row + rowLength);
  }
  TiffLzwDecompress(nullptr, 0, 0, state);
  EXPECT_EQ(state, nullptr);
  out.resize(total);
  return out;
}

// Codes of 9 bits from the start of the data.
std::vector<int> First9BitCodes(const std::vector<uint8_t>& packed, int count) {
  std::vector<int> codes;
  for (int i = 0; i < count; ++i) {
    int v = 0;
    for (int b = 0; b < 9; ++b) {
      const size_t bit = static_cast<size_t>(i * 9 + b);
      v = (v << 1) | ((packed[bit / 8] >> (7 - bit % 8)) & 1);
    }
    codes.push_back(v);
  }
  return codes;
}

TEST(TiffLzw, ZerosStartWithClearEndWithEndCodeAndDecodeAcrossAnyRowLength) {
  const std::vector<uint8_t> zeros(300, 0);
  const std::vector<uint8_t> packed = Compress(zeros, 300);
  // 300 zeros take 24 codes: clear, 0, 258..279 (each one longer) then end.
  const std::vector<int> codes = First9BitCodes(packed, 3);
  EXPECT_EQ(codes[0], 256);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[2], 258);
  for (size_t row : {1u, 7u, 33u, 300u}) EXPECT_EQ(Decompress(packed, row, 300), zeros) << row;
}

TEST(TiffLzw, RoundTripsDataThatFillsTheTableManyTimes) {
  std::mt19937 rng(1);
  struct Case {
    size_t size;
    int alphabet;
    size_t row;
  } cases[] = {{200000, 256, 3000}, {200000, 4, 17}, {50000, 2, 1}, {70000, 40, 4096}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.size);
    for (auto& b : data) b = static_cast<uint8_t>(rng() % c.alphabet);
    const std::vector<uint8_t> packed = Compress(data, c.row);
    EXPECT_EQ(Decompress(packed, c.row, data.size()), data) << c.size << " " << c.alphabet;
  }
}

TEST(TiffLzw, CodeThatNamesNoEntryFailsTheRow) {
  // Clear (256), then code 300 which no entry has yet.
  const std::vector<uint8_t> bad = {0x80, 0x4B, 0x00, 0x00};
  EXPECT_TRUE(Decompress(bad, 4, 4).empty());
}

TEST(TiffLzw, DataEndingEarlyReadsAsZerosWithoutReadingPastIt) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> packed = Compress(data, 100);
  packed.resize(packed.size() / 2);
  const std::vector<uint8_t> back = Decompress(packed, 100, 1000);
  ASSERT_EQ(back.size(), 1000u);
  EXPECT_EQ(back[0], data[0]);
  EXPECT_EQ(back[999], 0);
}

TEST(TiffLzw, LongStringSurplusWaitsForTheNextRows) {
  // One long run decoded one byte per row: a string of up to 4096 bytes
  // must not overflow a buffer sized for short rows.
  const std::vector<uint8_t> same(100000, 9);
  const std::vector<uint8_t> packed = Compress(same, 100000);
  EXPECT_EQ(Decompress(packed, 1, same.size()), same);
}

}  // namespace

}  // namespace tifflzw_test
