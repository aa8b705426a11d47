#include "process_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#ifndef QRCL_EXE
#error "QRCL_EXE must name the built qrcl program"
#endif

namespace {

// Starts qrcl in `workDir` with its output to the two files; the child's id.
pid_t StartQrcl(const std::string& workDir, const std::vector<std::string>& args, const std::string& iniPath,
                const std::string& locale, int64_t fileSizeLimit,
                const std::vector<std::pair<std::string, std::string>>& environment, const std::string& outFile,
                const std::string& errFile) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(workDir.c_str()) != 0) _exit(127);
  const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(err, 2);
  setenv("QRCL_INI", iniPath.c_str(), 1);
  setenv("LC_ALL", locale.c_str(), 1);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  if (fileSizeLimit > 0) {
    // An ignored SIGXFSZ stays ignored across exec, so a write beyond the
    // limit fails with EFBIG instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QRCL_EXE));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(QRCL_EXE, argv.data());
  _exit(127);
}

// Waits for the child; after `killAfterSeconds` (when positive) it is
// killed. True when it had to be.
bool WaitFor(pid_t child, int killAfterSeconds, int& status) {
  if (killAfterSeconds <= 0) {
    waitpid(child, &status, 0);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

RunOutcome Run(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
               const std::string& locale, int64_t fileSizeLimit, const RunOptions& options) {
  const std::string outFile = dir / ".stdout";
  const std::string errFile = dir / ".stderr";
  const std::string workDir = options.WorkingFolder.empty() ? dir.Path() : dir / options.WorkingFolder;
  const pid_t child =
      StartQrcl(workDir, args, dir / settingsName, locale, fileSizeLimit, options.Environment, outFile, errFile);
  RunOutcome r;
  int status = 0;
  r.TimedOut = WaitFor(child, options.KillAfterSeconds, status);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadWholeFile(outFile);
  r.err = ReadWholeFile(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

}  // namespace

RunResult RunQrclProcess(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
                         const std::string& locale, int64_t fileSizeLimit) {
  return Run(dir, args, settingsName, locale, fileSizeLimit, {});
}

RunOutcome RunQrclProcess(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
                          const std::string& locale, const RunOptions& options) {
  return Run(dir, args, settingsName, locale, 0, options);
}

const std::string kBanner =
    "Quillory Command Line Version 1.5.1\n"
    "\n"
    "Autor: das Quillory-Projekt, E-Mail: quillory@example.org\n"
    "                       https://quillory.example.org/\n"
    "\n";
