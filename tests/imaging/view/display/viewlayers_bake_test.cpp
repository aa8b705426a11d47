// Baking the layers' settings into their pictures: size overrides
// resampled, turned layers turned for good (the composed picture stays the
// same), see-through borders cropped; hit tests on plain and turned layers;
// a lent bitmap given back; and the turning grip gone with its mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/imaging/view/display/viewpaint_fixture.h"

namespace viewlayers_bake_test {

namespace {

constexpr TColor kFill = 0x00406080;

TEST(ViewLayersBake, FixSizesResamplesOnlyTheLayersWithAnOverride) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  TIMLayer& stretched = b.AddLayer(20, 10, RGB(200, 10, 10), 5, 5);
  stretched.Width = 40;
  stretched.Height = 30;
  TIMLayer& plain = b.AddLayer(12, 12, RGB(10, 200, 10), 50, 5);
  b.view->SetCurrentLayer(2);
  b.view->LayersFixSizes(7);  // no such layer: nothing
  EXPECT_EQ(stretched.Bitmap->Width(), 20);
  b.view->LayersFixSizes(-1);
  EXPECT_EQ(stretched.Bitmap->Width(), 40);
  EXPECT_EQ(stretched.Bitmap->Height(), 30);
  EXPECT_EQ(stretched.Width, 0);
  EXPECT_EQ(stretched.Height, 0);
  EXPECT_EQ(TPaintBench::ColorOf(*stretched.Bitmap, 39, 29), RGB(200, 10, 10));
  EXPECT_EQ(plain.Bitmap->Width(), 12);
  EXPECT_EQ(b.view->LayersCurrent, 2) << "the current layer is current again";
}

// The box of the pixels of a bitmap whose colour passes `keep`.
template <class Keep>
TRect BoxOf(TIMBitmap& bm, Keep keep) {
  TRect r{999, 999, -1, -1};
  for (int32_t y = 0; y < bm.Height(); ++y)
    for (int32_t x = 0; x < bm.Width(); ++x)
      if (keep(TPaintBench::ColorOf(bm, x, y)))
        r = TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
  return r;
}

// The box of the pixels whose blue is above 200 (the corner mark).
TRect MarkBox(TIMBitmap& bm) {
  return BoxOf(bm, [](TColor c) { return (c >> 16) > 200; });
}

// The box of the pixels that differ from the base picture's fill.
TRect PictureBox(TIMBitmap& bm) {
  return BoxOf(bm, [](TColor c) { return c != kFill; });
}

// The pixels where two pictures of the same size differ, as "x,y" texts
// (empty when they are the same).
std::vector<std::string> Differences(TIMBitmap& a, TIMBitmap& b) {
  std::vector<std::string> out;
  if (a.Width() != b.Width() || a.Height() != b.Height()) return {"sizes differ"};
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (TPaintBench::ColorOf(a, x, y) != TPaintBench::ColorOf(b, x, y))
        out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

// Turned by a quarter about its centre, a square layer is the same square
// turned (counter-clockwise on the screen): the mark in its top left corner
// goes to the bottom left one, and the composed picture keeps it there,
// drawn turned or baked alike.
TEST(ViewLayersBake, FixRotationsTurnsThePictureForGood) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  TIMLayer& turned = b.AddLayer(20, 20, RGB(200, 10, 10), 30, 20);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 5; ++x) TPaintBench::Put(*turned.Bitmap, x, y, RGB(10, 10, 250));
  turned.SetAngle(90);
  TIMBitmap before, after;
  b.view->RenderLayersToBitmap(before);
  b.view->LayersFixRotations(-1);
  EXPECT_EQ(turned.Angle, 0);
  EXPECT_EQ(turned.OffsetX, 30);
  EXPECT_EQ(turned.OffsetY, 20);
  ASSERT_EQ(turned.Bitmap->Width(), 20);
  ASSERT_EQ(turned.Bitmap->Height(), 20);
  const TRect mark = MarkBox(*turned.Bitmap);
  EXPECT_EQ((std::array<int32_t, 4>{mark.Left, mark.Top, mark.Right, mark.Bottom}),
            (std::array<int32_t, 4>{0, 15, 8, 20}));
  b.view->RenderLayersToBitmap(after);
  const TRect shown = MarkBox(after);
  EXPECT_EQ((std::array<int32_t, 4>{shown.Left, shown.Top, shown.Right, shown.Bottom}),
            (std::array<int32_t, 4>{30, 35, 38, 40}));
  const TRect drawn = MarkBox(before);
  EXPECT_EQ((std::array<int32_t, 4>{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom}),
            (std::array<int32_t, 4>{30, 35, 38, 40}));
  EXPECT_EQ(Differences(before, after), std::vector<std::string>{}) << "the whole picture, not only the mark";
}

// Every whole quarter or half turn, either way, of a layer that is not
// square: drawn turned and baked, the composed pictures are the same pixel
// for pixel, with the corner mark where the turn about the layer's centre
// puts it. The 20 x 12 layer at (30, 20) turns about (40, 26): a quarter
// turn makes it 12 x 20 at (34, 16), a half turn keeps its place.
TEST(ViewLayersBake, QuarterTurnsAreDrawnAsTheyBake) {
  struct Case {
    double angle;
    std::array<int32_t, 4> layer;  // offset and size after baking
    std::array<int32_t, 4> mark;   // the mark in the composed picture
  } cases[] = {
      {90, {34, 16, 12, 20}, {34, 31, 37, 36}},    // top left to bottom left
      {450, {34, 16, 12, 20}, {34, 31, 37, 36}},   // a whole turn more
      {180, {30, 20, 20, 12}, {45, 29, 50, 32}},   // to bottom right
      {-180, {30, 20, 20, 12}, {45, 29, 50, 32}},  // the same half turn
      {270, {34, 16, 12, 20}, {43, 16, 46, 21}},   // to top right
      {-90, {34, 16, 12, 20}, {43, 16, 46, 21}},   // clockwise: the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    TPaintBench b;
    b.Show(200, 150, 100, 80, kFill);
    TIMLayer& turned = b.AddLayer(20, 12, RGB(200, 10, 10), 30, 20);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) TPaintBench::Put(*turned.Bitmap, x, y, RGB(10, 10, 250));
    turned.SetAngle(c.angle);
    TIMBitmap before, after;
    b.view->RenderLayersToBitmap(before);
    b.view->LayersFixRotations(1);
    EXPECT_EQ((std::array<int32_t, 4>{turned.OffsetX, turned.OffsetY, turned.Bitmap->Width(), turned.Bitmap->Height()}),
              c.layer);
    b.view->RenderLayersToBitmap(after);
    const TRect drawn = MarkBox(before), baked = MarkBox(after);
    EXPECT_EQ((std::array<int32_t, 4>{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom}), c.mark);
    EXPECT_EQ((std::array<int32_t, 4>{baked.Left, baked.Top, baked.Right, baked.Bottom}), c.mark);
    EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
  }
}

// Any other turn, either way: baking uses the shearing engine with its
// smoothed edges, drawing the nearest pixel, so the pictures are not the
// same pixel for pixel; but the turned layer and its corner mark cover the
// same place, every edge within one pixel (a drawn turn one row or column
// short, or shifted by one, is caught).
TEST(ViewLayersBake, OtherTurnsAreDrawnWhereTheyBake) {
  for (double angle : {45.0, -45.0, 30.0, -30.0, 135.0, -120.0, 10.0}) {
    SCOPED_TRACE(angle);
    TPaintBench b;
    b.Show(200, 150, 100, 80, kFill);
    TIMLayer& turned = b.AddLayer(20, 12, RGB(200, 10, 10), 30, 20);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) TPaintBench::Put(*turned.Bitmap, x, y, RGB(10, 10, 250));
    turned.SetAngle(angle);
    TIMBitmap before, after;
    b.view->RenderLayersToBitmap(before);
    b.view->LayersFixRotations(1);
    b.view->RenderLayersToBitmap(after);
    const std::pair<TRect, TRect> boxes[] = {{PictureBox(before), PictureBox(after)}, {MarkBox(before), MarkBox(after)}};
    for (const auto& [drawn, baked] : boxes) {
      EXPECT_LE(std::abs(drawn.Left - baked.Left), 1);
      EXPECT_LE(std::abs(drawn.Top - baked.Top), 1);
      EXPECT_LE(std::abs(drawn.Right - baked.Right), 1);
      EXPECT_LE(std::abs(drawn.Bottom - baked.Bottom), 1);
    }
  }
}

// A layer turned by 30 degrees and shown larger than its bitmap becomes an
// upright bitmap of the turned picture: its corners see-through, its offset
// moved up and left by the turn.
TEST(ViewLayersBake, FixRotationsBakesTheOverrideAndTheTurn) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  TIMLayer& turned = b.AddLayer(20, 10, RGB(200, 10, 10), 40, 30);
  turned.Width = 40;
  turned.Height = 20;
  turned.SetAngle(30);
  b.view->LayersFixRotations(1);
  EXPECT_EQ(turned.Angle, 0);
  EXPECT_EQ(turned.Width, 0);
  // The bounding box of a 40 x 20 box turned by 30 degrees: 40 cos + 20 sin
  // by 40 sin + 20 cos, about 45 x 37.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  EXPECT_NEAR(turned.Bitmap->Width(), 40 * c + 20 * s, 2);
  EXPECT_NEAR(turned.Bitmap->Height(), 40 * s + 20 * c, 2);
  EXPECT_LT(turned.OffsetX, 40);
  EXPECT_LT(turned.OffsetY, 30);
  ASSERT_TRUE(turned.Bitmap->HasAlphaBitmap());
  EXPECT_EQ(turned.Bitmap->GetAlphaAt(0, 0), 0);
  EXPECT_EQ(turned.Bitmap->GetAlphaAt(turned.Bitmap->Width() / 2, turned.Bitmap->Height() / 2), 255);
}

TEST(ViewLayersBake, CropToOpaqueKeepsTheOffset) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  TIMLayer& layer = b.AddLayer(30, 30, RGB(200, 10, 10), 7, 9);
  TIMBitmap* alpha = layer.Bitmap->GetAlphaBitmap();
  alpha->FillWithValue(0);
  for (int32_t y = 5; y < 15; ++y)
    for (int32_t x = 10; x < 20; ++x) alpha->SetPixel8(x, y, 255);
  alpha->AllSet = false;
  b.view->LayersCropToOpaque(1);
  EXPECT_EQ(layer.Bitmap->Width(), 10);
  EXPECT_EQ(layer.Bitmap->Height(), 10);
  EXPECT_EQ(layer.OffsetX, 7);
  EXPECT_EQ(layer.OffsetY, 9);
  EXPECT_EQ(b.view->Layers[0]->Bitmap->Width(), 100) << "an opaque layer keeps its size";
}

TEST(ViewLayersBake, PointInLayerOnPlainAndTurnedLayers) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  b.view->SetCenter(false);
  TIMLayer& plain = b.AddLayer(20, 10, RGB(200, 10, 10), 10, 10);
  TIMLayer& turned = b.AddLayer(40, 40, RGB(10, 200, 10), 100, 50);
  turned.SetAngle(45);
  b.Repaint();
  const TRect r = plain.ClientRect;
  struct Case {
    int32_t x, y, index;
    bool hit;
  } cases[] = {
      {r.Left, r.Top, 1, true},        {r.Right, r.Bottom, 1, true},  // edges included
      {r.Right + 1, r.Top, 1, false},  {r.Left, r.Bottom + 1, 1, false},
      {r.Left, r.Top, -1, false},      {r.Left, r.Top, 3, false},
      {120, 70, 2, true},                                            // the turned layer's centre
  };
  for (const Case& c : cases) EXPECT_EQ(b.view->IsPointInLayer(c.x, c.y, c.index), c.hit) << c.x << "," << c.y;
  // The corners of the turned layer's box lie outside its diamond.
  const TRect box = turned.ClientRect;
  EXPECT_FALSE(b.view->IsPointInLayer(box.Left + 1, box.Top + 1, 2));
  EXPECT_TRUE(b.view->IsPointInLayer((box.Left + box.Right) / 2, box.Top + 3, 2));
  plain.Visible = 0;
  EXPECT_FALSE(b.view->IsPointInLayer(r.Left + 1, r.Top + 1, 1)) << "a hidden layer is never hit";
}

// A lent bitmap is shown and never freed by the view; taking it back gives
// the layer an empty bitmap of its own.
TEST(ViewLayersBake, UseExternalBitmapAndGivingItBack) {
  TPaintBench b;
  b.Show(100, 80, 50, 40, kFill);
  TIMBitmap lent;
  lent.AllocateImage(30, 20, im24RGB);
  lent.FillWithValue(RGB(1, 2, 3));
  b.view->UseExternalBitmap(&lent);
  EXPECT_EQ(b.view->IMBitmap, &lent);
  EXPECT_EQ(b.view->CurrentLayer()->Bitmap, &lent);
  EXPECT_FALSE(b.view->CurrentLayer()->OwnsBitmap());
  b.session.pump();
  EXPECT_EQ(b.view->ImageWidth, 30);
  b.view->UseExternalBitmap(nullptr);
  EXPECT_NE(b.view->IMBitmap, &lent);
  EXPECT_EQ(b.view->CurrentLayer()->Bitmap, b.view->IMBitmap);
  EXPECT_TRUE(b.view->CurrentLayer()->OwnsBitmap());
  EXPECT_TRUE(b.view->IMBitmap->IsEmpty());
  EXPECT_EQ(b.view->Bitmap, nullptr);
  EXPECT_EQ(lent.Width(), 30) << "the lender's bitmap is untouched";
  EXPECT_EQ(TPaintBench::ColorOf(lent, 29, 19), RGB(1, 2, 3));
  b.session.pump();
}

// Leaving the turning mode takes the turning grip off the screen at once.
TEST(ViewLayersBake, TheTurningGripGoesWithItsMode) {
  TPaintBench b;
  b.Show(200, 150, 100, 80, kFill);
  b.AddLayer(30, 30, RGB(200, 10, 10), 20, 20);
  b.Repaint();
  const std::vector<uint8_t> plain = RowBytes(b.view->Surface());
  b.view->SetMouseInteract(TIMMouseInteract{miRotateLayers});
  b.Repaint();
  EXPECT_NE(RowBytes(b.view->Surface()), plain) << "the grip and the frame are shown";
  b.view->SetMouseInteract(TIMMouseInteract{});
  b.session.pump();
  EXPECT_EQ(RowBytes(b.view->Surface()), plain);
}

}  // namespace

}  // namespace viewlayers_bake_test
