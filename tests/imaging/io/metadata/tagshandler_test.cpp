#include "imaging/io/metadata/imtagshandler.h"

#include <gtest/gtest.h>

namespace tagshandler_test {

namespace {

TEST(ExifBlock, Test) {
  struct Case {
    std::string bytes;
    bool exif;
  };
  const Case cases[] = {
      {std::string("Exif\0\0II*\0", 10), true},
      {std::string("Exif\0\0II", 8), true},
      {std::string("Exif\0\0I", 7), false},  // shorter than 8
      {std::string("Exifx\0II*\0", 10), false},
      {std::string("Exif", 4), false},
      {std::string("exif\0\0II*\0", 10), false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> copy(k.bytes.begin(), k.bytes.end());
    EXPECT_EQ(IsExifBlock(copy.data(), static_cast<int64_t>(copy.size())), k.exif) << k.bytes.size();
  }
  EXPECT_FALSE(IsExifBlock(nullptr, 100));
  // The length is honoured: the zero byte after "Exif" lies beyond it.
  EXPECT_FALSE(IsExifBlock("Exif\0\0II*\0", 4));
}

TEST(TagsHandler, CountIsClampedToTheEntriesThere) {
  TIMTagsHandler h;
  // Count 200 but room for two entries and a half.
  const uint8_t block[] = {200, 0, 0x0F, 0x01, 2, 0, 5, 0, 0, 0, 26, 0, 0, 0,
                           0x10, 0x01, 3, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1, 2, 3};
  h.Data.WriteBuffer(block, sizeof block);
  h.ParseTags();
  ASSERT_EQ(h.TagCount(), 2);
  EXPECT_EQ(h.Tag(0).Tag, 0x010F);
  EXPECT_EQ(h.Tag(0).FieldType, 2);
  EXPECT_EQ(h.Tag(0).Count, 5u);
  EXPECT_EQ(h.Tag(0).ValueOrOffset, 26u);
  EXPECT_EQ(h.Tag(1).ValueOrOffset, 7u);
  EXPECT_EQ(h.Tag(2).Tag, 0);
  EXPECT_EQ(h.Tag(-1).Tag, 0);
}

TEST(TagsHandler, EmptyDataLeavesTheTagsAndClearDropsThem) {
  TIMTagsHandler h;
  const uint8_t block[] = {1, 0, 1, 0, 3, 0, 1, 0, 0, 0, 9, 0, 0, 0};
  h.Data.WriteBuffer(block, sizeof block);
  h.ParseTags();
  TIMTagsHandler copy;
  copy.Assign(h);
  EXPECT_EQ(copy.TagCount(), 1);
  h.Data.Clear();
  h.ParseTags();
  EXPECT_EQ(h.TagCount(), 1);
  h.Clear();
  EXPECT_EQ(h.TagCount(), 0);
  EXPECT_EQ(h.Data.GetSize(), 0);
}

}  // namespace

}  // namespace tagshandler_test
