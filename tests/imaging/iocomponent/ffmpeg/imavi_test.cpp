// AVI frames against files and frames made at test time by the ffmpeg
// program.
#include "imaging/iocomponent/ffmpeg/imavi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"

namespace imavi_test {

namespace {

namespace fs = std::filesystem;

TEST(AviDelay, FromRateAndScale) {
  struct Case {
    int32_t rate, scale, delay;
  } cases[] = {{25, 1, 40}, {30000, 1001, 33}, {0, 1, 0}, {25, 0, 0}, {1, 2, 2000}};
  for (const auto& c : cases) {
    TAviStreamInfo info;
    info.Rate = c.rate;
    info.Scale = c.scale;
    EXPECT_EQ(AviFrameDelayOf(info), c.delay) << c.rate << "/" << c.scale;
  }
}

TEST(AviReader, NotAnAviGivesNoFrames) {
  TMemoryStream s;
  const char text[] = "RIFF\x10\0\0\0WAVEfmt nothing here at all";
  s.Write(text, sizeof text);
  TAviFrameReader r;
  EXPECT_EQ(r.OpenStream(s), 0);
  EXPECT_FALSE(r.IsOpen());
  TIMBitmap b;
  TIOParamsVals p;
  EXPECT_FALSE(r.ReadFrame(0, b, p));
  EXPECT_EQ(r.Open("/nonexistent/file.avi"), 0);
}

class InteropAvi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("qrcl_avi_" + std::to_string(getpid())));
    fs::create_directories(*dir_);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  static std::string Make(const std::string& name, const std::string& codecArgs, const std::string& rate = "25") {
    const fs::path out = *dir_ / name;
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=48x32:rate=" + rate +
                            " -frames:v 6 " + codecArgs + " " + out.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "ffmpeg is needed (scripts/install-deps.sh): " << cmd;
    return out.string();
  }
  // Every frame as ffmpeg decodes it, 24-bit blue-green-red rows top-down,
  // one frame after the other (one ffmpeg run a file).
  static std::vector<uint8_t> AllFrames(const std::string& avi) {
    const fs::path out = *dir_ / "ref.bgr";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -i " + avi +
                            " -f rawvideo -pix_fmt bgr24 -sws_flags neighbor " + out.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  // Frame n of what AllFrames gave (empty when there is no such frame).
  static std::vector<uint8_t> Frame(const std::vector<uint8_t>& all, int n) {
    constexpr size_t kFrame = 48 * 32 * 3;
    if (all.size() < (n + 1) * kFrame) return {};
    return std::vector<uint8_t>(all.begin() + n * kFrame, all.begin() + (n + 1) * kFrame);
  }
  static fs::path* dir_;
};
fs::path* InteropAvi::dir_ = nullptr;

TEST_F(InteropAvi, FramesOfEachCodecMatchFfmpeg) {
  struct Case {
    const char* name;
    const char* args;
    int tolerance;  // sample difference allowed (colour conversion rounding)
  } cases[] = {
      {"raw.avi", "-c:v rawvideo -pix_fmt bgr24", 0},
      {"pal8.avi", "-c:v rawvideo -pix_fmt pal8", 0},
      {"msvideo1.avi", "-c:v msvideo1", 8},
      {"mjpeg.avi", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3", 3},
      {"mpeg4.avi", "-c:v mpeg4 -g 3 -q:v 4", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Make(c.name, c.args);
    const std::vector<uint8_t> frames = AllFrames(file);
    TAviFrameReader r;
    ASSERT_EQ(r.Open(file), 6);
    EXPECT_EQ(AviFrameDelayOf(r.Info()), 40);
    for (int n : {4, 1, 0}) {  // backwards too: each read seeks from a key frame
      SCOPED_TRACE(n);
      TIMBitmap b;
      TIOParamsVals p;
      ASSERT_TRUE(r.ReadFrame(n, b, p));
      ASSERT_EQ(b.Width(), 48);
      ASSERT_EQ(b.Height(), 32);
      EXPECT_EQ(p.Width, 48);
      EXPECT_EQ(p.AviFrameCount, 6);
      EXPECT_EQ(p.AviFrameDelay, 40);
      EXPECT_EQ(p.BitsPerSample, 8);
      EXPECT_EQ(p.SamplesPerPixel, 3);
      const std::vector<uint8_t> ref = Frame(frames, n);
      ASSERT_EQ(ref.size(), size_t(48 * 32 * 3));
      int worst = 0;
      for (int y = 0; y < 32; ++y) {
        const uint8_t* row = b.RowPointer(y);
        for (int i = 0; i < 48 * 3; ++i) worst = std::max(worst, std::abs(row[i] - ref[y * 48 * 3 + i]));
      }
      EXPECT_LE(worst, c.tolerance);
    }
    TIMBitmap untouched;
    TIOParamsVals p;
    EXPECT_FALSE(r.ReadFrame(6, untouched, p));  // one past the last
    EXPECT_FALSE(r.ReadFrame(-1, untouched, p));
    EXPECT_TRUE(untouched.IsEmpty());
  }
}

TEST_F(InteropAvi, NtscRateAndMemoryInput) {
  const std::string file = Make("ntsc.avi", "-c:v rawvideo -pix_fmt bgr24", "30000/1001");
  TMemoryStream s;
  s.LoadFromFile(file);
  TAviFrameReader r;
  ASSERT_EQ(r.OpenStream(s), 6);
  EXPECT_EQ(r.Info().Rate, 30000);
  EXPECT_EQ(r.Info().Scale, 1001);
  EXPECT_EQ(AviFrameDelayOf(r.Info()), 33);
  // Opening another file closes this one.
  const std::string other = Make("other.avi", "-c:v rawvideo -pix_fmt bgr24 -frames:v 2");
  EXPECT_EQ(r.Open(other), 2);
}

TEST_F(InteropAvi, AudioOnlyFileHasNoFrames) {
  const fs::path out = *dir_ / "audio.avi";
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.2 -c:a pcm_s16le " +
                          out.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  TAviFrameReader r;
  EXPECT_EQ(r.Open(out.string()), 0);
  EXPECT_FALSE(r.IsOpen());
}

// Frames through the I/O component: the load by extension reads frame
// ImageIndex, the open file serves several reads, and reads outside the
// stream only finish.
TEST_F(InteropAvi, ComponentReadsFramesByIndex) {
  const std::string file = Make("component.avi", "-c:v rawvideo -pix_fmt bgr24");
  const std::string upper = (*dir_ / "COMPONENT.AVI").string();
  fs::copy_file(file, upper, fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> frames = AllFrames(file);
  auto compare = [&](TIMBitmap& b, int n) {
    const std::vector<uint8_t> ref = Frame(frames, n);
    ASSERT_EQ(ref.size(), size_t(48 * 32 * 3));
    ASSERT_EQ(b.Width(), 48);
    ASSERT_EQ(b.Height(), 32);
    for (int y = 0; y < 32; ++y) ASSERT_EQ(std::memcmp(b.RowPointer(y), &ref[y * 48 * 3], 48 * 3), 0) << y;
  };
  TImagingIO io;
  int finished = 0;
  io.OnFinishWork = [&](TObject*) { ++finished; };
  io.Parameters().SetAllImageIndexes(3);
  io.LoadFileByExtension(upper);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(io.Parameters().FileKind, ioAVI);
  EXPECT_EQ(io.Parameters().FileName, upper);
  EXPECT_EQ(io.Parameters().AviFrameCount, 6);
  EXPECT_EQ(io.Parameters().AviFrameDelay, 40);
  EXPECT_EQ(io.Parameters().Width, 48);
  compare(*io.WorkBitmap(), 3);

  // Detection names the kind, but the content loads have no AVI loader.
  finished = 0;
  io.LoadFileDetected(file);
  EXPECT_EQ(finished, 0);

  EXPECT_EQ(io.OpenAviFile(file), 6);
  io.ReadAviFrame(5);
  compare(*io.WorkBitmap(), 5);
  io.ReadAviFrame(1);
  compare(*io.WorkBitmap(), 1);
  finished = 0;
  io.ReadAviFrame(6);  // one past the last
  io.ReadAviFrame(-1);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  compare(*io.WorkBitmap(), 1);
  io.CloseAviFile();
  io.ReadAviFrame(0);  // nothing open
  compare(*io.WorkBitmap(), 1);

  // A file without video: the abort flag and no frames.
  const fs::path audio = *dir_ / "component_audio.avi";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.2 -c:a pcm_s16le " +
                         audio.string()).c_str()),
            0);
  EXPECT_EQ(io.OpenAviFile(audio.string()), 0);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(io.Parameters().AviFrameCount, 0);
  // Loaded by extension, it is a failed load that finishes once.
  finished = 0;
  io.LoadFileByExtension(audio.string());
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(io.Parameters().FileKind, ioAVI);
  compare(*io.WorkBitmap(), 1);
}

}  // namespace

}  // namespace imavi_test
