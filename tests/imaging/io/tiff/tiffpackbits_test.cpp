// The TIFF writer's PackBits rows and the shared decoder the strip reader
// uses, row after row through one strip.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/io/common/impackbits.h"
#include "imaging/io/tiff/tiffwritestrips.h"

namespace tiffpackbits_test {

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> out(static_cast<size_t>(PackBitsBound(static_cast<int64_t>(row.size()))));
  out.resize(static_cast<size_t>(PackBitsEncodeRow(row.data(), static_cast<int64_t>(row.size()), out.data())));
  return out;
}

std::vector<uint8_t> Repeat(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TiffPackBits, RunsOfFourOrMoreAndLiteralsOfAtMost128) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
  };
  const std::vector<Case> cases = {
      {"empty row", {}, {}},
      {"three equal bytes stay literal", {1, 1, 1, 2}, {3, 1, 1, 1, 2}},
      {"four equal bytes are a run", {5, 5, 5, 5}, {0xFD, 5}},
      {"literal then run", {1, 2, 7, 7, 7, 7, 7}, {1, 1, 2, 0xFC, 7}},
      {"run then literal", {7, 7, 7, 7, 1, 2}, {0xFD, 7, 1, 1, 2}},
      {"pairs and triples never start a run", {3, 3, 4, 4, 4, 5, 5}, {6, 3, 3, 4, 4, 4, 5, 5}},
      {"a run is cut at 128", Repeat(130, 9), {0x81, 9, 1, 9, 9}},
      {"a run of 132 leaves a run of 4", Repeat(132, 9), {0x81, 9, 0xFD, 9}},
      {"literals are cut at 128", Counting(129), Join({{127}, Counting(128), {0, 128}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed) << c.what;
}

// Rows packed one after another decode row by row from one strip: each
// decode says where the next row's data starts.
TEST(TiffPackBits, RowsOfAStripDecodeBackOneByOne) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 50; ++trial) {
    const size_t width = 1 + rng() % 700;
    std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(width));
    for (auto& row : rows) {
      const uint32_t alphabet = 1 + rng() % 4;
      for (size_t i = 0; i < width;) {
        const size_t run = 1 + rng() % 200;
        const uint8_t v = static_cast<uint8_t>(rng() % alphabet);
        for (size_t k = 0; k < run && i < width; ++k) row[i++] = rng() % 5 == 0 ? static_cast<uint8_t>(rng()) : v;
      }
    }
    std::vector<uint8_t> strip;
    for (const auto& row : rows) {
      const std::vector<uint8_t> p = Pack(row);
      strip.insert(strip.end(), p.begin(), p.end());
    }
    int64_t at = 0;
    for (const auto& row : rows) {
      std::vector<uint8_t> out(width);
      int64_t used = 0;
      EXPECT_EQ(UnpackBits(strip.data() + at, static_cast<int64_t>(strip.size()) - at, out.data(),
                           static_cast<int64_t>(width), &used),
                static_cast<int64_t>(width));
      at += used;
      ASSERT_EQ(out, row) << "trial " << trial;
    }
    EXPECT_EQ(at, static_cast<int64_t>(strip.size()));
  }
}

TEST(TiffPackBits, RunsPastTheRowAreConsumedWholeAndInputStopsAtItsEnd) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    int64_t outSize;
    std::vector<uint8_t> out;
    int64_t consumed;
  };
  const std::vector<Case> cases = {
      {"repeat past the row", {0xFB, 7, 0, 9}, 3, {7, 7, 7}, 2},
      {"literal past the row", {3, 1, 2, 3, 4, 0, 9}, 2, {1, 2}, 5},
      {"no-op header", {0x80, 0, 5}, 1, {5}, 3},
      {"literal cut by the end of the data", {4, 1, 2}, 4, {1, 2, 0, 0}, 3},
      {"repeat without its byte", {0xFE}, 2, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(static_cast<size_t>(c.outSize), 0xEE);
    int64_t used = -1;
    UnpackBits(c.in.data(), static_cast<int64_t>(c.in.size()), out.data(), c.outSize, &used);
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(used, c.consumed) << c.what;
  }
}

}  // namespace

}  // namespace tiffpackbits_test
