// Measuring: the units table, the scale factor, a resolution of 0, the
// selection's area and perimeter, and the measure hint box with its event.
#include <gtest/gtest.h>

#include "imaging/model/mask/immask.h"
#include "imaging/view/vect/imvect.h"
#include "platform/testing/session.h"

namespace vect_measure_test {

namespace {

class CountingVect : public TImagingVect {
 public:
  void Update() override {
    ++updates;
    TImagingVect::Update();
  }
  int updates = 0;
};

TEST(VectMeasure, UnitsPerPixel) {
  Session session;
  TImagingVect v;
  v.SetDpi(254, 254);
  struct Case {
    TIMUnits unit;
    double perPixel;
    const char* name;
  };
  const Case cases[] = {{imuPIXELS, 1.0, "pixels"},       {imuINCHES, 1 / 254.0, "inches"},
                        {imuMILLIMETERS, 0.1, "mm"},      {imuCENTIMETERS, 0.01, "cm"},
                        {imuMETERS, 0.0001, "mt"},        {imuKM, 1e-7, "km"},
                        {imuMICRONS, 100.0, "microns"},   {imuNANOMETERS, 100000.0, "nanometers"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v.SetMUnit(c.unit);
    EXPECT_NEAR(v.UnitPerPixelX, c.perPixel, c.perPixel * 1e-12);
    EXPECT_EQ(v.Template.RulerUnit, c.unit);
    EXPECT_STREQ(UnitName(c.unit), c.name);
  }
  EXPECT_STREQ(UnitName(imuMILLIMETERS | 0x80), "mm");  // the high bit carries nothing
  v.SetMUnit(imuPIXELS);
  v.SetDpi(72, 72);
  EXPECT_EQ(v.UnitPerPixelX, 1.0);  // pixels ignore the resolution
  v.SetScaleFactor(2);
  EXPECT_EQ(v.UnitPerPixelX, 2.0);
  v.SetMUnit(imuMILLIMETERS);
  const double mm = v.UnitPerPixelY;
  // A resolution of 0 keeps the scale it had.
  double ux = 5, uy = 6;
  struct ZeroDpi : TImagingVect {
    void Zero() { DpiX = 0; }
  };
  ZeroDpi z;
  z.Zero();
  z.ComputeUnitScale(ux, uy, imuMILLIMETERS);
  EXPECT_EQ(ux, 5);  // without a resolution the last scale stays
  EXPECT_EQ(uy, 6);
  EXPECT_NEAR(mm, 2 * 25.4 / 72, 1e-12);
}

TEST(VectMeasure, SelectionAreaAndPerimeter) {
  Session session;
  TImagingVect v;
  ASSERT_FALSE(v.SelectionPolygons.empty());
  auto& pts = v.SelectionPolygons[0]->Points;
  pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_NEAR(v.SelectionArea(), 100, 1e-9);
  EXPECT_NEAR(v.SelectionPerimeter(), 40, 1e-9);
  // Two polygons: each closed, both summed.
  pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {SelectionBreak, SelectionBreak}, {20, 0}, {23, 0}, {23, 4}};
  EXPECT_NEAR(v.SelectionPerimeter(), 40 + 12, 1e-9);
  EXPECT_NEAR(v.SelectionArea(), 100 + 6, 1e-9);
  // While a polygon is built, the last side runs to the mouse instead.
  pts = {{0, 0}, {10, 0}};
  v.BuildingPolygon = true;
  v.MouseBitmapX = 10;
  v.MouseBitmapY = 10;
  EXPECT_NEAR(v.SelectionPerimeter(), 20, 1e-9);
  v.BuildingPolygon = false;
  // Only a mask: its set pixels are counted.
  pts.clear();
  TIMMask& mask = *v.GetSelectionMask();
  mask.AllocateMask(20, 20, 1);
  mask.Clear();
  for (int y = 2; y < 5; ++y)
    for (int x = 3; x < 7; ++x) mask.SetPixel(x, y, 1);
  mask.RecalcBounds();
  EXPECT_NEAR(v.SelectionArea(), 12, 1e-9);
}

TEST(VectMeasure, TheHintShowsTheLengthAndRedrawsAlone) {
  Session session;
  CountingVect v;
  v.SetBounds(0, 0, 300, 200);
  v.SetParent(&session.hostForm(400, 300));
  session.pump();
  std::vector<std::string> texts;
  std::vector<double> values;
  v.OnMeasureHint = [&](TObject*, std::string& text, double value) {
    texts.push_back(text);
    values.push_back(value);
  };
  v.SetVectInteract(TIMVInteractions{viMeasureLength});
  v.HintVisible = true;
  v.MeasureStartX = 20;
  v.MeasureStartY = 30;
  v.ShowMeasureHint(29, 30);  // 9 pixels to the right at 100 %
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "10.05 pixels");
  EXPECT_NEAR(values[0], std::sqrt(101.0), 1e-12);
  EXPECT_EQ(v.HintBackground->Width(), v.GetCanvas().TextWidth(texts[0]) + 12);
  EXPECT_EQ(v.HintX, 29);
  // Changing the digits redraws only the hint, where it was.
  const int updates = v.updates;
  v.SetFloatDigits(3);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "10.050 pixels");
  EXPECT_EQ(v.updates, updates);
  // Digits out of range are held to what the conversion takes.
  v.SetFloatDigits(-4);
  EXPECT_EQ(texts.back(), "10 pixels");
  v.SetFloatDigits(40);
  EXPECT_EQ(texts.back().size(), std::string("10.").size() + 18 + std::string(" pixels").size());
  v.SetFloatDigits(3);
  // An area of 0 shows the last measure again.
  v.SetVectInteract(TIMVInteractions{viMeasureArea});
  v.ShowMeasureHint(kAngleUnplaced, kAngleUnplaced);
  EXPECT_EQ(texts.back(), "10.050 pixels\xC2\xB2");
  v.HideMeasureHint();
  EXPECT_EQ(v.HintBackground->Width(), 1);
}

}  // namespace

}  // namespace vect_measure_test
