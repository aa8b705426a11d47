#include "platform/ui/extctrls.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/icon.h"

TEST(Picture, BitmapIsMadeOnDemandAndStaysTheSameObject) {
  TPicture picture;
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Width(), 0);
  TBitmap& first = picture.Bitmap();
  EXPECT_EQ(picture.Graphic(), &first);
  first.SetSize(5, 3);
  EXPECT_EQ(&picture.Bitmap(), &first);
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(picture.Height(), 3);

  // Another kind of graphic gives way to an empty bitmap.
  picture.SetGraphic(std::make_unique<TIcon>());
  EXPECT_STREQ(picture.Graphic()->ClassName(), "TIcon");
  TBitmap& second = picture.Bitmap();
  EXPECT_STREQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_TRUE(second.Empty());

  picture.SetGraphic(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
}
