// LibRaw glue on hand-made DNG files, the output stage and the Fuji
// un-rotation.
#include "imaging/iocomponent/camera/imcamraw.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/iocomponent/camera/imfuji.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"
#include "tests/imaging/iocomponent/camera/camraw_test_support.h"
#include "tests/support/temp_folder.h"

namespace camraw_test {

namespace {

struct RawRun {
  TIMBitmap Bitmap;
  TIOParamsVals Params;
  std::atomic<uint8_t> Abort{0};
  ProgressRecord Progress;
  RawRun() { Progress.Aborting = &Abort; }
  void Read(const std::vector<uint8_t>& file, bool paramsOnly = false) {
    TMemoryStream s;
    s.Write(file.data(), int64_t(file.size()));
    s.SetPosition(0);
    ReadRawStream(s, Bitmap, Params, paramsOnly, Progress);
  }
};

uint16_t Grey(int, int, int) { return 2000; }

TEST(CameraRaw, DecodesAHandMadeDng) {
  const auto dng = MakeBayerDng(64, 48, Grey);
  TMemoryStream s;
  s.Write(dng.data(), int64_t(dng.size()));
  s.SetPosition(5);
  EXPECT_TRUE(IsRawStream(s));
  EXPECT_EQ(s.GetPosition(), 5);

  for (bool native : {false, true}) {
    SCOPED_TRACE(native);
    RawRun r;
    r.Params.IsNativePixelFormat = native;
    std::vector<int32_t> seen;
    r.Progress.OnProgress = [&](TObject*, int32_t p) { seen.push_back(p); };
    r.Read(dng);
    ASSERT_EQ(r.Abort, 0) << LastIOErrorTag() << " " << LastIOErrorMessage();
    EXPECT_EQ(r.Params.Width, 62);
    EXPECT_EQ(r.Params.Height, 46);
    EXPECT_EQ(r.Params.RawCamera.rfind("Qrcltest Bayer", 0), 0u) << r.Params.RawCamera;
    EXPECT_EQ(r.Params.BitsPerSample, native ? 16 : 8);
    ASSERT_EQ(r.Bitmap.Width(), 62);  // one pixel trimmed on each side after interpolation
    ASSERT_EQ(r.Bitmap.Height(), 46);
    EXPECT_EQ(r.Bitmap.CurrentPixelFormat(), native ? imRGB48 : im24RGB);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // A flat field stays flat (the hand-made colour matrix tints it) and
    // is bright: the white level comes from its own magnitudes.
    const int bytes = native ? 2 : 1;
    auto sample = [&](int x, int y, int k) {
      const uint8_t* p = r.Bitmap.RowPointer(y) + (x * 3 + k) * bytes;
      return native ? int(reinterpret_cast<const uint16_t*>(p)[0]) : int(p[0]);
    };
    const int tolerance = native ? 600 : 3;
    for (int y = 0; y < 46; y += 5)
      for (int x = 0; x < 62; x += 7)
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(sample(x, y, k), sample(30, 23, k), tolerance) << x << "," << y;
    EXPECT_GT(sample(30, 23, 1), native ? 10000 : 40);
  }
}

TEST(CameraRaw, HalfSizeAndParamsOnly) {
  const auto dng = MakeBayerDng(64, 48, Grey);
  RawRun half;
  half.Params.RawHalfSize = 1;
  half.Read(dng);
  ASSERT_EQ(half.Abort, 0) << LastIOErrorTag();
  EXPECT_EQ(half.Bitmap.Width(), 32);  // halved, no trim
  EXPECT_EQ(half.Bitmap.Height(), 24);
  EXPECT_EQ(half.Params.Width, 62);  // the full size still
  RawRun only;
  only.Read(dng, true);
  EXPECT_EQ(only.Abort, 0);
  EXPECT_TRUE(only.Bitmap.IsEmpty());
  EXPECT_EQ(only.Params.Height, 46);
}

TEST(CameraRaw, RefusesWhatIsNoRawFile) {
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, std::vector<uint8_t>(1000, 0x55), MakeBayerDng(2, 2, Grey)};
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    RawRun r;
    r.Read(inputs[i]);
    EXPECT_NE(r.Abort, 0);
    EXPECT_TRUE(r.Bitmap.IsEmpty());
    TMemoryStream s;
    if (!inputs[i].empty()) s.Write(inputs[i].data(), int64_t(inputs[i].size()));
    if (i < 3) {
      EXPECT_FALSE(IsRawStream(s));
    }
  }
}

TEST(CameraRaw, AbortFromProgressStops) {
  const auto dng = MakeBayerDng(64, 48, Grey);
  RawRun r;
  r.Abort = 1;
  r.Read(dng);
  EXPECT_NE(r.Abort, 0);
  EXPECT_TRUE(r.Bitmap.IsEmpty());
}

TEST(RawOutput, WhiteLevelGammaAndMagnification) {
  // 4 x 3 working pixels; all but one dark, trim 0, rows doubled.
  std::vector<uint16_t> img(4 * 3 * 4, 0);
  for (int i = 0; i < 12; ++i) img[i * 4 + 1] = 160;  // green 160
  TIMBitmap b;
  ASSERT_TRUE(RawOutputStage(reinterpret_cast<uint16_t(*)[4]>(img.data()), 4, 3, 0, 2, false, 1.0, 1.0, false, b));
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 6);
  // Magnitude 160: bin 10, Max 160; gamma 1: scale = 442 / 160 -> 442, capped 255.
  EXPECT_EQ(b.RowPointer(0)[1], 255);
  EXPECT_EQ(b.RowPointer(0)[0], 0);
  EXPECT_EQ(std::memcmp(b.RowPointer(0), b.RowPointer(1), 12), 0);
  // All counts in bin 0: Max becomes 1.
  std::vector<uint16_t> dark(4 * 4, 0);
  dark[1] = 3;
  TIMBitmap d;
  ASSERT_TRUE(RawOutputStage(reinterpret_cast<uint16_t(*)[4]>(dark.data()), 2, 2, 0, 1, false, 1.0, 0.001, false, d));
  EXPECT_EQ(d.RowPointer(0)[1], static_cast<uint8_t>(3 * 0.001 * 442));
  // Nothing left after trimming fails.
  EXPECT_FALSE(RawOutputStage(reinterpret_cast<uint16_t(*)[4]>(dark.data()), 2, 2, 1, 1, false, 1.0, 1.0, false, d));
}

TEST(FujiUnrotate, SizesFromTheFirstRowAndBlackRowsLeftAlone) {
  TIMBitmap b;
  ASSERT_TRUE(b.AllocateImage(10, 10, im24RGB));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) b.RowPointer(y)[x] = 0;
  // Row 0: 2 black pixels, lit up to column 7.
  for (int x = 2; x <= 7; ++x) b.RowPointer(0)[x * 3] = 200;
  for (int y = 1; y < 10; ++y)
    for (int x = 0; x < 30; ++x) b.RowPointer(y)[x] = 100;
  FujiUnrotate24(b);
  EXPECT_EQ(b.Width(), 14);   // 2R, R = 7
  EXPECT_EQ(b.Height(), 12);  // 2 (W - L) - 4
  for (int y = 0; y < b.Height(); ++y) EXPECT_EQ(b.RowPointer(y)[0], 0);  // column 0 stays black

  TIMBitmap black;
  ASSERT_TRUE(black.AllocateImage(5, 5, imRGB48));
  for (int y = 0; y < 5; ++y) std::memset(black.RowPointer(y), 0, size_t(black.RowLength()));
  FujiUnrotate48(black);  // no lit pixel in row 0: R = 0
  EXPECT_EQ(black.Width(), 5);
  EXPECT_EQ(black.Height(), 5);
}

}  // namespace

// The decoder reads our stream in pieces: a picture larger than the read
// window decodes the same from memory and from a file, and a file cut
// short ends without reading past its end.
TEST(CameraRaw, ReadsTheStreamInPiecesAndStopsAtItsEnd) {
  const auto dng = MakeBayerDng(320, 240, [](int x, int y, int) { return uint16_t(500 + x * 10 + y * 7); });
  ASSERT_GT(dng.size(), size_t(150000));
  RawRun fromMemory;
  fromMemory.Read(dng);
  ASSERT_EQ(fromMemory.Abort, 0) << LastIOErrorTag();
  ASSERT_EQ(fromMemory.Bitmap.Width(), 318);

  // A folder of its own: test programs run side by side share the
  // temporary folder.
  TempFolder dir;
  const std::string path = dir / "pieces.dng";
  {
    TFileStream out(path, fmCreate);
    out.Write(dng.data(), int64_t(dng.size()));
  }
  RawRun fromFile;
  {
    TFileStream in(path, fmOpenRead | fmShareDenyWrite);
    ReadRawStream(in, fromFile.Bitmap, fromFile.Params, false, fromFile.Progress);
  }
  std::remove(path.c_str());
  ASSERT_EQ(fromFile.Abort, 0);
  ASSERT_EQ(fromFile.Bitmap.Height(), fromMemory.Bitmap.Height());
  ASSERT_EQ(fromFile.Bitmap.CurrentPixelFormat(), fromMemory.Bitmap.CurrentPixelFormat());
  // The pixels of each row; the padding after them is never written.
  const size_t pixelBytes =
      size_t(fromFile.Bitmap.Width()) * size_t(PixelFormatBits[fromFile.Bitmap.CurrentPixelFormat()]) / 8;
  ASSERT_LE(pixelBytes, size_t(fromFile.Bitmap.RowLength()));
  for (int y = 0; y < fromFile.Bitmap.Height(); ++y)
    ASSERT_EQ(std::memcmp(fromFile.Bitmap.RowPointer(y), fromMemory.Bitmap.RowPointer(y), pixelBytes), 0) << y;

  for (size_t keep : {dng.size() / 2, size_t(600), size_t(9)}) {
    SCOPED_TRACE(keep);
    RawRun cut;
    cut.Read(std::vector<uint8_t>(dng.begin(), dng.begin() + long(keep)));
    // Either refused or decoded from what is there; never more rows than the header says.
    if (cut.Abort == 0) {
      EXPECT_LE(cut.Bitmap.Height(), 238);
    }
  }
}

}  // namespace camraw_test
