// The viewer ends when it is told to or has nothing to do, on a private
// X server (label x11, skipped where Xvfb or ImageMagick is missing): the
// server killed under it, SIGTERM or SIGINT while its window shows, while
// a dialog's loop runs or after a scripted run, the window's close button
// (which asks first about unsaved work), and a run in which nothing can be
// shown. Each time the process is gone at once (in a few hundred
// milliseconds; the test allows three seconds, for a machine busy with
// other tests).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/viewer/viewer_test_support.h"
#include "tests/viewer/x11_close_support.h"

extern char** environ;

namespace viewer_ending_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A child process with its standard error in a file.
struct Child {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile,
        int keepFd = -1, const std::string& outFile = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0)
        all.push_back(*e);
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  // Waits at most `ms` milliseconds for the process to end.
  bool EndsWithin(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!ended) {
      if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
      else if (Clock::now() > until) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

// How long an ending may take before the test calls the viewer stuck.
constexpr int kEndMs = 3000;

// An Xvfb of its own on the first free display number.
struct Screen {
  std::unique_ptr<Child> server;
  std::string display;

  explicit Screen(const fs::path& folder) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, (folder / "xvfb.txt").string(), fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
};

// Whether the screen's pixel at (x, y) is not the root window's black.
bool Lit(const std::string& display, int32_t x, int32_t y) {
  int status = 0;
  const std::string out = RunCommand("DISPLAY=" + display + " import -window root -crop 1x1+" + std::to_string(x) +
                                         "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null | tail -1",
                                     status);
  return out.find("#000000") == std::string::npos && out.find('#') != std::string::npos;
}

// Polls `ready` for at most thirty seconds (a start-up on a machine busy
// with other tests can take several).
bool Eventually(const std::function<bool()>& ready) {
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct ViewerRun {
  fs::path folder;
  Screen screen;
  std::string picture;

  explicit ViewerRun(const std::string& name)
      : folder(fs::path(TwoColourPicture(name)).parent_path()), screen(folder), picture((folder / "two.png").string()) {}
  std::unique_ptr<Child> Viewer(std::vector<std::string> args) {
    args.insert(args.begin(), ViewerProgram());
    return std::make_unique<Child>(args, std::vector<std::string>{"DISPLAY=" + screen.display},
                                   (folder / "viewer-err.txt").string(), -1, (folder / "viewer-out.txt").string());
  }
  std::string Errors() { return ReadFileBytes((folder / "viewer-err.txt").string()); }
  std::string Printed() { return ReadFileBytes((folder / "viewer-out.txt").string()); }
};

bool HaveTools() { return HasTool("Xvfb") && HasTool("import"); }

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
