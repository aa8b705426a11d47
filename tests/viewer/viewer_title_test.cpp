// The title window managers show (_NET_WM_NAME) names the picture shown, on
// a private X server (label x11, skipped where Xvfb is missing), whatever
// encoding its file's name is in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/viewer_test_support.h"
#include "tests/viewer/x11_run_support.h"
#include "tests/viewer/x11_title_support.h"

namespace viewer_title_test {

namespace fs = std::filesystem;

namespace {

bool Titled(const std::string& display, const std::string& start) {
  for (const std::string& title : WindowManagerTitles(display))
    if (title.rfind(start, 0) == 0) return true;
  return false;
}

}  // namespace

// A name in another encoding than UTF-8 is shown with its other bytes as
// \xNN; the title does not stay the one of the picture before.
TEST(X11ViewerTitle, NamesAFileWhoseNameIsNotUtf8) {
  if (!x11_run::HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  x11_run::ViewerRun run("title");
  ASSERT_FALSE(run.screen.display.empty());
  const fs::path pictures = run.folder / "pictures";
  fs::create_directories(pictures);
  fs::copy_file(run.picture, pictures / "a_first.png");
  fs::copy_file(run.picture, pictures / "b_caf\xE9.png");
  const fs::path pngs = run.folder / "pngs";
  WriteFileBytes((run.folder / "steps.txt").string(), "key Space\n");
  auto viewer = run.Viewer({pictures.string(), "--size", "320x240", "--backend", "sdl", "--script",
                            (run.folder / "steps.txt").string(), "--png-dir", pngs.string(), "--hold"});
  ASSERT_TRUE(x11_run::Eventually([&] { return fs::exists(pngs / "ready"); })) << run.Errors();
  EXPECT_TRUE(x11_run::Eventually([&] { return Titled(run.screen.display, "b_caf\\xE9.png (2/2) - 120 x 80"); }))
      << "the titles: " << testing::PrintToString(WindowManagerTitles(run.screen.display));
}

}  // namespace viewer_title_test
