// qrcl: builds a static HTML picture gallery from a gallery definition file.
#include <signal.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/ConsoleText.h"
#include "gallery/GermanMessages.h"
#include "gallery/ProgramMain.h"
#include "imaging/startup/files_startup.h"
#include "platform/console.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"

namespace {

std::atomic<bool> interrupted{false};

// The first Ctrl-C or termination request stops the build at its next step,
// so that what was made is written back; a second one ends the program.
void OnStopSignal(int signal) {
  interrupted.store(true);
  ::signal(signal, SIG_DFL);
}

void CatchStopSignals() {
  static_assert(std::atomic<bool>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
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
    const int code = ProgramMain(args, [](const std::string& line) { StdOut().WriteLine(line); }, options);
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
