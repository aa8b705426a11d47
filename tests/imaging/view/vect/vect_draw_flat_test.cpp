// The objects reach a flattened picture as well as the window: the layers
// rendered into one bitmap carry the objects at 1:1, pixel for pixel as the
// window shows them at 100 %, without grips; a PSD saved through the
// control's own I/O component holds them in its merged image.
#include <gtest/gtest.h>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/impsdlayers.h"
#include "platform/gdi/text/logfont.h"
#include "tests/imaging/io/codecs/codec_testutil.h"
#include "tests/imaging/view/display/psd_readback.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"

namespace vect_draw_flat_test {

namespace {

constexpr int32_t kW = 60, kH = 40;
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

TColor ColorAt(TIMBitmap& b, int32_t x, int32_t y) {
  const TIMRGB c = b.GetPixelAsRGB(x, y);
  return RGB(c.Red, c.Green, c.Blue);
}

// A line, a half-transparent box and a text on a white 60 x 40 picture.
void AddThree(TVectDrawBench& b) {
  TIMVItemRecord line = TVectDrawBench::Solid(vikLine, 2, 5, 50, 5, kRed, kRed);
  b.Add(line);
  TIMVItemRecord box = TVectDrawBench::Solid(vikBox, 10, 12, 30, 30, kBlue, kBlue);
  box.Transparency = 128;
  b.Add(box);
  TIMVItemRecord text = TVectDrawBench::Solid(vikText, 32, 14, 58, 34, clBlack, clWhite);
  text.BrushStyle = bsClear;
  text.PenStyle = psClear;
  text.Text = std::make_unique<std::string>("Hi");
  text.Font = std::make_unique<TLogFont>();
  text.Font->lfHeight = -16;
  SetLogFontFace(*text.Font, "Arial");
  b.Add(text);
}

TEST(VectDrawFlat, TheFlattenedPictureEqualsTheWindowAt100) {
  TVectDrawBench b(kW, kH);
  AddThree(b);
  b.Repaint();
  TIMBitmap flat;
  b.view->RenderLayersToBitmap(flat);
  ASSERT_EQ(flat.Width(), kW);
  ASSERT_EQ(flat.Height(), kH);
  int32_t differ = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) differ += ColorAt(flat, x, y) != b.At(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
  // By hand: the line, the box half blue over white (each channel within
  // rounding of the mean), the white beside them, and ink of the text.
  EXPECT_EQ(ColorAt(flat, 20, 5), kRed);
  const TIMRGB half = flat.GetPixelAsRGB(20, 20);
  EXPECT_EQ(half.Blue, 255);
  EXPECT_NEAR(half.Red, 127, 2);
  EXPECT_NEAR(half.Green, 127, 2);
  EXPECT_EQ(ColorAt(flat, 5, 30), clWhite);
  int32_t ink = 0;
  for (int32_t y = 14; y <= 34; ++y)
    for (int32_t x = 32; x <= 58; ++x) ink += ColorAt(flat, x, y) != clWhite ? 1 : 0;
  EXPECT_GT(ink, 10);
  // The alpha channel stays opaque where the objects drew.
  ASSERT_TRUE(flat.HasAlphaBitmap());
  EXPECT_EQ(flat.GetAlphaAt(20, 5), 255);
}

TEST(VectDrawFlat, NoGripsAndTheSameAtAnyZoom) {
  TVectDrawBench b(kW, kH);
  AddThree(b);
  TIMBitmap plain;
  b.view->RenderLayersToBitmap(plain);
  // Selected objects and another zoom change nothing in the flattened
  // picture: it is drawn at 1:1 and without grips.
  b.view->SelectObject(0);
  b.view->SelectObject(1);
  b.view->SetZoom(250);
  b.Repaint();
  TIMBitmap again;
  b.view->RenderLayersToBitmap(again);
  ASSERT_EQ(again.Width(), kW);
  int32_t differ = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) differ += ColorAt(plain, x, y) != ColorAt(again, x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(b.view->ZoomX, 250) << "the view's own zoom is back";
}

// The library's start-up (its pixel format conversions among it), once.
void StartLibrary() {
  static const bool started = [] {
    StartupImagingModel();
    StartupImagingIO();
    return true;
  }();
  (void)started;
}

TEST(VectDrawFlat, ObjectsOnATransparentPictureMakeItOpaqueWhereTheyDraw) {
  StartLibrary();
  TVectDrawBench b(kW, kH);
  b.Add(TVectDrawBench::Solid(vikBox, 10, 10, 20, 20, kBlue, kBlue));
  // A gray picture, fully transparent, in memory: the objects reach it in
  // colour and where they drew it becomes opaque.
  TIMBitmap flat;
  flat.AllocateImage(kW, kH, im24RGB);
  flat.FillWithValue(clWhite);
  flat.GetAlphaBitmap()->FillWithValue(0);
  flat.GetAlphaBitmap()->AllSet = false;
  b.view->DrawObjectsFlat(flat);
  EXPECT_EQ(ColorAt(flat, 15, 15), kBlue);
  EXPECT_EQ(flat.GetAlphaAt(15, 15), 255);
  EXPECT_EQ(flat.GetAlphaAt(10, 10), 255);
  EXPECT_EQ(flat.GetAlphaAt(40, 30), 0);
  EXPECT_EQ(ColorAt(flat, 40, 30), clWhite);
  TIMBitmap gray;
  gray.AllocateImage(kW, kH, im8g);
  gray.FillWithValue(255);
  b.view->DrawObjectsFlat(gray);
  EXPECT_EQ(gray.CurrentPixelFormat(), im8g);
  EXPECT_LT(gray.GetPixelAsRGB(15, 15).Red, 128) << "blue is dark on gray";
  EXPECT_EQ(gray.GetPixelAsRGB(40, 30).Red, 255);
}

TEST(VectDrawFlat, APsdSavedThroughTheControlHoldsTheObjects) {
  StartLibrary();
  InstallPsdViewHooks();
  struct Hooks {
    ~Hooks() { RemovePsdViewHooks(); }
  } hooks;
  TVectDrawBench b(kW, kH);
  AddThree(b);
  b.Repaint();
  TMemoryStream s;
  b.view->GetIOComponent().SavePsdToStream(s);
  ASSERT_EQ(b.view->GetIOComponent().AbortFlag.load(), 0);
  TIMBitmap merged;
  TPsdLayerList layers;
  ASSERT_TRUE(ReadBackPsd(s, merged, layers));
  ASSERT_EQ(merged.Width(), kW);
  EXPECT_EQ(ColorAt(merged, 20, 5), kRed);
  EXPECT_EQ(merged.GetPixelAsRGB(20, 20).Blue, 255);
  EXPECT_NEAR(merged.GetPixelAsRGB(20, 20).Red, 127, 2);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) ASSERT_EQ(ColorAt(merged, x, y), b.At(x, y)) << x << "," << y;
}

}  // namespace

}  // namespace vect_draw_flat_test
