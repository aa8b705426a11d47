// The gallery generator stays clear of the viewer half: no file that the
// gallery's sources include, directly or through the headers they include,
// lies in the viewer half (the display control, vector objects, text and
// transitions, the dialogs, the window system and its backends, the viewer
// program) or is the whole library's start-up; the program holds none of the
// window system's code; and the program qrcl records
// none of the shared libraries of the viewer half or of the I/O component
// (windows, anti-aliased drawing, scanners, video, camera raw, JPEG 2000,
// downloads) as needed, nor the text shaping libraries, which are loaded
// when text needs them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/layout/include_scan.h"
#include "tests/support/elf_needed.h"

namespace gallery_reach_test {

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() { return fs::path(QRCL_TEST_DATA).parent_path().parent_path(); }

bool InFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Every repository file that `start` reaches through quoted includes, itself
// included; a target that is no file from the root is left out.
std::set<std::string> IncludeClosure(const fs::path& root, const std::vector<std::string>& start) {
  std::set<std::string> seen(start.begin(), start.end());
  std::vector<std::string> todo(start.begin(), start.end());
  while (!todo.empty()) {
    const std::string file = todo.back();
    todo.pop_back();
    std::ifstream in(root / file);
    std::string line;
    while (std::getline(in, line)) {
      const auto target = layout::IncludeTarget(line, '"', '"');
      if (!target || !fs::is_regular_file(root / *target)) continue;
      if (seen.insert(*target).second) todo.push_back(*target);
    }
  }
  return seen;
}

TEST(GalleryReach, IncludesStayOutOfTheViewerHalf) {
  const fs::path root = SourceRoot();
  std::vector<std::string> sources;
  for (const auto& entry : fs::directory_iterator(root / "gallery")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h") sources.push_back(fs::relative(entry.path(), root).generic_string());
  }
  ASSERT_GT(sources.size(), 20u) << root;
  const std::set<std::string> closure = IncludeClosure(root, sources);
  // The closure reaches the model and the codecs (and not only the gallery).
  EXPECT_TRUE(closure.count("imaging/model/bitmap/imbitmap.h")) << closure.size();
  const char* const kViewerHalf[] = {"imaging/view", "imaging/dialogs", "platform/ui", "platform/backend", "viewer"};
  for (const std::string& file : closure) {
    for (const char* folder : kViewerHalf) EXPECT_FALSE(InFolder(file, folder)) << file;
    EXPECT_NE(file, "imaging/startup/imaging_startup.h");
  }
}

TEST(GalleryReach, TheProgramNeedsNoLibraryOfTheViewerHalfOrTheIOComponent) {
  const std::vector<std::string> needed = NeededLibraries(QRCL_EXE);
  // A program that reads pictures and writes pages needs at least these.
  std::set<std::string> stems;
  for (const std::string& lib : needed) stems.insert(lib.substr(0, lib.find(".so")));
  EXPECT_TRUE(stems.count("libjpeg") && stems.count("libpng16") && stems.count("libexiv2")) << needed.size();
  const char* const kForbidden[] = {"libSDL2", "libcairo", "libsane", "libavdevice", "libavfilter",
                                    "libavformat", "libavcodec", "libswscale", "libraw", "libopenjp2",
                                    "libcurl", "libX11", "libharfbuzz", "libfribidi"};
  for (const char* lib : kForbidden) EXPECT_FALSE(stems.count(lib)) << lib << " is linked into qrcl";
}

// The program's bytes: the type names of its classes with virtual functions
// stay in them, stripped or not.
std::string ProgramBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GalleryReach, TheProgramHoldsNoWindowSystem) {
  const std::string program = ProgramBytes(QRCL_EXE);
  ASSERT_GT(program.size(), 100000u);
  // Its own classes are there (the name as the compiler keeps it)...
  EXPECT_NE(program.find("12TImagingProc"), std::string::npos);
  // ...the window system's controls are not: nothing of platform/ui is linked.
  for (const char* name : {"8TControl", "11TWinControl", "14TCustomControl", "7TIMView"})
    EXPECT_EQ(program.find(std::string(name) + '\0'), std::string::npos) << name << " is linked into qrcl";
}

TEST(GalleryReach, ReadsTheNeededListOfAProgram) {
  // The reader itself: a program of this suite needs the C++ library, a
  // file that is no program needs nothing.
  const std::vector<std::string> own = NeededLibraries("/proc/self/exe");
  bool cxx = false;
  for (const std::string& lib : own) cxx = cxx || lib.rfind("libstdc++", 0) == 0 || lib.rfind("libc++", 0) == 0;
  EXPECT_TRUE(cxx) << own.size();
  EXPECT_TRUE(NeededLibraries((SourceRoot() / "README.md").string()).empty());
}

}  // namespace

}  // namespace gallery_reach_test
