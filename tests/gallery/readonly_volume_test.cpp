// A definition file on a file system mounted read-only: a run that would
// have to record what it makes stops before it makes anything, and names
// the read-only file system as the reason, not a missing permission. The file
// system is a tmpfs mounted in a mount namespace of the test's own, so
// nothing outside the test sees it; where the system allows no namespace,
// the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gallery_test_support.h"

namespace readonly_volume_test {

namespace {

constexpr int kNoNamespace = 77;

bool WriteSmallFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

bool WriteIdMap(const char* file, const std::string& line) { return WriteSmallFile(file, line); }

// In the child: a mount namespace of its own (with a user namespace when
// not root) in which the tmpfs at `mountPoint` holds `files` and is then
// made read-only.
bool EnterReadOnlyVolume(const std::string& mountPoint,
                         const std::vector<std::pair<std::string, std::string>>& files) {
  if (::geteuid() != 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteSmallFile("/proc/self/setgroups", "deny");
    if (!WriteIdMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteIdMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
  for (const auto& [name, text] : files)
    if (!WriteSmallFile(mountPoint + "/" + name, text)) return false;
  return ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TEST(ReadOnlyVolume, TheWriteBackNamesTheReadOnlyFileSystem) {
  TempDir dir;
  std::filesystem::create_directories(dir / "ro");
  std::filesystem::create_directories(dir / "out");
  const std::string gdf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<quillory>\r\n  <head>\r\n"
      "    <html-template-index>ro/index.htm</html-template-index>\r\n"
      "    <html-template-page>ro/page.htm</html-template-page>\r\n"
      "    <dest-dir>" + dir / "out" + "</dest-dir>\r\n"
      "    <dest-index-filename>index.htm</dest-index-filename>\r\n"
      "  </head>\r\n  <data>\r\n    <image><filename>ro/fehlt.jpg</filename></image>\r\n"
      "  </data>\r\n</quillory>\r\n";
  const std::string outFile = dir / "stdout.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.Path().c_str()) != 0 ||
        !EnterReadOnlyVolume(dir / "ro", {{"g.gdf", gdf}, {"index.htm", "##THUMBS##"}, {"page.htm", "##CAPTION##"}}))
      _exit(kNoNamespace);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::setenv("QRCL_INI", (dir / "qrcl.ini").c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execl(QRCL_EXE, QRCL_EXE, "ro/g.gdf", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no mount namespace here";
  ASSERT_TRUE(WIFEXITED(status));
  // The run has names to record, so it stops before it makes anything.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string out = ReadWholeFile(outFile);
  EXPECT_NE(out.find("\nFehler: Galerie-Datei \"ro/g.gdf\" lässt sich nicht schreiben: "
                     "Das Dateisystem ist nur lesbar; dieser Lauf könnte nicht verzeichnen, was er erzeugt, und "
                     "erzeugt darum nichts\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Keine Berechtigung"), std::string::npos) << out;
  EXPECT_FALSE(PathExists(dir / "out/index.htm"));
}

}  // namespace

}  // namespace readonly_volume_test
