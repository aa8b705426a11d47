// qrcl: builds a static HTML picture gallery from a gallery definition file.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/ConsoleLines.h"
#include "gallery/GermanMessages.h"
#include "gallery/ProgramMain.h"
#include "imaging/startup/files_startup.h"
#include "platform/console.h"
#include "platform/consoletext.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"

namespace {

std::atomic<bool> interrupted{false};
// Only a stop request: failed output stops the build too, but not reading.
std::atomic<bool> stopSignal{false};

// The first Ctrl-C or termination request stops the build at its next step,
// so that what was made is written back; a second one ends the program.
void OnStopSignal(int signal) {
  stopSignal.store(true);
  interrupted.store(true);
  ::signal(signal, SIG_DFL);
}

void CatchStopSignals() {
  static_assert(std::atomic<bool>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  // A pipe whose reader has ended ("| tee log" after Ctrl-C, "| less" left)
  // is an output that fails, which the console lines handle; it must not
  // end the program before what was made is written back.
  ::signal(SIGPIPE, SIG_IGN);
}

// A standard stream that was closed when the program started would be
// reused by the next file opened, and console lines would land in that
// file. Each closed one is held by /dev/null opened for reading only, so
// that writing to it fails as writing to a closed stream does.
void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

// Buffers of a few megabytes and more (a picture file read whole, a
// scaler's rows) go back to the system when freed. glibc would otherwise
// raise its threshold for that to the size of the first such buffer freed,
// and keep the later ones in the heap of each worker thread, memory the
// run holds beyond its budget (QRCL_MEMORY) and beyond what the pictures in
// hand need.
void ReturnLargeBuffersWhenFreed() {
  constexpr int kLargeBuffer = 4 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
}

}  // namespace

int main(int argc, char** argv) {
  ReturnLargeBuffersWhenFreed();
  HoldClosedStandardStreams();
  std::setlocale(LC_ALL, "");
  CatchStopSignals();
  try {
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string numericLocale = numeric != nullptr ? numeric : "";
    StartupFormatSettings();
    UseLocaleThousandSeparator(numericLocale);
    StartupProfile();
    StartupImagingFiles();
    StartupGallerySettings();
    const std::vector<std::string> args(argv + 1, argv + argc);
    TProgramOptions options;
    options.Interrupted = &interrupted;
    options.StopSignal = &stopSignal;
    TConsoleWriter errors(stderr);
    TConsoleLines console(StdOut(), errors, interrupted);
    int code = ProgramMain(args, [&console](const std::string& line) { console.WriteLine(line); }, options);
    // Output that could not be written is a "Fehler" of its own.
    if (console.OutputError() != 0 && code == kExitDone) code = kExitWithErrors;
    ShutdownGallerySettings();
    ShutdownImagingFiles();
    ShutdownProfile();
    return code;
  } catch (const std::exception& e) {
    // An error no step handles: its reason, its class for a bug report, and
    // exit code 1.
    std::fflush(stdout);
    try {
      TConsoleWriter(stderr).WriteLine(
          ConsoleSafeText("Unerwarteter Fehler (" + ExceptionClassName(e) + "): " + GermanReason(e)));
    } catch (...) {
    }
    return 1;
  } catch (...) {
    // Not even a class name to report; the exit code still tells.
    std::fflush(stdout);
    try {
      TConsoleWriter(stderr).WriteLine("Unerwarteter Fehler unbekannter Art");
    } catch (...) {
    }
    return 1;
  }
}
