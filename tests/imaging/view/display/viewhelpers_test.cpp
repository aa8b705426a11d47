// 45-degree snapping, the rectangle tests, the window a component lives in,
// and the display control's settings objects.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "imaging/view/display/imviewhelpers.h"
#include "platform/testing/session.h"

namespace viewhelpers_test {

namespace {

struct SnapCase {
  int32_t x0, y0, x, y;
  int32_t wantX, wantY;
};

TEST(ViewHelpers, SnapTo45MovesOntoTheNearestLineOfEightDirections) {
  const SnapCase cases[] = {
      // Nearly horizontal, nearly vertical, and both diagonals through the origin.
      {0, 0, 100, 10, 100, 0},
      {0, 0, 10, 100, 0, 100},
      {0, 0, 50, 40, 50, 50},
      {0, 0, -50, -40, -40, -40},
      // The other six near-diagonal places round the origin.
      {0, 0, 40, 50, 50, 50},
      {0, 0, -40, -50, -40, -40},
      {0, 0, -50, 40, -50, 50},
      {0, 0, -40, 50, -50, 50},
      {0, 0, 50, -40, 50, -50},
      {0, 0, 40, -50, 50, -50},
      // The threshold: 31 beyond 1 is a vertical line, 30 beyond 1 a diagonal.
      {0, 0, 1, 32, 0, 32},
      {0, 0, 1, 31, 31, 31},
      {0, 0, 32, 1, 32, 0},
      {0, 0, 31, 1, 31, 31},
      // One difference 0: unchanged when the other is not positive ...
      {0, 0, 0, 20, 0, 20},
      {0, 0, 20, 0, 20, 0},
      {7, 9, 7, 9, 7, 9},
      // ... else the smaller distance grows.
      {0, 0, 0, -20, 20, -20},
      {0, 0, -20, 0, -20, 20},
      // Away from the origin the same rules hold relative to it.
      {100, 200, 150, 240, 150, 250},
      // Differences past 32 bits do not wrap.
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX - 10, INT32_MAX, INT32_MAX},
      {INT32_MAX, 0, INT32_MIN, 5, INT32_MIN, 0},
  };
  for (const SnapCase& c : cases) {
    int32_t x = c.x;
    int32_t y = c.y;
    SnapTo45(c.x0, c.y0, x, y);
    EXPECT_EQ(x, c.wantX) << "origin " << c.x0 << "," << c.y0 << " point " << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << "origin " << c.x0 << "," << c.y0 << " point " << c.x << "," << c.y;
  }
}

struct RectCase {
  int32_t a[4];
  int32_t b[4];
  bool want;
};

TEST(ViewHelpers, RectsIntersectCountsTouchingEdges) {
  const RectCase cases[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true},   // corners touch
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true},    // right edge on left edge
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true},    // bottom edge on top edge
      {{20, 0, 30, 10}, {0, 0, 20, 10}, true},    // left edge on right edge
      {{0, 20, 10, 30}, {0, 0, 10, 20}, true},    // top edge on bottom edge
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false},   // one pixel apart
      {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
      {{21, 0, 30, 10}, {0, 0, 20, 10}, false},
      {{0, 21, 10, 30}, {0, 0, 10, 20}, false},
      {{10, 10, 0, 0}, {10, 0, 20, 10}, true},    // A's corners in either order
      {{10, 10, 0, 0}, {11, 0, 20, 10}, false},
      {{3, 3, 4, 4}, {0, 0, 10, 10}, true},       // inside
      {{-5, -5, 50, 50}, {0, 0, 10, 10}, true},   // around
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(RectsIntersect(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.want)
        << c.a[0] << "," << c.a[1] << "," << c.a[2] << "," << c.a[3] << " / " << c.b[0] << "," << c.b[1] << ","
        << c.b[2] << "," << c.b[3];
  }
}

TEST(ViewHelpers, PointInRectIncludesTheEdges) {
  EXPECT_TRUE(PointInRect(0, 0, 0, 0, 10, 10));
  EXPECT_TRUE(PointInRect(10, 10, 0, 0, 10, 10));
  EXPECT_TRUE(PointInRect(10, 0, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(11, 10, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(10, 11, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(-1, 5, 0, 0, 10, 10));
  // Corners the wrong way round hold no point; the corner form orders them.
  EXPECT_FALSE(PointInRect(5, 5, 10, 10, 0, 0));
  EXPECT_TRUE(PointInRectCorners(5, 5, 10, 10, 0, 0));
  EXPECT_TRUE(PointInRectCorners(10, 0, 10, 10, 0, 0));
  EXPECT_TRUE(PointInRectCorners(0, 10, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRectCorners(11, 5, 10, 0, 0, 10));
}

TEST(ViewHelpers, OwnerWindowHandleOnlyOnceTheWindowExists) {
  Session session;
  auto form = std::make_unique<TForm>();
  form->SetBounds(0, 0, 120, 80);
  // A non-visual component two owners below the form.
  auto* holder = TComponent::CreateOwned<TComponent>(*form);
  auto* leaf = TComponent::CreateOwned<TComponent>(*holder);
  // A windowed control owned by the form but on no parent never gets a
  // window: the walk stops there rather than going on to the form.
  auto* loose = TComponent::CreateOwned<TWinControl>(*form);
  auto* underLoose = TComponent::CreateOwned<TComponent>(*loose);

  EXPECT_EQ(GetOwnerWindowHandle(leaf), 0u);
  EXPECT_EQ(GetOwnerWindowHandle(form.get()), 0u);
  EXPECT_FALSE(form->HandleAllocated()) << "asking must not create the window";

  form->Show();
  ASSERT_TRUE(form->HandleAllocated());
  EXPECT_NE(form->WindowHandle(), 0u);
  EXPECT_EQ(GetOwnerWindowHandle(leaf), form->WindowHandle());
  EXPECT_EQ(GetOwnerWindowHandle(holder), form->WindowHandle());
  EXPECT_EQ(GetOwnerWindowHandle(form.get()), form->WindowHandle());
  EXPECT_EQ(GetOwnerWindowHandle(underLoose), 0u);

  TComponent alone;
  EXPECT_EQ(GetOwnerWindowHandle(&alone), 0u);
  EXPECT_EQ(GetOwnerWindowHandle(nullptr), 0u);
}

TEST(ViewHelpers, SettingsObjectsStartWithTheDisplayControlsDefaults) {
  const TIMScrollBarParams bar;
  EXPECT_EQ(bar.LineStep, -1);
  EXPECT_EQ(bar.PageStep, -1);
  EXPECT_TRUE(bar.Tracking);
  const TIMMouseWheelParams wheel;
  EXPECT_FALSE(wheel.InvertDirection);
  EXPECT_EQ(wheel.WheelAction, 2);
  EXPECT_EQ(wheel.WheelVariation, 1);
  EXPECT_EQ(wheel.WheelAmount, 8);
  EXPECT_FALSE(wheel.ZoomAtCursor);
}

}  // namespace

}  // namespace viewhelpers_test
