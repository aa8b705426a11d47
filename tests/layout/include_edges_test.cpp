// The layering of the source folders, checked on the sources themselves:
// every quoted include of a library folder names a file from the repository
// root, and points only at the folder itself or at a folder below it.
//
//   platform            the runtime layer, below everything; within it
//                       the root on nothing, codecs (the decoding cores and
//                       the wrappers of the codec libraries) on the root,
//                       gdi (canvas and raster, text and fonts, metafile
//                       players: one layer, its parts use each other) on
//                       codecs, ui on gdi, backend on ui, testing on all of
//                       them; the libraries see platform without its testing
//                       folder, which only tests/ and bench/ include
//   base                on platform without its window system and backend
//   imaging/model       on platform without its window system and backend
//                       (what it asks of a display control it declares
//                       itself: imviewlink.h)
//   imaging/io          the codecs, the format table and the parameters:
//                       on the model and platform without its window system
//                       and backend, never on the I/O component (what they
//                       need of a display control, the model declares:
//                       imviewlink.h)
//   imaging/iocomponent the I/O component (TImagingIO) with the formats and
//                       sources whose outside libraries are large: on the
//                       codecs, the model and platform
//   imaging/view        on io, the component and the model; within it the
//                       anti-aliased canvas below the formatted text, the
//                       text below the display control, and the display
//                       control below the vector objects and the transitions
//   imaging/dialogs     on view, io, the component and the model
//   imaging/startup     on every imaging folder, to start them in order
//   gallery             on platform without its window system and backend,
//                       base, the model, io and the start-up of programs
//                       that show nothing (gallery_reach_test.cpp follows
//                       its includes and its program's libraries further);
//                       nothing outside gallery/, tests/ and bench/
//                       includes it
//   viewer              the program that shows the display control in a
//                       window: on platform and every imaging folder
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layout/include_scan.h"

namespace include_edges_test {

namespace fs = std::filesystem;

namespace {

struct FolderRule {
  const char* folder;
  std::vector<const char*> mayInclude;  // besides itself
};

// A file belongs to the longest folder of this table that holds it; a rule
// names the folders (exactly, not their subfolders) whose files it may
// include.
#define PLATFORM_PRODUCT "platform", "platform/codecs", "platform/gdi", "platform/ui", "platform/backend"
#define VIEW                                                                                         \
  "imaging/view/canvas", "imaging/view/text", "imaging/view/display", "imaging/view/vect", \
      "imaging/view/transitions"
const FolderRule kRules[] = {
    {"platform", {}},
    {"platform/codecs", {"platform"}},
    {"platform/gdi", {"platform", "platform/codecs"}},
    {"platform/ui", {"platform", "platform/codecs", "platform/gdi"}},
    {"platform/backend", {"platform", "platform/codecs", "platform/gdi", "platform/ui"}},
    {"platform/testing", {PLATFORM_PRODUCT}},
    {"base", {"platform", "platform/codecs", "platform/gdi"}},
    {"imaging/model", {"platform", "platform/codecs", "platform/gdi"}},
    {"imaging/io", {"platform", "platform/codecs", "platform/gdi", "imaging/model"}},
    {"imaging/iocomponent", {PLATFORM_PRODUCT, "imaging/model", "imaging/io"}},
    {"imaging/view/canvas", {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent"}},
    {"imaging/view/text", {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", "imaging/view/canvas"}},
    {"imaging/view/display",
     {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", "imaging/view/canvas", "imaging/view/text"}},
    {"imaging/view/vect",
     {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", "imaging/view/canvas", "imaging/view/text",
      "imaging/view/display"}},
    {"imaging/view/transitions",
     {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", "imaging/view/canvas", "imaging/view/display"}},
    {"imaging/dialogs", {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", VIEW}},
    {"imaging/startup", {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", VIEW, "imaging/dialogs"}},
    {"gallery", {"platform", "platform/codecs", "platform/gdi", "base", "imaging/model", "imaging/io", "imaging/startup"}},
    {"viewer", {PLATFORM_PRODUCT, "imaging/model", "imaging/io", "imaging/iocomponent", VIEW, "imaging/dialogs", "imaging/startup"}},
    {"example", {PLATFORM_PRODUCT}},
};
#undef VIEW
#undef PLATFORM_PRODUCT

// Folders whose code may include anything that exists (test and benchmark
// programs reach into the libraries they check).
const char* const kFreeFolders[] = {"tests", "bench"};

fs::path SourceRoot() { return fs::path(QRCL_TEST_DATA).parent_path().parent_path(); }

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c" || ext == ".inc";
}

bool StartsWithFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

struct Include {
  std::string file;  // the including file, from the root
  int line;
  std::string target;  // as written
};

std::vector<Include> QuotedIncludes(const fs::path& root, const std::string& folder) {
  std::vector<Include> result;
  if (!fs::is_directory(root / folder)) return result;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      if (auto target = layout::IncludeTarget(text, '"', '"'))
        result.push_back({fs::relative(entry.path(), root).generic_string(), number, *target});
    }
  }
  return result;
}

// The folder of the table that a path from the root belongs to ("" for none).
std::string OwnerFolder(const std::string& path) {
  std::string owner;
  for (const FolderRule& rule : kRules)
    if (StartsWithFolder(path, rule.folder) && std::string(rule.folder).size() > owner.size()) owner = rule.folder;
  return owner;
}

std::string Where(const Include& inc) { return inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target + "\""; }

TEST(IncludeEdges, LibraryFoldersIncludeOnlyDownwards) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::is_directory(root / "imaging" / "model")) << root;
  size_t seen = 0;
  for (const FolderRule& rule : kRules) {
    for (const Include& inc : QuotedIncludes(root, rule.folder)) {
      // A subfolder with a rule of its own is judged by that rule.
      if (OwnerFolder(inc.file) != rule.folder) continue;
      ++seen;
      EXPECT_TRUE(fs::is_regular_file(root / inc.target))
          << Where(inc) << " is no file from the repository root";
      const std::string targetFolder = OwnerFolder(inc.target);
      if (targetFolder == rule.folder) continue;
      const bool allowed = std::any_of(rule.mayInclude.begin(), rule.mayInclude.end(),
                                       [&](const char* below) { return targetFolder == below; });
      const bool known = !targetFolder.empty();
      EXPECT_TRUE(allowed) << Where(inc) << (known ? ": " + std::string(rule.folder) + " may not include it"
                                                   : ": not a library folder");
    }
  }
  // The scan found the tree (and not an empty folder by a wrong root).
  EXPECT_GT(seen, 500u);
}

TEST(IncludeEdges, TestsAndBenchesIncludeExistingFiles) {
  const fs::path root = SourceRoot();
  for (const char* folder : kFreeFolders) {
    for (const Include& inc : QuotedIncludes(root, folder)) {
      const fs::path besides = (root / inc.file).parent_path() / inc.target;
      EXPECT_TRUE(fs::is_regular_file(root / inc.target) || fs::is_regular_file(besides))
          << Where(inc) << " names no file";
    }
  }
}

// The test support never reaches a product: no source outside tests/ and
// bench/ (in any folder, with a rule or without) includes it.
TEST(IncludeEdges, OnlyTestsAndBenchesIncludeTheTestSupport) {
  const fs::path root = SourceRoot();
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string top = entry.path().filename().string();
    if (!entry.is_directory() || top == "tests" || top == "bench" || top == "platform" || top[0] == '.' ||
        top.rfind("build", 0) == 0)
      continue;
    for (const Include& inc : QuotedIncludes(root, top))
      EXPECT_FALSE(StartsWithFolder(inc.target, "platform/testing")) << Where(inc);
  }
  for (const Include& inc : QuotedIncludes(root, "platform")) {
    if (!StartsWithFolder(inc.file, "platform/testing")) {
      EXPECT_FALSE(StartsWithFolder(inc.target, "platform/testing")) << Where(inc);
    }
  }
}

// The rule table itself: a folder named twice or one rule that lets a lower
// folder reach a higher one would silently weaken the check above.
TEST(IncludeEdges, RulesFormOneOrder) {
  const size_t n = std::size(kRules);
  auto rank = [&](const std::string& folder) {
    for (size_t i = 0; i < n; ++i)
      if (folder == kRules[i].folder) return static_cast<int>(i);
    return -1;
  };
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(rank(kRules[i].folder), static_cast<int>(i)) << kRules[i].folder << " named twice";
    for (const char* below : kRules[i].mayInclude) {
      EXPECT_GE(rank(below), 0) << below;
      EXPECT_LT(rank(below), static_cast<int>(i)) << kRules[i].folder << " may include the higher " << below;
      EXPECT_STRNE(below, "gallery");
      EXPECT_STRNE(below, "platform/testing") << "the test support is for tests and benchmarks only";
    }
  }
}

}  // namespace

}  // namespace include_edges_test
