#include <gtest/gtest.h>

#include "platform/gdi/canvas/appicon.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace appicon_test {

namespace {
TEST(AppIcon, DrawnThroughItsMaskAndStretched) {
  const HICON icon = LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(LoadImage(0, 5, IMAGE_ICON, 0, 0, 0), 0u);
  EXPECT_EQ(LoadImage(0, IDI_APPLICATION, IMAGE_BITMAP, 0, 0, 0), 0u);
  // Colour and mask: transparent corners, an opaque middle.
  EXPECT_TRUE(AppIconMask(0, 0));
  EXPECT_FALSE(AppIconMask(16, 16));
  EXPECT_EQ(AppIconColor(0, 0), clBlack);

  for (int32_t size : {32, 64}) {
    auto b = WhiteBitmap(70, 70);
    b->Canvas().Brush.Color = clFuchsia;
    b->Canvas().FillRect(Rect(0, 0, 70, 70));
    b->Canvas().StretchBltMode = HALFTONE;  // icons take the nearest pixel anyway
    ASSERT_TRUE(DrawIconEx(b->Canvas().Handle(), 3, 2, icon, size, size, 0, 0, DI_NORMAL));
    const int32_t k = size / 32;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x)
        ASSERT_EQ(b->GetPixelColor(3 + k * x, 2 + k * y), AppIconMask(x, y) ? clFuchsia : AppIconColor(x, y))
            << size << ": " << x << "," << y;
    EXPECT_EQ(b->GetPixelColor(3 + size, 2), clFuchsia);
    EXPECT_EQ(b->Canvas().StretchBltMode, HALFTONE);
  }
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  auto b = WhiteBitmap(4, 4);
  EXPECT_FALSE(DrawIconEx(b->Canvas().Handle(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
  // Loaded at a size of its own: drawn at that size by default.
  const HICON big = LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 48, 48, 0);
  auto c = WhiteBitmap(50, 50);
  c->Canvas().Brush.Color = clFuchsia;
  c->Canvas().FillRect(Rect(0, 0, 50, 50));
  ASSERT_TRUE(DrawIconEx(c->Canvas().Handle(), 0, 0, big, 0, 0, 0, 0, DI_NORMAL));
  EXPECT_EQ(c->GetPixelColor(24, 24), AppIconColor(16, 16));
  EXPECT_EQ(c->GetPixelColor(48, 48), clFuchsia);
  EXPECT_NE(c->GetPixelColor(46, 24), clFuchsia);
  EXPECT_TRUE(DestroyIcon(big));
  EXPECT_EQ(LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 1 << 20, 1 << 20, 0), 0u);
}

// A shared icon is made once per size: loading it wherever it is needed
// piles up no copies, and destroying it leaves it to its other users.
TEST(AppIcon, SharedIconsAreMadeOncePerSize) {
  const HICON a = LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 64, 64, LR_SHARED);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 64, 64, LR_SHARED), a);
  EXPECT_EQ(LoadIcon(0, IDI_APPLICATION), LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 32, 32, LR_SHARED));
  EXPECT_NE(LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 48, 48, LR_SHARED), a);
  EXPECT_TRUE(DestroyIcon(a));
  auto b = WhiteBitmap(64, 64);
  EXPECT_TRUE(DrawIconEx(b->Canvas().Handle(), 0, 0, a, 0, 0, 0, 0, DI_NORMAL)) << "still there for its other users";
  EXPECT_EQ(b->GetPixelColor(32, 32), AppIconColor(16, 16));
  // Without the flag every load is a new icon of the caller's.
  const HICON own = LoadImage(0, IDI_APPLICATION, IMAGE_ICON, 64, 64, 0);
  EXPECT_NE(own, a);
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_FALSE(DestroyIcon(own));
}
}  // namespace

}  // namespace appicon_test
