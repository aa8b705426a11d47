// The viewer's drawing canvas in both modes: the module's load count, the
// fallback to the plain canvas, the argument mapping seen in pixels, pens
// and brushes kept in step, the exact failure messages, and no object left
// behind on any path.
#include "imaging/view/canvas/imgdiplus.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/model/core/imutils.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/sysutils.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace imgdiplus_test {

namespace {

std::unique_ptr<TBitmap> Filled(int32_t w, int32_t h, TColor color) { return FilledBitmap(w, h, color); }
TRect Changed(const TBitmap& b, TColor background) { return ChangedBox(b, background); }

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

class IMGdiPlus : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupIMGdiPlus();
    objectsBefore_ = GdipObjectCount();
  }
  void TearDown() override {
    SetModuleAvailableForTesting("gdiplus.dll", true);
    SetGdiPlusEnabled(true);
    EXPECT_EQ(GdiPlusLoadCount(), 0) << "loads and unloads balance";
    EXPECT_FALSE(IsGdiPlusLoaded());
    EXPECT_EQ(ModuleLoadCount("gdiplus.dll"), 0);
    EXPECT_EQ(GdipObjectCount(), objectsBefore_) << "no object is left behind";
    EXPECT_EQ(GdipSessionCount(), 0u);
  }
  size_t objectsBefore_ = 0;
};

// Loads the module for one scope, as a display control does.
struct Loaded {
  Loaded() { LoadGdiPlus(); }
  ~Loaded() { UnloadGdiPlus(); }
};

TEST_F(IMGdiPlus, LoadCountsBalanceWhetherTheModuleIsThereOrNot) {
  EXPECT_FALSE(IsGdiPlusLoaded());
  LoadGdiPlus();
  const HMODULE module = GdiPlusModule();
  EXPECT_NE(module, 0u);
  EXPECT_TRUE(GdiPlusActive());
  LoadGdiPlus();
  EXPECT_EQ(GdiPlusModule(), module) << "loaded once";
  EXPECT_EQ(ModuleLoadCount("gdiplus.dll"), 1);
  EXPECT_EQ(GdiPlusLoadCount(), 2);
  EXPECT_EQ(GdipSessionCount(), 1u);
  UnloadGdiPlus();
  EXPECT_TRUE(IsGdiPlusLoaded());
  UnloadGdiPlus();
  EXPECT_FALSE(IsGdiPlusLoaded());
  EXPECT_EQ(GdipSessionCount(), 0u);

  // Calls while disabled or with the module missing still count.
  SetGdiPlusEnabled(false);
  LoadGdiPlus();
  EXPECT_EQ(GdiPlusLoadCount(), 1);
  EXPECT_FALSE(IsGdiPlusLoaded());
  SetGdiPlusEnabled(true);
  SetModuleAvailableForTesting("gdiplus.dll", false);
  LoadGdiPlus();
  EXPECT_EQ(GdiPlusLoadCount(), 2);
  EXPECT_FALSE(GdiPlusActive());
  SetModuleAvailableForTesting("gdiplus.dll", true);
  LoadGdiPlus();  // the module is found now
  EXPECT_TRUE(GdiPlusActive());
  UnloadGdiPlus();
  UnloadGdiPlus();
  EXPECT_TRUE(IsGdiPlusLoaded()) << "the count, not the calls since loading, decides";
  UnloadGdiPlus();
  EXPECT_FALSE(IsGdiPlusLoaded());
}

TEST_F(IMGdiPlus, WithoutTheModuleEveryCanvasIsPlainAndRaisesNothing) {
  SetModuleAvailableForTesting("gdiplus.dll", false);
  Loaded loaded;
  auto b = Filled(20, 20, clWhite);
  TIMCanvas canvas(b->Canvas(), true, true);
  EXPECT_FALSE(canvas.GdiPlusInUse());
  EXPECT_EQ(canvas.Graphics(), 0u);
  EXPECT_EQ(canvas.Pen().GdiPen(), 0u);
  EXPECT_EQ(canvas.Brush().GdiBrush(), 0u);
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetAlpha(10);
  canvas.Pen().SetWidth(2.7f);
  canvas.Brush().SetColor(clBlue);
  canvas.Brush().SetAlpha(100);
  canvas.Brush().SetStyle(bsCross);
  EXPECT_EQ(b->Canvas().Pen.Width, 2) << "the plain width is cut toward zero";
  EXPECT_EQ(b->Canvas().Brush.Style, bsCross);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(2, 2, 6, 6));
  EXPECT_EQ(b->GetPixelColor(3, 3), clBlue) << "plain fills have no alpha";
}

TEST_F(IMGdiPlus, AMissingEntryPointCountsAsAMissingModule) {
  SetExportAvailableForTesting("gdiplus.dll", "GdipAddPathLine", false);
  LoadGdiPlus();
  EXPECT_FALSE(IsGdiPlusLoaded());
  EXPECT_EQ(ModuleLoadCount("gdiplus.dll"), 0) << "the module is released again";
  EXPECT_EQ(GdipSessionCount(), 0u);
  SetExportAvailableForTesting("gdiplus.dll", "GdipAddPathLine", true);
  UnloadGdiPlus();
}

TEST_F(IMGdiPlus, APlainCanvasWithTheModuleLoadedStillHoldsFlatPens) {
  Loaded loaded;
  auto b = Filled(8, 8, clWhite);
  TIMCanvas canvas(b->Canvas(), false, false);
  EXPECT_FALSE(canvas.GdiPlusInUse());
  EXPECT_EQ(canvas.Graphics(), 0u);
  EXPECT_NE(canvas.Pen().GdiPen(), 0u);
  EXPECT_NE(canvas.Brush().GdiBrush(), 0u);
}

TEST_F(IMGdiPlus, FailedCreationsRaiseTheirMessagesAndLeaveNothing) {
  Loaded loaded;
  auto b = Filled(8, 8, clWhite);
  const size_t objects = GdipObjectCount();
  struct Case {
    TGdipFailure failure;
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {TGdipFailure::CreateFromHDC, [&] { TIMCanvas c(b->Canvas(), true, true); },
       "Cannot create TIMCanvas. GdipCreateFromHDC failed."},
      {TGdipFailure::CreatePen, [&] { TIMCanvas c(b->Canvas(), true, true); },
       "Cannot create TIMPen. GdipCreatePen1 failed."},
      {TGdipFailure::CreateSolidFill, [&] { TIMCanvas c(b->Canvas(), true, true); },
       "Cannot create TIMBrush. GdipCreateSolidFill failed."},
      {TGdipFailure::CreateHatchBrush,
       [&] {
         TIMCanvas c(b->Canvas(), true, true);
         c.Brush().SetStyle(bsFDiagonal);
       },
       "Cannot create TIMBrush. GdipCreateHatchBrush failed."},
  };
  for (const Case& c : cases) {
    SetGdipFailureForTesting(c.failure, true);
    try {
      c.make();
      ADD_FAILURE() << c.message << " not raised";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    SetGdipFailureForTesting(c.failure, false);
    EXPECT_EQ(GdipObjectCount(), objects) << "the half-built canvas is freed: " << c.message;
  }
}

TEST_F(IMGdiPlus, PenAndBrushOutlivingTheModuleOrMadeWithoutItAreHarmless) {
  auto b = Filled(8, 8, clWhite);
  std::unique_ptr<TIMPen> pen;
  std::unique_ptr<TIMBrush> brush;
  std::unique_ptr<TIMCanvas> canvas;
  {
    Loaded loaded;
    pen = std::make_unique<TIMPen>(b->Canvas().Pen);
    brush = std::make_unique<TIMBrush>(b->Canvas().Brush);
    canvas = std::make_unique<TIMCanvas>(b->Canvas(), true, true);
    ASSERT_NE(pen->GdiPen(), 0u);
  }
  // The session is shut down: its objects are gone and the holders' calls
  // and deletions are refused without harm.
  EXPECT_EQ(GdipObjectCount(), objectsBefore_);
  pen->SetColor(clRed);
  canvas->Ellipse(1, 1, 7, 7);
  EXPECT_EQ(Changed(*b, clWhite).Right, INT32_MIN);
  pen.reset();
  brush.reset();
  canvas.reset();

  // Made while the module was off, then used while it is on: the pen holds
  // no object, so no object's colour changes; a rebuild gives it one.
  TIMPen offPen(b->Canvas().Pen);
  Loaded loaded;
  TIMPen onPen(b->Canvas().Pen);
  const GpPen before = onPen.GdiPen();
  offPen.SetColor(clBlue);
  offPen.SetAlpha(20);
  EXPECT_EQ(offPen.GdiPen(), 0u);
  EXPECT_EQ(onPen.GdiPen(), before);
  offPen.RebuildGdiPen();
  EXPECT_NE(offPen.GdiPen(), 0u);
}

TEST_F(IMGdiPlus, ClearPenStaysTransparentUntilColourOrAlphaIsSet) {
  Loaded loaded;
  auto b = Filled(12, 12, clWhite);
  TIMCanvas canvas(b->Canvas(), false, true);
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psClear);
  EXPECT_EQ(canvas.Pen().GetGdiColor(), 0x00000000u);
  canvas.Pen().SetStyle(psSolid);
  EXPECT_EQ(b->Canvas().Pen.Style, psSolid) << "the plain pen draws at once";
  canvas.DrawLine(0, 3, 11, 3);
  EXPECT_EQ(b->GetPixelColor(5, 3), clWhite) << "the flat pen is still transparent";
  canvas.Pen().SetAlpha(255);
  canvas.DrawLine(0, 3, 11, 3);
  EXPECT_EQ(b->GetPixelColor(5, 3), clBlack);
  // A clear brush fills nothing.
  canvas.Brush().SetStyle(bsClear);
  canvas.FillRect(Rect(0, 0, 12, 12));
  EXPECT_EQ(b->GetPixelColor(5, 8), clWhite);
}

TEST_F(IMGdiPlus, PenPositionRulesInBothModes) {
  for (bool flat : {false, true}) {
    Loaded loaded;
    auto b = Filled(20, 20, clWhite);
    TIMCanvas canvas(b->Canvas(), false, flat);
    ASSERT_EQ(canvas.GdiPlusInUse(), flat);
    canvas.MoveTo(2, 3);
    EXPECT_EQ(canvas.PenPos.X, 2);
    EXPECT_EQ(b->Canvas().PenPos.X, flat ? 0 : 2) << "the flat mode keeps its own position";
    canvas.LineTo(10, 3);
    EXPECT_EQ(canvas.PenPos.X, flat ? 10 : 2) << "plain LineTo leaves the stored position";
    canvas.DrawLine(1, 1, 15, 15);
    EXPECT_EQ(canvas.PenPos.X, flat ? 10 : 2) << "DrawLine never moves it";
    canvas.SetPenPos(TPoint{7, 8});
    EXPECT_EQ(canvas.PenPos.Y, 8);
    EXPECT_EQ(b->Canvas().PenPos.Y, flat ? 0 : 8);
    EXPECT_EQ(b->GetPixelColor(5, 3), clBlack) << flat;
  }
}

TEST_F(IMGdiPlus, FlatModeMapsRectanglesAsDocumented) {
  Loaded loaded;
  // FillRect covers W x H; Rectangle and Ellipse pass one less and reach
  // W x H with a 1-pixel pen; RoundRect spans W + 1 x H + 1 with it.
  struct Case {
    int shape;
    TRect expected;
  };
  const Case cases[] = {{0, Rect(3, 2, 13, 9)}, {1, Rect(3, 2, 13, 9)}, {2, Rect(3, 2, 13, 9)}, {3, Rect(3, 2, 14, 10)}};
  for (const Case& c : cases) {
    auto b = Filled(20, 14, clWhite);
    TIMCanvas canvas(b->Canvas(), true, true);
    canvas.Brush().SetColor(clGray);
    switch (c.shape) {
      case 0: canvas.FillRect(Rect(3, 2, 13, 9)); break;
      case 1: canvas.Rectangle(3, 2, 13, 9); break;
      case 2: canvas.Ellipse(3, 2, 13, 9); break;
      default: canvas.RoundRect(3, 2, 13, 9, 4, 4); break;
    }
    EXPECT_TRUE(SameRect(Changed(*b, clWhite), c.expected)) << c.shape;
  }
}

TEST_F(IMGdiPlus, SmoothingFollowsTheAntialiasArgument) {
  Loaded loaded;
  for (bool antialias : {false, true}) {
    auto b = Filled(20, 20, clWhite);
    TIMCanvas canvas(b->Canvas(), antialias, true);
    canvas.DrawLine(0, 0, 19, 7);
    int partial = 0;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const TColor c = b->GetPixelColor(x, y);
        partial += c != clWhite && c != clBlack;
      }
    EXPECT_EQ(partial > 0, antialias);
  }
}

TEST_F(IMGdiPlus, WidePenDrawsFractionallyInFlatModeAndTruncatedInPlain) {
  Loaded loaded;
  auto b = Filled(20, 20, clWhite);
  TIMCanvas canvas(b->Canvas(), true, true);
  canvas.Pen().SetWidth(2.7f);
  EXPECT_EQ(b->Canvas().Pen.Width, 2);
  canvas.DrawLine(0, 10, 19, 10);
  double sum = 0;
  for (int32_t y = 0; y < 20; ++y) sum += (255 - GetRValue(b->GetPixelColor(9, y))) / 255.0;
  EXPECT_NEAR(sum, 2.7, 0.1);
}

TEST_F(IMGdiPlus, PolygonOutlinesBeforeFilling) {
  Loaded loaded;
  auto b = Filled(30, 30, clWhite);
  TIMCanvas canvas(b->Canvas(), false, true);
  canvas.Pen().SetWidth(6);
  canvas.Brush().SetColor(clLime);
  const TPoint square[] = {{5, 5}, {24, 5}, {24, 24}, {5, 24}};
  canvas.Polygon(square);
  EXPECT_EQ(b->GetPixelColor(3, 15), clBlack) << "outer half of the outline";
  EXPECT_EQ(b->GetPixelColor(6, 15), clLime) << "inner half covered by the fill";
  // Rectangle fills first: its outline stays on top.
  auto r = Filled(30, 30, clWhite);
  TIMCanvas rc(r->Canvas(), false, true);
  rc.Pen().SetWidth(6);
  rc.Brush().SetColor(clLime);
  rc.Rectangle(5, 5, 26, 26);
  EXPECT_EQ(r->GetPixelColor(6, 15), clBlack);
}

TEST_F(IMGdiPlus, ArcTracesTheSameQuarterAsThePlainArc) {
  Loaded loaded;
  // Counter-clockwise from the ray to the right to the ray upwards: the
  // upper right quarter of the circle. The flat arc's box is one larger
  // than the rectangle: centre 12, radius 10.
  auto b = Filled(24, 24, clWhite);
  TIMCanvas canvas(b->Canvas(), false, true);
  canvas.Arc(2, 2, 21, 21, 22, 11, 11, 0);
  const TRect r = Changed(*b, clWhite);
  EXPECT_GE(r.Left, 12);
  EXPECT_LE(r.Bottom, 13);
  EXPECT_EQ(b->GetPixelColor(22, 11), clBlack);
  EXPECT_EQ(b->GetPixelColor(13, 2), clBlack);
}

TEST_F(IMGdiPlus, TranslucentFillBlendsAndTextUsesThePlainCanvas) {
  Loaded loaded;
  auto b = Filled(6, 6, RGB(100, 100, 100));
  {
    TIMCanvas canvas(b->Canvas(), false, true);
    canvas.Brush().SetColor(clRed);
    canvas.Brush().SetAlpha(128);
    canvas.FillRect(Rect(1, 1, 3, 3));
    EXPECT_EQ(&canvas.GetFont(), &b->Canvas().Font);
    EXPECT_EQ(canvas.GetHandle(), b->Canvas().Handle());
    EXPECT_EQ(canvas.TextWidth("ab"), b->Canvas().TextWidth("ab"));
  }
  // 100 + (255 - 100) x 128 / 255 = 177.8 and 100 - 100 x 128 / 255 = 49.8.
  EXPECT_EQ(b->GetPixelColor(1, 1), RGB(178, 50, 50));
  EXPECT_EQ(b->GetPixelColor(3, 3), RGB(100, 100, 100));
  EXPECT_EQ(b->Canvas().Brush.Color, clRed) << "settings go to the wrapped brush too";
}

TEST_F(IMGdiPlus, HatchBrushLeavesItsBackgroundUntouched) {
  Loaded loaded;
  auto b = Filled(16, 16, RGB(10, 20, 30));
  TIMCanvas canvas(b->Canvas(), false, true);
  canvas.Brush().SetColor(clRed);
  canvas.Brush().SetStyle(bsCross);
  canvas.FillRect(Rect(0, 0, 16, 16));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(b->GetPixelColor(x, y), HatchPixelOn(HS_CROSS, x, y) ? clRed : RGB(10, 20, 30)) << x << "," << y;
}

TEST_F(IMGdiPlus, PlainModeDelegatesToTheWrappedCanvas) {
  auto a = Filled(16, 16, clWhite), b = Filled(16, 16, clWhite);
  a->Canvas().Brush.Color = clLime;
  a->Canvas().Rectangle(2, 3, 12, 9);
  a->Canvas().FillRect(Rect(13, 0, 16, 4));
  a->Canvas().Polyline(std::vector<TPoint>{{0, 15}, {8, 10}, {15, 15}});
  {
    TIMCanvas canvas(b->Canvas(), true, true);  // module not loaded
    canvas.Brush().SetColor(clLime);
    canvas.Rectangle(2, 3, 12, 9);
    canvas.FillRect(Rect(13, 0, 16, 4));
    canvas.Polyline(std::vector<TPoint>{{0, 15}, {8, 10}, {15, 15}});
  }
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(a->GetPixelColor(x, y), b->GetPixelColor(x, y)) << x << "," << y;
}

TEST_F(IMGdiPlus, SetHandleSelectsIntoTheWrappedCanvas) {
  auto b = Filled(4, 4, clWhite);
  TIMCanvas canvas(b->Canvas(), false, false);
  const HPEN pen = CreatePen(PS_DASH, 3, clRed);
  canvas.Pen().SetHandle(pen);
  EXPECT_EQ(b->Canvas().Pen.Style, psDash);
  EXPECT_EQ(b->Canvas().Pen.Color, clRed);
  canvas.Pen().SetMode(pmXor);
  EXPECT_EQ(b->Canvas().Pen.Mode, pmXor);
}

TEST_F(IMGdiPlus, FrameMatchesThePlainCanvasFrame) {
  auto a = Filled(8, 8, RGB(50, 50, 50)), b = Filled(8, 8, RGB(50, 50, 50));
  b->Canvas().Pen.Width = 3;
  DrawFrame3D(a->Canvas(), 1, 1, 6, 6, clWhite, clRed);
  {
    TIMCanvas canvas(b->Canvas(), false, false);
    canvas.Pen().SetWidth(1);
    DrawFrame3DOnIMCanvas(canvas, 1, 1, 6, 6, clWhite, clRed);
  }
  EXPECT_EQ(b->Canvas().Pen.Color, clRed);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(a->GetPixelColor(x, y), b->GetPixelColor(x, y)) << x << "," << y;
}

}  // namespace

}  // namespace imgdiplus_test
