// The layering of the source folders, checked on the sources themselves:
// every quoted include of a library folder names a file from the repository
// root, and points only at the folder itself or at a folder below it.
//
//   platform            the runtime layer, below everything
//   base                on platform
//   imaging/model       on platform
//   imaging/io          on the model (what it needs of the viewer, the model
//                       declares as an interface, as imview_iface.h)
//   imaging/view        on io and the model
//   imaging/dialogs     on view, io and the model
//   imaging/startup     on every imaging folder, to start them in order
//   gallery             on everything above; nothing outside gallery/,
//                       tests/ and bench/ includes it
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layout/include_scan.h"

namespace fs = std::filesystem;

namespace {

struct FolderRule {
  const char* folder;
  std::vector<const char*> mayInclude;  // besides itself
};

const FolderRule kRules[] = {
    {"platform", {}},
    {"base", {"platform"}},
    {"imaging/model", {"platform"}},
    {"imaging/io", {"platform", "imaging/model"}},
    {"imaging/view", {"platform", "imaging/model", "imaging/io"}},
    {"imaging/dialogs", {"platform", "imaging/model", "imaging/io", "imaging/view"}},
    {"imaging/startup", {"platform", "imaging/model", "imaging/io", "imaging/view", "imaging/dialogs"}},
    {"gallery",
     {"platform", "base", "imaging/model", "imaging/io", "imaging/view", "imaging/dialogs", "imaging/startup"}},
    {"example", {"platform"}},
};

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

std::string Where(const Include& inc) { return inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target + "\""; }

TEST(IncludeEdges, LibraryFoldersIncludeOnlyDownwards) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::is_directory(root / "imaging" / "model")) << root;
  std::vector<std::string> checkedFolders;
  for (const FolderRule& rule : kRules) checkedFolders.push_back(rule.folder);
  size_t seen = 0;
  for (const FolderRule& rule : kRules) {
    for (const Include& inc : QuotedIncludes(root, rule.folder)) {
      ++seen;
      EXPECT_TRUE(fs::is_regular_file(root / inc.target))
          << Where(inc) << " is no file from the repository root";
      if (StartsWithFolder(inc.target, rule.folder)) continue;
      const bool allowed = std::any_of(rule.mayInclude.begin(), rule.mayInclude.end(), [&](const char* below) {
        return StartsWithFolder(inc.target, below);
      });
      const bool known = std::any_of(checkedFolders.begin(), checkedFolders.end(), [&](const std::string& f) {
        return StartsWithFolder(inc.target, f);
      });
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
    }
  }
}

}  // namespace
