// Frames to BGR: what the converter refuses (before reading a byte of it),
// what it makes of pictures whose colours are known, and the room the
// scaler needs in the memory it writes.
#include "imaging/iocomponent/ffmpeg/ffframe.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/iocomponent/ffmpeg/fflibrary.h"
#include "imaging/iocomponent/ffmpeg/ffsetup.h"

namespace ffframe_test {

namespace {

// A frame of `format`, w x h, its planes filled with the given byte values
// (one per plane), each line `pad` bytes longer than needed.
struct TTestFrame {
  std::vector<uint8_t> Planes[4];
  TVideoFramePlanes Frame;
};

TTestFrame MakeFrame(const char* format, int32_t w, int32_t h, std::vector<uint8_t> fill, int32_t pad = 3) {
  TTestFrame t;
  t.Frame.Width = w;
  t.Frame.Height = h;
  t.Frame.PixelFormat = FramePixelFormatByName(format);
  for (int32_t p = 0; p < 4; ++p) {
    const int32_t line = FrameMinLineSize(t.Frame.PixelFormat, w, p);
    const bool palette = p == 1 && std::strcmp(format, "pal8") == 0;
    if (line <= 0 && !palette) continue;
    const int32_t stride = palette ? 1 : line + pad;
    t.Planes[p].assign(FramePlaneBytesNeeded(t.Frame.PixelFormat, h, stride, p),
                       p < static_cast<int32_t>(fill.size()) ? fill[p] : 0);
    t.Frame.Data[p] = t.Planes[p].data();
    t.Frame.LineSize[p] = palette ? 0 : stride;
    t.Frame.PlaneBytes[p] = t.Planes[p].size();
  }
  return t;
}

// Every pixel of Out within `tolerance` of (b, g, r).
void ExpectAll(const TBgrFrame& out, int b, int g, int r, int tolerance, const char* what) {
  ASSERT_FALSE(out.IsEmpty()) << what;
  EXPECT_EQ(out.Stride % 4, 0) << what;
  EXPECT_GE(out.Stride, out.Width * 3) << what;
  for (int32_t y = 0; y < out.Height; ++y)
    for (int32_t x = 0; x < out.Width; ++x) {
      const uint8_t* px = out.Row(y) + x * 3;
      ASSERT_LE(std::abs(px[0] - b), tolerance) << what << " at " << x << "," << y;
      ASSERT_LE(std::abs(px[1] - g), tolerance) << what << " at " << x << "," << y;
      ASSERT_LE(std::abs(px[2] - r), tolerance) << what << " at " << x << "," << y;
    }
}

TEST(FrameConvert, KnownColoursComeOutAsBgrRows) {
  struct TCase {
    const char* Format;
    std::vector<uint8_t> Fill;
    int B, G, R, Tolerance;
  };
  // Odd sizes, so that subsampled chroma planes have rounded-up rows.
  const TCase cases[] = {
      {"gray", {77}, 77, 77, 77, 0},
      {"yuv420p", {81, 90, 240}, 0, 0, 255, 2},      // red in studio range
      {"yuv422p", {145, 54, 34}, 0, 255, 0, 2},      // green
      {"nv12", {126, 128}, 128, 128, 128, 2},       // interleaved chroma plane, mid gray
      {"yuvj420p", {255, 128, 128}, 255, 255, 255, 1},
  };
  for (const TCase& c : cases) {
    TTestFrame t = MakeFrame(c.Format, 7, 5, c.Fill);
    TFrameConverter converter;
    TBgrFrame out;
    ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk) << c.Format;
    EXPECT_EQ(out.Width, 7);
    EXPECT_EQ(out.Height, 5);
    ExpectAll(out, c.B, c.G, c.R, c.Tolerance, c.Format);
  }
}

TEST(FrameConvert, PackedRgbAndPaletteKeepEveryValue) {
  // A 5 x 3 rgb24 picture of distinct values; bgr24 is the same bytes swapped.
  TTestFrame rgb = MakeFrame("rgb24", 5, 3, {0}, 1);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint8_t* px = rgb.Planes[0].data() + y * rgb.Frame.LineSize[0] + x * 3;
      px[0] = static_cast<uint8_t>(10 * x + y);  // red
      px[1] = static_cast<uint8_t>(100 + x);
      px[2] = static_cast<uint8_t>(200 + y);
    }
  TFrameConverter converter;
  TBgrFrame out;
  ASSERT_EQ(converter.Convert(rgb.Frame, out), TFrameConvertResult::fcOk);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const uint8_t* px = out.Row(y) + x * 3;
      EXPECT_EQ(px[0], 200 + y);
      EXPECT_EQ(px[1], 100 + x);
      EXPECT_EQ(px[2], 10 * x + y);
    }

  // A palette picture: index 3 everywhere, entry 3 = (r 9, g 8, b 7).
  TTestFrame pal = MakeFrame("pal8", 6, 2, {3, 0});
  const uint32_t entry = 0xFF000000u | (9u << 16) | (8u << 8) | 7u;
  std::memcpy(pal.Planes[1].data() + 3 * 4, &entry, 4);
  ASSERT_EQ(converter.Convert(pal.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 7, 8, 9, 0, "pal8");
}

TEST(FrameConvert, FullRangeFlagIsHonouredAndNotCarriedToTheNextFrame) {
  // Luma 235 is white in studio range and 235 gray in full range.
  TTestFrame t = MakeFrame("yuv420p", 4, 4, {235, 128, 128});
  TFrameConverter converter;
  TBgrFrame out;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 255, 255, 255, 1, "studio");
  t.Frame.FullRange = true;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 235, 235, 235, 1, "full");
  t.Frame.FullRange = false;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 255, 255, 255, 1, "studio again");
  // Full range after a change of size: the scaler made anew for the new
  // size reads full range too.
  t.Frame.FullRange = true;
  ASSERT_EQ(converter.Convert(t.Frame, out), TFrameConvertResult::fcOk);
  TTestFrame larger = MakeFrame("yuv420p", 8, 6, {235, 128, 128});
  larger.Frame.FullRange = true;
  ASSERT_EQ(converter.Convert(larger.Frame, out), TFrameConvertResult::fcOk);
  ExpectAll(out, 235, 235, 235, 1, "full, larger");
}

TEST(FrameConvert, InconsistentFramesAreRefusedAndLeaveTheOutputAlone) {
  struct TCase {
    const char* Name;
    const char* Format;
    void (*Spoil)(TTestFrame&);
    TFrameConvertResult Expected;
  };
  using R = TFrameConvertResult;
  const TCase cases[] = {
      {"unknown format", "yuv420p", [](TTestFrame& t) { t.Frame.PixelFormat = 100000; }, R::fcBadFormat},
      {"negative format", "yuv420p", [](TTestFrame& t) { t.Frame.PixelFormat = -1; }, R::fcBadFormat},
      {"no width", "yuv420p", [](TTestFrame& t) { t.Frame.Width = 0; }, R::fcBadSize},
      {"negative height", "yuv420p", [](TTestFrame& t) { t.Frame.Height = -5; }, R::fcBadSize},
      {"past the budget", "gray",
       [](TTestFrame& t) {
         t.Frame.Width = 1 << 15;
         t.Frame.Height = 1 << 14;
       },
       R::fcBadSize},
      {"line shorter than the width", "rgb24", [](TTestFrame& t) { t.Frame.LineSize[0] = 3 * 8 - 1; }, R::fcBadPlanes},
      {"negative line", "rgb24", [](TTestFrame& t) { t.Frame.LineSize[0] = -40; }, R::fcBadPlanes},
      {"luma a byte short", "yuv420p", [](TTestFrame& t) { --t.Frame.PlaneBytes[0]; }, R::fcBadPlanes},
      {"chroma row missing", "yuv420p",
       [](TTestFrame& t) { t.Frame.PlaneBytes[2] -= static_cast<size_t>(t.Frame.LineSize[2]); }, R::fcBadPlanes},
      {"chroma plane missing", "yuv420p", [](TTestFrame& t) { t.Frame.Data[1] = nullptr; }, R::fcBadPlanes},
      {"palette missing", "pal8", [](TTestFrame& t) { t.Frame.Data[1] = nullptr; }, R::fcBadPlanes},
      {"palette short", "pal8", [](TTestFrame& t) { t.Frame.PlaneBytes[1] = 1023; }, R::fcBadPlanes},
      {"taller than its bytes", "gray", [](TTestFrame& t) { t.Frame.Height += 1; }, R::fcBadPlanes},
  };
  for (const TCase& c : cases) {
    TTestFrame t = MakeFrame(c.Format, 8, 6, {16, 128, 128});
    c.Spoil(t);
    TFrameConverter converter;
    TBgrFrame out;
    out.Width = 1;
    out.Height = 1;
    out.Stride = 4;
    out.Pixels = {1, 2, 3, 0};
    EXPECT_EQ(converter.Convert(t.Frame, out), c.Expected) << c.Name;
    EXPECT_EQ(out.Width, 1) << c.Name;
    EXPECT_EQ(out.Pixels, (std::vector<uint8_t>{1, 2, 3, 0})) << c.Name;
  }
  // A hardware surface names no bytes at all.
  TTestFrame hw = MakeFrame("yuv420p", 8, 6, {16, 128, 128});
  hw.Frame.PixelFormat = FramePixelFormatByName("vaapi");
  TBgrFrame out;
  TFrameConverter converter;
  EXPECT_EQ(converter.Convert(hw.Frame, out), TFrameConvertResult::fcBadFormat);
}

// ---- Room for the scaler's writes ----------------------------------------------------------

// A block of bytes whose last byte sits just before a page nothing may
// touch: one byte written past it stops the process (a sanitizer cannot see
// writes made by FFmpeg's own code; the page can).
class TGuardedBlock {
 public:
  explicit TGuardedBlock(size_t MaxBytes) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    dataBytes_ = (MaxBytes + page_ - 1) / page_ * page_;
    void* base = mmap(nullptr, dataBytes_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(base);
    if (mprotect(base_ + dataBytes_, page_, PROT_NONE) != 0) {
      munmap(base_, dataBytes_ + page_);
      base_ = nullptr;
    }
  }
  ~TGuardedBlock() {
    if (base_) munmap(base_, dataBytes_ + page_);
  }
  TGuardedBlock(const TGuardedBlock&) = delete;
  TGuardedBlock& operator=(const TGuardedBlock&) = delete;
  bool Valid() const { return base_ != nullptr; }
  // The last Bytes bytes before the guard page.
  uint8_t* Tail(size_t Bytes) const { return Bytes <= dataBytes_ ? base_ + dataBytes_ - Bytes : nullptr; }

 private:
  size_t page_ = 0;
  size_t dataBytes_ = 0;
  uint8_t* base_ = nullptr;
};

// What the case running now is, for the fault handler to name.
char gScalerCase[160];

void NameScalerCaseAndStop(int) {
  const char head[] = "scaler wrote past its room: ";
  [[maybe_unused]] ssize_t n = write(2, head, sizeof head - 1);
  n = write(2, gScalerCase, std::strlen(gScalerCase));
  n = write(2, "\n", 1);
  _exit(3);
}

// A way the library converts: the scaler's flags and the distance between
// the rows it has the scaler write.
struct TScalerRoad {
  const char* Name;
  int Flags;
  size_t (*Stride)(int64_t Width);
};

// Converts a w x h picture of `format` (its planes filled with a pattern,
// lines and planes padded as FFmpeg pads its frames, so that only the
// output is at stake) to BGR rows the road's way: once into exactly
// ScalerOutputBytes at the end of `guard`, once into rows far apart.
// Returns false when the scaler takes no such picture; fails the test when
// the two results differ (pixels spoilt by the writes past a row's end, or
// left unconverted).
bool ScaleIntoGuardedRoom(AVPixelFormat format, int w, int h, const TScalerRoad& road, const TGuardedBlock& guard) {
  const int flags = road.Flags;
  const TFFmpeg& ff = FF();
  SwsContext* sws = ff.sws_getContext(w, h, format, w, h, AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
  if (!sws) return false;
  std::vector<uint8_t> planes[4];
  const uint8_t* src[4] = {};
  int srcStride[4] = {};
  const AVPixFmtDescriptor* desc = ff.av_pix_fmt_desc_get(format);
  for (int p = 0; p < 4; ++p) {
    const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) && p == 1;
    const int line = palette ? 4 : ff.av_image_get_linesize(format, w, p);
    if (line <= 0) continue;
    srcStride[p] = palette ? 0 : (line + 63) / 64 * 64 + 64;
    planes[p].resize(palette ? 1024 + 64 : static_cast<size_t>(srcStride[p]) * (h + 1) + 64);
    for (size_t i = 0; i < planes[p].size(); ++i) planes[p][i] = static_cast<uint8_t>(i * 37 + p * 11 + 5);
    src[p] = planes[p].data();
  }
  const size_t stride = road.Stride(w);
  const size_t room = ScalerOutputBytes(stride, static_cast<size_t>(h));
  uint8_t* packed = guard.Tail(room);
  EXPECT_NE(packed, nullptr);
  if (!packed) {
    ff.sws_freeContext(sws);
    return false;
  }
  uint8_t* dst[4] = {packed, nullptr, nullptr, nullptr};
  int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
  const int rows = ff.sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
  // The same picture, each row with room of its own.
  const size_t apart = stride + 256;
  std::vector<uint8_t> spaced(apart * static_cast<size_t>(h) + 256);
  uint8_t* dst2[4] = {spaced.data(), nullptr, nullptr, nullptr};
  int dstStride2[4] = {static_cast<int>(apart), 0, 0, 0};
  ff.sws_scale(sws, src, srcStride, 0, h, dst2, dstStride2);
  ff.sws_freeContext(sws);
  if (rows != h) return false;
  for (int y = 0; y < h; ++y)
    if (std::memcmp(packed + y * stride, spaced.data() + y * apart, static_cast<size_t>(w) * 3) != 0) {
      // Seen by the parent process, which reads this one's errors.
      std::fprintf(stderr, "%s: row %d differs\n", gScalerCase, y);
      ADD_FAILURE();
      break;
    }
  return true;
}

void ScaleEveryFormatIntoGuardedRoom(const TScalerRoad& road) {
  QuietFFmpegLog();
  signal(SIGSEGV, NameScalerCaseAndStop);
  signal(SIGBUS, NameScalerCaseAndStop);
  const TFFmpeg& ff = FF();
  std::vector<int> widths;
  for (int w = 1; w <= 70; ++w) widths.push_back(w);
  for (int w : {127, 128, 129, 200, 352, 360, 600, 640, 714, 720, 854, 1000, 1366, 1920}) widths.push_back(w);
  TGuardedBlock guard(ScalerOutputBytes(road.Stride(1920), 17));
  ASSERT_TRUE(guard.Valid());
  int scaled = 0;
  for (int f = 0; f < AV_PIX_FMT_NB; ++f) {
    const auto format = static_cast<AVPixelFormat>(f);
    const AVPixFmtDescriptor* desc = ff.av_pix_fmt_desc_get(format);
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        ff.sws_isSupportedInput(format) <= 0)
      continue;
    for (int w : widths)
      for (int h : {1, 3, 16, 17}) {
        std::snprintf(gScalerCase, sizeof gScalerCase, "%s: %s %d x %d", road.Name, desc->name, w, h);
        if (ScaleIntoGuardedRoom(format, w, h, road, guard)) ++scaled;
      }
  }
  // Most formats are read (a broken loop must not pass by testing nothing).
  if (scaled < 100 * static_cast<int>(widths.size())) {
    std::fprintf(stderr, "only %d pictures scaled\n", scaled);
    ADD_FAILURE();
  }
}

// Every format the scaler reads, at widths with every remainder of its
// blocks and the widths of common video, converted both ways the library
// converts (the converter into rows packed as a DIB's, the AVI frames into
// rows of the scaler's own layout): the writes past a row's end stay within
// the room the library gives, and every pixel comes out as it does on rows
// far apart.
TEST(FrameConvertDeathTest, ScalerStaysWithinItsRoom) {
  const TScalerRoad roads[] = {
      {"converter", kConverterScalerFlags,
       [](int64_t w) { return static_cast<size_t>(w * 3 + 3) & ~size_t{3}; }},
      {"avi", kAviScalerFlags, ScalerRowStride},
  };
  for (const TScalerRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    EXPECT_EXIT(
        {
          ScaleEveryFormatIntoGuardedRoom(road);
          _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

}  // namespace ffframe_test
