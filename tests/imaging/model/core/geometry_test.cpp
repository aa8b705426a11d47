// Plane geometry, the writers' encoders and the dialog backgrounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/model/imbackgrounds.h"
#include "imaging/model/imencode.h"
#include "imaging/model/core/imgeometry.h"
#include "platform/classes.h"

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

std::string Ascii85(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size() * 13 / 10 + 10);
  const uint8_t* s = in.data();
  uint8_t* d = out.data();
  int32_t written = 0;
  int32_t n = Ascii85Encode(s, static_cast<int32_t>(in.size()), d, written);
  EXPECT_EQ(d - out.data(), n);
  EXPECT_EQ(s - in.data(), static_cast<ptrdiff_t>(in.size()));
  return std::string(out.begin(), out.begin() + n);
}

TEST(Encoders, Ascii85Groups) {
  const uint8_t zeros[4] = {0, 0, 0, 0};
  uint8_t buf[8] = {};
  const uint8_t* s = zeros;
  uint8_t* d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 4, d), 1);
  EXPECT_EQ(buf[0], 'z');
  EXPECT_EQ(d - buf, 1);

  const uint8_t one[4] = {0, 0, 0, 1};
  s = one;
  d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 4, d), 5);
  EXPECT_EQ(std::string(buf, buf + 5), std::string({33, 33, 33, 33, 34}));
  // A partial group writes count + 1 digits; three zero bytes are no "z".
  s = zeros;
  d = buf;
  EXPECT_EQ(Ascii85EncodeGroup(s, 3, d), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "!!!!");

  EXPECT_EQ(Ascii85({'M', 'a', 'n', ' '}), "9jqo^~>\r\n");
  EXPECT_EQ(Ascii85({'s', 'u', 'r', 'e', '.'}), "F*2M7/c~>\r\n");
  EXPECT_EQ(Ascii85({}), "~>\r\n");
}

TEST(Encoders, Ascii85BreaksLongLines) {
  std::vector<uint8_t> in(80, 0xFF);
  std::string out = Ascii85(in);
  // 20 groups of 5: the line passes 74 after the 15th group.
  EXPECT_EQ(out.find("\r\n"), 75u);
  EXPECT_EQ(out.size(), 100u + 2u + 4u);
  EXPECT_EQ(out.substr(out.size() - 4), "~>\r\n");
}

std::vector<uint8_t> Rle(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size() * 3 / 2 + 2);
  int32_t n = RunLengthEncode(in.data(), static_cast<int32_t>(in.size()), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<uint8_t> RleDecode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size() && in[i] != 128) {
    int n = in[i++];
    if (n < 128) {
      out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i), in.begin() + static_cast<ptrdiff_t>(i) + n + 1);
      i += static_cast<size_t>(n) + 1;
    } else {
      out.insert(out.end(), static_cast<size_t>(257 - n), in[i++]);
    }
  }
  return out;
}

TEST(Encoders, RunLength) {
  EXPECT_EQ(Rle({7, 7, 7, 7}), (std::vector<uint8_t>{253, 7, 128}));
  EXPECT_EQ(Rle({1, 2, 3}), (std::vector<uint8_t>{2, 1, 2, 3, 128}));
  // The literal takes the first byte of the following pair.
  EXPECT_EQ(Rle({1, 2, 3, 3}), (std::vector<uint8_t>{2, 1, 2, 3, 0, 3, 128}));
  EXPECT_EQ(Rle({}), (std::vector<uint8_t>{128}));
  std::vector<uint8_t> longRun(300, 9);
  EXPECT_EQ(Rle(longRun), (std::vector<uint8_t>{129, 9, 129, 9, 213, 9, 128}));
  std::vector<uint8_t> mixed;
  for (int i = 0; i < 700; ++i) mixed.push_back(static_cast<uint8_t>((i * 37 / 5) % 11));
  EXPECT_EQ(RleDecode(Rle(mixed)), mixed);
  std::vector<uint8_t> worst;
  for (int i = 0; i < 300; ++i) worst.insert(worst.end(), {1, 2, 2});
  EXPECT_LE(Rle(worst).size(), worst.size() * 3 / 2 + 2);
  EXPECT_EQ(RleDecode(Rle(worst)), worst);
}

// A stream that accepts only a few bytes, as a full disk would.
class TShortStream : public TMemoryStream {
 public:
  int64_t room = 5;
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = count < room ? count : room;
    room -= n;
    return TMemoryStream::Write(buffer, n);
  }
};

TEST(Encoders, WriteWithErrorFlagAndLines) {
  TShortStream s;
  uint8_t aborting = 0;
  const char data[] = "abcdefgh";
  WriteWithErrorFlag(s, aborting, data, 4);
  EXPECT_EQ(aborting, 0);
  WriteWithErrorFlag(s, aborting, data, 4);
  EXPECT_EQ(aborting, 1);
  WriteWithErrorFlag(s, aborting, data, 0);
  EXPECT_EQ(aborting, 1);

  TMemoryStream m;
  WriteLineToStream(m, "%!PS");
  WriteLineToStream(m, "");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize())),
            "%!PS\r\n\r\n");

  uint8_t a[16] = {1, 2, 3}, b[16] = {1, 2, 3};
  EXPECT_TRUE(SameBytes16(a, b));
  b[15] = 1;
  EXPECT_FALSE(SameBytes16(a, b));
}

TEST(Backgrounds, StripesAndNoise) {
  TBitmap bmp;
  FillStripedBackground(bmp, 3, 9);
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 9);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  const int expected[4] = {240, 251, 255, 251};
  for (int y = 0; y < 9; ++y)
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bmp.ScanLine(y)[i], expected[y % 4]) << y;

  std::vector<double> ramp;
  GaussianRamp(4, 130, 255, 0.5, ramp);
  ASSERT_EQ(ramp.size(), 4u);
  EXPECT_DOUBLE_EQ(ramp[2], 255.0);
  GaussianRamp(0, 1, 2, 1, ramp);
  EXPECT_TRUE(ramp.empty());

  TBitmap noise;
  FillNoiseBackground(noise, 300, 4);
  TBitmap again;
  FillNoiseBackground(again, 300, 4);
  for (int y = 0; y < 4; ++y) {
    const uint8_t* p = noise.ScanLine(y);
    EXPECT_EQ(std::memcmp(p, again.ScanLine(y), 900), 0);
    for (int x = 0; x < 300; ++x) {
      EXPECT_EQ(p[3 * x], p[3 * x + 1]);
      EXPECT_EQ(p[3 * x], p[3 * x + 2]);
      EXPECT_GE(p[3 * x], 160);
      EXPECT_LE(p[3 * x], 218);
    }
    EXPECT_GE(p[3 * 150], 208);  // the middle of the bell
  }
}

TEST(Backgrounds, FontStyles) {
  EXPECT_TRUE(LogFontToStyles(nullptr).empty());
  TLogFont lf;
  lf.lfWeight = 700;
  lf.lfUnderline = 1;
  TFontStyles st = LogFontToStyles(&lf);
  EXPECT_TRUE(st.contains(fsBold));
  EXPECT_TRUE(st.contains(fsUnderline));
  EXPECT_FALSE(st.contains(fsItalic));
  EXPECT_FALSE(st.contains(fsStrikeOut));
  lf.lfWeight = 699;
  lf.lfItalic = 1;
  lf.lfStrikeOut = 1;
  st = LogFontToStyles(&lf);
  EXPECT_FALSE(st.contains(fsBold));
  EXPECT_TRUE(st.contains(fsItalic));
  EXPECT_TRUE(st.contains(fsStrikeOut));
}
}  // namespace
