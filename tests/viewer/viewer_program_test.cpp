// The viewer program end to end: a scripted headless run writes the same
// storyboard every time; under Xvfb the real window shows what the form
// composes (label x11, skipped where Xvfb is missing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/viewer/viewer_test_support.h"

namespace viewer_program_test {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) { return ReadFileBytes(p.string()); }
void WriteFile(const fs::path& p, const std::string& text) { WriteFileBytes(p.string(), text); }

const char kScript[] =
    "shot start\n"
    "key n\n"
    "wheel 150 100 2\n"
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

// A thread count that cannot be read is said on standard error; the run
// goes on.
TEST(ViewerProgram, AThreadCountThatCannotBeReadIsSaid) {
  const fs::path folder = fs::path(TwoColourPicture("threads")).parent_path();
  WriteFile(folder / "steps.txt", "shot a\n");
  for (const char* value : {"abc", "0", "4"}) {
    SCOPED_TRACE(value);
    int status = 0;
    const std::string out =
        RunCommand("QRCL_THREADS=" + std::string(value) + " " + ViewerProgram() + " " + (folder / "two.png").string() +
                       " --script " + (folder / "steps.txt").string() + " --png-dir " + (folder / "pngs").string() +
                       " 2>&1 >/dev/null",
                   status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("QRCL_THREADS") != std::string::npos, std::string(value) != "4") << out;
  }
}

// A run whose last save failed ends with status 3, and standard error says
// why in the viewer's words; a run that saved at last ends as it would.
TEST(ViewerProgram, ARunEndingWithASaveThatFailedSaysSoInItsStatus) {
  const fs::path folder = fs::path(TwoColourPicture("savefailed")).parent_path();
  struct Case {
    const char* what;
    std::string out;
    const char* steps;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"a folder that does not exist", (folder / "missing" / "saved.png").string(), "key l\nkey ctrl+s\n", 3,
       "viewer: cannot save " + (folder / "missing" / "saved.png").string() + ": No such file or directory\n"},
      {"a path under a plain file", (folder / "two.png" / "saved.png").string(), "key l\nkey ctrl+s\n", 3,
       "viewer: cannot save " + (folder / "two.png" / "saved.png").string() + ": Not a directory\n"},
      {"a format nobody writes", (folder / "saved.xyz").string(), "key ctrl+s\n", 3,
       "viewer: cannot save " + (folder / "saved.xyz").string() + "\n"},
      {"a save that worked", (folder / "saved.png").string(), "key ctrl+s\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(folder / "steps.txt", c.steps);
    int status = 0;
    const std::string said = RunCommand(ViewerProgram() + " " + (folder / "two.png").string() + " --out " + c.out +
                                            " --script " + (folder / "steps.txt").string() + " --png-dir " +
                                            (folder / "pngs").string() + " 2>&1 >/dev/null",
                                        status);
    EXPECT_EQ(status, c.status) << said;
    EXPECT_EQ(said, c.says);
  }
}

// Under Xvfb (no window manager) the window sits at the top left corner of
// the screen: the screenshot's corner is the window.
TEST(X11Viewer, TheScreenShowsTheComposedPictureOfTheSameSteps) {
  if (!HasTool("xvfb-run") || !HasTool("import")) GTEST_SKIP() << "xvfb-run or ImageMagick's import is missing";
  const fs::path folder = fs::path(TwoColourPicture("x11")).parent_path();
  WriteFile(folder / "steps.txt", "key n\nwheel 150 100 1\nkey l\nclick 40 40\nkey 1\n");
  const fs::path pngs = folder / "pngs", screen = folder / "screen.png", corner = folder / "corner.png";
  const std::string viewer = ViewerProgram() + " " + (folder / "two.png").string() +
                             " --backend sdl --size 320x240 --script " + (folder / "steps.txt").string() +
                             " --png-dir " + pngs.string() + " --hold";
  // The viewer stays open after its steps; the shell waits for its ready
  // file, then takes screenshots until the window's corner matches the
  // storyboard (a busy machine may present late), at most 20 times, and
  // ends the viewer it started. The last comparison's count is printed.
  const std::string shot = "import -window root " + screen.string() + " && convert " + screen.string() +
                           " -crop 320x240+0+0 +repage " + corner.string() + " && n=$(compare -metric AE " +
                           corner.string() + " " + (pngs / "01-end.png").string() + " null: 2>&1)";
  const std::string shell = viewer + " >/dev/null & pid=$!; i=0; while [ ! -f " + (pngs / "ready").string() +
                            " ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; n=-1; i=0; while [ $i -lt 20 ]; do "
                            "sleep 0.3; " + shot + "; [ \"${n%% *}\" = 0 ] && break; i=$((i+1)); done; echo \"differing=$n\"; "
                            "kill $pid; wait $pid 2>/dev/null; true";
  int status = 0;
  // The offscreen driver another test of this program chose must not reach
  // the viewer: it is to open a window on the X server.
  const std::string out =
      RunCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 640x480x24' sh -c '" + shell + "' 2>&1", status);
  ASSERT_TRUE(fs::exists(screen)) << out;
  ASSERT_TRUE(fs::exists(pngs / "01-end.png")) << out;
  const size_t at = out.rfind("differing=");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string differing = out.substr(at + 10);
  EXPECT_EQ(std::atoll(differing.c_str()), 0) << "pixels differing: " << differing << "\n" << out;
}

}  // namespace

}  // namespace viewer_program_test
