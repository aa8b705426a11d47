// The viewer program end to end: a scripted headless run writes the same
// storyboard every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/viewer/viewer_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

const char kScript[] =
    "shot start\n"
    "key n\n"
    "wheel 150 100 -2\n"
    "shot zoomed\n"
    "key t\n"
    "type Grüße\n"
    "shot memo\n"
    "key Escape\n"
    "key ctrl+s\n";

TEST(ViewerProgram, AScriptedRunWritesTheSameStoryboardEachTime) {
  const fs::path folder = fs::path(TwoColourPicture("story")).parent_path();
  WriteFile(folder / "steps.txt", kScript);
  std::string runs[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path pngs = folder / ("pngs" + std::to_string(run));
    int status = 0;
    const std::string out =
        RunCommand(ViewerProgram() + " " + (folder / "two.png").string() + " --size 320x240 --out " +
                       (folder / "saved.png").string() + " --script " + (folder / "steps.txt").string() +
                       " --png-dir " + pngs.string() + " 2>&1",
                   status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "saved " + (folder / "saved.png").string() + "\n" + (pngs / "01-start.png").string() + "\n" +
                       (pngs / "02-zoomed.png").string() + "\n" + (pngs / "03-memo.png").string() + "\n" +
                       (pngs / "04-end.png").string() + "\n");
    for (const char* name : {"01-start.png", "02-zoomed.png", "03-memo.png", "04-end.png"})
      runs[run] += ReadFile(pngs / name) + "|";
    EXPECT_NE(ReadFile(pngs / "02-zoomed.png"), ReadFile(pngs / "03-memo.png")) << "the memo shows";
    EXPECT_EQ(ReadFile(pngs / "02-zoomed.png"), ReadFile(pngs / "04-end.png")) << "Escape closed the memo";
    EXPECT_TRUE(fs::exists(folder / "saved.png"));
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(ViewerProgram, AScriptErrorNamesItsLine) {
  const fs::path folder = fs::path(TwoColourPicture("badscript")).parent_path();
  WriteFile(folder / "steps.txt", "shot a\nclick 1\n");
  int status = 0;
  const std::string out = RunCommand(ViewerProgram() + " " + (folder / "two.png").string() + " --script " +
                                         (folder / "steps.txt").string() + " --png-dir " +
                                         (folder / "pngs").string() + " 2>&1",
                                     status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("line 2"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(folder / "pngs")) << "nothing is run before the whole script reads";
}

}  // namespace
