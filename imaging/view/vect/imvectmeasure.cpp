// Measuring: pixels to physical units through the image resolution and a
// scale factor, the length and area of the view's selection, and the framed
// hint box that shows a measure beside the mouse.
#include <algorithm>
#include <cmath>

#include "imaging/model/mask/immask.h"
#include "imaging/view/text/imtextbox.h"
#include "imaging/view/vect/imvect.h"
#include "platform/formatting.h"

void TImagingVect::ComputeUnitScale(double& UX, double& UY, uint8_t Unit) {
  const uint8_t unit = Unit & 0x7F;
  double ux = 1.0, uy = 1.0;
  if (unit != imuPIXELS) {
    // Without a resolution there is no physical size: the last scale stays.
    if (DpiX <= 0 || DpiY <= 0) return;
    ux = 1.0 / DpiX;
    uy = 1.0 / DpiY;
    double f = 1.0;
    switch (unit) {
      case imuINCHES: f = 1.0; break;
      case imuKM: f = 2.54 / 100000; break;
      case imuMETERS: f = 2.54 / 100; break;
      case imuCENTIMETERS: f = 2.54; break;
      case imuMILLIMETERS: f = 2.54 * 10; break;
      case imuMICRONS: f = 2.54 * 10000; break;
      case imuNANOMETERS: f = 2.54 * 10000000; break;
      default: f = 1.0; break;
    }
    ux *= f;
    uy *= f;
  }
  UX = ux * ScaleFactor;
  UY = uy * ScaleFactor;
}

std::string TImagingVect::FormatMeasure(double Value) const {
  // The runtime keeps the decimals within 0..18; the precision is clamped by
  // the conversion itself.
  return FloatToStrF(Value, ffFixed, floatPrecision_, std::clamp(floatDigits_, 0, 18));
}

namespace {

struct TSelectionPoints {
  const TPoint* Points = nullptr;
  int32_t Count = 0;
};

TSelectionPoints SelectionPointsOf(TImagingVect& v) {
  TSelectionPoints s{v.GetSelectionPoints(), v.GetSelectionPointCount()};
  if (s.Points == nullptr && !v.SelectionPolygons.empty() && v.SelectionPolygons[0]) {
    s.Points = v.SelectionPolygons[0]->Points.data();
    s.Count = static_cast<int32_t>(v.SelectionPolygons[0]->Points.size());
  }
  if (s.Points == nullptr) s.Count = 0;
  return s;
}

bool IsBreak(const TPoint& p) { return p.X == SelectionBreak; }

}  // namespace

double TImagingVect::SelectionPerimeter() {
  const TSelectionPoints s = SelectionPointsOf(*this);
  const TPoint* p = s.Points;
  const int32_t n = s.Count;
  if (n < 2) return 0;
  auto seg = [&](const TPoint& a, const TPoint& b) {
    const double dx = (static_cast<double>(b.X) - a.X) * UnitPerPixelX;
    const double dy = (static_cast<double>(b.Y) - a.Y) * UnitPerPixelY;
    return std::sqrt(dx * dx + dy * dy);
  };
  double sum = 0;
  int32_t first = 0;
  int32_t i = 0;
  while (i + 1 < n) {
    if (IsBreak(p[i])) {  // a list that starts with or doubles a break
      first = ++i;
      continue;
    }
    if (IsBreak(p[i + 1])) {
      // The end of a polygon: its closing side, then the next polygon.
      sum += seg(p[i], p[first]);
      i += 2;
      first = i;
    } else {
      sum += seg(p[i], p[i + 1]);
      ++i;
    }
  }
  const int32_t last = n - 1;
  if (!BuildingPolygon && n > 2 && !IsBreak(p[last]) && first < last) sum += seg(p[last], p[first]);
  if (BuildingPolygon && !IsBreak(p[last])) sum += seg(p[last], TPoint{MouseBitmapX, MouseBitmapY});
  return sum;
}

double TImagingVect::SelectionArea() {
  const TSelectionPoints s = SelectionPointsOf(*this);
  const TPoint* p = s.Points;
  const int32_t n = s.Count;
  if (n > 2) {
    double sum = 0;
    int32_t first = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (IsBreak(p[i])) {
        first = i + 1;
        continue;
      }
      const bool closes = i + 1 >= n || IsBreak(p[i + 1]);
      const TPoint& q = closes ? p[first] : p[i + 1];
      sum += (static_cast<double>(p[i].X) - q.X) * (static_cast<double>(q.Y) + p[i].Y) * UnitPerPixelX * UnitPerPixelY;
    }
    return std::fabs(sum / 2);
  }
  const TIMMask* mask = GetSelectionMask();
  if (mask == nullptr || mask->IsEmpty() || mask->BitsPerPixel != 1) return 0;
  int64_t set = 0;
  const int32_t x2 = std::min(mask->X2, mask->Width - 1), y2 = std::min(mask->Y2, mask->Height - 1);
  for (int32_t y = std::max(mask->Y1, 0); y <= y2; ++y)
    for (int32_t x = std::max(mask->X1, 0); x <= x2; ++x)
      if (mask->GetPixel(x, y) != 0) ++set;
  return static_cast<double>(set) * UnitPerPixelX * UnitPerPixelY;
}

void TImagingVect::ShowMeasureHint(int32_t X, int32_t Y) {
  if (!HintVisible) return;
  if (X == kAngleUnplaced) X = HintX;
  if (Y == kAngleUnplaced) Y = HintY;
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  double value = 0;
  std::string suffix;
  if (VectInteract.contains(viMeasureArea)) {
    value = SelectionArea();
    suffix = std::string(" ") + UnitName(mUnit_) + "\xC2\xB2";
  } else if (VectInteract.contains(viMeasurePerimeter)) {
    value = SelectionPerimeter();
    suffix = std::string(" ") + UnitName(mUnit_);
  } else if (VectInteract.contains(viMeasureLength)) {
    const double fx = UnitPerPixelX * 100.0 / (ZoomX > 0 ? ZoomX : 100);
    const double fy = UnitPerPixelY * 100.0 / (ZoomY > 0 ? ZoomY : 100);
    const double dx = (static_cast<double>(X) - MeasureStartX + 1) * fx;
    const double dy = (static_cast<double>(Y) - MeasureStartY + 1) * fy;
    value = std::sqrt(dx * dx + dy * dy);
    suffix = std::string(" ") + UnitName(mUnit_);
  } else {
    return;
  }
  // A measure of exactly 0 shows the previous one again.
  if (value == 0) value = LastMeasure;
  LastMeasure = value;
  std::string text = FormatMeasure(value) + suffix;
  if (OnMeasureHint) OnMeasureHint(this, text, value);
  DrawFramedTextBox(Canvas(), X, Y, text, *HintFont, *HintBrush, *HintBackground, GetClientAreaWidth(),
                    GetClientAreaHeight(), HintLightColor, HintDarkColor);
  HintX = X;
  HintY = Y;
}

void TImagingVect::HideMeasureHint() {
  if (!HintVisible || HintBackground->Width() < 2) return;
  Canvas().Draw(HintX, HintY, *HintBackground);
  // Restored once: a second hide draws nothing.
  HintBackground->SetWidth(1);
}

void TImagingVect::RefreshMeasureHint(int32_t X, int32_t Y) {
  HideMeasureHint();
  ShowMeasureHint(X, Y);
}
