// The test files of a program are compiled together, sixteen to a unit, so
// each keeps its names in a namespace named after the file: two files with a
// helper of the same name would otherwise meet in one unit and fail to
// compile, depending only on how the files happen to be grouped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_namespaces_test {

namespace fs = std::filesystem;

TEST(TestNamespaces, EveryTestFileKeepsItsNamesInANamespaceNamedAfterIt) {
  const fs::path tests = fs::path(QRCL_TEST_DATA).parent_path();
  std::vector<std::string> missing;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    const fs::path& p = entry.path();
    const std::string name = p.filename().string();
    if (!entry.is_regular_file() || name.size() < 9 || name.compare(name.size() - 9, 9, "_test.cpp") != 0) continue;
    if (p.parent_path().filename() == "fuzz") continue;  // libFuzzer programs, one file each
    const std::string stem = p.stem().string();
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::string open = "\nnamespace " + stem + " {\n";
    const std::string close = "}  // namespace " + stem + "\n";
    const size_t at = s.find(open);
    // Every include comes before the namespace opens, and the namespace
    // closes at the end of the file.
    const bool ok = at != std::string::npos && s.find("\n#include", at) == std::string::npos &&
                    s.size() >= close.size() && s.compare(s.size() - close.size(), close.size(), close) == 0;
    if (!ok) missing.push_back(fs::relative(p, tests).string());
    ++checked;
  }
  EXPECT_GT(checked, 300);
  EXPECT_TRUE(missing.empty()) << "test files without their own namespace (\"namespace <file name> {\" after the "
                               << "includes, \"}  // namespace <file name>\" at the end): " << ::testing::PrintToString(missing);
}

}  // namespace test_namespaces_test
