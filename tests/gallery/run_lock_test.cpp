// One run per definition file: a run holds the gallery's lock; a second run
// (another process) says so in one "Fehler" line and ends with exit code 2
// before it touches anything, above all not the temporary files of the run
// that holds the lock. A run that died holds nothing: the next one runs and
// clears what the dead one left.
#include "gallery/RunLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "gallery_test_support.h"
#include "process_support.h"

namespace run_lock_test {

namespace {

class RunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "out");
    WritePlainTemplates(dir / "tpl");
    WriteWholeFile(gdf, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
                        "    <html-template-index>tpl/index.htm</html-template-index>\r\n"
                        "    <html-template-page>tpl/page.htm</html-template-page>\r\n"
                        "    <dest-dir>out</dest-dir>\r\n"
                        "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
                        "  </head>\r\n  <data>\r\n  </data>\r\n</quillory>\r\n");
    // What a run writing a page leaves for a moment (or for good, when it
    // is killed then), dated well before any run of this test starts.
    WriteWholeFile(temp, "half a page");
    std::filesystem::last_write_time(temp, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  RunResult RunQrcl() { return RunQrclProcess(dir, {"g.gdf"}, "qrcl.ini", "C.UTF-8"); }

  TempDir dir;
  const std::string gdf = dir / "g.gdf";
  const std::string temp = dir / "out/.index.htm.qrcl-0123456789ab.tmp";
};

TEST_F(RunLockTest, OneHolderAtATime) {
  EXPECT_EQ(RunLockFileName("a/b/g.gdf"), "a/b/.g.gdf.lock");
  EXPECT_EQ(RunLockFileName("g.gdf"), ".g.gdf.lock");
  {
    const TRunLock first(gdf);
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_TRUE(PathExists(RunLockFileName(gdf)));
    // Another lock of the same file conflicts, even within one process.
    const TRunLock second(gdf);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.HeldElsewhere());
  }
  EXPECT_FALSE(PathExists(RunLockFileName(gdf)));
  const TRunLock again(gdf);
  EXPECT_TRUE(again.Held());
}

// The lock file a run makes is empty and goes when the run ends; a file of
// that name that holds something is another program's and stays as it is.
TEST_F(RunLockTest, AFileOfAnotherProgramAtTheLockNameStays) {
  WriteWholeFile(RunLockFileName(gdf), "pid 4711\n");
  {
    const TRunLock lock(gdf);
    EXPECT_TRUE(lock.Held());
  }
  EXPECT_EQ(ReadWholeFile(RunLockFileName(gdf)), "pid 4711\n");
  const RunResult r = RunQrcl();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadWholeFile(RunLockFileName(gdf)), "pid 4711\n");
  // An empty one, as a killed run leaves it, is the run's own.
  WriteWholeFile(RunLockFileName(gdf), "");
  { const TRunLock lock(gdf); }
  EXPECT_FALSE(PathExists(RunLockFileName(gdf)));
}

TEST_F(RunLockTest, ASecondRunEndsBeforeItTouchesAnything) {
  const std::string before = ReadWholeFile(gdf);
  RunResult r;
  {
    // This process stands for the run that is working on the gallery.
    const TRunLock working(gdf);
    ASSERT_TRUE(working.Held());
    r = RunQrcl();
  }
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Fehler: Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei \"g.gdf\"; "
                             "dieser Lauf endet, ohne etwas zu ändern\n");
  EXPECT_EQ(ReadWholeFile(gdf), before);
  EXPECT_TRUE(PathExists(temp));
  EXPECT_FALSE(PathExists(dir / "out/index.htm"));
  // With the other run over, the next one builds and clears the leftover.
  r = RunQrcl();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_FALSE(PathExists(temp));
  EXPECT_TRUE(PathExists(dir / "out/index.htm"));
  EXPECT_FALSE(PathExists(RunLockFileName(gdf)));
}

TEST_F(RunLockTest, AKilledRunLeavesNoLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const TRunLock lock(gdf);
    const char held = lock.Held() ? '1' : '0';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(held, '1');
  // Killed while it holds the lock: its lock file stays, its lock does not.
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(PathExists(RunLockFileName(gdf)));
  const RunResult r = RunQrcl();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_FALSE(PathExists(temp));
  EXPECT_FALSE(PathExists(RunLockFileName(gdf)));
}

// A hard link names the same file (device and inode) under another name,
// with a lock file of its own name: the lock of the file itself keeps the
// two apart. A file that replaced the definition file (a write-back) is
// held too once the holder takes it, whatever name links to it later.
TEST_F(RunLockTest, AHardLinkIsTheSameGallery) {
  const std::string hard = dir / "h.gdf";
  std::filesystem::create_hard_link(gdf, hard);
  {
    TRunLock working(gdf);
    ASSERT_TRUE(working.Held());
    const TRunLock other(hard);
    EXPECT_TRUE(other.HeldElsewhere());
    EXPECT_FALSE(other.Held());
    const RunResult r = RunQrclProcess(dir, {"h.gdf"}, "qrcl.ini", "C.UTF-8");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, kBanner + "Fehler: Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei \"h.gdf\"; "
                               "dieser Lauf endet, ohne etwas zu ändern\n");
    EXPECT_FALSE(PathExists(dir / "out/index.htm"));
    EXPECT_TRUE(PathExists(temp));

    // Written back: a new file has the name, and a new hard link names it.
    ASSERT_TRUE(AtomicReplaceFile(gdf, ReadWholeFile(gdf)));
    const std::string later = dir / "later.gdf";
    std::filesystem::create_hard_link(gdf, later);
    working.HoldReplacedFile();
    const TRunLock third(later);
    EXPECT_TRUE(third.HeldElsewhere());
    // The old file (still named by h.gdf) stays held as well.
    const TRunLock fourth(hard);
    EXPECT_TRUE(fourth.HeldElsewhere());
  }
  const TRunLock free(hard);
  EXPECT_TRUE(free.Held());
  EXPECT_FALSE(free.HeldElsewhere());
}

// Run through a symbolic link in another folder, qrcl locks the file the
// link names (a run on that file excludes it), and clears the temporary
// files a killed run left beside that file, not beside the link.
TEST_F(RunLockTest, ALinkLocksAndCleansTheFileItNames) {
  std::filesystem::create_directories(dir / "links");
  std::filesystem::create_symlink("../g.gdf", dir / "links/link.gdf");
  const std::string leftover = dir / ".g.gdf.qrcl-0123456789ab.tmp";
  WriteWholeFile(leftover, "half a definition file");
  std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  RunResult r;
  {
    const TRunLock working(gdf);
    ASSERT_TRUE(working.Held());
    r = RunQrclProcess(dir, {"links/link.gdf", "/M"}, "qrcl.ini", "C.UTF-8");
  }
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Fehler: Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei "
                             "\"links/link.gdf\"; dieser Lauf endet, ohne etwas zu ändern\n");
  EXPECT_TRUE(PathExists(leftover));
  r = RunQrclProcess(dir, {"links/link.gdf"}, "qrcl.ini", "C.UTF-8");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_FALSE(PathExists(leftover));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/link.gdf"));
  EXPECT_FALSE(PathExists(dir / "links/.link.gdf.lock"));
  EXPECT_FALSE(PathExists(RunLockFileName(gdf)));
}

}  // namespace

}  // namespace run_lock_test
