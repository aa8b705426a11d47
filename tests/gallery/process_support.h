// Runs the built qrcl program as a child process in a temporary folder, for
// the tests that check its console transcript and the files it writes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gallery_test_support.h"

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs qrcl with `args` in `dir`, with QRCL_INI set to dir / settingsName and
// LC_ALL to `locale`; returns its exit code and what it wrote to stdout and
// stderr (captured through files in dir that are removed afterwards). A
// positive `fileSizeLimit` stands for a full disk: no file the program writes
// may grow beyond that many bytes (writes fail with EFBIG), even as root.
RunResult RunQrclProcess(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
                         const std::string& locale, int64_t fileSizeLimit = 0);

// What else a run may need: more environment variables, another working
// folder (relative to `dir`), and a deadline for a run that could hang.
struct RunOptions {
  std::vector<std::pair<std::string, std::string>> Environment;
  std::string WorkingFolder;  // "" for `dir` itself
  // A run still going after this many seconds is killed (SIGKILL) and
  // reported with TimedOut; 0 waits for ever. Only a guard against a hang,
  // never a measure of speed: choose it many times longer than a run takes.
  int KillAfterSeconds = 0;
};
struct RunOutcome : RunResult {
  bool TimedOut = false;
};
RunOutcome RunQrclProcess(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
                          const std::string& locale, const RunOptions& options);

// The lines qrcl prints first on every run.
extern const std::string kBanner;
