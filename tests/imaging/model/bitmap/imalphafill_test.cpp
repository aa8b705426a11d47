// The alpha rule the readers keep: AllSet only when every value is 255.
#include "imaging/model/bitmap/imalphafill.h"

#include <gtest/gtest.h>

#include "imaging/model/bitmap/imbitmap.h"

namespace imalphafill_test {

TEST(AlphaChannelFilled, AllSetOnlyWhenEveryValueIs255) {
  struct Case {
    const char* name;
    int x, y;
    uint8_t value;
    bool allSet;
  };
  const Case cases[] = {
      {"all opaque", 0, 0, 255, true},
      {"first value 254", 0, 0, 254, false},
      {"last value transparent", 6, 4, 0, false},
      {"one half-transparent value inside", 3, 2, 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIMBitmap image;
    ASSERT_TRUE(image.AllocateImage(7, 5, im24RGB));
    image.AllSet = true;
    TIMBitmap* alpha = image.GetAlphaBitmap();
    // Written the way readers write: straight into the rows, behind the
    // flag's back (it still says opaque from the channel's creation).
    alpha->RowPointer(c.y)[c.x] = c.value;
    ASSERT_TRUE(alpha->AllSet);
    AlphaChannelFilled(image);
    EXPECT_EQ(alpha->AllSet, c.allSet);
    EXPECT_EQ(image.AllSet, c.allSet);
  }
  // A channel marked transparent whose values are all 255 counts as opaque.
  TIMBitmap image;
  ASSERT_TRUE(image.AllocateImage(3, 3, im8g));
  image.GetAlphaBitmap()->AllSet = false;
  AlphaChannelFilled(image);
  EXPECT_TRUE(image.GetAlphaBitmap()->AllSet);
}

TEST(AlphaChannelFilled, ImageWithoutAlphaIsLeftAlone) {
  TIMBitmap image;
  ASSERT_TRUE(image.AllocateImage(3, 3, im24RGB));
  image.AllSet = true;
  AlphaChannelFilled(image);
  EXPECT_FALSE(image.HasAlphaBitmap());
  EXPECT_TRUE(image.AllSet);
}

}  // namespace imalphafill_test
