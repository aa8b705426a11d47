// A picture whose name stands for a FIFO, a socket or a device: every step
// that opens a picture (its header for the memory budget, its metadata, its
// pixels) must see that it is no regular file without waiting, give one
// "Fehler" line for it and go on with the next picture, with one thread and
// with several.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery/PictureFile.h"
#include "gallery_test_support.h"
#include "process_support.h"

namespace special_sources_test {

namespace {

// A bound (and so existing) Unix socket at `path`; -1 when none could be made.
int BindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class Kind { Fifo, DevNull, LinkToZero, Socket };

struct SpecialCase {
  const char* Label;
  Kind Make;
  const char* Name;  // as the definition file names it
  const char* What;  // how the message names it
};

const SpecialCase kCases[] = {
    {"Fifo", Kind::Fifo, "pics/pipe.jpg", "eine benannte Pipe (FIFO)"},
    {"FifoTiff", Kind::Fifo, "pics/pipe.tif", "eine benannte Pipe (FIFO)"},
    {"DevNull", Kind::DevNull, "/dev/null", "ein Gerät"},
    {"LinkToDevZero", Kind::LinkToZero, "pics/zero.png", "ein Gerät"},
    {"Socket", Kind::Socket, "pics/sock.jpg", "ein Socket"},
};

struct RunCase {
  SpecialCase Special;
  int Threads;
};

std::vector<RunCase> AllRuns() {
  std::vector<RunCase> runs;
  for (const SpecialCase& c : kCases)
    for (int threads : {1, 4}) runs.push_back({c, threads});
  return runs;
}

class SpecialSource : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "pics");
    WritePlainTemplates(dir / "tpl");
    WriteRampJpeg(dir / "pics/a.jpg", 320, 240);
    WriteRampJpeg(dir / "pics/c.jpg", 240, 320);
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }
  // Makes the special file the case names; false when the system refuses.
  bool MakeSpecial(const SpecialCase& c) {
    const std::string path = dir / c.Name;
    switch (c.Make) {
      case Kind::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
      case Kind::DevNull:
        return true;
      case Kind::LinkToZero:
        return ::symlink("/dev/zero", path.c_str()) == 0;
      case Kind::Socket:
        socket_ = BindSocket(path);
        return socket_ >= 0;
    }
    return false;
  }
  void WriteGallery(const std::string& special) {
    WriteWholeFile(dir / "g.gdf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                   "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                   "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                   "    <dest-dir>out</dest-dir>\r\n"
                   "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
                   "  </head>\r\n  <data>\r\n"
                   "    <image><filename>pics/a.jpg</filename></image>\r\n"
                   "    <image><filename>" + special + "</filename></image>\r\n"
                   "    <image><filename>pics/c.jpg</filename></image>\r\n"
                   "  </data>\r\n</quillory>\r\n");
  }
  TempDir dir;
  int socket_ = -1;
};

TEST_P(SpecialSource, OneFehlerLineAndTheRunGoesOn) {
  const RunCase& run = GetParam();
  ASSERT_TRUE(MakeSpecial(run.Special));
  WriteGallery(run.Special.Name);
  RunOptions options;
  options.Environment = {{"QRCL_THREADS", std::to_string(run.Threads)}};
  // A run that waits in an open() never ends: killed long after a run of
  // three small pictures would have finished.
  options.KillAfterSeconds = 120;
  const RunOutcome r = RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8", options);
  ASSERT_FALSE(r.TimedOut) << r.out;
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::string line = std::string("Fehler beim Lesen von  [1/3] ") + run.Special.Name +
                           ": Das ist keine normale Datei, sondern " + run.Special.What + "; sie wird nicht gelesen\n";
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  // That line and the warning that its pages show no picture, nothing else.
  size_t fehler = 0;
  for (size_t at = r.out.find("Fehler"); at != std::string::npos; at = r.out.find("Fehler", at + 1)) ++fehler;
  EXPECT_EQ(fehler, 1u) << r.out;
  // The pictures around it are made, and the run ends as usual.
  EXPECT_NE(r.out.find("Erzeuge  [2/3] thumbnail-0003.jpg\n"), std::string::npos) << r.out;
  EXPECT_TRUE(PathExists(dir / "out/thumbnail-0003.jpg"));
  EXPECT_NE(r.out.find("\nFertig.\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialSource, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.Special.Label) + "Threads" +
                                  std::to_string(info.param.Threads);
                         });

// The opener itself: what each kind of name gives, without waiting.
TEST(PictureFileOpen, TellsEachKindApart) {
  TempDir dir;
  WriteRampJpeg(dir / "a.jpg", 8, 8);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::string Name;
    bool Open;
    std::string Problem;
  };
  const Case cases[] = {
      {dir / "a.jpg", true, ""},
      {dir / "missing.jpg", false, "Die Datei existiert nicht"},
      {dir / "a.jpg/below", false, "Die Datei existiert nicht"},
      {dir / "folder", false, "Das ist ein Verzeichnis, keine Bilddatei"},
      {dir / "pipe", false, "Das ist keine normale Datei, sondern eine benannte Pipe (FIFO); sie wird nicht gelesen"},
      {"/dev/zero", false, "Das ist keine normale Datei, sondern ein Gerät; sie wird nicht gelesen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPictureFile file(c.Name);
    EXPECT_EQ(file.IsOpen(), c.Open);
    EXPECT_EQ(file.Problem(), c.Problem);
    EXPECT_EQ(PictureFileProblem(c.Name), c.Problem);
  }
  const TPictureFile file(dir / "a.jpg");
  EXPECT_EQ(file.Size(), static_cast<int64_t>(std::filesystem::file_size(dir / "a.jpg")));
  // The name handed to libraries opens the same file.
  struct stat a {}, b {};
  ASSERT_EQ(::stat(file.OpenedName().c_str(), &a), 0);
  ASSERT_EQ(::stat((dir / "a.jpg").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
}

}  // namespace

}  // namespace special_sources_test
