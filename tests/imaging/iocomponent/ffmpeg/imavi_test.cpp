// AVI frames against files and frames made at test time by the ffmpeg
// program.
#include "imaging/iocomponent/ffmpeg/imavi.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"

namespace imavi_test {

namespace {

namespace fs = std::filesystem;

void Put16(std::string& s, uint32_t v) {
  for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::string Chunk(const char* id, const std::string& data) {
  std::string c(id, 4);
  Put32(c, static_cast<uint32_t>(data.size()));
  c += data;
  if (data.size() % 2) c.push_back('\0');
  return c;
}
std::string List(const char* type, const std::string& data) { return Chunk("LIST", std::string(type, 4) + data); }

// An AVI file of one video frame `frame` (a key frame), w x h, coded as
// `compression` (a BITMAPINFOHEADER compression: 1 = run lengths of 8-bit
// indexes, or a four-character code) with `bits` bits a pixel.
// `palette` (4 bytes an entry, blue first) follows the header.
std::string OneFrameAvi(int32_t w, int32_t h, uint32_t compression, uint16_t bits, const std::string& frame,
                        const std::string& palette = "") {
  std::string avih;
  for (uint32_t v : {40000u, 0u, 0u, 0x10u, 1u, 0u, 1u, 0u, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0u, 0u,
                     0u, 0u})
    Put32(avih, v);
  std::string strh = "vids";
  Put32(strh, 0);                       // handler
  Put32(strh, 0);                       // flags
  Put32(strh, 0);                       // priority, language
  for (uint32_t v : {0u, 1u, 25u, 0u, 1u, 0u, 0xFFFFFFFFu, 0u}) Put32(strh, v);  // ... scale 1, rate 25, length 1
  for (int i = 0; i < 4; ++i) Put16(strh, 0);                                      // frame rectangle
  std::string strf;
  Put32(strf, 40);
  Put32(strf, static_cast<uint32_t>(w));
  Put32(strf, static_cast<uint32_t>(h));
  Put16(strf, 1);
  Put16(strf, bits);
  Put32(strf, compression);
  for (int i = 0; i < 3; ++i) Put32(strf, 0);
  Put32(strf, static_cast<uint32_t>(palette.size() / 4));  // colours used
  Put32(strf, 0);
  strf += palette;
  const std::string hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
  const std::string movi = List("movi", Chunk("00dc", frame));
  std::string index = "00dc";
  Put32(index, 0x10);
  Put32(index, 4);
  Put32(index, static_cast<uint32_t>(frame.size()));
  const std::string body = "AVI " + hdrl + movi + Chunk("idx1", index);
  std::string file = "RIFF";
  Put32(file, static_cast<uint32_t>(body.size()));
  return file + body;
}

constexpr uint32_t kI420 = 0x30323449;  // "I420"

// A frame of 8-bit indexes run-length coded that ends at once: every pixel
// is left as it was.
const std::string kRleEndOfPicture("\0\1", 2);

void WriteFile(const fs::path& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

// Two bytes of run lengths cannot make a picture of 16000 x 16000 (768 MB
// of rows): the file is refused before any of it is decoded, with the tag
// that says why, and a load by extension fails. The same bytes at a small
// size read.
TEST(AviReader, TinyFileClaimingAHugeFrameIsRefused) {
  const std::string huge = OneFrameAvi(16000, 16000, 1, 8, kRleEndOfPicture);
  ASSERT_EQ(huge.size(), 258u);
  TMemoryStream s;
  s.Write(huge.data(), static_cast<int64_t>(huge.size()));
  TAviFrameReader r;
  EXPECT_EQ(r.OpenStream(s), 0);
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(LastIOErrorTag(), kIOTagRatio);

  const fs::path file = fs::temp_directory_path() / ("qrcl_avi_huge_" + std::to_string(getpid()) + ".avi");
  WriteFile(file, huge);
  TImagingIO io;
  int finished = 0;
  io.OnFinishWork = [&](TObject*) { ++finished; };
  io.LoadFileByExtension(file.string());
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(LastIOErrorTag(), kIOTagRatio);
  EXPECT_TRUE(io.WorkBitmap()->IsEmpty());
  fs::remove(file);

  const std::string small = OneFrameAvi(64, 48, 1, 8, kRleEndOfPicture);
  TMemoryStream s2;
  s2.Write(small.data(), static_cast<int64_t>(small.size()));
  ASSERT_EQ(r.OpenStream(s2), 1);
  TIMBitmap b;
  TIOParamsVals p;
  ASSERT_TRUE(r.ReadFrame(0, b, p));
  EXPECT_EQ(b.Width(), 64);
  EXPECT_EQ(b.Height(), 48);
}

// A frame of 8-bit indexes whose header gives two colours: the indexes
// past them are black, every time (the palette handed to the decoder is
// all set, not two entries and 254 left as the memory held them).
TEST(AviReader, PaletteEntriesTheHeaderDoesNotGiveAreBlack) {
  std::string palette;
  for (uint32_t c : {0x00102030u, 0x00405060u}) Put32(palette, c);
  // 4 x 2 indexes, rows bottom-up: 0, 1, 200, 255 twice.
  const std::string rows("\x00\x01\xc8\xff\x00\x01\xc8\xff", 8);
  const std::string avi = OneFrameAvi(4, 2, 0, 8, rows, palette);
  for (int round = 0; round < 3; ++round) {
    TMemoryStream s;
    s.Write(avi.data(), static_cast<int64_t>(avi.size()));
    TAviFrameReader r;
    ASSERT_EQ(r.OpenStream(s), 1);
    TIMBitmap b;
    TIOParamsVals p;
    ASSERT_TRUE(r.ReadFrame(0, b, p));
    ASSERT_EQ(b.Width(), 4);
    for (int y = 0; y < 2; ++y) {
      const uint8_t* px = b.RowPointer(y);
      EXPECT_EQ(std::vector<uint8_t>(px, px + 12),
                (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0, 0, 0, 0, 0}))
          << round << " row " << y;
    }
  }
}

// The address space a process has mapped now.
uint64_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// A load by extension under ever less memory either gives the whole frame
// with the abort flag clear or fails with it set: a frame whose memory
// cannot be had is never an empty picture reported as read.
void LoadUnderShrinkingMemory(const std::string& file) {
  TImagingIO io;
  io.LoadFileByExtension(file);  // loads FFmpeg and warms the heap
  if (io.AbortFlag.load() != 0 || io.WorkBitmap()->Width() != 2048) _exit(4);
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  const uint64_t base = MappedBytes();
  int read = 0, failed = 0;
  for (uint64_t extra = 0; extra <= (96u << 20); extra += 1u << 20) {
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(base + extra);
    setrlimit(RLIMIT_AS, &tight);
    TImagingIO attempt;
    attempt.LoadFileByExtension(file);
    const bool whole = attempt.WorkBitmap()->Width() == 2048 && attempt.WorkBitmap()->Height() == 2048;
    const bool clear = attempt.AbortFlag.load() == 0;
    setrlimit(RLIMIT_AS, &old);
    if (clear && !whole) {
      std::fprintf(stderr, "with %llu bytes more: abort flag clear, picture %d x %d\n",
                   static_cast<unsigned long long>(extra), attempt.WorkBitmap()->Width(),
                   attempt.WorkBitmap()->Height());
      _exit(1);
    }
    (clear ? read : failed) += 1;
  }
  // The limits reached from too little memory to enough.
  _exit(read > 0 && failed > 0 ? 0 : 2);
}

TEST(AviReaderDeathTest, FrameWithoutMemoryIsAFailedLoad) {
  // 12 MiB of rows from 258 bytes: within the ratio, so the frame is made.
  const std::string avi = OneFrameAvi(2048, 2048, 1, 8, kRleEndOfPicture);
  const fs::path file = fs::temp_directory_path() / ("qrcl_avi_memory_" + std::to_string(getpid()) + ".avi");
  WriteFile(file, avi);
  EXPECT_EXIT(LoadUnderShrinkingMemory(file.string()), ::testing::ExitedWithCode(0), "");
  fs::remove(file);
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

// Frames of 4:2:0 and 4:2:2 video at widths that are no multiple of the
// scaler's blocks: the scaler writes whole blocks past each row's end, and
// the frame's memory must have room for that (the last row's writes went
// past the block and broke the heap) and lose no pixel to it. Each frame
// as ffmpeg decodes it, read by the reader and loaded by extension.
TEST_F(InteropAvi, FramesAtWidthsOffTheScalersBlocksMatchFfmpeg) {
  struct Case {
    const char* name;
    int w, h;
    const char* args;
    int tolerance;
  } cases[] = {
      {"w360.avi", 360, 240, "-c:v mpeg4 -q:v 4", 3},
      {"w600.avi", 600, 32, "-c:v mpeg4 -q:v 4", 3},
      {"w714.avi", 714, 32, "-c:v mpeg4 -q:v 4", 3},
      {"w1000.avi", 1000, 16, "-c:v mpeg4 -q:v 4", 3},
      {"w854.avi", 854, 16, "-c:v mpeg4 -q:v 4", 3},
      {"w129.avi", 129, 16, "-c:v mpeg4 -q:v 4", 3},
      {"i420.avi", 1, 2, "-c:v rawvideo -pix_fmt yuv420p", 3},
      {"mjpeg8.avi", 8, 8, "-c:v mjpeg -pix_fmt yuvj420p -q:v 3", 3},
      {"mjpeg422.avi", 714, 16, "-c:v mjpeg -pix_fmt yuvj422p -q:v 3", 3},
      {"yuv422.avi", 330, 8, "-c:v rawvideo -pix_fmt yuv422p", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = *dir_ / c.name;
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size +
                           ":rate=25 -frames:v 2 " + c.args + " " + out.string()).c_str()),
              0);
    const std::vector<uint8_t> all = AllFrames(out.string());
    const size_t rowBytes = static_cast<size_t>(c.w) * 3;
    ASSERT_EQ(all.size(), 2 * rowBytes * c.h);
    auto worstAgainst = [&](TIMBitmap& b, int n) {
      int worst = 0;
      for (int y = 0; y < c.h; ++y) {
        const uint8_t* row = b.RowPointer(y);
        const uint8_t* ref = &all[(n * c.h + y) * rowBytes];
        for (size_t i = 0; i < rowBytes; ++i) worst = std::max(worst, std::abs(row[i] - ref[i]));
      }
      return worst;
    };
    TAviFrameReader r;
    ASSERT_EQ(r.Open(out.string()), 2);
    for (int n : {1, 0}) {
      TIMBitmap b;
      TIOParamsVals p;
      ASSERT_TRUE(r.ReadFrame(n, b, p)) << n;
      ASSERT_EQ(b.Width(), c.w);
      ASSERT_EQ(b.Height(), c.h);
      EXPECT_LE(worstAgainst(b, n), c.tolerance) << n;
    }
    TImagingIO io;
    io.LoadFileByExtension(out.string());
    EXPECT_EQ(io.AbortFlag.load(), 0);
    ASSERT_EQ(io.WorkBitmap()->Width(), c.w);
    EXPECT_LE(worstAgainst(*io.WorkBitmap(), 0), c.tolerance);
  }

  // The smallest of them written byte by byte: one 1 x 2 frame, luma black
  // over white, neutral chroma.
  const std::string tiny = OneFrameAvi(1, 2, kI420, 12, std::string("\x10\xeb\x80\x80", 4));
  ASSERT_EQ(tiny.size(), 260u);
  const fs::path file = *dir_ / "tiny_i420.avi";
  WriteFile(file, tiny);
  TImagingIO io;
  io.LoadFileByExtension(file.string());
  EXPECT_EQ(io.AbortFlag.load(), 0);
  ASSERT_EQ(io.WorkBitmap()->Width(), 1);
  ASSERT_EQ(io.WorkBitmap()->Height(), 2);
  const std::vector<uint8_t> ref = AllFrames(file.string());
  ASSERT_EQ(ref.size(), 6u);
  EXPECT_EQ(std::memcmp(io.WorkBitmap()->RowPointer(0), ref.data(), 3), 0);
  EXPECT_EQ(std::memcmp(io.WorkBitmap()->RowPointer(1), ref.data() + 3, 3), 0);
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
