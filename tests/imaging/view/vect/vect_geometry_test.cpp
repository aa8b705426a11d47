// Hit tests and geometry of the vector objects: distances per kind, the
// nearest object with ties to the upper one, grips, aspect-keeping resize,
// angle boxes, polyline frames, and the cap on the ellipse walk.
#include <gtest/gtest.h>

#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_geometry_test {

namespace {

// A 300 x 300 control on a form, showing a 200 x 200 image at 100 %.
void ShowOn(Session& session, TImagingVect& v) {
  v.SetBounds(0, 0, 300, 300);
  v.SetParent(&session.hostForm(400, 400));
  session.pump();
  v.IMBitmap->AllocateImage(200, 200, im24RGB);
  v.ImageWidth = v.ImageHeight = 200;
  v.Update();
  session.pump();
}

TEST(VectGeometry, DistancePerKind) {
  Session session;
  TImagingVect v;
  struct Case {
    const char* name;
    const TIMVItemRecord* rec;
    int32_t x, y;
    double distance;
  };
  auto wide = Rec(vikLine, 0, 10, 100, 10);
  wide.PenWidth = 9;
  auto clear = Rec(vikBox, 0, 0, 100, 100);
  auto solid = Rec(vikBox, 0, 0, 100, 100);
  solid.BrushStyle = bsSolid;
  auto text = Rec(vikText, 0, 0, 100, 100);
  auto ruler = Rec(vikRuler, 0, 0, 100, 0);
  ruler.PenWidth = 9;  // a ruler's pen does not widen its hit line
  auto angle = Rec(vikAngle, 0, 0, 0, 0);
  angle.AnglePoints[0] = {0, 0};
  angle.AnglePoints[1] = {50, 0};
  auto poly = Rec(vikPolyline, 0, 0, 20, 20);
  poly.PolyPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  poly.PolyFrame = {0, 0, 10, 10};
  poly.PolyClosed = 1;
  poly.BrushStyle = bsSolid;
  const TIMVItemRecord none = Rec(vikNone, 0, 0, 9, 9);
  const std::vector<Case> cases = {
      {"none", &none, 3, 3, -1},
      {"wide line, 4.5 beside", &wide, 50, 14, 0},
      {"wide line, 6 beside", &wide, 50, 16, 1.5},
      {"clear box inside", &clear, 30, 50, 30},
      {"solid box inside", &solid, 30, 50, 0},
      {"text inside", &text, 30, 50, 0},
      {"ruler", &ruler, 50, 4, 4},
      {"angle, unplaced third point", &angle, 25, 3, 3},
      {"closed filled polygon scaled x2", &poly, 15, 15, 0},
      {"polygon outside", &poly, 25, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIMVItemRecord& r = *v.GetRecord(v.AppendObject(*c.rec));
    EXPECT_NEAR(v.ObjectDistance(r, c.x, c.y), c.distance, 1e-9);
  }
}

TEST(VectGeometry, EllipsesWalkBoundedPoints) {
  // A circle of radius 40: 31 outline points, 251 radii when filled.
  EXPECT_EQ(EllipseHitPointCount(40, 40, false), 31);
  EXPECT_EQ(EllipseHitPointCount(40, 40, true), 251);
  EXPECT_EQ(EllipseHitPointCount(0, 40, false), 2);
  // Radii from a damaged file do not stall the mouse.
  EXPECT_EQ(EllipseHitPointCount(1'000'000'000, 1'000'000'000, true), kMaxEllipseHitPoints);
  EXPECT_NEAR(EllipseDistance(40, 40, 0, 0, 80, 80, true), 0, 1e-9);    // the centre
  EXPECT_NEAR(EllipseDistance(40, -10, 0, 0, 80, 80, false), 10, 1.0);  // above the top
  const double far = EllipseDistance(0, 0, -2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000, true);
  EXPECT_GE(far, 0);
}

TEST(VectGeometry, TheNearestObjectWinsAndTiesGoToTheUpperOne) {
  Session session;
  TImagingVect v;
  double d = 0;
  EXPECT_EQ(v.FindObjectAt(5, 5, false, d), kHandleAll);
  EXPECT_EQ(d, 2147483647.0);
  const ObjectHandle lower = v.AppendObject(Rec(vikBox, 0, 0, 50, 50));
  const ObjectHandle upper = v.AppendObject(Rec(vikBox, 0, 0, 50, 50));
  EXPECT_EQ(v.FindObjectAt(25, 10, false, d), upper);
  EXPECT_EQ(d, 10);
  auto hidden = Rec(vikBox, 20, 5, 30, 15);
  hidden.Style = visSelectable | visVisible;
  const ObjectHandle nearer = v.AppendObject(hidden);
  EXPECT_EQ(v.FindObjectAt(25, 10, false, d), nearer);
  // Not selectable: skipped when only selectable objects count.
  v.GetRecord(nearer)->Style = visVisible;
  EXPECT_EQ(v.FindObjectAt(25, 10, true, d), upper);
  // No distance limit.
  EXPECT_EQ(v.FindObjectAt(5000, 5000, false, d), upper);
  (void)lower;
}

TEST(VectGeometry, GripsAndResizing) {
  Session session;
  TImagingVect v;
  ShowOn(session, v);
  const ObjectHandle box = v.AppendObject(Rec(vikBox, 20, 20, 60, 60));
  v.SelectObject(box);
  int32_t x1, y1, x2, y2;
  v.ObjectClientBox(*v.GetRecord(box), x1, y1, x2, y2);
  int32_t grip = -1;
  EXPECT_EQ(v.GripAt(x1, y1, grip), 0);
  EXPECT_EQ(grip, 1);
  // On the object's edge and on its (x2, y1) corner: the later test wins.
  EXPECT_EQ(v.GripAt(x2, y1, grip), 0);
  EXPECT_EQ(grip, 4);
  v.GripAt((x1 + x2) / 2, y1, grip);
  EXPECT_EQ(grip, 8);
  EXPECT_EQ(v.GripAt(x1 + 150, y1 + 150, grip), kHandleNoGrip);
  EXPECT_EQ(grip, 0);
  v.GetRecord(box)->Style = visSelectable | visVisible | visMoveable;
  v.GripAt(x1, y1, grip);
  EXPECT_EQ(grip, 3);
  EXPECT_TRUE(v.GripHit(10, 10, 5, 5));
  EXPECT_FALSE(v.GripHit(10, 10, 15, 10));

  // 100 x 50 dragged by grip 2 to a width of 200 keeps the aspect: 100 high.
  const ObjectHandle b = v.AppendObject(Rec(vikBox, 0, 0, 100, 50));
  v.GetRecord(b)->DragStartRect = {0, 0, 100, 50};
  v.ResizeObject(b, 2, true, 0, 0, 100, 0);
  EXPECT_EQ(v.GetRecord(b)->X2, 200);
  EXPECT_EQ(v.GetRecord(b)->Y2, 100);
  v.ResizeObject(b, 1, true, -100, 0, 0, 0);  // width 300 from the top-left
  EXPECT_EQ(v.GetRecord(b)->Y1, 100 - 150);
  v.ResizeObject(b, 7, true, 0, 0, 10, 0);  // side grips are not corrected
  EXPECT_EQ(v.GetRecord(b)->Y1, -50);
}

TEST(VectGeometry, AnglesPolylinesAndRubberBands) {
  Session session;
  TImagingVect v;
  TPoint pts[3] = {{0, 0}, {50, 0}, {50, 50}};
  int32_t x1, y1, x2, y2;
  AngleBounds(pts, x1, y1, x2, y2);
  EXPECT_EQ(x1, 50);
  EXPECT_EQ(y1, -50);
  EXPECT_EQ(x2, 50);
  EXPECT_EQ(y2, 50);
  TPoint two[3] = {{1, 1}, {2, 2}, {kAngleUnplaced, 0}};
  EXPECT_EQ(TImagingVect::PlacedAngleCount(two), 2);

  // A polyline in one row has a frame without height: factor 1 there.
  const ObjectHandle p = v.AppendObject(Rec(vikPolyline, 0, 0, 0, 0));
  v.AddPolylinePoint(p, 10, 5);
  v.AddPolylinePoint(p, 10, 5);  // the same point again is ignored
  v.AddPolylinePoint(p, 40, 5);
  TIMVItemRecord& r = *v.GetRecord(p);
  EXPECT_EQ(r.PolyPoints.size(), 2u);
  r.X2 = 70;  // stretched to twice its width
  double fx = 0, fy = 0;
  v.PolylineScale(r, fx, fy);
  EXPECT_EQ(fx, 2.0);
  EXPECT_EQ(fy, 1.0);
  v.RefitPolyline(r);
  EXPECT_EQ(r.X1, 10);
  EXPECT_EQ(r.X2, 70);
  EXPECT_EQ(r.PolyFrame.Right, 40);

  ShowOn(session, v);
  const ObjectHandle in = v.AppendObject(Rec(vikLine, 30, 30, 10, 10));
  const ObjectHandle out = v.AppendObject(Rec(vikBox, 10, 10, 90, 90));
  v.SelectInRect(kHandleAll, 0, 0, 80, 80);
  EXPECT_TRUE(v.IsObjectSelected(in));
  EXPECT_FALSE(v.IsObjectSelected(out));
  EXPECT_TRUE(v.IsObjectSelected(p));
  v.SelectInRect(kHandleAll, 0, 0, 80, 80);  // not selected twice
  EXPECT_EQ(v.SelectedObjectCount(), 2);
  const TRect bounds = v.SelectedBounds();
  EXPECT_EQ(bounds.Left, 10);
  EXPECT_EQ(bounds.Right, 70);
}

}  // namespace

}  // namespace vect_geometry_test
