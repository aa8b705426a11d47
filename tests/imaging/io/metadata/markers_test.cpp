#include "imaging/io/metadata/immarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace markers_test {

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::vector<uint8_t> IccChunk(uint8_t seq) {
  std::vector<uint8_t> v = Bytes(std::string("ICC_PROFILE", 12));
  v.push_back(seq);
  v.push_back(3);
  v.push_back(0xAA);
  return v;
}
const std::vector<uint8_t> kExif1 = Bytes(std::string("Exif\0\0II*\0one", 14));
const std::vector<uint8_t> kExif2 = Bytes(std::string("Exif\0\0MM\0*two", 14));
const std::vector<uint8_t> kXmp = Bytes("http://ns.adobe.com/xap/1.0/");

void Add(TIMMarkerList& l, uint8_t code, const std::vector<uint8_t>& data) {
  ASSERT_GE(l.AddMarker(code, data.data(), static_cast<int32_t>(data.size())), 0);
}
std::vector<uint8_t> Payload(const TIMMarkerList& l, int32_t i) {
  return std::vector<uint8_t>(l.MarkerData(i), l.MarkerData(i) + l.MarkerLength(i));
}

TEST(MarkerList, ExifBlockMovesToTheFirstApp1Place) {
  TIMMarkerList l;
  Add(l, kMarkerAPP1, kXmp);
  Add(l, kMarkerCOM, Bytes("comment"));
  Add(l, kMarkerAPP0, Bytes("JFIF"));
  Add(l, kMarkerAPP1, kExif1);
  l.SortMarkers();
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.MarkerType(0), kMarkerAPP0);
  EXPECT_EQ(Payload(l, 1), kExif1);
  EXPECT_EQ(Payload(l, 2), kXmp);
  EXPECT_EQ(l.MarkerType(3), kMarkerCOM);
}

TEST(MarkerList, IccChunksSortBySequenceNumber) {
  TIMMarkerList l;
  Add(l, kMarkerAPP2, IccChunk(3));
  Add(l, kMarkerAPP2, Bytes("MPF\0other"));
  Add(l, kMarkerAPP2, IccChunk(1));
  Add(l, kMarkerAPP1, kExif1);
  Add(l, kMarkerAPP2, IccChunk(2));
  l.SortMarkers();
  EXPECT_EQ(l.MarkerType(0), kMarkerAPP1);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(l.MarkerData(i)[12], i);
  EXPECT_EQ(Payload(l, 4), Bytes("MPF\0other"));
}

// With two EXIF blocks the one that came first stays the first one the
// reader of the saved file meets.
TEST(MarkerList, TwoExifBlocksKeepTheirOrder) {
  for (bool xmpFirst : {false, true}) {
    SCOPED_TRACE(xmpFirst);
    TIMMarkerList l;
    if (xmpFirst) Add(l, kMarkerAPP1, kXmp);
    Add(l, kMarkerAPP1, kExif1);
    if (!xmpFirst) Add(l, kMarkerAPP1, kXmp);
    Add(l, kMarkerAPP1, kExif2);
    l.SortMarkers();
    EXPECT_EQ(Payload(l, 0), kExif1);
    EXPECT_EQ(Payload(l, 2), kExif2);
    EXPECT_EQ(Payload(l, 1), kXmp);
  }
}

TEST(MarkerList, RefusesPayloadsThatNoSegmentCanHold) {
  TIMMarkerList l;
  std::vector<uint8_t> big(65534, 1);
  EXPECT_EQ(l.AddMarker(kMarkerAPP1, big.data(), 65534), -1);
  EXPECT_EQ(l.AddMarker(kMarkerAPP1, big.data(), 65533), 0);
  EXPECT_EQ(l.AddMarker(kMarkerAPP1, big.data(), -1), -1);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.MarkerLength(0), 65533);
  EXPECT_FALSE(l.SetMarker(0, kMarkerCOM, 70000, big.data()));
  EXPECT_EQ(l.MarkerType(0), kMarkerAPP1);
}

TEST(MarkerList, IndexesOutsideTheListAreHarmless) {
  TIMMarkerList l;
  Add(l, kMarkerCOM, Bytes("x"));
  for (int32_t i : {-1, 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(l.MarkerType(i), 0);
    EXPECT_EQ(l.MarkerData(i), nullptr);
    EXPECT_EQ(l.MarkerLength(i), 0);
    EXPECT_FALSE(l.SetMarker(i, kMarkerCOM, 1, "y"));
    l.DeleteMarker(i);
    l.SwapMarkers(0, i);
  }
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.IndexOfMarker(kMarkerCOM), 0);
  EXPECT_EQ(l.IndexOfMarker(kMarkerAPP0), -1);
}

TEST(MarkerList, AssignCopies) {
  TIMMarkerList a, b;
  Add(a, kMarkerAPP0, Bytes("JFIF"));
  Add(a, kMarkerCOM, Bytes("c"));
  b.Assign(&a);
  b.Assign(nullptr);
  a.Clear();
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(Payload(b, 0), Bytes("JFIF"));
}

}  // namespace

}  // namespace markers_test
