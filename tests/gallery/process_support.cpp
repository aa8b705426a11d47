#include "process_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef QRCL_EXE
#error "QRCL_EXE must name the built qrcl program"
#endif

RunResult RunQrclProcess(const TempDir& dir, const std::vector<std::string>& args, const std::string& settingsName,
                         const std::string& locale, int64_t fileSizeLimit) {
  const std::string outFile = dir / ".stdout";
  const std::string errFile = dir / ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    setenv("QRCL_INI", (dir / settingsName).c_str(), 1);
    setenv("LC_ALL", locale.c_str(), 1);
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
  RunResult r;
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadWholeFile(outFile);
  r.err = ReadWholeFile(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

const std::string kBanner =
    "Quillory Command Line Version 1.5.1\n"
    "\n"
    "Autor: das Quillory-Projekt, E-Mail: quillory@example.org\n"
    "                       https://quillory.example.org/\n"
    "\n";
