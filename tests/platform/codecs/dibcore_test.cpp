// The shared DIB decoding core: bit-field channels under both options, and
// the limit on run-length streams that claim many pixels for few bytes.
#include "platform/codecs/dibcore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dibcore_test {

namespace {

using dibcore::TChannel;
using dibcore::TNarrowField;

TEST(DibCore, ChannelsUnderBothOptions) {
  struct Case {
    uint32_t mask, value;
    int scaled, shifted;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFF, 0, 0},                // no mask: 0
      {0x1, 0x1, 255, 128},                 // one bit
      {0x7C00, 0x7C00, 255, 248},           // 5 bits: 31
      {0x7C00, 0x4000, 131, 128},           // 5 bits: 16 (16 x 255 / 31, truncated)
      {0xF0, 0x80, 136, 128},               // 4 bits: 8
      {0xFF00, 0xAB00, 0xAB, 0xAB},         // 8 bits: as they are
      {0x3FF00000, 0x3FF00000, 255, 255},   // 10 bits: the top 8
      {0xFFC00, 0x200 << 10, 128, 128},
      {0xFFFFFFFF, 0x12345678, 0x12, 0x12}, // the whole word
      {0xB00, 0xB00, 187, 176},             // a gap: 1011b spans 4 bits
      {0x80000000, 0x80000000, 255, 128},   // the top bit alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TChannel(c.mask, TNarrowField::Scale).Get(c.value), c.scaled) << std::hex << c.mask << " " << c.value;
    EXPECT_EQ(TChannel(c.mask, TNarrowField::Shift).Get(c.value), c.shifted) << std::hex << c.mask << " " << c.value;
  }
}

TEST(DibCore, RunLengthClaimsBeyondTheFloorNeedOneBytePer4096Pixels) {
  struct Case {
    int64_t pixels;
    uint64_t bytes;
    int64_t floor;
    bool plausible;
  };
  const Case cases[] = {
      {dibcore::kDibRleFloorPixels, 0, dibcore::kDibRleFloorPixels, true},
      {dibcore::kDibRleFloorPixels + 1, 17, dibcore::kDibRleFloorPixels, true},
      {dibcore::kDibRleFloorPixels + 1, 16, dibcore::kDibRleFloorPixels, false},
      {dibcore::kDibRleFloorPixels + 1, 2, dibcore::kDibRleFloorPixels, false},
      {dibcore::kDibRleFloorPixels + 1, 2, dibcore::kBmpRleFloorPixels, true},
      {dibcore::kBmpRleFloorPixels, 2, dibcore::kBmpRleFloorPixels, true},
      {dibcore::kBmpRleFloorPixels + 1, 1024, dibcore::kBmpRleFloorPixels, false},
      {dibcore::kBmpRleFloorPixels + 1, 1025, dibcore::kBmpRleFloorPixels, true},
      {int64_t{1} << 40, uint64_t{1} << 28, dibcore::kBmpRleFloorPixels, true},
      {(int64_t{1} << 40) + 1, uint64_t{1} << 28, dibcore::kBmpRleFloorPixels, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dibcore::RlePlausible(c.pixels, c.bytes, c.floor), c.plausible)
        << c.pixels << " pixels, " << c.bytes << " bytes, floor " << c.floor;
}

// RLE8 and RLE4 into 4 x 3 rows (bottom row first): runs, a literal with
// its pad byte, a move, and a stream that ends early leaving the rest.
TEST(DibCore, RunLengthStreams) {
  struct Case {
    const char* what;
    bool rle4;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> rows;  // 3 rows of 4 bytes, bottom first; 0xEE untouched
  };
  const Case cases[] = {
      {"runs and row ends", false, {2, 7, 2, 8, 0, 0, 5, 9, 0, 1},
       {7, 7, 8, 8, 9, 9, 9, 9, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"literal of three with its pad", false, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1},
       {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"a move right and up", false, {0, 2, 1, 1, 1, 5, 0, 1},
       {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"a literal past the stream's end", false, {1, 6, 0, 4, 1, 2},
       {6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"4-bit runs alternate their nibbles", true, {3, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1},
       {0x12, 0x1E, 0xEE, 0xEE, 0xAB, 0xCE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rows(12, 0xEE);
    dibcore::DecodeRle(c.stream.data(), c.stream.size(), c.rle4, 4, 3, 4, rows.data());
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

// The sink form: a literal the data cut short is dropped whole or kept as far
// as it goes, by option; the end reports why decoding stopped; a sink that
// says stop at a row end stops it.
TEST(DibCore, RunLengthSinkOptionsAndEnds) {
  struct Recorder : dibcore::TRleSink {
    std::vector<int> puts;  // y * 10 + x, then the index
    int stopAfterRows = -1;
    void Put(int32_t x, int32_t y, uint8_t index) override {
      puts.push_back(y * 10 + x);
      puts.push_back(index);
    }
    bool RowEnd(int32_t rowsDone) override { return rowsDone != stopAfterRows; }
  };
  struct Case {
    const char* what;
    bool rle4;
    std::vector<uint8_t> stream;
    dibcore::TCutLiteral cut;
    int stopAfterRows;
    dibcore::TRleEnd end;
    std::vector<int> puts;
  };
  using dibcore::TCutLiteral;
  using dibcore::TRleEnd;
  const Case cases[] = {
      {"cut literal dropped", false, {1, 6, 0, 4, 1, 2}, TCutLiteral::Drop, -1, TRleEnd::CutOff, {0, 6}},
      {"cut literal kept", false, {1, 6, 0, 4, 1, 2}, TCutLiteral::Keep, -1, TRleEnd::CutOff, {0, 6, 1, 1, 2, 2}},
      {"cut 4-bit literal kept", true, {0, 5, 0x12}, TCutLiteral::Keep, -1, TRleEnd::CutOff, {0, 1, 1, 2}},
      {"end-of-bitmap mark", false, {1, 3, 0, 1, 1, 4}, TCutLiteral::Drop, -1, TRleEnd::Complete, {0, 3}},
      {"every row finished", false, {1, 3, 0, 0, 0, 0, 0, 0, 1, 4}, TCutLiteral::Drop, -1, TRleEnd::Complete, {0, 3}},
      {"sink stops after one row", false, {1, 3, 0, 0, 1, 4}, TCutLiteral::Drop, 1, TRleEnd::Stopped, {0, 3}},
  };
  for (const Case& c : cases) {
    Recorder sink;
    sink.stopAfterRows = c.stopAfterRows;
    EXPECT_EQ(dibcore::DecodeRle(c.stream.data(), c.stream.size(), c.rle4, 4, 3, sink, c.cut), c.end) << c.what;
    EXPECT_EQ(sink.puts, c.puts) << c.what;
  }
}

}  // namespace

}  // namespace dibcore_test
