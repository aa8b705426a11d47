#include "platform/ui/extctrls.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/canvas/icon.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "tests/platform/ui/ui_test_support.h"

namespace extctrls_test {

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

namespace {

TEST(Panel, ColourPanelShowsItsColourOnceItStopsTakingTheParents) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  form.Color = clAqua;
  TPanel panel;
  panel.SetParent(&form);
  panel.SetBounds(10, 10, 40, 20);
  panel.SetColor(clRed);
  int clicks = 0;
  panel.OnClick = [&](TObject*) { ++clicks; };
  session.pump();
  const TBitmap& s = panel.Surface();
  // Raised one-pixel bevel; inside, the parent's background.
  EXPECT_EQ(SurfacePixel(s, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(SurfacePixel(s, 39, 19), ColorToRGB(clBtnShadow));
  EXPECT_EQ(SurfacePixel(s, 20, 10), ColorToRGB(clAqua));
  panel.SetParentBackground(false);
  session.pump();
  EXPECT_EQ(SurfacePixel(s, 20, 10), clRed);
  panel.BevelOuter = bvLowered;
  panel.BevelWidth = 2;
  panel.Invalidate();
  session.pump();
  EXPECT_EQ(SurfacePixel(s, 1, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(SurfacePixel(s, 2, 2), clRed);
  // A click on the swatch is the panel's click.
  driver.click(panel, 20, 10);
  EXPECT_EQ(clicks, 1);
}

TEST(Image, ImageControlShowsItsPictureAndRepaintsWhenItIsReplaced) {
  Session session;
  TForm& form = session.hostForm(100, 100);
  form.Color = clWhite;
  TImage image;
  image.SetParent(&form);
  image.SetBounds(0, 0, 20, 10);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(4, 2);
  bitmap->Canvas().Brush.Color = clRed;
  bitmap->Canvas().FillRect(TRect{0, 0, 4, 2});
  image.Picture().SetGraphic(std::move(bitmap));
  session.pump();
  EXPECT_EQ(SurfacePixel(image.Surface(), 3, 1), clRed);
  EXPECT_EQ(SurfacePixel(image.Surface(), 4, 1), clWhite);
  image.Picture().SetGraphic(nullptr);
  session.pump();
  EXPECT_EQ(SurfacePixel(image.Surface(), 3, 1), clWhite);
  // An image control is no tab stop.
  EXPECT_FALSE(image.TabStop);
}

TEST(Image, DestRectPlacesThePicture) {
  struct Case {
    bool stretch, center, proportional;
    TRect expected;
  };
  // A 40 x 20 picture in a 100 x 100 control, then a 400 x 100 one.
  const Case cases[] = {
      {false, false, false, {0, 0, 40, 20}},    {false, true, false, {30, 40, 70, 60}},
      {true, false, false, {0, 0, 100, 100}},   {true, false, true, {0, 0, 40, 20}},
      {true, true, true, {30, 40, 70, 60}},
  };
  for (const Case& c : cases) {
    TImage image;
    image.SetBounds(0, 0, 100, 100);
    image.Picture().Bitmap().SetSize(40, 20);
    image.Stretch = c.stretch;
    image.Center = c.center;
    image.Proportional = c.proportional;
    const TRect r = image.DestRect();
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
  }
  // A picture larger than the control shrinks to fit, keeping its shape.
  TImage wide;
  wide.SetBounds(0, 0, 100, 100);
  wide.Picture().Bitmap().SetSize(400, 100);
  wide.Stretch = wide.Proportional = wide.Center = true;
  const TRect r = wide.DestRect();
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 37);
  EXPECT_EQ(r.Right, 100);
  EXPECT_EQ(r.Bottom, 62);
}

}  // namespace

}  // namespace extctrls_test
