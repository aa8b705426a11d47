#include "tests/viewer/x11_run_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/viewer/viewer_test_support.h"

extern char** environ;

namespace x11_run {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile,
             int keepFd, const std::string& outFile) {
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

Child::~Child() {
  if (pid > 0 && !ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

bool Child::EndsWithin(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!ended) {
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
    else if (Clock::now() > until) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

Screen::Screen(const fs::path& folder) {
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

bool Lit(const std::string& display, int32_t x, int32_t y) {
  int status = 0;
  const std::string out = RunCommand("DISPLAY=" + display + " import -window root -crop 1x1+" + std::to_string(x) +
                                         "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null | tail -1",
                                     status);
  return out.find("#000000") == std::string::npos && out.find('#') != std::string::npos;
}

bool Eventually(const std::function<bool()>& ready) {
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

ViewerRun::ViewerRun(const std::string& name)
    : folder(fs::path(TwoColourPicture(name)).parent_path()), screen(folder), picture((folder / "two.png").string()) {}

std::unique_ptr<Child> ViewerRun::Viewer(std::vector<std::string> args) {
  args.insert(args.begin(), ViewerProgram());
  return std::make_unique<Child>(args, std::vector<std::string>{"DISPLAY=" + screen.display},
                                 (folder / "viewer-err.txt").string(), -1, (folder / "viewer-out.txt").string());
}

std::string ViewerRun::Errors() { return ReadFileBytes((folder / "viewer-err.txt").string()); }
std::string ViewerRun::Printed() { return ReadFileBytes((folder / "viewer-out.txt").string()); }

bool HaveTools() { return HasTool("Xvfb") && HasTool("import"); }

}  // namespace x11_run
