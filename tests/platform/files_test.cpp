#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/temp_folder.h"

namespace files_test {

TEST(PathText, SplittingAndExtensions) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/pics/a.b.jpg", "/pics/", "a.b.jpg", ".jpg"},
      {"/pics/.hidden", "/pics/", ".hidden", ".hidden"},
      {"/pics.d/readme", "/pics.d/", "readme", ""},
      {"name.txt", "", "name.txt", ".txt"},
      {"/", "/", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("/a/qrcl", ".ini"), "/a/qrcl.ini");
  EXPECT_EQ(ChangeFileExt("/a/b.c/x.exe", ".ini"), "/a/b.c/x.ini");
  EXPECT_EQ(ChangeFileExt("/a.d/x", ".ini"), "/a.d/x.ini");
  EXPECT_EQ(ExtractFileDir("/a/b"), "/a");
  EXPECT_EQ(ExtractFileDir("/b"), "/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(PathText, ExpandFileNameResolvesDotsLexically) {
  EXPECT_EQ(ExpandFileName("/a/./b/../c//d"), "/a/c/d");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  EXPECT_EQ(ExpandFileName("/../.."), "/");
  EXPECT_EQ(ExpandFileName(""), "");
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  std::string expected = std::string(cwd) == "/" ? "/x" : std::string(cwd) + "/x";
  free(cwd);
  EXPECT_EQ(ExpandFileName("./x"), expected);
  EXPECT_TRUE(SameFileName("/a/b/../c", "/a/c"));
}

TEST(Files, ExistenceSizeAndIdentity) {
  TempFolder tmp;
  const std::string f = tmp / "data.bin";
  EXPECT_FALSE(PathExists(f));
  EXPECT_EQ(FileSize64(f), -1);
  TempFolder::WriteText(f, std::string(1234, 'x'));
  EXPECT_TRUE(PathExists(f));
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(DirectoryExists(f));
  EXPECT_TRUE(DirectoryExists(tmp.Path()));
  EXPECT_FALSE(FileExists(tmp.Path()));
  EXPECT_EQ(FileSize64(f), 1234);
  ASSERT_EQ(symlink(f.c_str(), (tmp / "link").c_str()), 0);
  EXPECT_TRUE(SameFile(f, tmp / "link"));
  EXPECT_TRUE(SameFile(f, tmp.Path() + "/./data.bin"));
  TempFolder::WriteText(tmp / "other", "x");
  EXPECT_FALSE(SameFile(f, tmp / "other"));
  EXPECT_FALSE(SameFile(f, tmp / "missing"));
}

TEST(Files, DiskCaseLookupPrefersTheExactEntry) {
  TempFolder tmp;
  TempFolder::WriteText(tmp / "Photo.JPG", "a");
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "photo.jpg"), "Photo.JPG");
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "Photo.JPG"), "Photo.JPG");
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "none.jpg"), "");
  TempFolder::WriteText(tmp / "photo.jpg", "b");  // case-sensitive file system: a second file
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "photo.jpg"), "photo.jpg");
  // Several other spellings: always the same one, whatever the listing order.
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "PHOTO.jpg"), "Photo.JPG");
  TempFolder::WriteText(tmp / "PHOTO.JPG", "c");
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "PHOTO.jpg"), "PHOTO.JPG");
  EXPECT_EQ(FindDiskCaseName(tmp / "missing", "x"), "");
  // Umlauts compare without regard to letter case too.
  TempFolder::WriteText(tmp / "\xC3\x84rger.txt", "c");
  EXPECT_EQ(FindDiskCaseName(tmp.Path(), "\xC3\xA4rger.TXT"), "\xC3\x84rger.txt");
}

TEST(Files, RenameToOwnSpellingLeavesOtherFilesAlone) {
  TempFolder tmp;
  TempFolder::WriteText(tmp / "index.html", "old");
  // On this (case-sensitive) file system "Index.html" is another name: the
  // stored file is not the one meant and must not be renamed.
  EXPECT_FALSE(RenameToOwnSpelling(tmp / "Index.html"));
  EXPECT_TRUE(FileExists(tmp / "index.html"));
  EXPECT_TRUE(RenameToOwnSpelling(tmp / "index.html"));
}

TEST(Files, ForceDirectoriesCopyRenameDelete) {
  TempFolder tmp;
  const std::string deep = tmp / "a/b/c/";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  TempFolder::WriteText(tmp / "file", "x");
  EXPECT_FALSE(ForceDirectories(tmp / "file/sub"));
  EXPECT_FALSE(ForceDirectories(""));

  const std::string src = tmp / "src.txt", dst = tmp / "a/dst.txt";
  TempFolder::WriteText(src, "new content");
  TempFolder::WriteText(dst, "old content that is longer");
  EXPECT_TRUE(CopyFileOverwrite(src, dst));
  EXPECT_EQ(TempFolder::ReadText(dst), "new content");
  EXPECT_FALSE(CopyFileOverwrite(tmp / "missing", dst));
  EXPECT_EQ(TempFolder::ReadText(dst), "new content");
  chmod(dst.c_str(), 0444);
  TempFolder::WriteText(src, "other");
  EXPECT_FALSE(CopyFileOverwrite(src, dst));
  EXPECT_EQ(TempFolder::ReadText(dst), "new content");

  EXPECT_TRUE(RenameFile(src, tmp / "moved.txt"));
  EXPECT_FALSE(FileExists(src));
  EXPECT_TRUE(DeleteFile(tmp / "moved.txt"));
  EXPECT_FALSE(DeleteFile(tmp / "moved.txt"));
}

TEST(Files, AtomicReplaceKeepsModeAndLinksAndLeavesNoTemporaryFiles) {
  TempFolder tmp;
  const std::string f = tmp / "settings.ini";
  ASSERT_TRUE(AtomicReplaceFile(f, "a=1\n"));
  EXPECT_EQ(TempFolder::ReadText(f), "a=1\n");
  chmod(f.c_str(), 0640);
  ASSERT_TRUE(AtomicReplaceFile(f, "a=2\n"));
  EXPECT_EQ(TempFolder::ReadText(f), "a=2\n");
  struct stat st {};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  const std::string link = tmp / "link.ini";
  ASSERT_EQ(symlink(f.c_str(), link.c_str()), 0);
  ASSERT_TRUE(AtomicReplaceFile(link, "a=3\n"));
  struct stat lst {};
  ASSERT_EQ(lstat(link.c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  EXPECT_EQ(TempFolder::ReadText(f), "a=3\n");

  chmod(f.c_str(), 0444);
  EXPECT_FALSE(AtomicReplaceFile(f, "a=4\n"));
  EXPECT_EQ(TempFolder::ReadText(f), "a=3\n");
  EXPECT_FALSE(AtomicReplaceFile(tmp / "nofolder/x.ini", "x"));

  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // the file and the link, no temporary leftovers
}

// A replacement told to replace a link puts the new file in the link's
// place, in the link's folder: whatever the link names (a file elsewhere, a
// read-only one, nothing at all) is left as it was, and no temporary file is
// made beside it.
TEST(Files, AReplacementCanReplaceTheLinkInsteadOfWritingThroughIt) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "out");
  std::filesystem::create_directories(tmp / "elsewhere");
  const std::string outside = tmp / "elsewhere/notes.txt";
  TempFolder::WriteText(outside, "notes");
  const std::string readOnly = tmp / "elsewhere/locked.txt";
  TempFolder::WriteText(readOnly, "locked");
  chmod(readOnly.c_str(), 0444);
  struct Case {
    const char* name;
    std::string target;
    bool copy;
  };
  const Case cases[] = {
      {"a.jpg", "../elsewhere/notes.txt", false},
      {"b.jpg", "../elsewhere/locked.txt", false},
      {"c.jpg", "../elsewhere/missing.txt", false},
      {"d.jpg", "../elsewhere/notes.txt", true},
      {"e.jpg", "../elsewhere/source.jpg", true},  // the copy's own source
  };
  TempFolder::WriteText(tmp / "elsewhere/source.jpg", "picture");
  for (const Case& c : cases) {
    const std::string at = tmp / ("out/" + std::string(c.name));
    ASSERT_EQ(symlink(c.target.c_str(), at.c_str()), 0) << c.name;
    TReplaceHooks hooks;
    hooks.Link = TLinkAtName::Replace;
    if (c.copy)
      EXPECT_TRUE(CopyFileOverwrite(tmp / "elsewhere/source.jpg", at, TLinkAtName::Replace)) << c.name;
    else
      EXPECT_TRUE(AtomicReplaceFile(at, "new", hooks)) << c.name << ": " << std::strerror(errno);
    EXPECT_FALSE(IsSymbolicLink(at)) << c.name;
    EXPECT_TRUE(FileExists(at)) << c.name;
    EXPECT_EQ(TempFolder::ReadText(at), c.copy ? "picture" : "new") << c.name;
    struct stat st {};
    ASSERT_EQ(stat(at.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u) << c.name << ": a new file's permissions, not the link's target's";
  }
  EXPECT_EQ(TempFolder::ReadText(outside), "notes");
  EXPECT_EQ(TempFolder::ReadText(readOnly), "locked");
  EXPECT_EQ(TempFolder::ReadText(tmp / "elsewhere/source.jpg"), "picture");
  EXPECT_FALSE(PathExists(tmp / "elsewhere/missing.txt"));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp / "elsewhere")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);  // no temporary file beside the links' targets
}

TEST(Files, PlacesOfTheProgram) {
  std::string exe = GetExecutablePath();
  EXPECT_FALSE(exe.empty());
  EXPECT_TRUE(FileExists(exe));
  EXPECT_EQ(exe[0], '/');

  const char* saved = std::getenv("TMPDIR");
  std::string keep = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(GetTempDirectory(), "/var/tmp/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempDirectory(), "/tmp/");
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// The replacement can be called off at the last moment (the definition file
// changed meanwhile); its temporary file has the name the clean-up knows.
TEST(Files, ReplacementCanBeCalledOffAndItsTemporaryNameIsKnown) {
  TempFolder tmp;
  const std::string f = tmp / "g.gdf";
  TempFolder::WriteText(f, "old");
  std::vector<std::string> seen;
  auto list = [&] {
    for (auto& e : std::filesystem::directory_iterator(tmp.Path())) seen.push_back(e.path().filename().string());
  };
  EXPECT_FALSE(AtomicReplaceFile(f, "new", [&] {
    list();
    return false;
  }));
  EXPECT_EQ(errno, ECANCELED);
  EXPECT_EQ(TempFolder::ReadText(f), "old");
  ASSERT_EQ(seen.size(), 2u);
  const std::string temp = seen[0] == "g.gdf" ? seen[1] : seen[0];
  EXPECT_TRUE(IsReplacementTempName(temp)) << temp;
  seen.clear();
  list();
  EXPECT_EQ(seen, std::vector<std::string>{"g.gdf"});
  EXPECT_TRUE(AtomicReplaceFile(f, "new", [] { return true; }));
  EXPECT_EQ(TempFolder::ReadText(f), "new");

  for (const char* name : {".g.gdf.0123456789ab.tmp", ".a.00000000ffff.tmp", "..hidden.0123456789ab.tmp",
                           ".g.gdf.qrcl-0123456789ab.tmp", ".a.x1-00000000ffff.tmp"})
    EXPECT_TRUE(IsReplacementTempName(name)) << name;
  for (const char* name : {"g.gdf.0123456789ab.tmp", ".0123456789ab.tmp", ".g.gdf.0123456789AB.tmp",
                           ".g.gdf.0123456789a.tmp", ".g.gdf.0123456789abc.tmp", ".g.gdf.0123456789ab.TMP", ".x.tmp",
                           ".qrcl-0123456789ab.tmp", "..qrcl-0123456789ab.tmp", ".g.gdf.-0123456789ab.tmp",
                           ".g.gdf.qr_cl-0123456789ab.tmp", ".g.gdf.qrcl-0123456789AB.tmp"})
    EXPECT_FALSE(IsReplacementTempName(name)) << name;

  // With a marker, the temporary name carries it.
  seen.clear();
  TReplaceHooks marked;
  marked.TempMarker = "qrcl";
  marked.BeforeRename = [&] {
    list();
    return false;
  };
  EXPECT_FALSE(AtomicReplaceFile(f, "newer", marked));
  ASSERT_EQ(seen.size(), 2u);
  const std::string markedTemp = seen[0] == "g.gdf" ? seen[1] : seen[0];
  EXPECT_TRUE(IsReplacementTempName(markedTemp)) << markedTemp;
  EXPECT_EQ(markedTemp.rfind(".g.gdf.qrcl-", 0), 0u) << markedTemp;
  EXPECT_EQ(TempFolder::ReadText(f), "new");
}

TEST(Files, StaleReplacementTempsAreRemovedByAgeUnlessAWriterHoldsThem) {
  TempFolder tmp;
  const auto now = std::filesystem::file_time_type::clock::now();
  struct Case {
    const char* name;
    int ageMinutes;  // negative: dated in the future
    bool locked;     // a live writer holds its lock (as a replacement does until its rename)
    bool removed;
  };
  // The cut lies an hour back: a file from the last hour may be a live
  // one between its creation and its lock, also when a network file
  // system's clock dates it a little ahead; one dated further ahead is a
  // leftover made under a clock that ran ahead.
  const Case cases[] = {
      {".a.htm.qrcl-0123456789ab.tmp", 120, false, true},
      {".b.htm.qrcl-0123456789ab.tmp", 30, false, false},
      {".c.htm.qrcl-0123456789ab.tmp", 120, true, false},
      {".d.htm.qrcl-0123456789ab.tmp", -5, false, false},
      {".e.htm.qrcl-0123456789ab.tmp", -120, false, true},
      {".f.htm.qrcl-0123456789ab.tmp", -60 * 24 * 365, false, true},
      {".g.htm.qrcl-0123456789ab.tmp", -120, true, false},
      {".notes.tmp", 120, false, false},
      {"keep.htm", 120, false, false},
      // Only what the marker and a target name say is one's own: a
      // temporary file of the usual form, or of another marker, or of a
      // file that is no target, may be another program's.
      {".a.htm.0123456789ab.tmp", 120, false, false},
      {".a.htm.other-0123456789ab.tmp", 120, false, false},
      {".thesis.odt.qrcl-0123456789ab.tmp", 120, false, false},
      {".thesis.odt.aaaaaaaaaaaa.tmp", 120, false, false},
      {".a.htm.qrcl-0123456789ab.tmp.tmp", 120, false, false},
  };
  const std::vector<std::string> targets = {"a.htm", "b.htm", "c.htm", "d.htm", "e.htm", "f.htm", "g.htm", "dir.htm"};
  std::vector<int> held;
  for (const Case& c : cases) {
    TempFolder::WriteText(tmp / c.name, "x");
    std::filesystem::last_write_time(tmp / c.name, now - std::chrono::minutes(c.ageMinutes));
    if (!c.locked) continue;
    // A lock of another open file conflicts even within one process.
    held.push_back(open((tmp / c.name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(held.back(), LOCK_EX | LOCK_NB), 0);
  }
  std::filesystem::create_directory(tmp / ".dir.htm.qrcl-0123456789ab.tmp");
  std::filesystem::last_write_time(tmp / ".dir.htm.qrcl-0123456789ab.tmp", now - std::chrono::hours(2));
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t cut = (static_cast<int64_t>(ts.tv_sec) - 3600) * 1000000000 + ts.tv_nsec;
  // Without a marker nothing can be told apart, and nothing is removed.
  EXPECT_EQ(RemoveStaleReplacementTemps(tmp.Path(), cut, "", targets), 0);
  EXPECT_EQ(RemoveStaleReplacementTemps(tmp.Path(), cut, "qrcl", {}), 0);
  EXPECT_EQ(RemoveStaleReplacementTemps(tmp.Path(), cut, "qrcl", targets), 3);
  for (const Case& c : cases) EXPECT_EQ(PathExists(tmp / c.name), !c.removed) << c.name;
  EXPECT_TRUE(DirectoryExists(tmp / ".dir.htm.qrcl-0123456789ab.tmp"));
  EXPECT_EQ(RemoveStaleReplacementTemps(tmp / "missing", cut, "qrcl", targets), 0);
  // Once its writer is gone, it is a leftover like any other.
  for (int fd : held) close(fd);
  EXPECT_EQ(RemoveStaleReplacementTemps(tmp.Path(), cut, "qrcl", targets), 2);
  EXPECT_FALSE(PathExists(tmp / ".c.htm.qrcl-0123456789ab.tmp"));
  EXPECT_FALSE(PathExists(tmp / ".g.htm.qrcl-0123456789ab.tmp"));
  for (const char* other : {".a.htm.0123456789ab.tmp", ".a.htm.other-0123456789ab.tmp",
                            ".thesis.odt.qrcl-0123456789ab.tmp", ".thesis.odt.aaaaaaaaaaaa.tmp"})
    EXPECT_TRUE(PathExists(tmp / other)) << other;
}

// The stamp a replacement reports is that of the file it wrote, taken before
// the rename: a file that lands on the name right after it is never taken
// for the one written.
TEST(Files, ReplacementStampIsTheWrittenFilesEvenWhenAnotherFollowsAtOnce) {
  TempFolder tmp;
  const std::string f = tmp / "g.gdf";
  TempFolder::WriteText(f, "old");
  TFileStamp written;
  TFileStamp seenAfterRename;
  TReplaceHooks hooks;
  hooks.Written = &written;
  hooks.AfterRename = [&] {
    // The new file has its name already.
    EXPECT_EQ(TempFolder::ReadText(f), "new text");
    EXPECT_TRUE(GetFileStamp(f, seenAfterRename));
  };
  ASSERT_TRUE(AtomicReplaceFile(f, "new text", hooks));
  EXPECT_EQ(written, seenAfterRename);
  EXPECT_EQ(written.Size, 8);

  // Someone saves the file between the rename and the return, in place
  // (same file, other size) or by a rename of their own (another file).
  for (const bool inPlace : {true, false}) {
    hooks.AfterRename = [&] {
      if (inPlace) {
        TempFolder::WriteText(f, "edited by hand");
      } else {
        TempFolder::WriteText(tmp / "editor.tmp", "saved by an editor");
        ASSERT_EQ(std::rename((tmp / "editor.tmp").c_str(), f.c_str()), 0);
      }
    };
    ASSERT_TRUE(AtomicReplaceFile(f, "qrcl", hooks));
    TFileStamp now;
    ASSERT_TRUE(GetFileStamp(f, now));
    EXPECT_NE(written, now) << inPlace;
    EXPECT_EQ(written.Size, 4) << inPlace;
  }
}

// Temporary names fit the folder's name limit whenever the target's name
// does: a name too long for the usual form is cut (never inside a UTF-8
// character), and the clean-up still knows the result.
TEST(Files, TemporaryNamesOfLongTargetsFitTheNameLimit) {
  TempFolder tmp;
  const size_t limit = static_cast<size_t>(pathconf(tmp.Path().c_str(), _PC_NAME_MAX));
  ASSERT_GE(limit, 100u);
  for (const std::string marker : {"", "qrcl"}) {
    // What the temporary name adds to the target's name.
    const size_t extra = 18 + (marker.empty() ? 0 : marker.size() + 1);
    std::vector<std::string> names = {
        std::string(limit, 'a'),
        std::string(limit - extra + 1, 'b'),
        std::string(limit - extra, 'c'),  // the longest name whose temporary name is not cut
    };
    // Two-byte characters up to the limit: a cut at any place must fall
    // between two of them.
    std::string wide;
    while (wide.size() + 2 <= limit) wide += "\xC3\xB6";
    names.push_back(wide);
    names.push_back("e" + wide.substr(0, wide.size() - 2));
    for (const std::string& name : names) {
      const std::string f = tmp / name;
      ASSERT_LE(name.size(), limit);
      std::string temp;
      TReplaceHooks hooks;
      hooks.TempMarker = marker;
      hooks.BeforeRename = [&] {
        for (auto& e : std::filesystem::directory_iterator(tmp.Path()))
          if (e.path().filename().string() != name) temp = e.path().filename().string();
        return true;
      };
      ASSERT_TRUE(AtomicReplaceFile(f, "new", hooks)) << name.size() << ": " << std::strerror(errno);
      EXPECT_EQ(TempFolder::ReadText(f), "new");
      EXPECT_LE(temp.size(), limit);
      EXPECT_TRUE(IsReplacementTempName(temp)) << temp;
      // Its stem is the start of the target's name, whole characters only.
      const std::string stem = temp.substr(1, temp.size() - (extra - 1) - 1);
      EXPECT_EQ(name.compare(0, stem.size(), stem), 0) << temp;
      EXPECT_TRUE(stem.size() == name.size() || temp.size() == limit || temp.size() == limit - 1) << temp;
      EXPECT_NE(static_cast<unsigned char>(name[stem.size() < name.size() ? stem.size() : 0]) & 0xC0, 0x80) << temp;
      // Copies go through the same temporary names.
      ASSERT_TRUE(CopyFileOverwrite(f, tmp / "copy", TLinkAtName::Follow, marker));
      ASSERT_TRUE(CopyFileOverwrite(tmp / "copy", f, TLinkAtName::Follow, marker));
      ASSERT_TRUE(DeleteFile(tmp / "copy"));
      // A leftover of that form is recognised and removed when it carries
      // the marker; one without it may be any program's and stays.
      TempFolder::WriteText(tmp / temp, "left over");
      std::filesystem::last_write_time(tmp / temp,
                                       std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      const int64_t cut = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
      EXPECT_EQ(RemoveStaleReplacementTemps(tmp.Path(), cut, "qrcl", {name}), marker.empty() ? 0 : 1) << temp;
      if (marker.empty()) {
        ASSERT_TRUE(DeleteFile(tmp / temp));
      }
      ASSERT_TRUE(DeleteFile(f));
    }
  }
}

TEST(Files, AReplacementInProgressIsNoLeftover) {
  TempFolder tmp;
  const std::string target = tmp / "page.htm";
  TempFolder::WriteText(target, "old");
  int removedMeanwhile = -1;
  size_t tempsMeanwhile = 0;
  // Right before the rename, the new text waits in its temporary file: a
  // clean-up that counts everything as old must leave it alone.
  TReplaceHooks hooks;
  hooks.TempMarker = "qrcl";
  hooks.BeforeRename = [&] {
    removedMeanwhile = RemoveStaleReplacementTemps(tmp.Path(), INT64_MAX, "qrcl", {"page.htm"});
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
      if (IsReplacementTempName(e.path().filename().string())) ++tempsMeanwhile;
    return true;
  };
  ASSERT_TRUE(AtomicReplaceFile(target, "new", hooks));
  EXPECT_EQ(removedMeanwhile, 0);
  EXPECT_EQ(tempsMeanwhile, 1u);
  EXPECT_EQ(TempFolder::ReadText(target), "new");
}

TEST(Files, StampsTellFileStatesApart) {
  TempFolder tmp;
  const std::string f = tmp / "a";
  TempFolder::WriteText(f, "one");
  TFileStamp a, b;
  ASSERT_TRUE(GetFileStamp(f, a));
  ASSERT_TRUE(GetFileStamp(f, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.Size, 3);
  // Same size, another time.
  TempFolder::WriteText(f, "two");
  std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) + std::chrono::seconds(1));
  ASSERT_TRUE(GetFileStamp(f, b));
  EXPECT_FALSE(a == b);
  EXPECT_EQ(b.Inode, a.Inode);
  // Replaced by another file.
  TempFolder::WriteText(tmp / "b", "two");
  std::filesystem::rename(tmp / "b", f);
  TFileStamp c;
  ASSERT_TRUE(GetFileStamp(f, c));
  EXPECT_NE(c.Inode, b.Inode);
  EXPECT_FALSE(GetFileStamp(tmp / "missing", c));
}

// Only regular files are read, and never more than asked for; opening a
// FIFO does not wait for a writer.
TEST(Files, ReadRegularFileRefusesDevicesFifosAndHugeFiles) {
  TempFolder tmp;
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TempFolder::WriteText(tmp / "f", "12345");
  std::string data = "stale";
  EXPECT_EQ(ReadRegularFile(tmp / "f", 5, data), TReadResult::rrOk);
  EXPECT_EQ(data, "12345");
  EXPECT_EQ(ReadRegularFile(tmp / "f", 4, data), TReadResult::rrTooLarge);
  EXPECT_EQ(ReadRegularFile(fifo, 100, data), TReadResult::rrNotRegular);
  EXPECT_EQ(ReadRegularFile("/dev/zero", 100, data), TReadResult::rrNotRegular);
  EXPECT_EQ(ReadRegularFile(tmp.Path(), 100, data), TReadResult::rrNotRegular);
  EXPECT_EQ(ReadRegularFile(tmp / "missing", 100, data), TReadResult::rrMissing);
  EXPECT_EQ(ReadRegularFile(tmp / "f/below", 100, data), TReadResult::rrMissing);
  EXPECT_TRUE(data.empty());
}

// A file holds exactly the bytes when it is a regular file of that size
// with those bytes; anything else (a FIFO never waited for) does not.
TEST(Files, FileHoldsExactlyItsBytesOnly) {
  TempFolder tmp;
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(tmp / "folder");
  const std::string big(200000, 'x');  // more than one read
  TempFolder::WriteText(tmp / "big", big);
  TempFolder::WriteText(tmp / "page", "<p>1</p>");
  TempFolder::WriteText(tmp / "empty", "");
  ASSERT_EQ(symlink((tmp / "page").c_str(), (tmp / "link").c_str()), 0);
  struct Case {
    std::string path;
    std::string data;
    bool holds;
  };
  std::string bigChanged = big;
  bigChanged[150000] = 'y';
  const Case cases[] = {
      {tmp / "page", "<p>1</p>", true},       {tmp / "link", "<p>1</p>", true},
      {tmp / "empty", "", true},              {tmp / "big", big, true},
      {tmp / "page", "<p>2</p>", false},      {tmp / "page", "<p>1</p>\n", false},
      {tmp / "page", "<p>1</p", false},       {tmp / "big", bigChanged, false},
      {tmp / "empty", "x", false},            {tmp / "missing", "", false},
      {tmp / "folder", "", false},            {fifo, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHoldsExactly(c.path, c.data), c.holds) << c.path << " " << c.data.size();
}

// A folder's names are read once, however many files are given their
// spelling in it; the rule's effect stays: the file written keeps the name
// it was written under, and other files under other spellings stay.
TEST(Files, FolderSpellingsReadEachFolderOnce) {
  TempFolder tmp;
  std::filesystem::create_directory(tmp / "a");
  std::filesystem::create_directory(tmp / "b");
  TempFolder::WriteText(tmp / "a/Index.html", "the user's");
  // A link under another spelling of a page to come, pointing at it: it is
  // another entry, and renaming it over the page would lose the page.
  ASSERT_EQ(symlink((tmp / "a/page-1.htm").c_str(), (tmp / "a/PAGE-1.HTM").c_str()), 0);
  TFolderSpellings spellings;
  const uint64_t before = FolderReadCount();
  for (int i = 1; i <= 200; ++i) {
    const std::string name = "page-" + std::to_string(i) + ".htm";
    TempFolder::WriteText(tmp / ("a/" + name), "p");
    EXPECT_TRUE(spellings.RenameToOwnSpelling(tmp / ("a/" + name))) << name;
    TempFolder::WriteText(tmp / ("b/" + name), "p");
    EXPECT_TRUE(spellings.RenameToOwnSpelling(tmp / ("b/" + name))) << name;
  }
  TempFolder::WriteText(tmp / "a/index.html", "ours");
  EXPECT_TRUE(spellings.RenameToOwnSpelling(tmp / "a/index.html"));
  EXPECT_TRUE(spellings.RenameToOwnSpelling(tmp / "a/index.html"));
  EXPECT_EQ(FolderReadCount() - before, 2u);
  EXPECT_EQ(TempFolder::ReadText(tmp / "a/Index.html"), "the user's");
  EXPECT_EQ(TempFolder::ReadText(tmp / "a/index.html"), "ours");
  EXPECT_EQ(TempFolder::ReadText(tmp / "a/page-1.htm"), "p");
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "a/PAGE-1.HTM"));
  // A name that was never written is not there.
  EXPECT_FALSE(spellings.RenameToOwnSpelling(tmp / "b/none.htm"));

  // The stored spelling of an existing entry.
  EXPECT_EQ(spellings.DiskCaseName(tmp / "a/index.html"), "index.html");
  EXPECT_EQ(spellings.DiskCaseName(tmp / "a/INDEX.html"), "Index.html");
  EXPECT_EQ(spellings.DiskCaseName(tmp / "b/PAGE-7.htm"), "page-7.htm");
  EXPECT_EQ(spellings.DiskCaseName(tmp / "b/other.htm"), "other.htm");
  EXPECT_EQ(FolderReadCount() - before, 2u);
}

}  // namespace files_test
