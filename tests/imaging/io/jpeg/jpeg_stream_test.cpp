// The marker walks without the library: content test, datastream length,
// ICC profile joining; and the library's message texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/jpegglue.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"

namespace jpeg_stream_test {

using namespace jpeg_test;

namespace {

std::vector<uint8_t> Prefixed(size_t junk, const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out(junk, 0x11);
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  return out;
}

}  // namespace

TEST(JpegMessages, PlaceholdersBecomeQuestionMarksAndUnknownCodesReadCorrupted) {
  EXPECT_EQ(jpeg_detail::JpegMessageText(60), "Unsupported JPEG process: SOF type ?");
  EXPECT_EQ(jpeg_detail::JpegMessageText(29), "Bogus DAC value 0x?");
  EXPECT_EQ(jpeg_detail::JpegMessageText(81), "Define Quantization Table ?  precision ?");
  EXPECT_EQ(jpeg_detail::JpegMessageText(73), "");
  EXPECT_EQ(jpeg_detail::JpegMessageText(124), "Corrupted");
  EXPECT_EQ(jpeg_detail::JpegMessageText(-1), "Corrupted");
}

TEST(JpegStart, FindsTheDatastreamWithinNinetyNineBytes) {
  const std::vector<uint8_t> jpeg = EncodeGradient(8, 8, 2);
  struct Row {
    size_t junk;
    int64_t expected;
  } rows[] = {{0, 0}, {12, 12}, {99, 99}, {100, -1}};
  for (const Row& r : rows) {
    TMemoryStream s;
    Load(s, Prefixed(r.junk, jpeg));
    s.SetPosition(0);
    EXPECT_EQ(FindJpegStart(s), r.expected) << r.junk;
    EXPECT_EQ(s.GetPosition(), 0);
  }
  TMemoryStream tiny;
  Load(tiny, {0xFF, 0xD8});
  EXPECT_EQ(FindJpegStart(tiny), -1);
}

TEST(JpegLength, EndsAfterEndOfImageAndKeepsThePosition) {
  std::vector<uint8_t> jpeg = EncodeGradient(40, 24, 2);
  std::vector<uint8_t> data = Prefixed(5, jpeg);
  data.insert(data.end(), {0xFF, 0xD9, 1, 2, 3});
  TMemoryStream s;
  Load(s, data);
  s.SetPosition(5);
  EXPECT_EQ(JpegStreamLength(s), static_cast<int32_t>(jpeg.size()));
  EXPECT_EQ(s.GetPosition(), 5);
}

TEST(JpegLength, StuffingAndRestartMarkersDoNotEndTheWalk) {
  // SOI, a SOS header, entropy data with FF 00 and RST0, EOI, trailing bytes.
  std::vector<uint8_t> data{0xFF, 0xD8};
  auto sos = Segment(0xDA, {1, 1, 0, 0, 63, 0});
  data.insert(data.end(), sos.begin(), sos.end());
  data.insert(data.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xD9, 0xAA, 0xBB});
  TMemoryStream s;
  Load(s, data);
  EXPECT_EQ(JpegStreamLength(s), static_cast<int32_t>(data.size() - 2));
}

TEST(JpegLength, SegmentLengthBelowTwoEndsTheWalk) {
  // Length 0 would step back onto the marker again and again; length 1 would
  // walk backwards.
  for (uint8_t bad : {0, 1}) {
    std::vector<uint8_t> data{0xFF, 0xD8, 0xFF, 0xE1, 0x00, bad, 0xFF, 0xD9, 0, 0, 0};
    TMemoryStream s;
    Load(s, data);
    EXPECT_EQ(JpegStreamLength(s), 6) << int(bad);
  }
}

TEST(JpegLength, DataWithoutEndOfImageRunsToTheEnd) {
  std::vector<uint8_t> jpeg = EncodeGradient(16, 16, 2);
  jpeg.resize(jpeg.size() - 2);
  TMemoryStream s;
  Load(s, jpeg);
  EXPECT_EQ(JpegStreamLength(s), static_cast<int32_t>(jpeg.size()));
}

namespace {

std::vector<uint8_t> Filled(uint8_t value, size_t n) { return std::vector<uint8_t>(n, value); }

std::vector<uint8_t> ProfileOf(const std::vector<uint8_t>& jpeg) {
  TMemoryStream s;
  Load(s, jpeg);
  TIOParamsVals params;
  ReadJpegIccProfile(s, params);
  EXPECT_EQ(s.GetPosition(), 0);
  if (!params.InputICCProfile) return {};
  // The profile keeps its bytes even when they do not open as a profile.
  const uint8_t* raw = params.InputICCProfile->RawData();
  return raw == nullptr ? std::vector<uint8_t>{}
                        : std::vector<uint8_t>(raw, raw + params.InputICCProfile->RawLength());
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(JpegIcc, ChunksJoinInSequenceOrderWithRepeatsReplacingAndShortChunksIgnored) {
  const std::vector<uint8_t> base = EncodeGradient(8, 8, 2);
  struct Row {
    const char* name;
    std::vector<uint8_t> segments;
    std::vector<uint8_t> expected;
  } rows[] = {
      {"order 2 1 3", Concat({IccChunk(2, 3, Filled(2, 5)), IccChunk(1, 3, Filled(1, 4)), IccChunk(3, 3, Filled(3, 2))}),
       Concat({Filled(1, 4), Filled(2, 5), Filled(3, 2)})},
      {"repeat replaces", Concat({IccChunk(1, 2, Filled(7, 3)), IccChunk(1, 2, Filled(8, 6)), IccChunk(2, 2, Filled(9, 1))}),
       Concat({Filled(8, 6), Filled(9, 1)})},
      {"chunk of 13 payload bytes ignored",
       Concat({Segment(0xE2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1}),
               IccChunk(1, 1, Filled(5, 3))}),
       Filled(5, 3)},
      {"segment length 1 ends the walk", Concat({IccChunk(1, 2, Filled(4, 2)), {0xFF, 0xE3, 0x00, 0x01},
                                                 IccChunk(2, 2, Filled(6, 2))}),
       Filled(4, 2)},
      {"not ICC", Segment(0xE2, Filled('x', 20)), {}},
  };
  for (const Row& r : rows) EXPECT_EQ(ProfileOf(InsertAfterSoi(base, r.segments)), r.expected) << r.name;
}

}  // namespace jpeg_stream_test
