// The alpha work bitmap: which objects go through it, the grays of its alpha
// plane, that it changes nothing for an opaque object (against the direct
// path), the soft shadow, the one-pass mode, an object that drew nothing,
// and the fallback when the bitmap is over the pixel budget.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/model/core/imutils.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvectdraw.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"

namespace vect_draw_alpha_test {

namespace {

// The flat interface off for one test: the one-pass mode needs it off.
struct TFlatInterfaceOff {
  bool before = GdiPlusEnabled();
  TFlatInterfaceOff() { SetGdiPlusEnabled(false); }
  ~TFlatInterfaceOff() { SetGdiPlusEnabled(before); }
};

std::vector<TColor> Surface(TVectDrawBench& b, int32_t w, int32_t h) {
  std::vector<TColor> v;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) v.push_back(b.At(x, y));
  return v;
}

// The alpha plane is drawn in palette-relative grays: on its gray colour
// table each gray T lands on entry T, for pens, brushes and text alike.
TEST(VectDrawAlpha, PaletteRelativeGraysNameTheirOwnEntry) {
  TBitmap plane;
  plane.SetPixelFormat(pf8bit);
  plane.SetSize(4, 1);
  SetGrayColorTable(plane);
  for (int t : {0, 1, 2, 127, 128, 200, 254, 255}) {
    plane.Canvas().Brush.Color = PaletteRGB(uint8_t(t), uint8_t(t), uint8_t(t));
    plane.Canvas().Brush.Style = bsSolid;
    plane.Canvas().FillRect(Rect(0, 0, 2, 1));
    plane.Canvas().Pen.Color = PaletteRGB(uint8_t(t), uint8_t(t), uint8_t(t));
    plane.Canvas().MoveTo(2, 0);
    plane.Canvas().LineTo(4, 0);
    EXPECT_EQ(plane.ScanLine(0)[0], t);
    EXPECT_EQ(plane.ScanLine(0)[3], t);
  }
}

// Transparency alone goes through the pen and brush for shapes; texts and
// memos need the work bitmap for it; a shadow or the AND mode always does.
TEST(VectDrawAlpha, WhichObjectsTakeTheWorkBitmap) {
  struct Case {
    const char* name;
    uint8_t kind;
    int32_t transparency;
    bool shadow, andMode;
    bool throughWork;
  };
  const Case cases[] = {
      {"box, transparency 128", vikBox, 128, false, false, false},
      {"text, transparency 128", vikText, 128, false, false, true},
      {"memo, transparency 128", vikMemo, 128, false, false, true},
      {"text, opaque", vikText, 255, false, false, false},
      {"text, 254", vikText, 254, false, false, true},
      {"line with a shadow", vikLine, 255, true, false, true},
      {"box in AND mode", vikBox, 255, false, true, true},
      {"ellipse, transparency 10", vikEllipse, 10, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVectDrawBench b(40, 30);
    TIMVItemRecord r = TVectDrawBench::Solid(c.kind, 4, 4, 20, 20, clBlue, clRed);
    r.Transparency = c.transparency;
    r.AndMode = c.andMode ? 1 : 0;
    r.Shadow = std::make_unique<TIMVSoftShadow>();
    r.Shadow->Enabled = c.shadow ? 1 : 0;
    b.Add(r);
    b.Repaint();
    EXPECT_EQ(b.view->AlphaPathObjects, c.throughWork ? 1 : 0);
  }
}

// An opaque object without shadow gives the same pixels through the work
// bitmap (the one-pass mode without smoothing sends every object there) as
// drawn straight onto the back buffer.
TEST(VectDrawAlpha, OpaqueObjectsThroughTheWorkBitmapMatchTheDirectPath) {
  TFlatInterfaceOff off;
  auto paint = [](bool onePass) {
    TVectDrawBench b(60, 40);
    b.view->IMBitmap->FillRectangle(30, 0, 59, 39, 0x336699);
    b.Add(TVectDrawBench::Solid(vikBox, 3, 3, 40, 20, clBlue, clYellow));
    b.Add(TVectDrawBench::Solid(vikEllipse, 20, 10, 55, 35, clGreen, clAqua));
    TIMVItemRecord line = TVectDrawBench::Solid(vikLine, 2, 38, 58, 2, clRed, clRed);
    line.PenWidth = 3;
    line.EndShape = 2;
    b.Add(line);
    TIMVItemRecord poly = TVectDrawBench::Solid(vikPolyline, 5, 22, 25, 37, clBlack, clFuchsia);
    poly.PolyPoints = {{0, 0}, {10, 5}, {0, 10}};
    poly.PolyFrame = {0, 0, 10, 10};
    poly.PolyClosed = 1;
    b.Add(poly);
    b.view->SetDrawObjectsInOnePass(onePass);
    b.Repaint();
    EXPECT_EQ(b.view->AlphaPathObjects, onePass ? 4 : 0);
    return Surface(b, 60, 40);
  };
  const std::vector<TColor> direct = paint(false), through = paint(true);
  ASSERT_EQ(direct.size(), through.size());
  int32_t differing = 0;
  for (size_t i = 0; i < direct.size(); ++i)
    if (direct[i] != through[i] && ++differing < 12)
      ADD_FAILURE() << "at " << i % 60 << "," << i / 60 << std::hex << " direct " << direct[i] << " through " << through[i];
  EXPECT_EQ(differing, 0);
}

// The shadow lies behind the object, moved by the offset, and darkens the
// picture there; the object itself keeps its colour.
// A blue box at (5, 5)-(20, 20) with a soft shadow 6 pixels down and right.
TIMVItemRecord ShadowedBlueBox() {
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 5, 5, 20, 20, clBlue, clBlue);
  r.Shadow = std::make_unique<TIMVSoftShadow>();
  r.Shadow->Enabled = 1;
  r.Shadow->OffsetX = 6;
  r.Shadow->OffsetY = 6;
  r.Shadow->Radius = 1;
  return r;
}

TEST(VectDrawAlpha, SoftShadowBehindABox) {
  TVectDrawBench b(50, 40);
  b.Add(ShadowedBlueBox());
  b.Repaint();
  EXPECT_EQ(b.At(12, 12), clBlue);
  const TColor under = b.At(23, 23);  // inside the moved box, outside the object
  EXPECT_NE(under, clWhite);
  EXPECT_LT(GetRValue(under), 128);
  EXPECT_EQ(b.At(45, 35), clWhite);
  EXPECT_EQ(b.view->AlphaBlends, 1);
}

// A text with transparency 128 that its drawer leaves blank, or an object
// whose event draws it elsewhere: nothing to blend. The bounds of an object
// that drew nothing hold a sentinel; grown by an absurd pen they must not
// wrap into a real area.
TEST(VectDrawAlpha, AnObjectThatDrewNothingIsNotBlended) {
  TVectDrawBench b(40, 30);
  TIMVItemRecord r = TVectDrawBench::Solid(vikPlugin, 4, 4, 20, 20, clBlue, clRed);
  r.AndMode = 1;  // through the work bitmap; a plug-in object without plug-in draws nothing
  r.PenWidth = 2000000000;
  b.Add(r);
  b.Repaint();
  EXPECT_EQ(b.view->AlphaPathObjects, 1);
  EXPECT_EQ(b.view->AlphaBlends, 0);
  EXPECT_FALSE(DrewSomething(b.view->GetRecord(0)->DrawnBounds));
  for (int32_t y = 0; y < 30; y += 3)
    for (int32_t x = 0; x < 40; x += 3) EXPECT_EQ(b.At(x, y), clWhite) << x << "," << y;
}

// The work bitmap is kept between paints and made anew for another size;
// over the budget there is none, and objects are drawn straight on without
// their shadow or transparency.
TEST(VectDrawAlpha, WorkBitmapKeptResizedAndBudgeted) {
  TVectDrawBench b(40, 30);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 5, 5, 15, 15, clBlue, clBlue);
  r.Shadow = std::make_unique<TIMVSoftShadow>();
  r.Shadow->Enabled = 1;
  r.Shadow->OffsetX = r.Shadow->OffsetY = 5;
  b.Add(r);
  b.Repaint();
  TIMBitmap* first = b.view->AlphaWorkBitmap.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 40);
  EXPECT_EQ(first->GetAlphaBitmap()->VclBitmap()->PixelFormat(), pf8bit);
  EXPECT_EQ(first->GetAlphaBitmap()->GetPixelFormat(), im8g);
  b.Repaint();
  EXPECT_EQ(b.view->AlphaWorkBitmap.get(), first);
  b.view->SetBounds(0, 0, 44, 30);
  b.Repaint();
  ASSERT_NE(b.view->AlphaWorkBitmap, nullptr);
  EXPECT_EQ(b.view->AlphaWorkBitmap->Width(), 44);
  const TColor shadowed = b.At(18, 18);
  EXPECT_NE(shadowed, clWhite);

  b.view->AlphaWorkPixelBudget = 44 * 30 - 1;
  const int64_t blends = b.view->AlphaBlends;
  b.Repaint();
  EXPECT_EQ(b.view->AlphaWorkBitmap, nullptr);
  EXPECT_EQ(b.view->AlphaBlends, blends);
  EXPECT_EQ(b.At(10, 10), clBlue);   // the box still shows
  EXPECT_EQ(b.At(18, 18), clWhite);  // without its shadow
}

// One pass at twice the size with smoothing: the box shows in its colour,
// the work bitmap is twice the client area, the edges are blended, and the
// polyline's client points come back in plain client pixels.
TEST(VectDrawAlpha, OnePassSupersampled) {
  TFlatInterfaceOff off;
  TVectDrawBench b(40, 30);
  b.view->SetObjAntialias(true);
  b.Add(TVectDrawBench::Solid(vikEllipse, 4, 4, 30, 24, clBlue, clBlue));
  TIMVItemRecord poly = TVectDrawBench::Solid(vikPolyline, 2, 2, 12, 12, clBlack, clBlack);
  poly.PolyPoints = {{0, 0}, {10, 10}};
  poly.PolyFrame = {0, 0, 10, 10};
  const ObjectHandle hp = b.Add(poly);
  b.view->SetDrawObjectsInOnePass(true);
  b.Repaint();
  ASSERT_NE(b.view->AlphaWorkBitmap, nullptr);
  EXPECT_EQ(b.view->AlphaWorkBitmap->Width(), 80);
  EXPECT_EQ(b.view->AlphaWorkBitmap->Height(), 60);
  EXPECT_EQ(b.At(17, 14), clBlue);
  EXPECT_EQ(b.At(38, 28), clWhite);
  int32_t mixed = 0;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const TColor c = b.At(x, y);
      if (c != clBlue && c != clWhite && c != clBlack) ++mixed;
    }
  EXPECT_GT(mixed, 0);
  const auto& sp = b.view->GetRecord(hp)->ScreenPoints;
  ASSERT_EQ(sp.size(), 2u);
  EXPECT_EQ(sp[0].X, 2);
  EXPECT_EQ(sp[1].Y, 12);
}

// Objects whose drawing stays inside their box (grown by the pen and line
// ends) have only that part of the work bitmap prepared; the rest keeps what
// earlier objects left. A drawing event makes every object prepare the
// whole bitmap: both must give the same picture, with shadows reaching over
// the places earlier objects drew on.
TEST(VectDrawAlpha, PreparingOnlyTheObjectsReachChangesNothing) {
  auto paint = [](bool wholeBitmap) {
    TVectDrawBench b(80, 60);
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 80; ++x)
        b.view->IMBitmap->SetPixel24(x, y, TIMRGB{uint8_t(x * 3), uint8_t(y * 4), uint8_t((x * y) & 0xFF)});
    auto shadowed = [](TIMVItemRecord r, int32_t dx, int32_t dy) {
      r.Shadow = std::make_unique<TIMVSoftShadow>();
      r.Shadow->Enabled = 1;
      r.Shadow->OffsetX = dx;
      r.Shadow->OffsetY = dy;
      r.Shadow->Radius = 2;
      return r;
    };
    // The first object's shadow area is wide; in the second paint it
    // reaches over what the last object's shadow left of the first paint.
    TIMVItemRecord first = shadowed(TVectDrawBench::Solid(vikBox, 40, 30, 50, 38, clNavy, clNavy), 0, 0);
    first.Shadow->Radius = 4;
    b.Add(std::move(first));
    TIMVItemRecord andBox = TVectDrawBench::Solid(vikBox, 4, 4, 20, 16, clBlue, 0x3399FF);
    andBox.AndMode = 1;
    b.Add(andBox);
    b.Add(shadowed(TVectDrawBench::Solid(vikEllipse, 30, 20, 50, 40, clRed, clYellow), -18, -14));
    TIMVItemRecord line = TVectDrawBench::Solid(vikLine, 60, 5, 20, 50, clGreen, clGreen);
    line.PenWidth = 3;
    line.EndShape = 2;
    line.ShapeWidth = 14;
    b.Add(shadowed(std::move(line), 5, -6));
    TIMVItemRecord half = TVectDrawBench::Solid(vikBox, 10, 30, 70, 55, clBlack, clAqua);
    half.Transparency = 90;
    b.Add(shadowed(std::move(half), -3, 4));
    // A polyline whose points lie outside its frame: drawn beyond its box.
    TIMVItemRecord poly = TVectDrawBench::Solid(vikPolyline, 56, 8, 66, 18, clMaroon, clLime);
    poly.PolyPoints = {{0, 0}, {10, 0}, {-40, 25}};
    poly.PolyFrame = {0, 0, 10, 10};
    poly.PolyClosed = 1;
    b.Add(shadowed(std::move(poly), 2, 2));
    TIMVItemRecord last = shadowed(TVectDrawBench::Solid(vikBox, 5, 5, 12, 12, clPurple, clPurple), 12, 12);
    last.Shadow->Radius = 1;
    b.Add(std::move(last));
    // Smoothed edges mix with what the colour plane held before.
    b.view->SetObjAntialias(true);
    if (wholeBitmap) b.view->OnAfterDrawObject = [](TObject*, ObjectHandle, TBitmap&, const TRect&, bool, bool&) {};
    b.Repaint();
    b.Repaint();  // a second paint starts from what the first one left
    EXPECT_EQ(b.view->AlphaPathObjects, 14);
    return Surface(b, 80, 60);
  };
  const std::vector<TColor> reach = paint(false), whole = paint(true);
  int32_t differing = 0;
  for (size_t i = 0; i < reach.size(); ++i)
    if (reach[i] != whole[i]) ++differing;
  EXPECT_EQ(differing, 0);
}

// Drawn onto a destination that is not 24-bit, the objects go straight on:
// the work bitmap blends into 24-bit pixels only.
TEST(VectDrawAlpha, OtherDestinationsAreDrawnStraight) {
  TFlatInterfaceOff off;  // the flat interface makes no graphics on an indexed bitmap
  TVectDrawBench b(40, 30);
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 4, 4, 20, 20, clBlack, clBlack);
  r.Shadow = std::make_unique<TIMVSoftShadow>();
  r.Shadow->Enabled = 1;
  b.Add(r);
  TBitmap gray;
  gray.SetPixelFormat(pf8bit);
  gray.SetSize(40, 30);
  SetGrayColorTable(gray);
  b.view->DrawAllObjects(nullptr, false, -1, false, gray);
  EXPECT_EQ(b.view->AlphaPathObjects, 0);
  EXPECT_EQ(gray.ScanLine(10)[10], 0);
}

}  // namespace

// A drawing event that grows the object table moves every record. The
// object drawn through the work bitmap must still get its own colours back
// (they stand in for its alpha while the plane is drawn), and its shadow
// and blend must use the record where it now lies.
TEST(VectDrawAlpha, AnEventThatGrowsTheTableLeavesTheObjectWhole) {
  TVectDrawBench b(50, 40);
  b.Add(ShadowedBlueBox());
  bool grown = false;
  b.view->OnAfterDrawObject = [&](TObject*, ObjectHandle h, TBitmap&, const TRect&, bool alpha, bool&) {
    if (h != 0 || !alpha || grown) return;
    grown = true;
    const size_t before = b.view->ObjectCapacity();
    TIMVItemRecord hidden = TVectDrawBench::Solid(vikBox, 0, 0, 1, 1, clRed, clRed);
    hidden.Style = 0;
    while (b.view->ObjectCapacity() == before) b.view->AppendObject(hidden);
  };
  b.Repaint();
  ASSERT_TRUE(grown);
  const TIMVItemRecord& box = *b.view->GetRecord(0);
  EXPECT_EQ(box.PenColor, clBlue);
  EXPECT_EQ(box.BrushColor, clBlue);
  EXPECT_EQ(b.At(12, 12), clBlue);
  EXPECT_LT(GetRValue(b.At(23, 23)), 128) << "the shadow is still drawn";
}

}  // namespace vect_draw_alpha_test
