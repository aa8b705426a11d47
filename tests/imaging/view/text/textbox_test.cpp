// Framed text boxes, checked pixel by pixel with the synthetic font engine:
// a font of em 12 has cells 12 pixels high, advances of 6 and glyphs that are
// 5 x 9 boxes standing on the baseline 9 rows below the cell's top.
#include "imaging/view/text/imtextbox.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/view/canvas/imgdiplus.h"
#include "platform/gdi/text/fontengine.h"

namespace textbox_test {

namespace {

class TextBox : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetFontEngine(CreateSyntheticFontEngine()); }
  void TearDown() override { SetFontEngine(std::move(previous_)); }

  static TColor Pattern(int32_t x, int32_t y) {
    return RGB(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 77);
  }
  static std::unique_ptr<TBitmap> Patterned(int32_t w, int32_t h) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b->SetPixelColor(x, y, Pattern(x, y));
    return b;
  }
  // Whether (x, y) lies on a glyph of `count` characters drawn at (tx, ty).
  static bool OnGlyph(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t count) {
    if (y < ty || y > ty + 8 || x < tx || x >= tx + 6 * count) return false;
    return (x - tx) % 6 < 5;
  }
  // The colour the 3D frame (x1, y1)-(x2, y2) gives a pixel of the box, or
  // -1 where the fill shows: inside, and at the top-right corner, the end
  // point of both last lines.
  // On the anti-aliased canvas (`flat`) each line covers its pixels from
  // the smaller coordinate on, whichever way it is drawn: the bottom-right
  // corner shows the fill instead.
  static TColor FrameColor(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor topLeft,
                           TColor bottomRight, bool flat = false) {
    if (flat && x == x2 && y == y2) return -1;
    if (flat && x == x2) return bottomRight;
    if (x == x2 && y == y1) return -1;
    if (x == x2 || y == y2) return bottomRight;
    if (x == x1 || y == y1) return topLeft;
    return -1;
  }

 private:
  std::unique_ptr<TFontEngine> previous_;
};

TEST_F(TextBox, FramedTextBoxIsKeptInsideTheCanvasAndSavesWhatItCovers) {
  auto canvasBitmap = Patterned(60, 50);
  TCanvas& canvas = canvasBitmap->Canvas();
  TFont font;
  font.SetHeight(-12);
  font.Color = RGB(200, 0, 0);
  TBrush brush;
  brush.Color = RGB(0, 0, 200);
  TBitmap backup;
  const TColor topLeft = clWhite, bottomRight = RGB(1, 2, 3);
  int32_t x = -7, y = 40;
  DrawFramedTextBox(canvas, x, y, "AB", font, brush, backup, 60, 50, topLeft, bottomRight);
  // The box is 12 + 12 square: X raised to 0, Y lowered to 50 - 24 - 1.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 25);

  ASSERT_EQ(backup.PixelFormat(), pf24bit);
  ASSERT_EQ(backup.Width(), 24);
  ASSERT_EQ(backup.Height(), 24);
  for (int32_t j = 0; j < 24; ++j)
    for (int32_t i = 0; i < 24; ++i) ASSERT_EQ(backup.GetPixelColor(i, j), Pattern(x + i, y + j)) << i << "," << j;

  for (int32_t py = 0; py < 50; ++py)
    for (int32_t px = 0; px < 60; ++px) {
      TColor expected = Pattern(px, py);
      if (px >= 6 && px <= 23 && py >= 31 && py <= 48) {
        expected = FrameColor(px, py, 6, 31, 23, 48, topLeft, bottomRight);
        if (expected == -1) expected = OnGlyph(px, py, 9, 34, 2) ? font.Color : brush.Color;
      }
      ASSERT_EQ(canvasBitmap->GetPixelColor(px, py), expected) << px << "," << py;
    }
  EXPECT_EQ(canvas.Brush.Color, brush.Color);
  EXPECT_EQ(canvas.Font, font);
}

TEST_F(TextBox, FramedTextBoxOnACanvasSmallerThanTheBox) {
  auto canvasBitmap = Patterned(20, 20);
  TFont font;
  font.SetHeight(-12);
  TBitmap backup;
  backup.SetSize(3, 3);
  int32_t x = 5, y = 5;
  DrawFramedTextBox(canvasBitmap->Canvas(), x, y, "AB", font, TBrush{}, backup, 20, 20, clWhite, clBlack);
  EXPECT_EQ(x, -5);  // 20 - 24 - 1
  EXPECT_EQ(y, -5);
  ASSERT_EQ(backup.Width(), 24);
  EXPECT_EQ(backup.GetPixelColor(4, 4), clBlack);  // outside the canvas
  EXPECT_EQ(backup.GetPixelColor(5, 5), Pattern(0, 0));
  EXPECT_EQ(backup.GetPixelColor(23, 23), Pattern(18, 18));
  EXPECT_EQ(canvasBitmap->GetPixelColor(0, 0), Pattern(0, 0));  // left of the box proper
  EXPECT_EQ(canvasBitmap->GetPixelColor(1, 1), clWhite);         // its top-left corner
}

TEST_F(TextBox, HintBoxBlendsItsBackgroundAndIsSizedBySizeText) {
  // Hints are drawn while a display control holds the anti-aliased
  // drawing module.
  StartupIMGdiPlus();
  struct Loaded {
    Loaded() { LoadGdiPlus(); }
    ~Loaded() { UnloadGdiPlus(); }
  } loaded;
  ASSERT_TRUE(GdiPlusActive());
  auto canvasBitmap = std::make_unique<TBitmap>();
  canvasBitmap->SetPixelFormat(pf24bit);
  canvasBitmap->SetSize(40, 30);
  TCanvas& canvas = canvasBitmap->Canvas();
  canvas.Brush.Color = RGB(100, 50, 200);
  canvas.FillRect(Rect(0, 0, 40, 30));
  canvas.Pen.Color = clRed;
  canvas.Pen.Mode = pmXor;
  const TBrush brushBefore = canvas.Brush;

  int32_t x = -3, y = 2;
  DrawHintBox(canvas, x, y, "A", "ABC");
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(canvas.Font.Name, "Arial");
  EXPECT_EQ(canvas.Font.Size(), 9);  // 12 pixels at 96 pixels per inch
  EXPECT_EQ(canvas.Font.Color, clBlack);
  EXPECT_EQ(canvas.Pen.Color, clRed);
  EXPECT_EQ(canvas.Pen.Mode, pmXor);
  EXPECT_EQ(canvas.Brush.Color, brushBefore.Color);
  EXPECT_EQ(canvas.Brush.Style, brushBefore.Style);

  // (255, 255, 96) over (100, 50, 200) at 128 / 255, rounded.
  const TColor blended = RGB(178, 153, 148);
  // The box is 3 x 6 + 12 wide and 12 + 12 high.
  for (int32_t py = 0; py < 30; ++py)
    for (int32_t px = 0; px < 40; ++px) {
      TColor expected = RGB(100, 50, 200);
      if (px >= 6 && px <= 29 && py >= 8 && py <= 25) {
        expected = FrameColor(px, py, 6, 8, 29, 25, clWhite, static_cast<TColor>(0x808080), true);
        if (expected == -1) expected = OnGlyph(px, py, 9, 11, 1) ? clBlack : blended;
      }
      ASSERT_EQ(canvasBitmap->GetPixelColor(px, py), expected) << px << "," << py;
    }

  // Not held inside the canvas on the right or bottom.
  x = 100;
  y = 70;
  DrawHintBox(canvas, x, y, "A", "");
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 70);
}

TEST_F(TextBox, HintBoxWithoutTheModuleFillsOpaque) {
  StartupIMGdiPlus();
  ASSERT_FALSE(GdiPlusActive());
  auto canvasBitmap = Patterned(40, 30);
  int32_t x = 0, y = 0;
  DrawHintBox(canvasBitmap->Canvas(), x, y, "A", "ABC");
  EXPECT_EQ(canvasBitmap->GetPixelColor(20, 20), static_cast<TColor>(0x60FFFF));
  EXPECT_EQ(canvasBitmap->GetPixelColor(6, 6), clWhite);  // the plain frame
}

}  // namespace

}  // namespace textbox_test
