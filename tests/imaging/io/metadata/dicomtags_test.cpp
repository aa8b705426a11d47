#include "imaging/io/metadata/imdicomtags.h"

#include <gtest/gtest.h>

namespace dicomtags_test {

namespace {

TEST(DicomTags, AddKeepsTwoLetterVRsAndTerminatesData) {
  TIMDICOMTags t;
  EXPECT_EQ(t.AddTag(0x0008, 0x0060, 2, "MR", "CS"), 0);
  t.AddTag(0x0010, 0x0010, 3, "Doe", "");
  t.AddTag(0x0010, 0x0020, -5, "x", "LONG");
  t.AddTag(0x7FE0, 0x0010, 0, nullptr, "OB");
  ASSERT_EQ(t.Count(), 4);
  EXPECT_EQ(t.Tag(0)->VR, (std::array<char, 2>{'C', 'S'}));
  EXPECT_EQ(t.Tag(0)->DataLen, 2);
  ASSERT_EQ(t.Tag(0)->Data.size(), 3u);
  EXPECT_EQ(t.Tag(0)->Data[2], 0);
  EXPECT_EQ(t.Tag(1)->VR, (std::array<char, 2>{0, 0}));
  EXPECT_EQ(t.Tag(2)->DataLen, 0);
  EXPECT_TRUE(t.Tag(2)->Data.empty());
  EXPECT_EQ(t.Tag(2)->VR, (std::array<char, 2>{0, 0}));
  EXPECT_EQ(t.Tag(4), nullptr);
  EXPECT_EQ(t.IndexOf(0x0010, 0x0010), 1);
  EXPECT_EQ(t.IndexOf(0x0010, 0x0030), -1);
}

TEST(DicomTags, AssignCopiesEmptyDataAsEmpty) {
  TIMDICOMTags a, b;
  a.AddTag(1, 2, 0, nullptr, "OB");
  a.AddTag(1, 3, std::vector<uint8_t>{1, 2, 3}, "OW");
  b.Assign(a);
  a.Clear();
  ASSERT_EQ(b.Count(), 2);
  EXPECT_TRUE(b.Tag(0)->Data.empty());
  EXPECT_EQ(b.Tag(1)->DataLen, 3);
  EXPECT_EQ(b.Tag(1)->Data[1], 2);
}

}  // namespace

}  // namespace dicomtags_test
