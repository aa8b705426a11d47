// One file wraps each outside library, and the package is linked to the
// library folder that holds that file and to no other: checked on the
// sources and the CMake files themselves, so a second user of a C library
// (or a package linked wholesale to a lower layer) fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layout/include_scan.h"

namespace outside_libraries_test {

namespace fs = std::filesystem;

namespace {

struct OutsideLibrary {
  const char* name;
  // The bracketed includes that belong to it: a name ending in ".h" is
  // matched whole, any other is a prefix (a folder "x/" or a stem).
  std::vector<const char*> headers;
  std::vector<const char*> wrapper;    // the files that may include it
  const char* folder;                  // the library folder whose target links it
  std::vector<const char*> packages;   // its CMake targets
};

const OutsideLibrary kLibraries[] = {
    {"libjpeg-turbo", {"jpeglib.h", "jerror.h", "jconfig.h", "jmorecfg.h"}, {"platform/codecs/jpegglue.h", "platform/codecs/jpegglue.cpp"},
     "platform", {"JPEG::JPEG"}},
    {"libpng", {"png.h", "pngconf.h"}, {"platform/codecs/pnglib.h", "platform/codecs/pnglib.cpp"}, "platform", {"PNG::PNG"}},
    {"exiv2", {"exiv2/"}, {"platform/codecs/exivmeta.cpp"}, "platform", {"PkgConfig::EXIV2"}},
    {"FreeType and fontconfig", {"ft2build.h", "freetype/", "fontconfig/"}, {"platform/gdi/text/fontengine_freetype.cpp"},
     "platform", {"PkgConfig::FREETYPE", "PkgConfig::FONTCONFIG"}},
    {"cairo", {"cairo.h", "cairo-"}, {"platform/gdi/canvas/coverage_cairo.cpp"}, "platform", {"PkgConfig::CAIRO"}},
    {"HarfBuzz", {"hb.h", "hb-", "harfbuzz/"}, {"platform/gdi/text/textshaping_harfbuzz.cpp"}, "platform",
     {"PkgConfig::HARFBUZZ"}},
    {"FriBidi", {"fribidi"}, {"platform/gdi/text/textbidi_fribidi.cpp"}, "platform", {"PkgConfig::FRIBIDI"}},
    {"LittleCMS 2", {"lcms2"}, {"imaging/model/colour/imicc.cpp"}, "imaging/model", {"PkgConfig::LCMS2"}},
    {"OpenJPEG", {"openjpeg"}, {"imaging/iocomponent/jp2/jp2codec.cpp"}, "imaging/iocomponent", {"PkgConfig::OPENJP2"}},
    {"LibRaw", {"libraw/"}, {"imaging/iocomponent/camera/imcamraw.cpp"}, "imaging/iocomponent", {"PkgConfig::LIBRAW"}},
    {"FFmpeg",
     {"libavcodec/", "libavformat/", "libavutil/", "libswscale/", "libavdevice/"},
     {"imaging/iocomponent/ffmpeg/ffavi.cpp", "imaging/iocomponent/ffmpeg/ffcapture.cpp", "imaging/iocomponent/ffmpeg/ffframe.cpp",
      "imaging/iocomponent/ffmpeg/ffsetup.cpp", "imaging/iocomponent/ffmpeg/fflibrary.h", "imaging/iocomponent/ffmpeg/fflibrary.cpp"},
     "imaging/iocomponent",
     {"FFMPEG_INCLUDE_DIRS", "AVDEVICE_INCLUDE_DIRS"}},
    {"SANE", {"sane/"}, {"imaging/iocomponent/acquire/sanelib.cpp"}, "imaging/iocomponent", {"PkgConfig::SANE"}},
    {"libcurl", {"curl/"}, {"imaging/iocomponent/download/imdownload.cpp"}, "imaging/iocomponent", {"CURL_INCLUDE_DIRS"}},
    {"SDL2", {"SDL.h", "SDL_", "SDL2/"}, {"platform/backend/sdl/sdlbackend.cpp"}, "platform", {"PkgConfig::SDL2"}},
};

// zlib has two users: the one inflater of the code base and the
// compression stream, which deflates.
const char* const kZlibUsers[] = {"platform/codecs/inflate.cpp", "imaging/io/imzlib.cpp"};

const char* const kLibraryFolders[] = {"platform", "base", "imaging/model", "imaging/io", "imaging/iocomponent", "imaging/view",
                                       "imaging/dialogs", "imaging/startup", "gallery", "viewer"};

fs::path SourceRoot() { return fs::path(QRCL_TEST_DATA).parent_path().parent_path(); }

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".inc";
}

struct Include {
  std::string file;    // from the root
  std::string target;  // inside the brackets
};

std::vector<Include> BracketIncludes(const fs::path& root) {
  std::vector<Include> result;
  for (const char* folder : kLibraryFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        if (auto target = layout::IncludeTarget(line, '<', '>'))
          result.push_back({fs::relative(entry.path(), root).generic_string(), *target});
      }
    }
  }
  return result;
}

bool IsHeaderOf(const OutsideLibrary& lib, const std::string& target) {
  return std::any_of(lib.headers.begin(), lib.headers.end(), [&](const std::string& h) {
    const bool whole = h.size() >= 2 && h.compare(h.size() - 2, 2, ".h") == 0;
    return whole ? target == h : target.compare(0, h.size(), h) == 0;
  });
}

bool Listed(const std::vector<const char*>& files, const std::string& file) {
  return std::any_of(files.begin(), files.end(), [&](const char* f) { return file == f; });
}

TEST(OutsideLibraries, EachIsIncludedByItsOneWrapperOnly) {
  const fs::path root = SourceRoot();
  const std::vector<Include> includes = BracketIncludes(root);
  ASSERT_GT(includes.size(), 500u);
  for (const OutsideLibrary& lib : kLibraries) {
    std::set<std::string> users;
    for (const Include& inc : includes) {
      if (!IsHeaderOf(lib, inc.target)) continue;
      users.insert(inc.file);
      EXPECT_TRUE(Listed(lib.wrapper, inc.file)) << inc.file << " includes <" << inc.target << ">, which only the "
                                                 << lib.name << " wrapper may";
    }
    EXPECT_FALSE(users.empty()) << lib.name << ": its wrapper no longer includes it";
  }
  const std::vector<const char*> zlibUsers(std::begin(kZlibUsers), std::end(kZlibUsers));
  for (const Include& inc : includes)
    if (inc.target == "zlib.h") {
      EXPECT_TRUE(Listed(zlibUsers, inc.file)) << inc.file << " is one more user of zlib";
    }
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OutsideLibraries, EachPackageIsLinkedByTheFolderOfItsWrapper) {
  const fs::path root = SourceRoot();
  for (const OutsideLibrary& lib : kLibraries) {
    for (const char* folder : kLibraryFolders) {
      const fs::path cmake = root / folder / "CMakeLists.txt";
      if (!fs::is_regular_file(cmake)) continue;
      const std::string text = ReadText(cmake);
      for (const char* package : lib.packages) {
        const bool links = text.find(package) != std::string::npos;
        EXPECT_EQ(links, std::string(folder) == lib.folder)
            << folder << "/CMakeLists.txt and " << package << " (" << lib.name << ", wrapped in " << lib.folder << ")";
      }
    }
  }
}

}  // namespace

}  // namespace outside_libraries_test
