#include "platform/codecs/jpegmarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jpegmarkers_test {

namespace {

using Bytes = std::vector<uint8_t>;

struct TSeen {
  int Marker;
  int64_t Offset;
  int64_t PayloadSize;
  bool Complete;
  bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TSeen& s) {
  return os << std::hex << "{0x" << s.Marker << std::dec << " @" << s.Offset << " +" << s.PayloadSize
            << (s.Complete ? "" : " short") << "}";
}

struct TWalkCase {
  const char* Name;
  Bytes Data;
  int64_t Start;
  bool Lenient;
  // The walk stops (as a caller would) after this marker; -1: walks on.
  int StopAfter;
  std::vector<TSeen> Segments;
  TJpegWalkEnd End;
  int64_t Position;
};

std::vector<TSeen> Walk(TJpegSegmentWalker& w, int stopAfter) {
  std::vector<TSeen> seen;
  TJpegSegment s;
  while (w.Next(s)) {
    seen.push_back({s.Marker, s.Offset, s.PayloadSize, s.Complete});
    if (s.Marker == stopAfter) break;
  }
  return seen;
}

// The edge cases of every caller: the content tests and stream length
// (lenient, through the scans), the frame header, the lossless decoder and
// the metadata rewrite (strict, stopping at the scan).
const TWalkCase kCases[] = {
    {"plain header", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xD9}, 0, false, -1,
     {{0xD8, 0, 0, true}, {0xE0, 2, 2, true}, {0xD9, 8, 0, true}}, TJpegWalkEnd::DataEnd, 10},
    {"fill bytes before markers, odd and even runs",
     {0xFF, 0xD8, 0xFF, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xD9}, 0, false, -1,
     {{0xD8, 0, 0, true}, {0xDB, 3, 0, true}, {0xD9, 9, 0, true}}, TJpegWalkEnd::DataEnd, 11},
    {"standalone markers RST, TEM, SOI, EOI take no length",
     {0xFF, 0x01, 0xFF, 0xD0, 0xFF, 0xD7, 0xFF, 0xD8, 0xFF, 0xD9}, 0, false, -1,
     {{0x01, 0, 0, true}, {0xD0, 2, 0, true}, {0xD7, 4, 0, true}, {0xD8, 6, 0, true}, {0xD9, 8, 0, true}},
     TJpegWalkEnd::DataEnd, 10},
    {"length below 2", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}, 0, false, -1, {{0xD8, 0, 0, true}},
     TJpegWalkEnd::BadLength, 6},
    {"length 0", {0xFF, 0xC4, 0x00, 0x00}, 0, true, -1, {}, TJpegWalkEnd::BadLength, 4},
    {"length past the end: the short segment, then the end",
     {0xFF, 0xD8, 0xFF, 0xE2, 0x01, 0x00, 0x11, 0x22}, 0, false, -1, {{0xD8, 0, 0, true}, {0xE2, 2, 254, false}},
     TJpegWalkEnd::Truncated, 8},
    {"length field cut", {0xFF, 0xD8, 0xFF, 0xC0, 0x00}, 0, false, -1, {{0xD8, 0, 0, true}},
     TJpegWalkEnd::Truncated, 5},
    {"file ends after 0xFF", {0xFF, 0xD8, 0xFF}, 0, false, -1, {{0xD8, 0, 0, true}}, TJpegWalkEnd::DataEnd, 3},
    {"file ends in fill bytes", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF}, 0, false, -1, {{0xD8, 0, 0, true}},
     TJpegWalkEnd::DataEnd, 5},
    {"stray byte ends a strict walk", {0xFF, 0xD8, 0x12, 0xFF, 0xD9}, 0, false, -1, {{0xD8, 0, 0, true}},
     TJpegWalkEnd::NoMarker, 2},
    {"stray bytes passed over when lenient", {0x12, 0xFF, 0xD8, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9}, 0, true, -1,
     {{0xD8, 1, 0, true}, {0xD9, 7, 0, true}}, TJpegWalkEnd::DataEnd, 9},
    {"0xFF 0x00 outside a scan is no marker", {0xFF, 0x00, 0x00, 0x02}, 0, false, -1, {}, TJpegWalkEnd::NoMarker,
     0},
    {"entropy-coded data after SOS: stuffing and restarts",
     {0xFF, 0xDA, 0x00, 0x03, 0x01, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD1, 0x78, 0xFF, 0xD9},
     0, false, -1, {{0xDA, 0, 1, true}, {0xD0, 9, 0, true}, {0xD1, 13, 0, true}, {0xD9, 16, 0, true}},
     TJpegWalkEnd::DataEnd, 18},
    {"a marker after the scan ends it", {0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0xC4, 0x00, 0x02, 0x99}, 0, false, -1,
     {{0xDA, 0, 0, true}, {0xC4, 5, 0, true}}, TJpegWalkEnd::NoMarker, 9},
    {"scan without an end", {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF}, 0, false, -1, {{0xDA, 0, 0, true}},
     TJpegWalkEnd::DataEnd, 7},
    {"callers stop at the scan", {0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0xD9}, 0, false, 0xDA, {{0xDA, 0, 0, true}},
     TJpegWalkEnd::Walking, 4},
    {"start after SOI", {0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x02}, 2, false, -1, {{0xC3, 2, 0, true}},
     TJpegWalkEnd::DataEnd, 6},
    {"empty", {}, 0, false, -1, {}, TJpegWalkEnd::DataEnd, 0},
};

TEST(JpegSegmentWalker, EdgeCasesOverMemoryAndStream) {
  for (const TWalkCase& k : kCases) {
    SCOPED_TRACE(k.Name);
    TJpegWalkOptions options;
    options.SkipStrayBytes = k.Lenient;
    TJpegSegmentWalker memory(k.Data.data(), static_cast<int64_t>(k.Data.size()), k.Start, options);
    EXPECT_EQ(Walk(memory, k.StopAfter), k.Segments);
    EXPECT_EQ(memory.Ended(), k.End);
    EXPECT_EQ(memory.Position(), k.Position);
    // The same walk over a stream, whose offsets count from its position.
    TMemoryStream stream;
    const Bytes junk{0xFF, 0xD9, 0x00};
    stream.WriteBuffer(junk.data(), 3);
    if (!k.Data.empty()) stream.WriteBuffer(k.Data.data(), static_cast<int64_t>(k.Data.size()));
    stream.SetPosition(3 + k.Start);
    TJpegSegmentWalker streamed(stream, options);
    std::vector<TSeen> expected = k.Segments;
    for (TSeen& s : expected) s.Offset -= k.Start;
    EXPECT_EQ(Walk(streamed, k.StopAfter), expected);
    EXPECT_EQ(streamed.Ended(), k.End);
    EXPECT_EQ(streamed.Position(), k.Position - k.Start);
  }
}

TEST(JpegSegmentWalker, PayloadsAreTheBytesThere) {
  const Bytes data{0xFF, 0xE2, 0x00, 0x05, 'a', 'b', 'c', 0xFF, 0xE3, 0x00, 0x08, 'd', 'e'};
  TJpegSegmentWalker memory(data.data(), static_cast<int64_t>(data.size()));
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  stream.SetPosition(0);
  TJpegSegmentWalker streamed(stream);
  for (TJpegSegmentWalker* w : {&memory, &streamed}) {
    TJpegSegment s;
    ASSERT_TRUE(w->Next(s));
    EXPECT_EQ(w->PayloadBytes(s), (Bytes{'a', 'b', 'c'}));
    ASSERT_TRUE(w->Next(s));
    EXPECT_FALSE(s.Complete);
    EXPECT_EQ(s.Available, 2);
    EXPECT_EQ(w->PayloadBytes(s), (Bytes{'d', 'e'}));
    EXPECT_FALSE(w->Next(s));
    EXPECT_EQ(w->Ended(), TJpegWalkEnd::Truncated);
  }
  TJpegSegment s;
  TJpegSegmentWalker again(data.data(), static_cast<int64_t>(data.size()));
  ASSERT_TRUE(again.Next(s));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Payload), 3), "abc");
}

// A walk through long entropy-coded data crosses the stream's read-ahead
// windows without losing a marker at their seams.
TEST(JpegSegmentWalker, LongScanOverAStream) {
  Bytes data{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0xFF : 0x10 + i % 50));
  for (size_t i = 6; i + 1 < data.size(); ++i)
    if (data[i] == 0xFF) data[i + 1] = 0x00;  // stuffed, as an encoder writes it
  data.push_back(0xFF);
  data.push_back(0xD9);
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  stream.SetPosition(0);
  TJpegSegmentWalker w(stream);
  const std::vector<TSeen> seen = Walk(w, -1);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], (TSeen{0xD9, static_cast<int64_t>(data.size()) - 2, 0, true}));
}

}  // namespace

}  // namespace jpegmarkers_test
