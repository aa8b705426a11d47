// Plane geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/model/core/imgeometry.h"
#include "platform/classes.h"

namespace geometry_test {

namespace {
constexpr double kPi = 3.14159265358979323846;

TEST(Geometry, SegmentDistances) {
  EXPECT_DOUBLE_EQ(PointToSegmentDistance(0, 0, 3, 4, 3, 4), 5.0);
  EXPECT_DOUBLE_EQ(PointToSegmentDistance(0, 0, 10, 0, 20, 0), 10.0);
  EXPECT_DOUBLE_EQ(PointToSegmentDistance(15, 7, 10, 0, 20, 0), 7.0);
  // Far beyond either end on one axis counts as far away.
  EXPECT_EQ(PointToSegmentDistance(-50000, 0, 0, 0, 10, 0), kFarDistance);
  EXPECT_EQ(PointToSegmentDistance(50010, 0, 0, 0, 10, 0), kFarDistance);
  EXPECT_DOUBLE_EQ(PointToSegmentDistance(45010, 0, 0, 0, 10, 0), 45000.0);
  // Coordinates whose squares overflow 32 bits still give the true distance.
  EXPECT_NEAR(PointDistance(-2000000000, 0, 2000000000, 0), 4e9, 1e-3);
  EXPECT_DOUBLE_EQ(PointToLineDistance(0, 5, -2000000000, 0, 2000000000, 0), 5.0);
  EXPECT_DOUBLE_EQ(PointToLineDistance(3, 4, 0, 0, 0, 0), 5.0);
}

TEST(Geometry, PolylineDistanceMapsVertices) {
  const TPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(PointToPolylineDistance(0, 0, pts, 0, 0, 0, 0, 0, 1, 1), kFarDistance);
  EXPECT_EQ(PointToPolylineDistance(0, 0, pts, 1, 0, 0, 0, 0, 1, 1), kFarDistance);
  EXPECT_DOUBLE_EQ(PointToPolylineDistance(5, 3, pts, 3, 0, 0, 0, 0, 1, 1), 3.0);
  // Not closed: the way back from (10, 10) to (0, 0) is no segment.
  EXPECT_DOUBLE_EQ(PointToPolylineDistance(2, 5, pts, 3, 0, 0, 0, 0, 1, 1), 5.0);
  // Scale 2 with an offset of 100: the segment runs (100, 100)-(120, 100).
  EXPECT_DOUBLE_EQ(PointToPolylineDistance(110, 104, pts, 2, 0, 0, 100, 100, 2, 2), 4.0);
  // Halves go to the even integer: 0.5 x 5 = 2.5 -> 2, 1.5 x 5 = 7.5 -> 8.
  const TPoint half[] = {{1, 0}, {3, 0}};
  EXPECT_DOUBLE_EQ(PointToPolylineDistance(0, 0, half, 2, 0, 0, 0, 0, 2.5, 1), 2.0);
  EXPECT_DOUBLE_EQ(PointToPolylineDistance(10, 0, half, 2, 0, 0, 0, 0, 2.5, 1), 2.0);
}

TEST(Geometry, Angles) {
  EXPECT_NEAR(LineAngle(0, 0, 0, -5), kPi / 2, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, -5, 0), kPi, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, 5, 5), 7 * kPi / 4, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, 5, -5), kPi / 4, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, -5, -5), 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, -5, 5), 5 * kPi / 4, 1e-12);
  EXPECT_NEAR(LineAngle(0, 0, 0, 5), 3 * kPi / 2, 1e-12);
  EXPECT_EQ(LineAngle(0, 0, 5, 0), 0.0);
  EXPECT_EQ(LineAngle(3, 3, 3, 3), 0.0);

  EXPECT_NEAR(SegmentAngle(0, 0, 1, 0, 1, 1), kPi / 2, 1e-12);
  EXPECT_EQ(SegmentAngle(0, 0, 0, 0, 1, 1), 0.0);
  EXPECT_NEAR(static_cast<double>(ArcCosine(-1)), kPi, 1e-15);
  EXPECT_EQ(ArcCosine(1), 0);

  EXPECT_EQ(TurnDirection(0, 0, 1, 0, 2, 0), 1);
  EXPECT_EQ(TurnDirection(0, 0, 2, 0, 1, 0), 0);
  EXPECT_EQ(TurnDirection(1, 0, 0, 0, 2, 0), -1);
  EXPECT_EQ(TurnDirection(0, 0, 1, 0, 1, 1), 1);
  EXPECT_EQ(TurnDirection(0, 0, 1, 0, 1, -1), -1);

  EXPECT_NEAR(VertexAngle(0, 0, 1, 0, 2, 0), kPi, 1e-12);
  EXPECT_NEAR(VertexAngle(0, 0, 1, 0, 1, 1), kPi / 2, 1e-12);
  EXPECT_NEAR(VertexAngle(0, 0, 1, 0, 1, -1), 3 * kPi / 2, 1e-12);
  // Collinear points far apart whose cosine rounds past -1 stay defined.
  EXPECT_FALSE(std::isnan(VertexAngle(0, 0, 1234567, 7654321, 2469134, 15308642)));
}

TEST(Geometry, RectangleAndFit) {
  TRect r{5, 5, 5, 5};
  ExtendRectToPoint(r, 2, 9);
  ExtendRectToPoint(r, 7, 1);
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Top, 1);
  EXPECT_EQ(r.Right, 7);
  EXPECT_EQ(r.Bottom, 9);

  int32_t w = -1, h = -1;
  ScaleToFit(400, 200, 100, 100, w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  ScaleToFit(1, 1000, 10, 10, w, h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 10);
  ScaleToFit(20, 10, 400, 400, w, h);  // scaling up
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 200);
  w = h = -7;
  ScaleToFit(0, 10, 400, 400, w, h);
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
}
}  // namespace

}  // namespace geometry_test
