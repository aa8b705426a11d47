// qrcl: builds a static HTML picture gallery from a gallery definition file.
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/ProgramMain.h"
#include "imaging/startup/imaging_startup.h"
#include "platform/console.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    StartupFormatSettings();
    StartupProfile();
    StartupImaging();
    StartupGallerySettings();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = ProgramMain(args, [](const std::string& line) { StdOut().WriteLine(line); });
    ShutdownGallerySettings();
    ShutdownImaging();
    ShutdownProfile();
    return code;
  } catch (const std::exception& e) {
    // An error no step handles: its class and message, and exit code 1.
    std::fflush(stdout);
    try {
      TConsoleWriter(stderr).WriteLine(ExceptionClassName(e) + ": " + e.what());
    } catch (...) {
    }
    return 1;
  } catch (...) {
    // Not even a class name to report; the exit code still tells.
    std::fflush(stdout);
    try {
      TConsoleWriter(stderr).WriteLine("Unknown exception");
    } catch (...) {
    }
    return 1;
  }
}
