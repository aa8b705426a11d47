// The viewer program run on an X server of its own (Xvfb), for the tests
// with the label x11: child processes with their output in files, the
// server, and waiting for what the screen or the files show.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace x11_run {

// A child process with its standard error (and output) in a file, given
// `env` and the caller's environment but its DISPLAY and SDL_VIDEODRIVER;
// descriptor keepFd becomes its descriptor 3. Killed when still running at
// the end.
struct Child {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile,
        int keepFd = -1, const std::string& outFile = "/dev/null");
  ~Child();
  // Waits at most `ms` milliseconds for the process to end.
  bool EndsWithin(int ms);
};

// An Xvfb of its own on the first free display number ("" when it did not
// start).
struct Screen {
  std::unique_ptr<Child> server;
  std::string display;

  explicit Screen(const std::filesystem::path& folder);
};

// Whether the screen's pixel at (x, y) is not the root window's black.
bool Lit(const std::string& display, int32_t x, int32_t y);

// Polls `ready` for at most thirty seconds (a start-up on a machine busy
// with other tests can take several).
bool Eventually(const std::function<bool()>& ready);

// A folder of its own with the two-colour picture, a screen, and the
// viewer run on it with its output in the folder.
struct ViewerRun {
  std::filesystem::path folder;
  Screen screen;
  std::string picture;

  explicit ViewerRun(const std::string& name);
  std::unique_ptr<Child> Viewer(std::vector<std::string> args);
  std::string Errors();
  std::string Printed();
};

// Xvfb and ImageMagick's import are there.
bool HaveTools();

}  // namespace x11_run
