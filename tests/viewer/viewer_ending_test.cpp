// The viewer ends when it is told to or has nothing to do, on a private
// X server (label x11, skipped where Xvfb or ImageMagick is missing): the
// server killed under it, SIGTERM or SIGINT while its window shows, while
// a dialog's loop runs or after a scripted run, the window's close button
// (which asks first about unsaved work), and a run in which nothing can be
// shown. Each time the process is gone at once (in a few hundred
// milliseconds; the test allows three seconds, for a machine busy with
// other tests).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/viewer/viewer_test_support.h"
#include "tests/viewer/x11_close_support.h"
#include "tests/viewer/x11_run_support.h"

namespace viewer_ending_test {

namespace fs = std::filesystem;

namespace {

using x11_run::Child;
using x11_run::Eventually;
using x11_run::HaveTools;
using x11_run::Lit;
using x11_run::ViewerRun;

// How long an ending may take before the test calls the viewer stuck.
constexpr int kEndMs = 3000;

TEST(X11ViewerEnds, WhenItsDisplayGoesAwayWithOneLineAndStatusOne) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  ViewerRun run("display-lost");
  ASSERT_FALSE(run.screen.display.empty());
  auto viewer = run.Viewer({run.picture, "--size", "320x240"});
  ASSERT_TRUE(Eventually([&] { return Lit(run.screen.display, 100, 100); })) << run.Errors();
  kill(run.screen.server->pid, SIGKILL);
  ASSERT_TRUE(viewer->EndsWithin(kEndMs)) << "the viewer is still running without its display";
  ASSERT_TRUE(WIFEXITED(viewer->status));
  EXPECT_EQ(WEXITSTATUS(viewer->status), 1);
  EXPECT_EQ(run.Errors(), "viewer: lost the connection to the display " + run.screen.display + "\n");
}

// The states a person or a script may end it in, by either signal.
TEST(X11ViewerEnds, BySigtermOrSigintInEveryState) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  struct State {
    const char* name;
    const char* script;  // nullptr: a plain window
    // Where the screen shows the state reached; (-1, -1): the script's ready file.
    int32_t x, y;
  };
  const State states[] = {
      {"the window shows", nullptr, 100, 100},
      // The parameters dialog (P) runs a loop of its own; its buttons lie
      // right of the 320 x 240 window.
      {"a dialog is open", "key p\n", 600, 400},
      {"a scripted run holds its window", "wheel 100 100 1\n", -1, -1},
  };
  for (const State& state : states) {
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(state.name) + (signal == SIGTERM ? ", SIGTERM" : ", SIGINT"));
      ViewerRun run(signal == SIGTERM ? "sigterm" : "sigint");
      ASSERT_FALSE(run.screen.display.empty());
      std::vector<std::string> args = {run.picture, "--size", "320x240", "--out", (run.folder / "out.jpg").string()};
      const fs::path pngs = run.folder / "pngs";
      if (state.script) {
        WriteFileBytes((run.folder / "steps.txt").string(), state.script);
        args.insert(args.end(), {"--backend", "sdl", "--script", (run.folder / "steps.txt").string(), "--png-dir",
                                 pngs.string(), "--hold"});
      }
      auto viewer = run.Viewer(args);
      ASSERT_TRUE(Eventually([&] {
        return state.x < 0 ? fs::exists(pngs / "ready") : Lit(run.screen.display, state.x, state.y);
      })) << run.Errors();
      kill(viewer->pid, signal);
      ASSERT_TRUE(viewer->EndsWithin(kEndMs)) << "the viewer is still running";
      EXPECT_TRUE(WIFSIGNALED(viewer->status) && WTERMSIG(viewer->status) == signal) << viewer->status;
    }
  }
}

// The close button asks about unsaved work as Escape does: the first press
// shows the question and the window stays, the second ends the program
// (status 0); with nothing drawn the first press ends it.
TEST(X11ViewerEnds, ByTheCloseButtonAskingFirstAboutUnsavedWork) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  for (const bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "a line drawn" : "nothing drawn");
    ViewerRun run(drawn ? "close-drawn" : "close-plain");
    ASSERT_FALSE(run.screen.display.empty());
    const fs::path pngs = run.folder / "pngs";
    WriteFileBytes((run.folder / "steps.txt").string(), drawn ? "key 9\ndrag 20 20 100 60\n" : "wait 10\n");
    auto viewer = run.Viewer({run.picture, "--size", "320x240", "--backend", "sdl", "--script",
                              (run.folder / "steps.txt").string(), "--png-dir", pngs.string(), "--hold"});
    ASSERT_TRUE(Eventually([&] { return fs::exists(pngs / "ready"); })) << run.Errors();
    ASSERT_TRUE(PressCloseButton(run.screen.display, "two.png"));
    if (drawn) {
      ASSERT_TRUE(Eventually([&] { return run.Printed().find("are not saved") != std::string::npos; }))
          << run.Printed();
      EXPECT_FALSE(viewer->EndsWithin(500)) << "the window stays while the question shows";
      ASSERT_TRUE(PressCloseButton(run.screen.display, "two.png"));
    }
    ASSERT_TRUE(viewer->EndsWithin(kEndMs)) << "the viewer is still running";
    ASSERT_TRUE(WIFEXITED(viewer->status));
    EXPECT_EQ(WEXITSTATUS(viewer->status), 0) << run.Errors();
  }
}

// Times the threads of process `pid` were woken (voluntary context switches).
int64_t Wakeups(pid_t pid) {
  int64_t total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const std::string status = ReadFileBytes((task.path() / "status").string());
    const size_t at = status.find("\nvoluntary_ctxt_switches:");
    if (at != std::string::npos) total += std::atoll(status.c_str() + at + 26);
  }
  return total;
}

// An idle window waits for events: in a second nothing wakes it (it used to
// look for work ten times a second); SIGTERM still ends it at once.
TEST(X11ViewerEnds, AnIdleWindowSleepsUntilASignal) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  ViewerRun run("idle");
  ASSERT_FALSE(run.screen.display.empty());
  auto viewer = run.Viewer({run.picture, "--size", "320x240"});
  ASSERT_TRUE(Eventually([&] { return Lit(run.screen.display, 100, 100); })) << run.Errors();
  // The window manager's and the server's first events settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int64_t before = Wakeups(viewer->pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LE(Wakeups(viewer->pid) - before, 2);
  kill(viewer->pid, SIGTERM);
  ASSERT_TRUE(viewer->EndsWithin(kEndMs)) << "the viewer is still running";
  EXPECT_TRUE(WIFSIGNALED(viewer->status) && WTERMSIG(viewer->status) == SIGTERM) << viewer->status;
}

TEST(X11ViewerEnds, WithStatusOneWhenNothingCanBeShown) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb or ImageMagick's import is missing";
  ViewerRun run("nothing");
  ASSERT_FALSE(run.screen.display.empty());
  const std::string missing = (run.folder / "missing.jpg").string(), empty = (run.folder / "empty.png").string();
  WriteFileBytes(empty, "");
  auto viewer = run.Viewer({missing, empty});
  ASSERT_TRUE(viewer->EndsWithin(5000)) << "the viewer keeps an empty window open";
  ASSERT_TRUE(WIFEXITED(viewer->status));
  EXPECT_EQ(WEXITSTATUS(viewer->status), 1);
  EXPECT_EQ(run.Errors(), "viewer: cannot read " + missing + ": No such file or directory\nviewer: cannot read " +
                              empty + ": the file is empty\n");
}

}  // namespace

}  // namespace viewer_ending_test
