// The fast engines against the reference engines: for every size, filter,
// angle and picture of the tables, the fast path with several threads, with
// one thread and without AVX2 gives the reference's bytes and its progress
// events in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/transform/imresample.h"
#include "imaging/model/transform/imrotate.h"
#include "imaging/model/filters/imsharpen.h"
#include "tests/imaging/model/proc_test_support.h"

namespace fastpath_identity_test {

namespace {

using proctest::Pixels;

// Selects an engine configuration for the lifetime of the scope.
class TEngineMode {
 public:
  TEngineMode(bool fast, int32_t simd, int32_t threads) {
    SetFastPathsEnabled(fast);
    SetSimdLevel(simd);
    SetProcessingThreads(threads);
  }
  ~TEngineMode() {
    SetFastPathsEnabled(true);
    SetSimdLevel(1);
    SetProcessingThreads(0);
  }
};

struct TMode {
  const char* Name;
  int32_t Simd;
  int32_t Threads;
};
// Four threads even on a machine with fewer cores, so that bands really
// complete out of order.
const TMode kFastModes[] = {{"avx2, 4 threads", 1, 4}, {"avx2, 1 thread", 1, 1}, {"portable, 3 threads", 0, 3}};

enum class TPicture { Noise, Edges, Stripes };

// Fills a bitmap: random bytes, hard-edged blocks of 0 and 255 (the largest
// overshoot the kernels' negative lobes can make), or one-pixel stripes.
void Paint(TIMBitmap& b, TPicture picture, uint32_t seed) {
  const int32_t bytes = (b.GetWidth() * b.GetBitsPerPixel() + 7) / 8;
  uint32_t v = seed;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    uint8_t* row = b.RowPointer(y);
    for (int32_t i = 0; i < bytes; ++i) {
      v = v * 1103515245u + 12345u;
      switch (picture) {
        case TPicture::Noise: row[i] = static_cast<uint8_t>(v >> 16); break;
        case TPicture::Edges: row[i] = (((i / 7) + (y / 5)) & 1) ? 255 : 0; break;
        case TPicture::Stripes: row[i] = ((i + y) & 1) ? 250 : 3; break;
      }
    }
  }
}

std::unique_ptr<TIMBitmap> MakePicture(int32_t w, int32_t h, TIMPixelFormatKind f, TPicture picture, uint32_t seed) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = INT64_MAX;
  b->AllocateImage(w, h, f);
  Paint(*b, picture, seed);
  return b;
}

struct TResult {
  std::vector<uint8_t> Bytes;
  std::vector<int32_t> Progress;
  int32_t Width = 0, Height = 0;
  TIMPixelFormatKind Format = imNoFormat;
};

TResult Resampled(TIMBitmap& source, int32_t tw, int32_t th, TResampleFilter filter) {
  TIMBitmap copy;
  copy.FileStorageThreshold = INT64_MAX;
  copy.AssignFrom(source);
  TIMBitmap target;
  target.FileStorageThreshold = INT64_MAX;
  target.AllocateImage(tw, th, copy.GetPixelFormat());
  TResult r;
  ResampleBitmap(copy, target, filter, [&](TObject*, int32_t p) { r.Progress.push_back(p); });
  r.Bytes = Pixels(target);
  r.Width = target.GetWidth();
  r.Height = target.GetHeight();
  r.Format = target.GetPixelFormat();
  return r;
}

void ExpectSame(const TResult& ref, const TResult& got, const std::string& what) {
  EXPECT_EQ(ref.Width, got.Width) << what;
  EXPECT_EQ(ref.Height, got.Height) << what;
  EXPECT_EQ(ref.Format, got.Format) << what;
  ASSERT_EQ(ref.Bytes.size(), got.Bytes.size()) << what;
  size_t firstDiff = ref.Bytes.size();
  for (size_t i = 0; i < ref.Bytes.size(); ++i) {
    if (ref.Bytes[i] != got.Bytes[i]) {
      firstDiff = i;
      break;
    }
  }
  EXPECT_EQ(firstDiff, ref.Bytes.size()) << what << ": first differing byte";
  EXPECT_EQ(ref.Progress, got.Progress) << what;
}

struct TSizeCase {
  int32_t Sw, Sh, Tw, Th;
};

const TSizeCase kSizes[] = {
    {1, 37, 5, 20},      // one column, enlarged sideways
    {1, 50, 1, 7},       // one column reduced
    {41, 1, 13, 1},      // one row
    {40, 1, 90, 3},      // one row enlarged both ways
    {2, 2, 3, 3},        // the smallest image the kernels take
    {7, 5, 23, 19},      // enlargement
    {33, 17, 11, 9},     // odd widths
    {101, 67, 37, 23},   // odd widths, reduction
    {10, 300, 40, 7},    // wider and much lower
    {300, 200, 70, 46},  // the gallery's kind of reduction
    {299, 201, 150, 3},  // strong vertical reduction
    {400, 3, 2, 1},      // near 1/512: only the kernel's peak survives rounding
    {513, 3, 2, 3},      // exactly 1/512: every weight rounds to 0
    {1500, 4, 2, 2},     // beyond 1/512: the nearest source pixel
};

const TResampleFilter kKernelFilters[] = {rfTriangle, rfHermite, rfBell,    rfBSpline,
                                          rfLanczos3, rfMitchell, rfNearest, rfLinear};

std::string Describe(const TSizeCase& s, TResampleFilter f, TIMPixelFormatKind fmt, TPicture p) {
  return std::to_string(s.Sw) + "x" + std::to_string(s.Sh) + " -> " + std::to_string(s.Tw) + "x" +
         std::to_string(s.Th) + " filter " + std::to_string(static_cast<int>(f)) + " format " +
         std::to_string(static_cast<int>(fmt)) + " picture " + std::to_string(static_cast<int>(p));
}

void CheckResample(TIMPixelFormatKind format, const std::vector<TPicture>& pictures) {
  for (const TSizeCase& s : kSizes) {
    for (TResampleFilter f : kKernelFilters) {
      for (TPicture p : pictures) {
        auto source = MakePicture(s.Sw, s.Sh, format, p, static_cast<uint32_t>(s.Sw * 31 + s.Sh));
        TResult ref;
        {
          TEngineMode mode(false, 1, 1);
          ref = Resampled(*source, s.Tw, s.Th, f);
        }
        for (const TMode& m : kFastModes) {
          TEngineMode mode(true, m.Simd, m.Threads);
          const int64_t runs = FastEngineRuns();
          ExpectSame(ref, Resampled(*source, s.Tw, s.Th, f), Describe(s, f, format, p) + " " + m.Name);
          EXPECT_EQ(FastEngineRuns(), runs + 1) << Describe(s, f, format, p);
        }
      }
    }
  }
}

TEST(FastPathIdentity, Resample24BitMatchesReference) {
  CheckResample(im24RGB, {TPicture::Noise, TPicture::Edges, TPicture::Stripes});
}

TEST(FastPathIdentity, Resample8BitMatchesReference) { CheckResample(im8g, {TPicture::Noise, TPicture::Edges}); }

TEST(FastPathIdentity, Resample1BitMatchesReference) { CheckResample(im1g, {TPicture::Noise, TPicture::Edges}); }

// The gallery's road: a 24-bit TBitmap wrapped by the component, reduced with
// Lanczos3, events included.
TEST(FastPathIdentity, GalleryResampleOfWrappedBitmap) {
  auto run = [](bool fast, int32_t simd, int32_t threads) {
    TEngineMode mode(fast, simd, threads);
    auto v = proctest::MakeVcl(613, 409, 99);
    TImagingProc proc;
    std::vector<int32_t> progress;
    int finished = 0;
    proc.OnProgress = [&](TObject*, int32_t p) { progress.push_back(p); };
    proc.OnFinishWork = [&](TObject*) { ++finished; };
    proc.AttachVclBitmap(v.get());
    proc.Resample(150, -1, rfLanczos3);
    TResult r;
    r.Bytes = proctest::VclPixels(*v);
    r.Width = v->Width();
    r.Height = v->Height();
    r.Progress = progress;
    r.Progress.push_back(-finished);
    return r;
  };
  const TResult ref = run(false, 1, 1);
  EXPECT_EQ(ref.Width, 150);
  for (const TMode& m : kFastModes) ExpectSame(ref, run(true, m.Simd, m.Threads), m.Name);
}

// A target kept in a temporary file is written row by row from the fast
// engine's result.
TEST(FastPathIdentity, ResampleIntoTemporaryFileTarget) {
  auto source = MakePicture(211, 157, im24RGB, TPicture::Noise, 11);
  auto run = [&](bool fast) {
    TEngineMode mode(fast, 1, 4);
    TIMBitmap target;
    target.FileStorageThreshold = 0;
    target.AllocateImage(61, 45, im24RGB);
    EXPECT_EQ(target.Location(), imTempFile);
    const int64_t runs = FastEngineRuns();
    TResult r;
    ResampleBitmap(*source, target, rfLanczos3, [&](TObject*, int32_t p) { r.Progress.push_back(p); });
    EXPECT_EQ(FastEngineRuns(), fast ? runs + 1 : runs);
    r.Bytes = Pixels(target);
    r.Width = target.GetWidth();
    r.Height = target.GetHeight();
    r.Format = target.GetPixelFormat();
    return r;
  };
  const TResult ref = run(false);
  ExpectSame(ref, run(true), "temporary-file target");
}

// A progress handler that throws ends the operation with its exception on
// the calling thread, with workers still running bands.
TEST(FastPathIdentity, ProgressExceptionReachesCaller) {
  TEngineMode mode(true, 1, 4);
  auto source = MakePicture(200, 300, im24RGB, TPicture::Noise, 5);
  TIMBitmap target;
  target.FileStorageThreshold = INT64_MAX;
  target.AllocateImage(50, 70, im24RGB);
  int calls = 0;
  EXPECT_THROW(ResampleBitmap(*source, target, rfLanczos3,
                              [&](TObject*, int32_t) {
                                if (++calls == 3) throw EAbort("stop");
                              }),
               EAbort);
  EXPECT_EQ(calls, 3);
}

struct TTurnResult {
  std::vector<uint8_t> Bytes, Alpha;
  int32_t Width = 0, Height = 0;
  TIMPixelFormatKind Format = imNoFormat;
  bool operator==(const TTurnResult&) const = default;
};

TTurnResult Turned(TIMBitmap& source, double angle, bool withAlpha) {
  TIMBitmap work;
  work.FileStorageThreshold = INT64_MAX;
  work.AssignFrom(source);
  if (withAlpha) Paint(*work.GetAlphaBitmap(), TPicture::Noise, 77);
  TImagingProc proc;
  proc.AttachIMBitmap(&work);
  proc.Rotate(angle, true, rqStandard, -1);
  TTurnResult r;
  r.Bytes = Pixels(work);
  if (work.HasAlphaBitmap()) r.Alpha = Pixels(*work.GetAlphaBitmap());
  r.Width = work.GetWidth();
  r.Height = work.GetHeight();
  r.Format = work.GetPixelFormat();
  return r;
}

TEST(FastPathIdentity, QuarterTurnsMatchReference) {
  const TIMPixelFormatKind formats[] = {im24RGB, im8g, im8p, im16gray, imRGB48, imCMYK, im32RGBX, im1g};
  const TSizeCase sizes[] = {{1, 9, 0, 0}, {9, 1, 0, 0}, {1, 1, 0, 0}, {37, 23, 0, 0}, {64, 65, 0, 0}, {130, 67, 0, 0}};
  const double angles[] = {90, -90, 180, 270, -270, 450, -180, 45090};
  for (TIMPixelFormatKind f : formats) {
    for (const TSizeCase& s : sizes) {
      auto source = MakePicture(s.Sw, s.Sh, f, TPicture::Noise, static_cast<uint32_t>(s.Sw + 7 * s.Sh));
      for (double angle : angles) {
        for (bool alpha : {false, true}) {
          if (alpha && f != im24RGB) continue;
          TTurnResult ref;
          {
            TEngineMode mode(false, 1, 1);
            ref = Turned(*source, angle, alpha);
          }
          const std::string what = std::to_string(s.Sw) + "x" + std::to_string(s.Sh) + " format " +
                                   std::to_string(static_cast<int>(f)) + " angle " + std::to_string(angle) +
                                   (alpha ? " with alpha" : "");
          for (const TMode& m : kFastModes) {
            TEngineMode mode(true, m.Simd, m.Threads);
            const int64_t runs = FastEngineRuns();
            EXPECT_TRUE(ref == Turned(*source, angle, alpha)) << what << " " << m.Name;
            // 1-bit images have their own engine.
            if (f != im1g) {
              EXPECT_GT(FastEngineRuns(), runs) << what;
            }
          }
        }
      }
    }
  }
}

TResult Sharpened(TIMBitmap& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t intensity,
                  int32_t neighbourhood) {
  TIMBitmap work;
  work.FileStorageThreshold = INT64_MAX;
  work.AssignFrom(source);
  TResult r;
  SharpenRect(work, x1, y1, x2, y2, intensity, neighbourhood, [&](TObject*, int32_t p) { r.Progress.push_back(p); });
  r.Bytes = Pixels(work);
  r.Width = work.GetWidth();
  r.Height = work.GetHeight();
  r.Format = work.GetPixelFormat();
  return r;
}

TEST(FastPathIdentity, SharpenMatchesReference) {
  struct TCase {
    int32_t W, H, X1, Y1, X2, Y2, Intensity, Neighbourhood;
  };
  const TCase cases[] = {
      {37, 23, 0, 0, 37, 23, 5, 4},         // the gallery's setting
      {1, 9, 0, 0, 1, 9, 5, 4},             // one column: empty windows
      {9, 1, 0, 0, 9, 1, 5, 4},             // one row
      {2, 2, 0, 0, 2, 2, 5, 4},             // corners only
      {64, 50, 5, 7, 40, 33, 5, 4},         // a rectangle inside
      {64, 50, -5, -7, 400, 330, 7, 6},     // a rectangle past every side
      {64, 50, 10, 10, 10, 40, 5, 4},       // an empty rectangle
      {41, 39, 0, 0, 41, 39, -6, 4},        // softening
      {41, 39, 0, 0, 41, 39, 5, 1},         // half-width 0
      {41, 39, 0, 0, 41, 39, 5, -4},        // negative neighbourhood
      {41, 39, 0, 0, 41, 39, 12, 30},       // window larger than half the image
      {30, 20, 0, 0, 30, 20, 3, 1000},      // window clipped to the image
      {150, 100, 0, 0, 150, 100, 5, 4},     // a thumbnail
  };
  for (const TCase& t : cases) {
    for (TPicture p : {TPicture::Noise, TPicture::Edges}) {
      auto source = MakePicture(t.W, t.H, im24RGB, p, static_cast<uint32_t>(t.W * 3 + t.H));
      TResult ref;
      {
        TEngineMode mode(false, 1, 1);
        ref = Sharpened(*source, t.X1, t.Y1, t.X2, t.Y2, t.Intensity, t.Neighbourhood);
      }
      const std::string what = std::to_string(t.W) + "x" + std::to_string(t.H) + " rect " + std::to_string(t.X1) +
                               "," + std::to_string(t.Y1) + "," + std::to_string(t.X2) + "," + std::to_string(t.Y2) +
                               " intensity " + std::to_string(t.Intensity) + " neighbourhood " +
                               std::to_string(t.Neighbourhood);
      for (const TMode& m : kFastModes) {
        TEngineMode mode(true, m.Simd, m.Threads);
        const int64_t runs = FastEngineRuns();
        ExpectSame(ref, Sharpened(*source, t.X1, t.Y1, t.X2, t.Y2, t.Intensity, t.Neighbourhood), what + " " + m.Name);
        if (t.X1 < t.X2 && t.Y1 < t.Y2) {
          EXPECT_EQ(FastEngineRuns(), runs + 1) << what;
        }
      }
    }
  }
}

// The gallery's road: a quarter turn of a wrapped 24-bit TBitmap.
TEST(FastPathIdentity, QuarterTurnOfWrappedBitmap) {
  auto run = [](bool fast, int32_t threads, double angle) {
    TEngineMode mode(fast, 1, threads);
    auto v = proctest::MakeVcl(301, 199, 3);
    TImagingProc proc;
    int finished = 0;
    proc.OnFinishWork = [&](TObject*) { ++finished; };
    proc.AttachVclBitmap(v.get());
    proc.Rotate(angle, true, rqStandard, -1);
    std::vector<uint8_t> out = proctest::VclPixels(*v);
    out.push_back(static_cast<uint8_t>(v->Width() & 0xFF));
    out.push_back(static_cast<uint8_t>(v->Height() & 0xFF));
    out.push_back(static_cast<uint8_t>(finished));
    return out;
  };
  for (double angle : {90.0, 180.0, 270.0}) {
    const std::vector<uint8_t> ref = run(false, 1, angle);
    EXPECT_EQ(ref, run(true, 4, angle)) << angle;
    EXPECT_EQ(ref, run(true, 1, angle)) << angle;
  }
}

}  // namespace

}  // namespace fastpath_identity_test
